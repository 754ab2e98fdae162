"""Error reports on a terminal ring two bells; the same report to a pipe has
none, and its lines end with LF alone. stdin is no terminal, so a fatal
error does not wait for a key."""
import os, pty, select, subprocess, sys, time

LIMIT = 10.0


def run(exe, code, stderr_on_terminal):
    master = slave = None
    if stderr_on_terminal:
        master, slave = pty.openpty()
    p = subprocess.Popen([exe, code], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=slave if slave is not None else subprocess.PIPE)
    err = b''
    try:
        if slave is not None:
            os.close(slave)
            deadline = time.time() + LIMIT
            while time.time() < deadline:
                ready, _, _ = select.select([master], [], [], 0.2)
                if ready:
                    try:
                        chunk = os.read(master, 4096)
                    except OSError:
                        break
                    if not chunk:
                        break
                    err += chunk
                elif p.poll() is not None:
                    break
            p.wait(timeout=LIMIT)
        else:
            _, err = p.communicate(timeout=LIMIT)
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()
        if master is not None:
            os.close(master)
    return p.returncode, err


def main():
    exe = os.path.abspath(sys.argv[1])
    problems = []
    status, err = run(exe, 'x = 1 / 0;', False)
    if status != 255 or err != b'\n1702: Cannot divide by zero.\n':
        problems.append('to a pipe: status %d, stderr %r' % (status, err))
    status, err = run(exe, 'x = 1 / 0;', True)
    if status != 255 or b'1702: Cannot divide by zero.' not in err or b'\a\a' not in err:
        problems.append('on a terminal: status %d, stderr %r' % (status, err))
    for p in problems:
        print('FAIL ' + p)
    sys.exit(1 if problems else 0)


if __name__ == '__main__':
    main()
