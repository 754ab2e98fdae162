-- A random-number generator whose state lives outside its functions, as
-- bench/random.kro.
local seed = 1
local drawn = 0

local function next_random()
    local hi = seed // 127773
    local lo = seed % 127773
    seed = 16807 * lo - 2836 * hi
    if seed <= 0 then seed = seed + 2147483647 end
    drawn = drawn + 1
    return seed
end

local function roll(sides)
    return next_random() % sides + 1
end

local n = tonumber(arg[1] or 100000)
local counts = {}
for k = 2, 12 do counts[k] = 0 end
local pos, farthest = 0, 0
for _ = 1, n do
    local d = roll(6) + roll(6)
    counts[d] = counts[d] + 1
    if roll(2) == 1 then pos = pos + 1 else pos = pos - 1 end
    if pos > farthest then farthest = pos end
end
local out = {}
for k = 2, 12 do out[#out + 1] = string.format("%d ", counts[k]) end
print(table.concat(out))
print(string.format("%d %d %d %d", pos, farthest, drawn, seed))
