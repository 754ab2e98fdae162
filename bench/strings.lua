-- Building texts and searching them, as bench/strings.kro.
local n = tonumber(arg[1] or 300000)
local total, found = 0, 0
for i = 0, n - 1 do
    local buf = string.format("key%d:%d", i, i * 7 % 1000)
    total = total + #buf
    if string.find(buf, "99", 1, true) then found = found + 1 end
end
print(string.format("%d %d", total, found))
