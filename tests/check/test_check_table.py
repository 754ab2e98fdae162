"""--check finds errors in code that never runs: each broken construct, put
in a function nobody calls, is reported with its number and its line, and
the check ends with 255; the same file run normally is silent."""
import os
import subprocess
import sys
import tempfile

PROGRAM = """main() {{ printf("ran\\n"); return 0; }}
broken(x, y)
{{
   z = 1;
   {line}
   z = 2;
}}
"""

# (broken line, message number)
CASES = [
    ("x = ;", "1504"),                          # missing operand
    ("return 1 +* 2;", "1504"),                 # doubled operator
    ("x = -;", "1506"),                         # prefix without operand
    ("x = (1 2);", "1505"),                     # group that does not close
    ("x = (y ? 1 2 : 3);", "1203"),             # conditional without its ':'
    ("x = y && ;", "1508"),
    ("x = y ? 1 : ;", "1507"),
    ("broken(1 2);", "1501"),                   # argument list
    ("y[1 2] = 3;", "1502"),                    # index
    ("y = { 1 2 };", "1106"),                   # initializer
    ("y = { 1, ; };", "1509"),
    ("for (x = 0; x < 3) x++;", "1205"),        # for head without its test's ';'
    ("for (;;;) x++;", "1205"),
    ("for x = 0;", "1205"),
    ("do x++; until (x);", "1204"),
    ("else x = 1;", "0002"),                    # stray else
    ("if (x) y = 1; else else y = 2;", "0002"),
    ("break;", "0002"),                         # break outside loop and switch
    ("switch (x) { case 1 2: break; }", "0002"),  # bad case: the ':' stands alone
    ("switch (x) case 1: y = 1;", "1207"),
    ("switch () { }", "1504"),
    ("while () x++;", "1504"),
    ("if (x y) z = 3;", "1505"),
    ("goto ;", "1209"),
]


def run(zintu, args, path):
    return subprocess.run([zintu] + args + [path], capture_output=True, text=True,
                          errors="replace", timeout=60)


def main():
    zintu = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "broken.kro")
        for line, number in CASES:
            with open(path, "w") as f:
                f.write(PROGRAM.format(line=line))
            checked = run(zintu, ["--check"], path)
            where = 'broken.kro", Line Number 5'
            if checked.returncode != 255 or not checked.stderr.lstrip("\n").startswith(number) \
                    or where not in checked.stderr:
                failures.append(f"--check {line!r}: exit {checked.returncode}, "
                                f"want {number} at line 5, got {checked.stderr.strip()!r}")
            ran = run(zintu, [], path)
            if ran.returncode != 0 or ran.stdout != "ran\n" or ran.stderr:
                failures.append(f"running {line!r}: exit {ran.returncode}, {ran.stderr.strip()!r}")
        with open(path, "w") as f:
            f.write(PROGRAM.format(line="z = x ? y : 3;"))
        clean = run(zintu, ["--check"], path)
        if clean.returncode != 0 or clean.stderr:
            failures.append(f"clean file: exit {clean.returncode}, {clean.stderr.strip()!r}")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
