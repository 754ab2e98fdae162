# Sorting with a comparison function, as bench/sort.kro.
import sys, functools
n = int(sys.argv[1]) if len(sys.argv) > 1 else 100000
seed = 12345
a = []
for i in range(n):
    seed = (seed * 1103515245 + 12345) & 0x7fffffff
    a.append(seed % 100000)
a.sort(key=functools.cmp_to_key(lambda x, y: x - y))
total = 0
for i in range(0, n, 1000):
    total += a[i]
print("%d %d %d" % (a[0], a[n - 1], total))
