-- Many calls of small functions, as bench/calls.kro.
local function add(a, b) return a + b end
local function twice(x) return add(x, x) end
local function clamp(v, limit) if v > limit then return v - limit end return v end
local n = tonumber(arg[1] or 300000)
local acc = 0
for i = 0, n - 1 do acc = clamp(add(acc, twice(i & 15)), 100000) end
print(string.format("%d", acc))
