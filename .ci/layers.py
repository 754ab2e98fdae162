#!/usr/bin/env python3
# Fails when a source file includes a header from a higher layer, or when code
# outside host/ reaches the operating system directly (an operating-system
# header, or one of the calls those headers declare that leak in through the
# C library's, such as environ or fileno). Dependencies run one way:
#   host -> reports (messages, errors, the instance and token records)
#   -> values -> frontend -> eval -> lib/core -> lib/std -> lib/os2 -> driver
# pmcompanion/ (the companion program) may use host/ and header-only protocol
# definitions in lib/os2/ (files named *protocol*.h).
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDERS = ["driver", "frontend", "reports", "values", "eval", "lib", "host", "pmcompanion"]

RANKS = {"host": 0, "reports": 1, "values": 2, "frontend": 3, "eval": 4,
         "lib/core": 5, "lib/std": 6, "lib/os2": 7, "driver": 8}

# Headers of the operating system; the C and C++ standard libraries (and the
# string and stdio extensions of the C library) are not the operating system.
OS_HEADERS = re.compile(
    r"^(unistd|fcntl|dirent|dlfcn|termios|signal|csignal|spawn|poll|pwd|grp|glob|"
    r"sched|pthread|wait|libgen|ffi|sys/.*|linux/.*|asm/.*|net/.*|netinet/.*|arpa/.*)\.h$"
    r"|^csignal$")
# Calls that the standard headers declare on this system although they are
# the operating system's.
OS_CALLS = re.compile(
    r"\b(environ\b|(?:fileno|realpath|setenv|unsetenv|popen|pclose|fdopen|mkstemp|"
    r"clock_gettime|nanosleep|sigaction|raise|_exit)\s*\()")
COMMENT = re.compile(r"//.*$")
STRING = re.compile(r'"(?:[^"\\]|\\.)*"')

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(path):
    top = path.split("/")[0]
    if top == "lib":
        parts = path.split("/")
        return "/".join(parts[:2]) if len(parts) > 2 and "/".join(parts[:2]) in RANKS else None
    if top in RANKS or top == "pmcompanion":
        return top
    return None


def include_allowed(source_layer, target):
    target_layer = layer_of(target)
    if source_layer == "pmcompanion":
        return target_layer in ("host", "pmcompanion") or (
            target.startswith("lib/os2/") and "protocol" in target and target.endswith(".h"))
    if target_layer is None or target_layer == "pmcompanion":
        return False
    return RANKS[target_layer] <= RANKS[source_layer]


def main():
    global ROOT
    if len(sys.argv) == 3 and sys.argv[1] == "--root":
        ROOT = os.path.abspath(sys.argv[2])
    problems = []
    for folder in FOLDERS:
        base = os.path.join(ROOT, folder)
        for directory, _, files in os.walk(base):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp", ".c", ".hpp")):
                    continue
                path = os.path.relpath(os.path.join(directory, name), ROOT)
                layer = layer_of(path)
                if layer is None:
                    problems.append(f"{path}: not in any layer (add its folder to .ci/check-layers)")
                    continue
                with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if layer != "host" and m and m.group(1) == "<" and OS_HEADERS.match(m.group(2)):
                            problems.append(f"{path}:{number}: {line.strip()}  "
                                            "(only host/ calls the operating system)")
                            continue
                        if layer != "host" and not m:
                            code = STRING.sub('""', COMMENT.sub("", line))
                            call = OS_CALLS.search(code)
                            if call:
                                problems.append(f"{path}:{number}: {line.strip()}  "
                                                f"({call.group(1).rstrip('( ')}: only host/ calls the operating system)")
                        if not m or m.group(1) != '"':
                            continue
                        if not include_allowed(layer, m.group(2)):
                            problems.append(f"{path}:{number}: {line.strip()}  "
                                            f"({layer} may not include {layer_of(m.group(2)) or 'that'})")
    for p in problems:
        print(p)
    if problems:
        print(f"check-layers: {len(problems)} line(s) against the layers")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
