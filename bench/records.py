# Records formatted as text and read back, as bench/records.kro.
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 100000
names = ["apple", "pear", "plum", "fig", "kiwi", "lime", "date", "quince"]
check = items = 0
total = 0.0
for i in range(n):
    line = "%06d" % i
    line += ";"
    line += names[i % 8]
    field = ";%d;%.2f;%s" % (i % 97, (i % 1000) * 0.37, "yes" if i % 3 else "no")
    line += field

    fields = line.split(";")
    ident = int(fields[0])
    name = fields[1]
    count = int(fields[2])
    price = float(fields[3])
    if fields[4] == "yes":
        items += count
        total += count * price
    check = (check + ident % 1000 * len(name) + ord(name[0])) % 1000003
print("%d %d %.2f" % (check, items, total))
