#!/usr/bin/env python3
"""The traceback after an error report, on a terminal: shown without being
asked for, with the calls innermost first; ZINTU_TRACEBACK=0 turns it off;
a program run from the shell says so at its end.
Usage: test_traceback.py ZINTU2 [unittest arguments]"""
import os, shutil, sys, tempfile, unittest
from terminal import Session

ZINTU2 = None

DEEP = '''inner(x)
{
   return x / 0;
}
outer(x)
{
   return inner(x) + 1;
}
main()
{
   outer(2);
}
'''


class TracebackTest(unittest.TestCase):
    def setUp(self):
        self.dir = os.path.realpath(tempfile.mkdtemp(prefix='kro-traceback-'))
        self.path = os.path.join(self.dir, 'deep.kro')
        with open(self.path, 'w') as f:
            f.write(DEEP)
        self.session = None

    def tearDown(self):
        if self.session:
            self.session.close()
        shutil.rmtree(self.dir, ignore_errors=True)

    def run_file(self, env=None):
        self.session = Session(ZINTU2, [self.path], cwd=self.dir, env=env)
        self.assertEqual(self.session.finish(), 255)
        return self.session.screen.text().split('\n')

    def test_shown_on_a_terminal(self):
        lines = self.run_file()
        start = lines.index('1702: Cannot divide by zero.')
        self.assertEqual(lines[start + 1:], [
            'Error near: File "%s", Line Number 3' % self.path,
            'Traceback, innermost call first:',
            '  inner() called at "%s", line 7' % self.path,
            '  outer() called at "%s", line 11' % self.path,
            '  main of "%s"' % self.path])

    def test_turned_off(self):
        lines = self.run_file({'ZINTU_TRACEBACK': '0'})
        self.assertIn('1702: Cannot divide by zero.', lines)
        self.assertEqual(lines[-1], 'Error near: File "%s", Line Number 3' % self.path)
        self.assertNotIn('Traceback, innermost call first:', lines)

    def test_program_run_from_the_shell(self):
        s = self.session = Session(ZINTU2, [], cwd=self.dir, env={'PROMPT': '$G'})
        s.wait_for(lambda sc: s.raw.count(b'\n>') >= 1, 'the prompt')
        s.wait_raw()
        s.type(b'deep\r')
        s.wait_text('  run from the shell')
        lines = s.screen.text().split('\n')
        start = lines.index('Traceback, innermost call first:')
        self.assertEqual(lines[start + 1:start + 5], [
            '  inner() called at "%s", line 7' % self.path,
            '  outer() called at "%s", line 11' % self.path,
            '  main of "%s"' % self.path,
            '  run from the shell'])
        s.finish()


if __name__ == '__main__':
    ZINTU2 = os.path.abspath(sys.argv.pop(1))
    unittest.main()
