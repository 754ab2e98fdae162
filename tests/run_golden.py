#!/usr/bin/env python3
"""Runs one Kro test script and checks what it printed against its expectations.

Expectations are comments in the script:
  // expect: TEXT          next line of stdout is TEXT (in order, all lines)
  // expect error: NNNN    stderr holds message NNNN; exit status 255 unless said
  // expect stderr: TEXT   stderr holds TEXT (after dropping CR and BEL)
  // expect exit: N        exit status N (default 0, or 255 with an error)
  // args: WORDS           extra command-line words (shell quoting)
  // env: NAME=VALUE       set in the script's environment
  // code                  run the script's text as code on the command line
  // command: WORDS        run zintu2 with these words instead of the script
                           ({script} stands for the script's path); several
                           command lines each run and must each meet all
                           the expectations
  // shell                 run zintu2 with no words (the interactive shell)
                           in a folder holding the script and the files of
                           NAME.files/; stdout must begin with the usage
                           text, and the expectations are what follows it;
                           {cwd} in an expectation stands for that folder
Sibling files NAME.stdout / NAME.stderr, when present, must match byte for byte
({script} in NAME.stderr stands for the script's path); NAME.stdin is fed to
standard input. The script runs in a fresh temporary folder.
"""
import os, re, shlex, shutil, subprocess, sys, tempfile

USAGE_FIRST = 'Zintu2: Kro interpreter version'
USAGE_LAST = '          Zintu2 printf("Hello World!\\n")'
shell_mode = False

def main():
    global shell_mode
    exe, script = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    with open(script, 'rb') as f:
        text = f.read().decode('latin-1')
    want_out, want_err_codes, want_err_text = [], [], []
    want_exit, args, env, as_code = None, [], dict(os.environ), False
    commands = []
    env.pop('ZINTU_ESET', None)
    env.pop('ZINTU_TRACEBACK', None)
    for line in text.splitlines():
        m = re.search(r'//\s*(expect(?: error| stderr| exit)?|args|env|code|command(?=:)|shell(?=\s*$))\b:?\s?(.*)$', line)
        if not m:
            continue
        kind, rest = m.group(1), m.group(2)
        if kind == 'expect': want_out.append(rest)
        elif kind == 'expect error': want_err_codes.append(rest.strip())
        elif kind == 'expect stderr': want_err_text.append(rest.strip())
        elif kind == 'expect exit': want_exit = int(rest.strip())
        elif kind == 'args': args += shlex.split(rest)
        elif kind == 'env':
            k, _, v = rest.partition('=')
            env[k.strip()] = v
        elif kind == 'code': as_code = True
        elif kind == 'shell':
            shell_mode = True
            commands.append([])
        elif kind == 'command':
            commands.append([w.replace('{script}', script) for w in shlex.split(rest)])
    if want_exit is None:
        want_exit = 255 if want_err_codes else 0
    base = script[:-4]
    stdin = open(base + '.stdin', 'rb').read() if os.path.exists(base + '.stdin') else b''
    if not commands:
        commands = [([text] if as_code else [script]) + args]
    failed = False
    for words in commands:
        problems, out, err = run_once(exe, words, stdin, env, base, want_out,
                                      want_err_codes, want_err_text, want_exit)
        if problems:
            failed = True
            print('FAIL', script, ' '.join(words) if len(commands) > 1 else '')
            for pr in problems:
                print('  ' + pr)
            print('--- expected stdout ---\n' + '\n'.join(want_out))
            print('--- stdout ---\n' + out)
            print('--- stderr ---\n' + repr(err))
    if failed:
        sys.exit(1)

def run_once(exe, words, stdin, env, base, want_out, want_err_codes, want_err_text, want_exit):
    work = tempfile.mkdtemp(prefix='kro-')
    if shell_mode:
        shutil.copy(base + '.kro', work)
        if os.path.isdir(base + '.files'):
            shutil.copytree(base + '.files', work, dirs_exist_ok=True)
        want_out = [w.replace('{cwd}', os.path.realpath(work)) for w in want_out]
    try:
        p = subprocess.run([exe] + words, input=stdin, capture_output=True, cwd=work, env=env,
                           timeout=50)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    out = p.stdout.decode('latin-1')
    err = p.stderr.decode('latin-1')
    problems = []
    if shell_mode:
        lines = out.split('\n')
        if not out.startswith(USAGE_FIRST) or USAGE_LAST not in lines:
            problems.append('stdout does not begin with the usage text')
        else:
            out = '\n'.join(lines[lines.index(USAGE_LAST) + 1:])
    if os.path.exists(base + '.stdout'):
        if p.stdout != open(base + '.stdout', 'rb').read():
            problems.append('stdout differs from %s.stdout' % base)
    elif want_out or not os.path.exists(base + '.stderr'):
        got = out.split('\n')
        if got and got[-1] == '':
            got.pop()
        if got != want_out:
            problems.append('stdout mismatch')
    if os.path.exists(base + '.stderr'):
        want_err = open(base + '.stderr', 'rb').read()
        if p.stderr != want_err.replace(b'{script}', (base + '.kro').encode()):
            problems.append('stderr differs from %s.stderr' % base)
    clean_err = err.replace('\r', '').replace('\a', '')
    for code in want_err_codes:
        if code + ':' not in clean_err:
            problems.append('stderr lacks message %s' % code)
    for t in want_err_text:
        if t not in clean_err:
            problems.append('stderr lacks %r' % t)
    if not want_err_codes and not want_err_text and not os.path.exists(base + '.stderr') and err:
        problems.append('unexpected stderr')
    if p.returncode != want_exit:
        problems.append('exit status %d, expected %d' % (p.returncode, want_exit))
    return problems, out, err

if __name__ == '__main__':
    main()
