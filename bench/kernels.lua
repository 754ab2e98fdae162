-- Floating-point kernels on arrays with index arithmetic, as bench/kernels.kro
-- (arrays counted from 1).
local n = tonumber(arg[1] or 60)
local sweeps = 20

local m = n * n
local u, v = {}, {}
for i = 1, m do
    u[i] = ((i - 1) % 17) * 0.25 - 2.0
    v[i] = 0.0
end
for _ = 1, sweeps do
    v[1] = u[1]
    v[m] = u[m]
    for i = 2, m - 1 do v[i] = 0.25 * u[i - 1] + 0.5 * u[i] + 0.25 * u[i + 1] end
    u, v = v, u
end
local line = 0.0
for i = 1, m do line = line + u[i] * ((i - 1) % 5) end

local g, h = {}, {}
for i = 1, n do
    g[i], h[i] = {}, {}
    for j = 1, n do
        g[i][j] = (i == 1 or j == 1 or i == n or j == n) and 1.0 or 0.0
        h[i][j] = g[i][j]
    end
end
for _ = 1, sweeps do
    for i = 2, n - 1 do
        for j = 2, n - 1 do
            h[i][j] = (g[i - 1][j] + g[i + 1][j] + g[i][j - 1] + g[i][j + 1]) * 0.25
        end
    end
    g, h = h, g
end
local grid = 0.0
for i = 1, n do
    for j = 1, n do grid = grid + g[i][j] * i end
end

local x, y, a = {}, {}, {}
for i = 1, n do
    x[i] = 1.0 / i
    for j = 1, n do a[(i - 1) * n + j] = (((i - 1) * 7 + (j - 1) * 3) % 11 - 5) * 0.1 end
end
local product = 0.0
for _ = 1, sweeps do
    for i = 1, n do
        local sum = 0.0
        for j = 1, n do sum = sum + a[(i - 1) * n + j] * x[j] end
        y[i] = sum
    end
    for i = 1, n do x[i] = y[i] / n + 1.0 / i end
end
for i = 1, n do product = product + x[i] end

local c = {}
for i = 1, n do c[i] = 1.0 / (i + 1) end
local poly = 0.0
local points = n * sweeps
for k = 0, points - 1 do
    local z = k * (1.0 / points) - 0.5
    local p = c[n]
    for i = n - 1, 1, -1 do p = p * z + c[i] end
    poly = poly + p
end

print(string.format("%.6f %.6f %.6f %.6f", line, grid, product, poly))
