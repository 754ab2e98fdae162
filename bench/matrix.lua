-- Product of two float matrices, as bench/matrix.kro.
local n = tonumber(arg[1] or 120)
local a, b, c = {}, {}, {}
for i = 0, n - 1 do
    a[i], b[i], c[i] = {}, {}, {}
    for j = 0, n - 1 do
        a[i][j] = (i + j) * 0.5
        b[i][j] = (i * 2 - j) * 0.25
    end
end
for i = 0, n - 1 do
    for j = 0, n - 1 do
        local s = 0.0
        for k = 0, n - 1 do s = s + a[i][k] * b[k][j] end
        c[i][j] = s
    end
end
local trace = 0.0
for i = 0, n - 1 do trace = trace + c[i][i] end
print(string.format("%.3f %.3f", trace, c[n - 1][0]))
