#!/usr/bin/env python3
"""Runs one program of examples/ and checks its standard output byte for byte.

  run_example.py ZINTU2 EXAMPLE EXPECTED [--stdin FILE] [--cwd DIR]
                 [--status N] [--direct] [-- ARGS...]

--direct starts the example itself (a shebang script) with the folder of
ZINTU2 first on PATH, instead of as `ZINTU2 EXAMPLE ARGS`.
"""
import argparse, os, subprocess, sys

def main():
    argv = sys.argv[1:]
    extra = []
    if '--' in argv:
        extra = argv[argv.index('--') + 1:]
        argv = argv[:argv.index('--')]
    ap = argparse.ArgumentParser()
    ap.add_argument('zintu2')
    ap.add_argument('example')
    ap.add_argument('expected')
    ap.add_argument('--stdin')
    ap.add_argument('--cwd')
    ap.add_argument('--status', type=int, default=0)
    ap.add_argument('--direct', action='store_true')
    a = ap.parse_args(argv)
    env = dict(os.environ)
    env.pop('ZINTU_ESET', None)
    if a.direct:
        env['PATH'] = os.path.dirname(os.path.abspath(a.zintu2)) + os.pathsep + env.get('PATH', '')
        cmd = [os.path.abspath(a.example)] + extra
    else:
        cmd = [a.zintu2, os.path.abspath(a.example)] + extra
    stdin = open(a.stdin, 'rb').read() if a.stdin else b''
    p = subprocess.run(cmd, input=stdin, capture_output=True, cwd=a.cwd, env=env, timeout=50)
    want = open(a.expected, 'rb').read()
    problems = []
    if p.stdout != want:
        problems.append('stdout differs from ' + a.expected)
    if p.returncode != a.status:
        problems.append('exit status %d, expected %d' % (p.returncode, a.status))
    if problems:
        print('FAIL', ' '.join(cmd))
        for pr in problems:
            print('  ' + pr)
        print('--- expected stdout ---\n' + want.decode('latin-1'))
        print('--- stdout ---\n' + p.stdout.decode('latin-1'))
        print('--- stderr ---\n' + p.stderr.decode('latin-1'))
        sys.exit(1)

if __name__ == '__main__':
    main()
