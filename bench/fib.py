# Recursive Fibonacci, as bench/fib.kro.
import sys
sys.setrecursionlimit(10000)
def fib(n):
    if n < 2:
        return n
    return fib(n - 1) + fib(n - 2)

print("%d" % fib(int(sys.argv[1]) if len(sys.argv) > 1 else 27))
