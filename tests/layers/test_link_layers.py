#!/usr/bin/env python3
# The link check of the layers against small built trees: each case compiles
# two files into objects laid out as CMake lays them out and says whether the
# check must refuse the pair.
import os
import shutil
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".ci", "layers_link.py")
COMPILER = os.environ.get("CXX") or shutil.which("c++") or shutil.which("g++")

# (files {source path: text}, refused, symbol named in the report)
CASES = [
    # A low layer naming what a higher one defines, by a call or a variable.
    ({"values/a.cpp": "void High(); void Low() { High(); }",
      "driver/b.cpp": "void High() {}"}, True, "High()"),
    ({"frontend/a.cpp": "extern bool Flag; bool Read() { return Flag; }",
      "driver/b.cpp": "bool Flag = false;"}, True, "Flag"),
    # A weak reference (a table that may be missing) ties the layers as well.
    ({"lib/core/a.cpp": "extern const int Table[] __attribute__((weak));"
                        " const int* Get() { return Table; }",
      "lib/os2/b.cpp": "extern const int Table[] = {1};"}, True, "Table"),
    # The reports sit below values: a report file may not need a value.
    ({"reports/errors.cpp": "int Value(); int Report() { return Value(); }",
      "values/a.cpp": "int Value() { return 1; }"}, True, "Value()"),
    # Upwards is the way of the layers.
    ({"driver/a.cpp": "void Low(); void High() { Low(); }",
      "values/b.cpp": "void Low() {}"}, False, None),
    ({"lib/os2/a.cpp": "extern bool Flag; bool Read() { return Flag; }",
      "host/b.cpp": "bool Flag = false;"}, False, None),
    # Within one layer anything goes.
    ({"eval/a.cpp": "void Other(); void One() { Other(); }",
      "eval/b.cpp": "void Other() {}"}, False, None),
    # An inline function both layers define (each its own copy) is no tie.
    ({"values/a.cpp": "inline int Twice(int x) { return 2 * x; } int A(int x) { return Twice(x); }",
      "driver/b.cpp": "inline int Twice(int x) { return 2 * x; } int B(int x) { return Twice(x); }"},
     False, None),
    # A hook: the higher layer installs its function in the lower one.
    ({"values/a.cpp": "void (*Hook)() = nullptr; void Call() { if (Hook) Hook(); }",
      "driver/b.cpp": "extern void (*Hook)(); void Mine() {} void Install() { Hook = Mine; }"},
     False, None),
    # The companion may use host/, but host/ may not need the companion.
    ({"host/a.cpp": "void Companion(); void Start() { Companion(); }",
      "pmcompanion/b.cpp": "void Companion() {}"}, True, "Companion()"),
]


def run_case(files, stale=()):
    """Builds the files of a source tree into a build tree beside it; the
    stale ones get an object but no source, as a deleted file leaves it."""
    with tempfile.TemporaryDirectory() as top:
        root, build = os.path.join(top, "src"), os.path.join(top, "build")
        for source, text in files.items():
            src = os.path.join(root, source)
            obj = os.path.join(build, "CMakeFiles", "t.dir", source + ".o")
            os.makedirs(os.path.dirname(src), exist_ok=True)
            os.makedirs(os.path.dirname(obj), exist_ok=True)
            with open(src, "w") as f:
                f.write(text + "\n")
            subprocess.run([COMPILER, "-std=c++20", "-c", src, "-o", obj], check=True)
            if source in stale:
                os.remove(src)
        done = subprocess.run([sys.executable, CHECK, "--root", root, build],
                              capture_output=True, text=True, timeout=60)
        return done.returncode, done.stdout


def main():
    if not COMPILER:
        print("no C++ compiler")
        return 1
    failures = 0
    for files, refused, symbol in CASES:
        code, out = run_case(files)
        if (code != 0) != refused or (refused and symbol not in out):
            failures += 1
            print(f"FAIL {sorted(files)}: exit {code}, expected "
                  f"{'refusal naming ' + symbol if refused else 'pass'}\n{out}")
    # The object of a deleted file is left out: it is no longer linked.
    code, out = run_case(CASES[0][0], stale=("driver/b.cpp",))
    if code != 0:
        failures += 1
        print(f"FAIL: a stale object was read\n{out}")
    # An empty tree is refused: a check that read nothing proves nothing.
    with tempfile.TemporaryDirectory() as build:
        done = subprocess.run([sys.executable, CHECK, build], capture_output=True, text=True)
        if done.returncode == 0:
            failures += 1
            print("FAIL: an empty build tree passed")
    print(f"{len(CASES) + 2 - failures}/{len(CASES) + 2} cases")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
