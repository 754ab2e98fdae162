# A random-number generator whose state lives in globals, as bench/random.kro.
import sys

seed = 1
drawn = 0


def next_random():
    global seed, drawn
    hi = seed // 127773
    lo = seed % 127773
    seed = 16807 * lo - 2836 * hi
    if seed <= 0:
        seed += 2147483647
    drawn += 1
    return seed


def roll(sides):
    return next_random() % sides + 1


n = int(sys.argv[1]) if len(sys.argv) > 1 else 100000
counts = [0] * 13
pos = farthest = 0
for _ in range(n):
    counts[roll(6) + roll(6)] += 1
    if roll(2) == 1:
        pos += 1
    else:
        pos -= 1
    if pos > farthest:
        farthest = pos
print("".join("%d " % counts[k] for k in range(2, 13)))
print("%d %d %d %d" % (pos, farthest, drawn, seed))
