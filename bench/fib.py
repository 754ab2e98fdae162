# Recursive Fibonacci, as bench/fib.kro.
def fib(n):
    if n < 2:
        return n
    return fib(n - 1) + fib(n - 2)

print("%d" % fib(27))
