# Many calls of small functions, as bench/calls.kro.
import sys

def add(a, b):
    return a + b

def twice(x):
    return add(x, x)

def clamp(v, limit):
    if v > limit:
        return v - limit
    return v

n = int(sys.argv[1]) if len(sys.argv) > 1 else 300000
acc = 0
for i in range(n):
    acc = clamp(add(acc, twice(i & 15)), 100000)
print("%d" % acc)
