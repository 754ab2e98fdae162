-- Character-by-character text processing, as bench/text.kro.
local function checksum(line, count)
    local h = 0
    for i = 1, count do h = (h * 31 + line[i]) % 1000003 end
    return h
end

local n = tonumber(arg[1] or 100)
local text = "It was the best of times, it was the worst of times, it was the age of " ..
             "wisdom, it was the age of foolishness, it was the epoch of belief, it was " ..
             "the epoch of incredulity, it was the season of Light, it was the season of " ..
             "Darkness, it was the spring of hope, it was the winter of despair."
local width = 36
local len = #text
local line, word = {}, {}
local lines, letters, capitals, sum = 0, 0, 0, 0
local space, a, z, A, Z = string.byte(" "), string.byte("a"), string.byte("z"),
                          string.byte("A"), string.byte("Z")
local col = 0
for r = 0, n - 1 do
    col = 0
    local wlen = 0
    for i = 1, len + 1 do
        local c = string.byte(text, i) or 0
        if c == space or c == 0 then
            if col > 0 and col + 1 + wlen > width then
                sum = (sum + checksum(line, col)) % 1000003
                lines = lines + 1
                col = 0
            end
            if col > 0 then col = col + 1; line[col] = space end
            for k = 1, wlen do col = col + 1; line[col] = word[k] end
            wlen = 0
        else
            if c >= a and c <= z then
                letters = letters + 1
                c = a + (c - a + r) % 26
            elseif c >= A and c <= Z then
                capitals = capitals + 1
                c = c + (a - A)
            end
            wlen = wlen + 1
            word[wlen] = c
        end
    end
    sum = (sum + checksum(line, col)) % 1000003
    lines = lines + 1
end
print(string.format("%d %d %d %d", lines, letters, capitals, sum))
print(string.char(table.unpack(line, 1, col)))
