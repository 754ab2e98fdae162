#!/usr/bin/env python3
"""The interactive shell at a terminal: prompt, line editing, wrapping and
resizing, Ctrl+C, the character filter, and the terminal given back.
Usage: test_shell.py ZINTU2 [unittest arguments]"""
import os, shutil, signal, sys, tempfile, unittest
from terminal import Session

ZINTU2 = None
LEFT, RIGHT, DELETE, UP, F1, F2 = b'\x1b[D', b'\x1b[C', b'\x1b[3~', b'\x1b[A', b'\x1bOP', b'\x1bOQ'

ECHO_ARGS = 'main(argc, argv) { printf("<"); for (i = 1; i < argc; i++) printf("%s", argv[i]);' \
            ' printf(">\\n"); }\n'


class ShellTest(unittest.TestCase):
    def setUp(self):
        self.dir = os.path.realpath(tempfile.mkdtemp(prefix='kro-shell-'))
        self.write('say.kro', ECHO_ARGS)
        self.session = None

    def tearDown(self):
        if self.session:
            self.session.close()
        shutil.rmtree(self.dir, ignore_errors=True)

    def write(self, name, text):
        with open(os.path.join(self.dir, name), 'w') as f:
            f.write(text)

    def start(self, prompt='$G', **kw):
        env = {'PROMPT': prompt} if prompt is not None else {}
        self.session = Session(ZINTU2, [], cwd=self.dir, env=env, **kw)
        return self.session

    def prompt_count(self, s, prompt='>'):
        # Counted in what was written: prompts scroll off a small screen.
        return s.raw.count(b'\n' + prompt.encode())

    def ready(self, s, count=1, prompt='>'):
        """Waits for the count-th prompt and for the editor to take keys."""
        s.wait_for(lambda sc: self.prompt_count(s, prompt) >= count, 'prompt %d' % count)
        s.wait_raw()

    def run_line(self, s, keys, count):
        self.ready(s, count)
        s.type(keys)
        s.type(b'\r')

    def end(self, s, count):
        self.ready(s, count)
        s.type(b'exit\r')
        self.assertEqual(s.finish(), 0)
        self.assertTrue(s.mode_restored())

    def test_usage_and_default_prompt(self):
        s = self.start(prompt=None)
        self.ready(s, prompt='[Zintu  ')
        screen = s.screen.text()
        self.assertIn('Zintu2: Kro interpreter version 2.11', screen)
        self.assertTrue(screen.endswith('[Zintu  %s]:' % self.dir), screen)
        self.assertEqual(s.screen.col, len('[Zintu  %s]: ' % self.dir) % 80)
        s.type(b'EXIT\r')
        self.assertEqual(s.finish(), 0)
        self.assertTrue(s.mode_restored())

    def test_editing_keys(self):
        cases = [  # keys typed, the argument words say.kro prints
            (b'say hllo' + LEFT * 3 + b'e', '<hello>'),
            (b'say worldX' + LEFT + DELETE, '<world>'),
            (b'say fiXve' + LEFT * 2 + b'\x7f', '<five>'),
            (b'ab' + LEFT * 9 + b'say ' + RIGHT * 9 + b'!' + DELETE, '<ab!>'),
            (b'cd' + LEFT * 2 + b'\x08' * 3 + b'say ', '<cd>'),
            (b'say h\xe9\xffi' + UP + F1 + b'\t', '<hi>'),
        ]
        s = self.start()
        for n, (keys, printed) in enumerate(cases, 1):
            with self.subTest(keys=keys):
                self.run_line(s, keys, n)
                s.wait_text(printed)
        self.end(s, len(cases) + 1)

    def test_screen_shows_the_edited_line(self):
        s = self.start()
        self.ready(s)
        s.type(b'say abcdef' + LEFT * 3 + b'XY' + LEFT + b'\x7f')
        s.wait_for(lambda sc: sc.line(sc.row) == '>say abcYdef' and sc.col == len('>say abc'),
                   'the edited line with the cursor after c')
        row = s.screen.row
        s.type(DELETE * 2)
        s.wait_for(lambda sc: sc.line(row) == '>say abcef', 'delete redraw')
        s.type(b'\r')
        s.wait_text('<abcef>')
        self.end(s, 2)

    def test_long_line_wraps_and_edits_across_rows(self):
        s = self.start(cols=20, rows=10)
        self.ready(s)
        word = 'abcdefghijklmnopqrstuvwxyz0123456789'
        s.type(('say ' + word).encode())
        s.wait_for(lambda sc: sc.line(sc.row) == '9', 'the line written')
        top = s.screen.row - 2
        self.assertEqual(s.screen.line(top), '>say abcdefghijklmno')
        self.assertEqual(s.screen.line(top + 1), 'pqrstuvwxyz012345678')
        self.assertEqual(s.screen.line(top + 2), '9')
        s.type(LEFT * 27 + b'#')   # back across a row boundary, then insert
        s.wait_for(lambda sc: [sc.line(top + i) for i in range(3)] ==
                   ['>say abcdefghi#jklmn', 'opqrstuvwxyz01234567', '89'] and
                   (sc.row, sc.col) == (top, 15), 'redraw after insert')
        s.type(b'\r')
        s.wait_text('<abcdefghi#jklmn')
        self.end(s, 2)

    def test_line_at_the_bottom_scrolls(self):
        s = self.start(cols=20, rows=4)
        for n in range(1, 4):
            self.run_line(s, b'say %d' % n, n)
        self.ready(s, 3)
        s.type(b'say ' + b'x' * 30)
        s.wait_for(lambda sc: sc.line(2) == '>say ' + 'x' * 15 and sc.line(3) == 'x' * 15,
                   'the line scrolled up')
        s.type(b'\r')
        s.wait_text('<' + 'x' * 14)
        self.end(s, 1)

    def test_resize_redraws_prompt_and_line(self):
        s = self.start(cols=40, rows=10)
        self.ready(s)
        s.type(b'say abc')
        s.wait_text('>say abc')
        row = s.screen.row
        s.resize(60, 12)
        s.type(b'd')
        s.wait_for(lambda sc: sc.line(row) == '>say abcd' and sc.col == 9, 'redrawn line')
        self.assertEqual(self.prompt_count(s), 1)
        s.type(b'\r')
        s.wait_text('<abcd>')
        self.end(s, 2)

    def test_terminal_that_does_not_answer_position_queries(self):
        # The line then starts where the prompt's own length says.
        s = self.start(prompt='$e[1m>$e[0m', answer_queries=False)
        self.ready(s, prompt='\x1b[1m>')
        s.type(b'say wxz' + LEFT + b'y')
        s.wait_for(lambda sc: sc.line(sc.row) == '>say wxyz' and sc.col == 8, 'the edited line')
        s.type(b'\r')
        s.wait_text('<wxyz>')
        self.ready(s, 2, prompt='\x1b[1m>')
        s.type(b'exit\r')
        self.assertEqual(s.finish(), 0)
        self.assertTrue(s.mode_restored())

    def test_ctrl_c_discards_the_line(self):
        s = self.start()
        self.ready(s)
        s.type(b'say lost')
        s.wait_text('>say lost')
        s.type(b'\x03')
        self.ready(s, 2)
        self.assertIn('>say lost^C', s.screen.text())
        s.type(b'say kept\r')
        s.wait_text('<kept>')
        self.assertNotIn('<lost>', s.screen.text())
        self.end(s, 3)

    def test_ctrl_c_that_stops_a_command_leaves_one_prompt(self):
        s = self.start()
        self.run_line(s, b'sleep 20', 1)
        s.wait_for(lambda sc: s.mode_restored(), 'the command running')
        s.settle(0.3)
        s.type(b'\x03')
        self.ready(s, 2)
        s.settle(0.3)
        self.assertEqual(self.prompt_count(s), 2)
        self.end(s, 2)

    def test_ctrl_c_leaves_the_companion_running(self):
        # The shell's own companion, started by autoload.kro and asked again
        # by the command filter: Ctrl+C at the prompt is the shell's alone.
        self.write('autoload.kro',
                   'pid = PMDynamicLink("libc.so.6", "getpid", BIT32, CDECL);\n'
                   'Check(line) { printf("[same %d]\\n",\n'
                   '    PMDynamicLink("libc.so.6", "getpid", BIT32, CDECL) == pid); }\n'
                   'ShellFilterCommand("Check");\n')
        s = self.start()
        self.ready(s)
        s.type(b'say lost')
        s.wait_text('>say lost')
        s.type(b'\x03')
        self.ready(s, 2)
        s.type(b'say kept\r')
        s.wait_text('<kept>')
        self.assertIn('[same 1]', s.screen.text())
        self.assertNotIn('6209', s.screen.text())
        self.end(s, 3)

    def test_termination_while_editing_ends_the_shell(self):
        s = self.start()
        self.ready(s)
        s.type(b'say x')
        s.wait_text('>say x')
        os.kill(s.proc.pid, signal.SIGTERM)
        self.assertEqual(s.finish(), 0)
        self.assertTrue(s.mode_restored())

    def test_commands_run_with_the_terminal_in_its_own_mode(self):
        self.write('ask.kro', 'main() { gets(s); printf("got [%s]\\n", s); }\n')
        s = self.start()
        self.run_line(s, b'ask', 1)
        s.wait_for(lambda sc: s.mode_restored(), 'the terminal in its own mode')
        s.type(b'typed\r')
        s.wait_text('got [typed]')
        self.end(s, 2)

    def character_filter(self, body, pass_printable=0):
        self.write('autoload.kro',
                   'Filter(line, cursor, key, extended, printable) {\n%s\n}\n'
                   'ShellFilterCharacter("Filter", %d);\n' % (body, pass_printable))

    def test_filter_redraw_sets_line_and_cursor(self):
        self.character_filter('if (extended && key == 59) { strcpy(line, "say abc"); cursor = 7;'
                              ' return 1; }\n'
                              'if (extended && key == 60) { strcpy(line, "say "); cursor = 1000; }')
        s = self.start()
        self.ready(s)
        s.type(b'say something long')
        s.wait_text('something long')
        s.type(F1)
        s.wait_for(lambda sc: sc.line(sc.row) == '>say abc' and sc.col == 8, 'filtered line')
        s.type(b'd\r')
        s.wait_text('<abcd>')
        # A cursor set past the end of the line is taken as its end.
        self.ready(s, 2)
        s.type(b'say x' + F2 + b'Z\r')
        s.wait_text('<Z>')
        self.end(s, 3)

    def test_filter_sees_printable_keys_only_when_asked(self):
        # With printable keys passed, q is swallowed (key 0) and w becomes an
        # extended Left; keys 128 to 255 reach the filter but not the line.
        self.character_filter('if (key == \'q\') key = 0;\n'
                              'if (key == \'w\') { key = 75; extended = 1; }\n'
                              'if (key == 233) { strcat(line, "E"); cursor = strlen(line); }', 1)
        s = self.start()
        self.run_line(s, b'say aqbw-\xe9', 1)
        s.wait_text('<a-bE>')
        self.end(s, 2)

    def test_filter_not_called_for_printable_keys_by_default(self):
        self.character_filter('if (key == \'q\') key = 0;\n'
                              'if (key == 9) { strcat(line, "<tab>"); key = 0; return 1; }')
        s = self.start()
        self.ready(s)
        s.type(b'say q\t')
        s.wait_text('>say q<tab>')
        s.type(b'\r')
        s.wait_text('<q<tab>>')
        self.end(s, 2)

    def test_error_in_filter_is_reported_and_editing_goes_on(self):
        self.character_filter('if (key == 9) { strcat(line, "!"); x = 1 / 0; }')
        s = self.start()
        self.ready(s)
        s.type(b'say a\t')
        s.wait_text('1702')
        s.wait_text('>say a!')   # the line as the filter left it, shown afresh
        s.type(b'b\r')
        s.wait_text('<ab!>')
        self.ready(s, 2)          # typed ahead, the line would echo cooked
        s.type(b'say again\t')   # the filter stays registered
        s.wait_for(lambda sc: sc.text().count('1702') == 2, 'second report')
        s.type(b'\r')
        s.wait_text('<again!>')
        self.end(s, 3)

    def test_fatal_error_while_editing_gives_the_terminal_back(self):
        # A filter that asks for more memory than there is ends the process
        # while the editor holds the terminal in raw mode.
        self.character_filter('if (key == 9) { x[0] = 1; x[2000000000] = 1; }')
        s = self.start()
        self.ready(s)
        s.type(b'say a\t')
        s.wait_text('0003')
        s.settle(0.2)
        s.type(b' ')            # the key the fatal report waits for
        self.assertEqual(s.finish(), 255)
        self.assertTrue(s.mode_restored())

    def test_filter_of_a_program_that_ended_is_dropped(self):
        # autoexec.kro's own function dies with its instance: the shell says
        # so once and edits on without a filter.
        self.write('autoexec.kro', 'Gone(line, cursor, key, extended, printable) { key = 0; }\n'
                                   'main() { ShellFilterCharacter("Gone", 1); }\n')
        s = self.start()
        self.ready(s)
        s.type(b'say y')
        s.wait_text('1403')
        s.type(b'z\r')
        s.wait_text('<yz>')
        self.assertEqual(s.screen.text().count('1403'), 1)
        self.end(s, 2)


if __name__ == '__main__':
    ZINTU2 = os.path.abspath(sys.argv.pop(1))
    unittest.main()
