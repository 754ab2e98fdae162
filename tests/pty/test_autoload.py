#!/usr/bin/env python3
"""examples/autoload.kro in the shell: history on Up and Down, Home and End,
Esc, and Tab completion of file names.
Usage: test_autoload.py ZINTU2 [unittest arguments]"""
import os, shutil, sys, tempfile, unittest
from terminal import Session

ZINTU2 = None
HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLE = os.path.join(HERE, '..', '..', 'examples', 'autoload.kro')
UP, DOWN, LEFT, HOME, END = b'\x1b[A', b'\x1b[B', b'\x1b[D', b'\x1b[H', b'\x1b[F'

SAY = 'main(argc, argv) { printf("<"); for (i = 1; i < argc; i++) printf("%s%s", i > 1 ?' \
      ' " " : "", argv[i]); printf(">\\n"); }\n'


class AutoloadTest(unittest.TestCase):
    def setUp(self):
        self.dir = os.path.realpath(tempfile.mkdtemp(prefix='kro-autoload-'))
        shutil.copy(EXAMPLE, self.dir)
        self.write('say.kro', SAY)
        self.s = Session(ZINTU2, [], cwd=self.dir, env={'PROMPT': '$G'}, cols=60, rows=20)
        self.prompts = 0

    def tearDown(self):
        self.s.close()
        shutil.rmtree(self.dir, ignore_errors=True)

    def write(self, name, text=''):
        path = os.path.join(self.dir, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w') as f:
            f.write(text)

    def ready(self):
        self.prompts += 1
        self.s.wait_for(lambda sc: self.s.raw.count(b'\n>') >= self.prompts,
                        'prompt %d' % self.prompts)
        self.s.wait_raw()

    def line_shows(self, text):
        self.s.wait_for(lambda sc: sc.line(sc.row).rstrip() == '>' + text, repr(text))

    def enter(self, keys, printed):
        self.ready()
        self.s.type(keys + b'\r')
        self.s.wait_text(printed)

    def finish(self):
        self.ready()
        self.s.type(b'exit\r')
        self.assertEqual(self.s.finish(), 0)
        self.assertTrue(self.s.mode_restored())
        self.assertNotIn('Error near', self.s.screen.text())

    def test_history_walks_back_and_forth(self):
        self.enter(b'say one', '<one>')
        self.enter(b'say two', '<two>')
        self.enter(b'say two', '<two>')   # a repeat is kept once
        self.ready()
        s = self.s
        s.type(b'say thr')
        s.type(UP)
        self.line_shows('say two')
        s.type(UP)
        self.line_shows('say one')
        s.type(UP)                      # nothing older: stays
        self.line_shows('say one')
        s.type(DOWN)
        self.line_shows('say two')
        s.type(DOWN)                    # back to the line being typed
        self.line_shows('say thr')
        s.type(UP * 2 + b'!\r')
        s.wait_text('<one!>')
        self.ready()
        s.type(UP)
        self.line_shows('say one!')
        s.type(b'\r')
        s.wait_for(lambda sc: sc.text().count('<one!>') == 2, 'recalled line run')
        self.finish()

    def test_expression_line_and_its_recall(self):
        self.enter(b'= 6 * 7', '42')
        self.ready()
        self.s.type(UP + b' + 1\r')
        self.s.wait_text('43')
        self.finish()

    def test_home_end_and_escape(self):
        self.ready()
        s = self.s
        s.type(b'ay mid' + HOME + b's' + END + b'dle')
        s.wait_for(lambda sc: sc.line(sc.row) == '>say middle' and sc.col == len('>say middle'),
                   'the line with the cursor at its end')
        s.type(HOME)
        s.wait_for(lambda sc: sc.col == 1, 'cursor at the start')
        s.type(b'\x1b')
        self.line_shows('')
        s.type(b'say kept\r')
        s.wait_text('<kept>')
        self.finish()

    def test_tab_completes_file_names(self):
        self.write('alphabet.txt')
        self.write('alphanumeric.txt')
        self.write('sub/inner.kro')
        self.write('.hidden_notes')
        cases = [  # typed before Tab, the line after it
            (b'say alpha', 'say alpha'),           # two names: nothing more to add
            (b'say alphab', 'say alphabet.txt'),
            (b'say ALPHAN', 'say alphanumeric.txt'),
            (b'say su', 'say sub/'),
            (b'say sub/in', 'say sub/inner.kro'),
            (b'say .hid', 'say .hidden_notes'),
            (b'say zz', 'say zz'),
        ]
        for n, (typed, shown) in enumerate(cases):
            with self.subTest(typed=typed):
                self.ready()
                self.s.type(typed + b'\t')
                self.line_shows(shown)
                self.s.type(b' %d\r' % n)
                self.s.wait_text('<%s %d>' % (shown[4:], n))
        # Completion in the middle of a line keeps what follows the cursor.
        self.ready()
        self.s.type(b'say alphab tail' + LEFT * 5 + b'\t')
        self.s.wait_for(lambda sc: sc.line(sc.row) == '>say alphabet.txt tail' and
                        sc.col == len('>say alphabet.txt'), 'completion before the tail')
        self.s.type(b'\r')
        self.s.wait_text('<alphabet.txt tail>')
        self.finish()


if __name__ == '__main__':
    ZINTU2 = os.path.abspath(sys.argv.pop(1))
    unittest.main()
