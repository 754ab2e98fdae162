-- Sorting with a comparison function, as bench/sort.kro.
local n = tonumber(arg[1] or 100000)
local seed = 12345
local a = {}
for i = 1, n do
    seed = (seed * 1103515245 + 12345) & 0x7fffffff
    a[i] = seed % 100000
end
table.sort(a, function(x, y) return x - y < 0 end)
local sum = 0
for i = 1, n, 1000 do sum = sum + a[i] end
print(string.format("%d %d %d", a[1], a[n], sum))
