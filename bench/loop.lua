-- Ten million passes of integer arithmetic, as bench/loop.kro.
total = 0
local function main()
    local s = 0
    for i = 0, 10000000 - 1 do
        s = (s + i * 3) % 1000003
        total = total + 1
    end
    print(string.format("%d %d", s, total))
end
main()
