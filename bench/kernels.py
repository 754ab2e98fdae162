# Floating-point kernels on arrays with index arithmetic, as bench/kernels.kro.
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 60
sweeps = 20

m = n * n
u = [(i % 17) * 0.25 - 2.0 for i in range(m)]
v = [0.0] * m
for _ in range(sweeps):
    v[0] = u[0]
    v[m - 1] = u[m - 1]
    for i in range(1, m - 1):
        v[i] = 0.25 * u[i - 1] + 0.5 * u[i] + 0.25 * u[i + 1]
    u, v = v, u
line = 0.0
for i in range(m):
    line += u[i] * (i % 5)

g = [[1.0 if i == 0 or j == 0 or i == n - 1 or j == n - 1 else 0.0 for j in range(n)]
     for i in range(n)]
h = [row[:] for row in g]
for _ in range(sweeps):
    for i in range(1, n - 1):
        for j in range(1, n - 1):
            h[i][j] = (g[i - 1][j] + g[i + 1][j] + g[i][j - 1] + g[i][j + 1]) * 0.25
    g, h = h, g
grid = 0.0
for i in range(n):
    for j in range(n):
        grid += g[i][j] * (i + 1)

x = [1.0 / (i + 1) for i in range(n)]
y = [0.0] * n
a = [0.0] * (n * n)
for i in range(n):
    for j in range(n):
        a[i * n + j] = ((i * 7 + j * 3) % 11 - 5) * 0.1
product = 0.0
for _ in range(sweeps):
    for i in range(n):
        total = 0.0
        for j in range(n):
            total += a[i * n + j] * x[j]
        y[i] = total
    for i in range(n):
        x[i] = y[i] / n + 1.0 / (i + 1)
for i in range(n):
    product += x[i]

c = [1.0 / (i + 2) for i in range(n)]
poly = 0.0
points = n * sweeps
for k in range(points):
    z = k * (1.0 / points) - 0.5
    p = c[n - 1]
    for i in range(n - 2, -1, -1):
        p = p * z + c[i]
    poly += p

print("%.6f %.6f %.6f %.6f" % (line, grid, product, poly))
