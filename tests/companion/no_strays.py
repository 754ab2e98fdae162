#!/usr/bin/env python3
"""Runs after every other test: no process of this build's zintu2pm may be
left. A companion whose interpreter has ended is given a moment to go.

Usage: no_strays.py ZINTU2PM
"""
import os, sys, time

def strays(program):
    found = []
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            exe = os.readlink('/proc/%s/exe' % entry)
        except OSError:
            continue
        if exe == program or exe == program + ' (deleted)':
            found.append(int(entry))
    return found

def main():
    program = os.path.realpath(sys.argv[1])
    left = strays(program)
    for _ in range(50):
        if not left:
            break
        time.sleep(0.1)
        left = strays(program)
    if left:
        print('FAIL: companion processes left behind:', left)
        return 1
    print('no companion left behind')
    return 0

if __name__ == '__main__':
    sys.exit(main())
