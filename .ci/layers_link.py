#!/usr/bin/env python3
# The layer order checked on the link: fails when an object file of one layer
# needs a symbol (an undefined one, weak references included) that only
# objects of higher layers define. An include check alone misses a symbol
# declared in a low header and defined high up, which ties the low layer to
# the high one all the same. Usage: layers_link.py [--root SOURCE] BUILD_DIR
# (a configured and built tree of this source tree, or of SOURCE); it reads
# with nm every object of the top-level targets whose source still exists
# (a deleted file's object stays behind in a build tree).
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layers  # noqa: E402
from layers import RANKS, layer_of  # noqa: E402

# The companion links only host/ beside its own files: above all of them.
LINK_RANKS = dict(RANKS, pmcompanion=max(RANKS.values()) + 1)

OBJECT = re.compile(r"^CMakeFiles/[^/]+\.dir/(.+)\.o$")
# nm kinds of an undefined symbol; every other upper-case kind (and the
# GNU unique global u, the indirect function i) defines one.
UNDEFINED = set("Uwv")
DEFINED = set("TDBRWVCGSui")


def objects_of(build, root):
    """(object path, source path, layer) of every object of the top-level
    targets whose source exists under root."""
    base = os.path.join(build, "CMakeFiles")
    found = []
    for directory, _, files in os.walk(base):
        for name in sorted(files):
            if not name.endswith(".o"):
                continue
            relative = os.path.relpath(os.path.join(directory, name), build)
            m = OBJECT.match(relative)
            if not m:
                continue
            source = m.group(1)
            if not os.path.isfile(os.path.join(root, source)):
                continue
            found.append((os.path.join(build, relative), source, layer_of(source)))
    return found


def symbols_of(paths):
    """{path: (defined, undefined)} global symbol names of the object files,
    read with one nm run (the files' names are given as they are: CMake's
    never hold ": ")."""
    table = {path: (set(), set()) for path in paths}
    out = subprocess.run(["nm", "-A", "--format=posix"] + list(paths), capture_output=True,
                         text=True, check=True).stdout
    for line in out.splitlines():
        path, sep, rest = line.partition(": ")
        parts = rest.split()
        if not sep or path not in table or len(parts) < 2:
            continue
        name, kind = parts[0], parts[1]
        defined, undefined = table[path]
        if kind in UNDEFINED:
            undefined.add(name)
        elif kind in DEFINED:
            defined.add(name)
    return table


def demangle(names):
    done = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True)
    lines = done.stdout.splitlines() if done.returncode == 0 else []
    return lines if len(lines) == len(names) else list(names)


def find_problems(objects):
    """objects: (source, layer, defined, undefined) tuples. Returns one
    (source, symbol, definers) entry per symbol a lower layer needs from a
    higher one; a symbol that some object of the same or a lower layer
    defines (an inline function, a template) is no tie upwards."""
    lowest = {}
    definers = {}
    for source, layer, defined, _ in objects:
        rank = LINK_RANKS[layer]
        for name in defined:
            lowest[name] = min(lowest.get(name, rank), rank)
            definers.setdefault(name, []).append(source)
    problems = []
    for source, layer, _, undefined in objects:
        rank = LINK_RANKS[layer]
        for name in sorted(undefined):
            if name in lowest and lowest[name] > rank:
                problems.append((source, name, sorted(set(definers[name]))))
    return problems


def main():
    args = sys.argv[1:]
    root = layers.ROOT
    if len(args) == 3 and args[0] == "--root":
        root = os.path.abspath(args[1])
        args = args[2:]
    if len(args) != 1:
        print("usage: layers_link.py [--root SOURCE] BUILD_DIR", file=sys.stderr)
        return 2
    build = args[0]
    found = objects_of(build, root)
    for _, source, layer in found:
        if layer is None:
            print(f"{source}: not in any layer")
            return 1
    table = symbols_of([path for path, _, _ in found]) if found else {}
    objects = [(source, layer) + table[path] for path, source, layer in found]
    if not objects:
        print(f"layers_link: no object files under {build}/CMakeFiles (build it first)")
        return 1
    problems = find_problems(objects)
    names = demangle([name for _, name, _ in problems])
    for (source, _, definers), name in zip(problems, names):
        print(f"{source} ({layer_of(source)}) needs {name}, defined only above it in "
              f"{', '.join(definers)}")
    if problems:
        print(f"check-layers: {len(problems)} symbol(s) needed against the layers")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
