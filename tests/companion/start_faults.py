#!/usr/bin/env python3
"""Starting the companion when it cannot be started, and zintu2pm run with
command lines that the interpreter never gives it.

Usage: start_faults.py ZINTU2 ZINTU2PM
Each case must end with its designed result within a bounded time and leave
no companion process behind.
"""
import os, shutil, subprocess, sys, tempfile, time

FAILURES = []

def check(name, ok, detail=''):
    if not ok:
        FAILURES.append('%s: %s' % (name, detail))

def run_script(exe, script, env):
    return subprocess.run([exe, script], capture_output=True, env=env, timeout=60,
                          stdin=subprocess.DEVNULL)

def start_cases(zintu2, zintu2pm, work):
    # A copy of the interpreter in a folder of its own: its companion is not
    # next to it, so only PATH can supply one.
    alone = os.path.join(work, 'alone')
    os.mkdir(alone)
    exe = shutil.copy(zintu2, os.path.join(alone, 'zintu2'))
    probe = os.path.join(work, 'probe.kro')
    with open(probe, 'w') as f:
        f.write('printf("%d\\n", PMInfo().Process > 0);\n')
    base_env = dict(os.environ)

    env = dict(base_env, PATH=os.path.join(work, 'empty'))
    p = run_script(exe, probe, env)
    err = p.stderr.decode('latin-1')
    check('not found', p.returncode == 255 and '6208: Error 2: Unable to start Zintu2PM.exe.' in err,
          'status %d, stderr %r' % (p.returncode, err))

    onpath = os.path.join(work, 'onpath')
    os.mkdir(onpath)
    shutil.copy(zintu2pm, os.path.join(onpath, 'zintu2pm'))
    env = dict(base_env, PATH=onpath + ':/usr/bin:/bin')
    p = run_script(exe, probe, env)
    check('found on PATH', p.returncode == 0 and p.stdout == b'1\n',
          'status %d, out %r, err %r' % (p.returncode, p.stdout, p.stderr))

    # A companion that ends at once, without an answer: noticed, not waited
    # out for the whole start-up time.
    fake = os.path.join(alone, 'zintu2pm')
    with open(fake, 'w') as f:
        f.write('#!/bin/sh\nexit 0\n')
    os.chmod(fake, 0o755)
    p = run_script(exe, probe, env)
    err = p.stderr.decode('latin-1')
    check('ends at once', p.returncode == 255 and '6208: Error 32: Unable to start' in err,
          'status %d, stderr %r' % (p.returncode, err))

def orphan_case(zintu2, work):
    # The interpreter killed outright: its companion must end by itself.
    script = os.path.join(work, 'orphan.kro')
    with open(script, 'w') as f:
        f.write('fprintf(stderr, "%d\\n", PMInfo().Process);\nsuspend(60000);\n')
    p = subprocess.Popen([zintu2, script], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE)
    try:
        companion = int(p.stderr.readline() or b'0')
    finally:
        p.kill()
        p.wait()
    check('orphan started', companion > 0)
    for _ in range(100):
        if companion <= 0 or not os.path.exists('/proc/%d' % companion):
            return
        with open('/proc/%d/stat' % companion) as f:
            if f.read().split(')')[-1].split()[0] == 'Z':   # ended, not yet reaped
                return
        time.sleep(0.05)
    check('orphan ends', False, 'companion %d still runs' % companion)

def command_line_cases(zintu2pm):
    bad = [
        [],
        ['7'],
        ['8', '1', '2', '3', '4', '5', '6'],
        ['7', '0', '0', '0', '0', '0', '0'],
        ['7', 'x', '256', '0', '64', '0', '128'],
        ['7', '1', '70000', '1', '64', '1', '128'],
        ['7', '1', '0', '1', '2', '1', '4', 'extra'],
        # Well formed, but no region was handed down to it.
        ['7', '1', '256', '1', '64', '1', '128'],
    ]
    for args in bad:
        p = subprocess.run([zintu2pm] + args, capture_output=True, timeout=20,
                           stdin=subprocess.DEVNULL)
        check('command line %r' % args, p.returncode == 1,
              'status %d, err %r' % (p.returncode, p.stderr))

def main():
    zintu2, zintu2pm = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    work = tempfile.mkdtemp(prefix='kro-pm-')
    try:
        os.mkdir(os.path.join(work, 'empty'))
        start_cases(zintu2, zintu2pm, work)
        orphan_case(zintu2, work)
        command_line_cases(zintu2pm)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in FAILURES:
        print('FAIL', f)
    return 1 if FAILURES else 0

if __name__ == '__main__':
    sys.exit(main())
