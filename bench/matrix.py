# Product of two float matrices, as bench/matrix.kro.
import sys
n = int(sys.argv[1]) if len(sys.argv) > 1 else 120
a = [[(i + j) * 0.5 for j in range(n)] for i in range(n)]
b = [[(i * 2 - j) * 0.25 for j in range(n)] for i in range(n)]
c = [[0.0] * n for i in range(n)]
for i in range(n):
    for j in range(n):
        s = 0.0
        for k in range(n):
            s += a[i][k] * b[k][j]
        c[i][j] = s
trace = 0.0
for i in range(n):
    trace += c[i][i]
print("%.3f %.3f" % (trace, c[n - 1][0]))
