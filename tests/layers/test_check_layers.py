#!/usr/bin/env python3
# The layer check against small trees: each case writes one file into an
# otherwise clean tree and says whether the check must refuse it.
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".ci", "layers.py")

# (path, text, refused)
CASES = [
    ("values/a.cpp", '#include "reports/errors.h"\n', False),   # reports sit below values
    ("values/a.cpp", '#include "reports/instance.h"\n', False),
    ("values/a.cpp", '#include "frontend/token.h"\n', True),     # rest of the front end is above
    ("values/a.cpp", '#include "eval/interpreter.h"\n', True),
    ("reports/errors.cpp", '#include "values/datablock.h"\n', True),
    ("frontend/tokenizer.cpp", '#include "values/datablock.h"\n', False),
    ("host/a.cpp", '#include "reports/errors.h"\n', True),
    ("host/a.cpp", "#include <unistd.h>\n", False),               # the one place for the system
    ("eval/a.cpp", '#include "lib/core/library.h"\n', True),
    ("lib/core/a.cpp", '#include "lib/std/strings.h"\n', True),
    ("lib/os2/a.cpp", '#include "lib/std/strings.h"\n', False),
    ("driver/a.cpp", '#include "lib/os2/os2lib.h"\n', False),
    ("pmcompanion/a.cpp", '#include "host/process.h"\n', False),
    ("pmcompanion/a.cpp", '#include "lib/os2/pmprotocol.h"\n', False),
    ("pmcompanion/a.cpp", '#include "lib/os2/os2lib.h"\n', True),
    ("pmcompanion/a.cpp", '#include "values/datablock.h"\n', True),
    ("lib/extra/a.cpp", "int x;\n", True),                         # a folder in no layer
    ("lib/std/a.cpp", "#include <sys/stat.h>\n", True),
    ("lib/std/a.cpp", "#include <csignal>\n", True),
    ("lib/std/a.cpp", "#include <cstdio>\n#include <strings.h>\n", False),
    ("eval/a.cpp", "char** e = environ;\n", True),
    ("eval/a.cpp", "int f(FILE* s) { return fileno (s); }\n", True),
    ("eval/a.cpp", '// fileno(stdout) in a comment\nconst char* t = "_exit(1)";\n', False),
    ("eval/a.cpp", "bool raise = true;\n", False),
]


def run_case(path, text):
    with tempfile.TemporaryDirectory() as root:
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full))
        with open(full, "w") as f:
            f.write(text)
        done = subprocess.run([sys.executable, CHECK, "--root", root],
                              capture_output=True, text=True, timeout=60)
        return done.returncode, done.stdout


def main():
    failures = 0
    for path, text, refused in CASES:
        code, out = run_case(path, text)
        if (code != 0) != refused or (refused and path not in out):
            failures += 1
            print(f"FAIL {path}: {text.strip()!r}: exit {code}, expected "
                  f"{'refusal' if refused else 'pass'}\n{out}")
    print(f"{len(CASES) - failures}/{len(CASES)} cases")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
