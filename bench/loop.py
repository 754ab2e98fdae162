# Ten million passes of integer arithmetic, as bench/loop.kro.
total = 0

def main():
    global total
    s = 0
    i = 0
    while i < 10000000:
        s = (s + i * 3) % 1000003
        total += 1
        i += 1
    print("%d %d" % (s, total))

main()
