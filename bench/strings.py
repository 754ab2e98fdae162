# Building texts and searching them, as bench/strings.kro.
import sys
n = int(sys.argv[1]) if len(sys.argv) > 1 else 300000
total = 0
found = 0
for i in range(n):
    buf = "key%d:%d" % (i, i * 7 % 1000)
    total += len(buf)
    if "99" in buf:
        found += 1
print("%d %d" % (total, found))
