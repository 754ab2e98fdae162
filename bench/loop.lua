-- Passes of integer arithmetic, as bench/loop.kro.
total = 0
local function main()
    local n = tonumber(arg[1] or 10000000)
    local s = 0
    for i = 0, n - 1 do
        s = (s + i * 3) % 1000003
        total = total + 1
    end
    print(string.format("%d %d", s, total))
end
main()
