# Sieve of Eratosthenes, as bench/sieve.kro.
import sys

def sieve(flags, n):
    count = 0
    for i in range(2, n + 1):
        flags[i] = 1
    for i in range(2, n + 1):
        if flags[i]:
            count += 1
            for j in range(i + i, n + 1, i):
                flags[j] = 0
    return count

reps = int(sys.argv[1]) if len(sys.argv) > 1 else 20
n = 200000
flags = [0] * (n + 1)
total = 0
for r in range(reps):
    total += sieve(flags, n)
print("%d" % total)
