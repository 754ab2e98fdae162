-- Structures made, copied and read, as bench/structs.kro.
local function make(i) return {x = i & 1023, y = (i & 1023) * 2, z = i % 7} end
local n = tonumber(arg[1] or 100000)
local sum = 0
for i = 0, n - 1 do
    local r = make(i)
    local q = {x = r.x, y = r.y, z = r.z}
    q.x = q.x + 1
    sum = (sum + q.x + r.y - q.z) % 1000003
end
print(string.format("%d", sum))
