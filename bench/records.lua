-- Records formatted as text and read back, as bench/records.kro.
local n = tonumber(arg[1] or 100000)
local names = {"apple", "pear", "plum", "fig", "kiwi", "lime", "date", "quince"}
local check, items, total = 0, 0, 0.0
for i = 0, n - 1 do
    local line = string.format("%06d", i)
    line = line .. ";"
    line = line .. names[i % 8 + 1]
    local field = string.format(";%d;%.2f;%s", i % 97, (i % 1000) * 0.37,
                                i % 3 ~= 0 and "yes" or "no")
    line = line .. field

    local id, name, count, price, stocked =
        string.match(line, "^([^;]*);([^;]*);([^;]*);([^;]*);([^;]*)$")
    id, count, price = tonumber(id), tonumber(count), tonumber(price)
    if stocked == "yes" then
        items = items + count
        total = total + count * price
    end
    check = (check + id % 1000 * #name + string.byte(name, 1)) % 1000003
end
print(string.format("%d %d %.2f", check, items, total))
