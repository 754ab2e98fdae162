#!/usr/bin/env python3
"""Runs the `console` blocks of a Markdown file and compares their output.

  run_readme.py ZINTU2 README.md

In a block, a line starting with "$ " is a command; the lines up to the next
command are its expected output (standard output and error together, CR and
BEL dropped). Each block runs as one bash script in a fresh folder where
`examples` leads to the project's examples, with the folder of ZINTU2 first
on PATH and nothing else from the caller's environment.
"""
import os, re, subprocess, sys, tempfile

MARK = '\x1e'

def blocks(text):
    for m in re.finditer(r'^```console\n(.*?)^```', text, re.S | re.M):
        cmds = []
        for line in m.group(1).split('\n')[:-1]:
            if line.startswith('$ '):
                cmds.append([line[2:], []])
            elif cmds:
                cmds[-1][1].append(line)
        yield cmds

def run_block(exe, root, cmds):
    script = ['set +e']
    for i, (cmd, _) in enumerate(cmds):
        script.append("printf '%s%d%s'" % (MARK, i, MARK))
        script.append('{ %s\n} 2>&1' % cmd)
    env = {'PATH': os.path.dirname(os.path.abspath(exe)) + ':/usr/bin:/bin', 'LC_ALL': 'C'}
    with tempfile.TemporaryDirectory(prefix='readme-') as work:
        os.symlink(os.path.join(root, 'examples'), os.path.join(work, 'examples'))
        p = subprocess.run(['bash', '-c', '\n'.join(script)], capture_output=True, cwd=work,
                           env=env, timeout=50)
    out = p.stdout.decode('latin-1').replace('\r', '').replace('\a', '')
    parts = re.split(MARK + r'\d+' + MARK, out)[1:]
    problems = []
    for (cmd, want), got in zip(cmds, parts):
        expected = '\n'.join(want) + ('\n' if want else '')
        if got != expected:
            problems.append('$ %s\n--- expected ---\n%s--- got ---\n%s' % (cmd, expected, got))
    if len(parts) != len(cmds):
        problems.append('block stopped early: %r' % p.stderr.decode('latin-1'))
    return problems

def main():
    exe, readme = sys.argv[1], os.path.abspath(sys.argv[2])
    root = os.path.dirname(readme)
    problems = []
    for cmds in blocks(open(readme, encoding='utf-8').read()):
        problems += run_block(exe, root, cmds)
    for pr in problems:
        print('FAIL', pr)
    sys.exit(1 if problems else 0)

if __name__ == '__main__':
    main()
