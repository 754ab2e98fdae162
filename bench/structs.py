# Structures made, copied and read, as bench/structs.kro.
import sys

def make(i):
    return {"x": i & 1023, "y": (i & 1023) * 2, "z": i % 7}

n = int(sys.argv[1]) if len(sys.argv) > 1 else 100000
total = 0
for i in range(n):
    r = make(i)
    q = dict(r)
    q["x"] = q["x"] + 1
    total = (total + q["x"] + r["y"] - q["z"]) % 1000003
print("%d" % total)
