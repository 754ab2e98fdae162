"""A pseudo-terminal session for tests: runs zintu2 on a pty, plays the part of
an ANSI terminal (a screen of cells that answers cursor-position queries) and
lets a test type keys and read the screen. Every wait is bounded in time and a
session always ends with its process group gone."""
import fcntl, os, select, signal, struct, subprocess, termios, time

WAIT = 10.0   # seconds any single expectation may take on a loaded machine


class Screen:
    """The cells of a terminal without scroll-back and without reflow on
    resize. Understands what zintu2 writes: text, CR, LF, BS, TAB and the CSI
    sequences for cursor moves, erasing and the position query."""

    def __init__(self, cols, rows, answer):
        self.cols, self.rows, self.answer = cols, rows, answer
        self.cells = [[' '] * cols for _ in range(rows)]
        self.row = self.col = 0
        self.wrap_pending = False
        self.pending = b''

    def resize(self, cols, rows):
        cells = [[' '] * cols for _ in range(rows)]
        for r in range(min(rows, self.rows)):
            for c in range(min(cols, self.cols)):
                cells[r][c] = self.cells[r][c]
        self.cells, self.cols, self.rows = cells, cols, rows
        self.row, self.col = min(self.row, rows - 1), min(self.col, cols - 1)
        self.wrap_pending = False

    def line(self, r):
        return ''.join(self.cells[r]).rstrip()

    def text(self):
        return '\n'.join(self.line(r) for r in range(self.rows)).rstrip('\n ')

    def _scroll(self):
        self.cells.pop(0)
        self.cells.append([' '] * self.cols)

    def _linefeed(self):
        if self.row == self.rows - 1:
            self._scroll()
        else:
            self.row += 1

    def _put(self, ch):
        if self.wrap_pending:
            self.col = 0
            self._linefeed()
            self.wrap_pending = False
        self.cells[self.row][self.col] = ch
        if self.col == self.cols - 1:
            self.wrap_pending = True
        else:
            self.col += 1

    def _erase(self, r, c0, c1):
        for c in range(c0, c1):
            self.cells[r][c] = ' '

    def _csi(self, params, final):
        nums = [int(p) if p.isdigit() else 0 for p in params.split(';')] if params else []
        n = nums[0] if nums and nums[0] > 0 else 1
        self.wrap_pending = False
        if final in 'Hf':
            r = (nums[0] if len(nums) > 0 and nums[0] else 1) - 1
            c = (nums[1] if len(nums) > 1 and nums[1] else 1) - 1
            self.row, self.col = min(r, self.rows - 1), min(c, self.cols - 1)
        elif final == 'A':
            self.row = max(0, self.row - n)
        elif final == 'B':
            self.row = min(self.rows - 1, self.row + n)
        elif final == 'C':
            self.col = min(self.cols - 1, self.col + n)
        elif final == 'D':
            self.col = max(0, self.col - n)
        elif final == 'G':
            self.col = min(self.cols - 1, n - 1)
        elif final == 'J':
            mode = nums[0] if nums else 0
            if mode == 2:
                for r in range(self.rows):
                    self._erase(r, 0, self.cols)
            elif mode == 0:
                self._erase(self.row, self.col, self.cols)
                for r in range(self.row + 1, self.rows):
                    self._erase(r, 0, self.cols)
        elif final == 'K':
            self._erase(self.row, self.col, self.cols)
        elif final == 'n' and nums == [6]:
            self.answer(b'\x1b[%d;%dR' % (self.row + 1, self.col + 1))

    def feed(self, data):
        data = self.pending + data
        self.pending = b''
        i = 0
        while i < len(data):
            b = data[i]
            if b == 0x1b:
                if i + 1 >= len(data):
                    self.pending = data[i:]
                    return
                if data[i + 1] != ord('['):
                    i += 2
                    continue
                j = i + 2
                while j < len(data) and not (0x40 <= data[j] <= 0x7e):
                    j += 1
                if j >= len(data):
                    self.pending = data[i:]
                    return
                self._csi(data[i + 2:j].decode('latin-1'), chr(data[j]))
                i = j + 1
                continue
            if b == 13:
                self.col, self.wrap_pending = 0, False
            elif b == 10:
                self.wrap_pending = False
                self._linefeed()
            elif b == 8:
                self.col, self.wrap_pending = max(0, self.col - 1), False
            elif b == 9:
                self.col = min(self.cols - 1, (self.col // 8 + 1) * 8)
            elif b >= 32 and b != 127:
                self._put(chr(b))
            i += 1


class Session:
    """zintu2 with a pty as its controlling terminal and standard streams."""

    def __init__(self, exe, args=(), cwd=None, env=None, cols=80, rows=24, answer_queries=True):
        self.master, self.slave = os.openpty()
        self.set_size(cols, rows)
        self.user_mode = termios.tcgetattr(self.slave)
        self.screen = Screen(cols, rows, self._answer)
        self.answer_queries = answer_queries
        self.raw = b''
        full_env = dict(os.environ)
        full_env.pop('PROMPT', None)
        full_env.pop('ZINTU_TRACEBACK', None)
        full_env.update(env or {})

        def become_terminal_owner():
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.proc = subprocess.Popen([exe] + list(args), stdin=self.slave, stdout=self.slave,
                                     stderr=self.slave, cwd=cwd, env=full_env,
                                     start_new_session=True, preexec_fn=become_terminal_owner)

    def set_size(self, cols, rows):
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack('HHHH', rows, cols, 0, 0))

    def resize(self, cols, rows):
        self.screen.resize(cols, rows)
        self.set_size(cols, rows)

    def _answer(self, reply):
        if self.answer_queries:
            os.write(self.master, reply)

    def pump(self, timeout):
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.master, 65536)
        except OSError:
            return False
        self.raw += data
        self.screen.feed(data)
        return True

    def wait_for(self, predicate, what, timeout=WAIT):
        end = time.monotonic() + timeout
        while not predicate(self.screen):
            left = end - time.monotonic()
            if left <= 0:
                raise AssertionError('timed out waiting for %s; screen:\n%s\nbytes: %r'
                                     % (what, self.screen.text(), self.raw[-400:]))
            self.pump(min(left, 0.1))

    def wait_text(self, text, timeout=WAIT):
        self.wait_for(lambda s: text in s.text(), repr(text), timeout)

    def settle(self, quiet=0.3, timeout=WAIT):
        """Reads until the program has written nothing for `quiet` seconds."""
        end = time.monotonic() + timeout
        while time.monotonic() < end and self.pump(quiet):
            pass

    def wait_raw(self, timeout=WAIT):
        """Waits until zintu2 has put the terminal in raw mode (a key typed
        before that would be echoed by the terminal itself)."""
        end = time.monotonic() + timeout
        while termios.tcgetattr(self.slave)[3] & termios.ICANON:
            if time.monotonic() > end:
                raise AssertionError('the terminal never went raw; screen:\n' + self.screen.text())
            self.pump(0.02)
        # What was written before the mode changed is waiting to be read.
        while self.pump(0.02):
            pass

    def wait_cooked(self, timeout=WAIT):
        """Waits until zintu2 has given the terminal back its line mode (keys
        typed while it is still raw would be taken as keys, not edited)."""
        end = time.monotonic() + timeout
        while not termios.tcgetattr(self.slave)[3] & termios.ICANON:
            if time.monotonic() > end:
                raise AssertionError('the terminal never left raw mode; screen:\n' + self.screen.text())
            self.pump(0.02)

    def type(self, data):
        os.write(self.master, data if isinstance(data, bytes) else data.encode('latin-1'))

    def finish(self, timeout=WAIT):
        """The exit status; the process group is killed if it has not ended."""
        end = time.monotonic() + timeout
        while self.proc.poll() is None and time.monotonic() < end:
            self.pump(0.05)
        status = self.proc.poll()
        if status is None:
            self.kill()
            raise AssertionError('zintu2 did not end; screen:\n' + self.screen.text())
        while self.pump(0.05):
            pass
        return status

    def mode_restored(self):
        return termios.tcgetattr(self.slave) == self.user_mode

    def kill(self):
        try:
            os.killpg(self.proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.proc.wait(timeout=WAIT)

    def close(self):
        if self.proc.poll() is None:
            self.kill()
        os.close(self.master)
        os.close(self.slave)
