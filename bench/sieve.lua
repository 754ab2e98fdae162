-- Sieve of Eratosthenes, as bench/sieve.kro.
local function sieve(flags, n)
    local count = 0
    for i = 2, n do flags[i] = 1 end
    for i = 2, n do
        if flags[i] ~= 0 then
            count = count + 1
            for j = i + i, n, i do flags[j] = 0 end
        end
    end
    return count
end
local reps = tonumber(arg[1] or 20)
local n = 200000
local flags = {}
for i = 0, n do flags[i] = 0 end
local total = 0
for r = 1, reps do total = total + sieve(flags, n) end
print(string.format("%d", total))
