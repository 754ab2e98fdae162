# Passes of integer arithmetic, as bench/loop.kro.
import sys
total = 0

def main():
    global total
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 10000000
    s = 0
    i = 0
    while i < n:
        s = (s + i * 3) % 1000003
        total += 1
        i += 1
    print("%d %d" % (s, total))

main()
