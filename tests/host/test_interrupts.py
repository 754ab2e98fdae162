"""Ctrl+C (SIGINT) and termination (SIGTERM) end a program that waits: for
input that never comes (a pipe nobody writes to), in a sleep, or in a loop of
Interpret calls. Each case starts zintu2, waits for the program's "ready",
sends one signal and expects the exit within a bounded time; a process that
does not end is killed and the case fails. A case marked GROUP sends the
signal to zintu2's whole process group, as a terminal's Ctrl+C does."""
import os, select, signal, subprocess, sys, tempfile, time

LIMIT = 10.0   # seconds to react, generous for a loaded machine
INT, TERM = signal.SIGINT, signal.SIGTERM
GROUP = True

CASES = [
    # name, program, signal, exit status
    ('gets', 'printf("ready\\n"); gets(line); printf("after\\n");', INT, 130),
    ('getchar', 'printf("ready\\n"); getchar(); printf("after\\n");', TERM, 255),
    ('scanf', 'printf("ready\\n"); scanf("%d", n); printf("after\\n");', INT, 130),
    ('fgets', 'printf("ready\\n"); fgets(stdin); printf("after\\n");', TERM, 255),
    ('fread', 'printf("ready\\n"); fread(b, 8, stdin); printf("after\\n");', INT, 130),
    ('suspend', 'printf("ready\\n"); suspend(60000); printf("after\\n");', INT, 130),
    ('suspend_term', 'printf("ready\\n"); suspend(60000); printf("after\\n");', TERM, 255),
    ('interpret_loop',
     'printf("ready\\n"); while (1) Interpret("x = 1;", INTERP_TEXT); printf("after\\n");',
     INT, 130),
    ('interpret_loop_term',
     'printf("ready\\n"); while (1) Interpret("x = 1;", INTERP_TEXT); printf("after\\n");',
     TERM, 255),
    ('interpret_gets',
     'printf("ready\\n"); r = Interpret("gets(line); return 5;", INTERP_TEXT); printf("after %d\\n", r);',
     INT, 130),
    # The companion is not in the terminal's process group: the call it is
    # making ends, then the program stops as for any Ctrl+C.
    ('companion_call',
     'PMInfo(); printf("ready\\n"); PMDynamicLink("libc.so.6", "sleep", BIT32, CDECL, 3);'
     ' printf("after\\n");',
     INT, 130, GROUP),
]


def run_case(exe, work, name, program, sig, status, group=False):
    path = os.path.join(work, name + '.kro')
    with open(path, 'w') as f:
        f.write(program + '\n')
    read_end, write_end = os.pipe()   # write_end stays open and silent
    p = subprocess.Popen([exe, path], stdin=read_end, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, start_new_session=group)
    os.close(read_end)
    problems = []
    try:
        ready, _, _ = select.select([p.stdout], [], [], LIMIT)
        line = p.stdout.readline() if ready else b''
        if line != b'ready\n':
            problems.append('no "ready" line (got %r)' % line)
        else:
            time.sleep(0.3)   # let it settle into the wait
            if group:
                os.killpg(p.pid, sig)
            else:
                p.send_signal(sig)
            try:
                out, err = p.communicate(timeout=LIMIT)
            except subprocess.TimeoutExpired:
                problems.append('still running %.0f s after the signal' % LIMIT)
            else:
                if p.returncode != status:
                    problems.append('exit status %d, expected %d' % (p.returncode, status))
                if b'after' in out:
                    problems.append('the program went on after the signal: %r' % out)
                if err:
                    problems.append('stderr: %r' % err)
                if sig == INT and not out.endswith(b'\n^C\n'):
                    problems.append('stdout does not end with "\\n^C\\n": %r' % out)
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()
        os.close(write_end)
    return problems


def main():
    exe = os.path.abspath(sys.argv[1])
    failed = 0
    with tempfile.TemporaryDirectory(prefix='kro-sig-') as work:
        for case in CASES:
            problems = run_case(exe, work, *case)
            print(('FAIL ' if problems else 'ok   ') + case[0])
            for pr in problems:
                print('     ' + pr)
            failed += bool(problems)
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
