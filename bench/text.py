# Character-by-character text processing, as bench/text.kro.
import sys


def checksum(line, count):
    h = 0
    for i in range(count):
        h = (h * 31 + line[i]) % 1000003
    return h


n = int(sys.argv[1]) if len(sys.argv) > 1 else 100
text = ("It was the best of times, it was the worst of times, it was the age of "
        "wisdom, it was the age of foolishness, it was the epoch of belief, it was "
        "the epoch of incredulity, it was the season of Light, it was the season of "
        "Darkness, it was the spring of hope, it was the winter of despair.")
width = 36
data = text.encode() + b"\0"
line = bytearray(200)
word = bytearray(200)
lines = letters = capitals = total = 0
col = 0
a, z, A, Z, space = ord("a"), ord("z"), ord("A"), ord("Z"), ord(" ")
for r in range(n):
    col = 0
    wlen = 0
    for c in data:
        if c == space or c == 0:
            if col > 0 and col + 1 + wlen > width:
                total = (total + checksum(line, col)) % 1000003
                lines += 1
                col = 0
            if col > 0:
                line[col] = space
                col += 1
            for k in range(wlen):
                line[col] = word[k]
                col += 1
            wlen = 0
        else:
            if a <= c <= z:
                letters += 1
                c = a + (c - a + r) % 26
            elif A <= c <= Z:
                capitals += 1
                c = c + (a - A)
            word[wlen] = c
            wlen += 1
    total = (total + checksum(line, col)) % 1000003
    lines += 1
print("%d %d %d %d" % (lines, letters, capitals, total))
print(line[:col].decode())
