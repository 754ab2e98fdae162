#!/usr/bin/env python3
"""getch, getche, kbhit and the screen built-ins on a terminal.
Usage: test_keys.py ZINTU2 [unittest arguments]"""
import os, shutil, signal, sys, tempfile, unittest
from terminal import Session

ZINTU2 = None


class KeyTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix='kro-pty-')
        self.session = None

    def tearDown(self):
        if self.session:
            self.session.close()
        shutil.rmtree(self.dir, ignore_errors=True)

    def run_script(self, source, **kw):
        path = os.path.join(self.dir, 't.kro')
        with open(path, 'w') as f:
            f.write(source)
        self.session = Session(ZINTU2, [path], cwd=self.dir, **kw)
        return self.session

    def test_special_keys_arrive_as_scan_codes(self):
        keys = [  # bytes typed, the codes getch gives
            (b'\x1b[A', [0, 72]), (b'\x1b[B', [0, 80]), (b'\x1b[D', [0, 75]),
            (b'\x1b[C', [0, 77]), (b'\x1bOA', [0, 72]), (b'\x1b[H', [0, 71]),
            (b'\x1b[1~', [0, 71]), (b'\x1bOF', [0, 79]), (b'\x1b[4~', [0, 79]),
            (b'\x1b[5~', [0, 73]), (b'\x1b[6~', [0, 81]), (b'\x1b[2~', [0, 82]),
            (b'\x1b[3~', [0, 83]), (b'\x1bOP', [0, 59]), (b'\x1b[15~', [0, 63]),
            (b'\x1b[21~', [0, 68]), (b'\x1b[1;5C', [0, 77]), (b'\x1b[[A', [0, 59]),
            (b'\x7f', [8]), (b'\r', [13]), (b'a', [97]), (b'\x00', [0, 3]),
        ]
        want = [c for _, codes in keys for c in codes]
        s = self.run_script('main() { printf("ready\\n"); for (i = 0; i < %d; i++) '
                            'printf("%%d ", getch()); printf("done\\n"); }' % len(want))
        s.wait_text('ready')
        s.wait_raw()
        for typed, _ in keys:
            s.type(typed)
        s.wait_text('done')
        got = s.screen.text().split('ready')[1].split('done')[0].split()
        self.assertEqual([int(g) for g in got], want)
        self.assertEqual(s.finish(), 0)
        self.assertTrue(s.mode_restored())

    def test_keys_typed_between_waits_stay_raw_until_line_input(self):
        # Typed while the program works between two getch calls, Return,
        # Backspace and a letter come as keys, unechoed; gets then gets an
        # echoed, edited line.
        s = self.run_script('main() { printf("ready\\n"); getch(); printf("busy\\n"); '
                            'suspend(700); for (i = 0; i < 3; i++) printf("%d ", getch()); '
                            'printf("line\\n"); gets(l); printf("[%s]\\n", l); }')
        s.wait_text('ready')
        s.wait_raw()
        s.type(b'k')
        s.wait_text('busy')
        s.type(b'x\r\x7f')
        s.wait_text('line')
        self.assertIn('busy\n120 13 8 line', s.screen.text())
        s.wait_cooked()
        s.type(b'abd\x7fc\r')
        s.wait_text('[abc]')
        self.assertIn('line\nabc\n[abc]', s.screen.text())
        self.assertEqual(s.finish(), 0)
        self.assertTrue(s.mode_restored())

    def test_lone_escape_and_unknown_sequence_pass_through(self):
        # ESC followed by nothing more is the Escape key; a sequence that
        # names no key is given as its bytes.
        s = self.run_script('main() { printf("ready\\n"); a = getch(); printf("[%d]\\n", a);'
                            ' for (i = 0; i < 4; i++) printf("%d ", getch()); printf("done\\n"); }')
        s.wait_text('ready')
        s.wait_raw()
        s.type(b'\x1b')
        s.wait_text('[27]')
        s.wait_raw()
        s.type(b'\x1b[9z')
        s.wait_text('done')
        self.assertIn('27 91 57 122 done', s.screen.text())
        self.assertEqual(s.finish(), 0)

    def test_kbhit_reports_waiting_scan_code_and_does_not_block(self):
        s = self.run_script('main() { printf("first %d\\n", kbhit()); a = getch(); '
                            'b = kbhit(); c = getch(); d = kbhit(); '
                            'printf("got %d %d %d %d\\n", a, b, c, d); }')
        s.wait_text('first 0')
        s.wait_raw()
        s.type(b'\x1b[B')
        s.wait_text('got 0 1 80 0')
        self.assertEqual(s.finish(), 0)
        self.assertTrue(s.mode_restored())

    def test_getch_does_not_echo_and_getche_does(self):
        s = self.run_script('main() { printf("ready\\n"); a = getch(); b = getche(); '
                            'printf("|%c%c\\n", a, b); }')
        s.wait_text('ready')
        s.wait_raw()
        s.type(b'qw')
        s.wait_text('|')
        self.assertIn('ready\nw|qw', s.screen.text())
        self.assertEqual(s.finish(), 0)

    def test_terminal_mode_restored_on_every_way_out(self):
        ways = [  # script after the key read, how it is ended, status
            ('exit(4);', None, 4),
            ('x = 1 / 0;', None, 255),
            ('', b'\x03', None),
        ]
        for tail, interrupt, status in ways:
            with self.subTest(tail=tail, interrupt=interrupt):
                if self.session:
                    self.session.close()
                s = self.run_script('main() { printf("ready\\n"); getch(); %s '
                                    'printf("after\\n"); }' % tail)
                s.wait_text('ready')
                s.wait_raw()
                s.type(interrupt or b'k')
                got = s.finish()
                if status is not None:
                    self.assertEqual(got, status)
                else:
                    self.assertIn('^C', s.screen.text())
                    self.assertNotIn('after', s.screen.text())
                self.assertTrue(s.mode_restored())

    def test_termination_during_key_wait_restores_terminal(self):
        s = self.run_script('main() { printf("ready\\n"); getch(); while (1) ; }')
        s.wait_text('ready')
        s.wait_raw()   # the key wait has begun
        os.kill(s.proc.pid, signal.SIGTERM)
        self.assertEqual(s.finish(), 255)
        self.assertTrue(s.mode_restored())

    def test_screen_size_cursor_and_clear(self):
        s = self.run_script(
            'main() { z = ScreenSize(); printf("size %d %d\\n", z.col, z.row);'
            ' p = ScreenCursor(); printf("at %d %d\\n", p.col, p.row);'
            ' q = ScreenCursor(1000, -1); printf("X");'
            ' ScreenCursor(3, 2); r = ScreenCursor(); printf("Y");'
            ' ScreenCursor(0, 5); printf("clamped %d %d now %d %d\\n", q.col, q.row, r.col, r.row);'
            ' getch(); ScreenClear(); printf("clean"); getch(); }',
            cols=100, rows=30)
        s.wait_text('now 3 2')
        lines = s.screen.text().split('\n')
        self.assertEqual(lines[0], 'size 100 30')
        self.assertEqual(lines[1], 'at 0 1')
        self.assertEqual(lines[2][3], 'Y')
        self.assertEqual(lines[5], 'clamped 99 29 now 3 2')
        self.assertEqual(s.screen.line(29)[99:], 'X')
        s.wait_raw()
        s.type(b' ')
        s.wait_text('clean')
        self.assertEqual(s.screen.text(), 'clean')
        s.wait_raw()
        s.type(b' ')
        self.assertEqual(s.finish(), 0)

    def test_cursor_query_without_answer_gives_zero(self):
        s = self.run_script('main() { p = ScreenCursor(); printf("at %d %d\\n", p.col, p.row); }',
                            answer_queries=False)
        s.wait_text('at 0 0')
        self.assertEqual(s.finish(), 0)
        self.assertTrue(s.mode_restored())


if __name__ == '__main__':
    ZINTU2 = os.path.abspath(sys.argv.pop(1))
    unittest.main()
