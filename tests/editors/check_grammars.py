#!/usr/bin/env python3
"""The editor grammars of editors/: the TextMate grammar's rules and (where
Vim is installed) the Vim syntax run over a small fixture, each marked piece
of which must get its kind; the built-in names of both equal those of the
interpreter's tables; the Vim compiler file turns a real --check error into a
quickfix entry, and the README shows the same errorformat.

    check_grammars.py LIST_BUILTINS EDITORS_DIR [--update]

--update rewrites the built-in names of both grammars from the tables.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "fixture.kro")

# (line, piece, kind): every character of the first occurrence of the piece
# on that line must be of that kind.
EXPECTED = [
    (1, "#include", "preproc"), (1, '"lib.kro"', "string"),
    (2, "#define", "preproc"), (2, "10", "number"),
    (3, "/* a block /* nested */ still comment */", "comment"), (3, "x", "plain"),
    (3, "1", "number"),
    (4, '// line comment with "quote" and 12', "comment"),
    (5, "main", "plain"),
    (7, '"tab', "string"), (7, "\\t", "escape"), (7, "\\x41", "escape"),
    (7, "\\101", "escape"), (7, "\\q", "escape"), (7, ' end"', "string"),
    (8, "`raw \\n text`", "string"),
    (9, "'A'", "char"), (9, "\\n", "escape"), (9, "'ab'", "char"),
    (10, "42", "number"), (10, "0x1F", "number"), (10, "017", "number"),
    (10, "089", "number"), (10, "1.5", "number"), (10, "2.", "number"),
    (10, ".25", "number"), (10, "1e3", "number"), (10, "2.5E-2", "number"),
    (11, "If", "keyword"), (11, "RETURN", "keyword"), (11, "strlen", "function"),
    (11, "EOF", "constant"),
    (12, "while", "keyword"), (12, "TRUE", "constant"), (12, "break", "keyword"),
    (13, "name42", "plain"), (13, "x1", "plain"), (13, "Printf", "function"),
]

TEXTMATE_KINDS = [
    ("comment.", "comment"), ("constant.character.escape", "escape"),
    ("string.quoted.single", "char"), ("string.", "string"), ("constant.numeric", "number"),
    ("keyword.control.directive", "preproc"), ("keyword.control", "keyword"),
    ("support.function", "function"), ("support.constant", "constant"),
    ("invalid.", "error"),
]

VIM_KINDS = {
    "kroComment": "comment", "kroLineComment": "comment", "kroTodo": "comment",
    "kroEscape": "escape", "kroCharacter": "char", "kroString": "string",
    "kroRawString": "string", "kroIncluded": "string", "kroNumber": "number",
    "kroFloat": "number", "kroInclude": "preproc", "kroDefine": "preproc",
    "kroConditional": "keyword", "kroLabel": "keyword", "kroRepeat": "keyword",
    "kroStatement": "keyword", "kroFunction": "function", "kroConstant": "constant",
    "kroCommentError": "error", "": "plain",
}

failures = []


def fail(text):
    failures.append(text)


# --- the tables --------------------------------------------------------------

def table_names(list_builtins):
    out = subprocess.run([list_builtins], capture_output=True, text=True, check=True).stdout
    names = {"function": [], "constant": []}
    for line in out.splitlines():
        kind, name = line.split(" ", 1)
        if not re.fullmatch(r"\w+", name):
            fail(f"built-in name {name!r} cannot be written as a grammar word")
        names[kind].append(name)
    return names


def alternation(names):
    return "\\b(?i:" + "|".join(names) + ")\\b"


def vim_keyword_lines(group, names):
    lines, line = [], f"syn keyword {group}"
    for name in names:
        if len(line) + 1 + len(name) > 78:
            lines.append(line)
            line = f"syn keyword {group}"
        line += " " + name
    return lines + [line]


def update(editors, names):
    vim_path = os.path.join(editors, "vim", "syntax", "kro.vim")
    text = open(vim_path).read()
    block = "\n".join(vim_keyword_lines("kroFunction", names["function"]) +
                      vim_keyword_lines("kroConstant", names["constant"]))
    text = re.sub(r'(" BEGIN BUILTINS\n).*?(" END BUILTINS)', lambda m: m[1] + block + "\n" + m[2],
                  text, flags=re.S)
    open(vim_path, "w").write(text)
    tm_path = os.path.join(editors, "kro.tmLanguage.json")
    grammar = json.load(open(tm_path))
    grammar["repository"]["builtin-functions"]["match"] = alternation(names["function"])
    grammar["repository"]["builtin-constants"]["match"] = alternation(names["constant"])
    with open(tm_path, "w") as out:
        json.dump(grammar, out, indent=2)
        out.write("\n")


def check_names(editors, grammar, names):
    vim_text = open(os.path.join(editors, "vim", "syntax", "kro.vim")).read()
    for group, kind in (("kroFunction", "function"), ("kroConstant", "constant")):
        words = []
        for m in re.finditer(rf"^syn keyword {group} (.*)$", vim_text, flags=re.M):
            words += m[1].split()
        if sorted(words) != sorted(names[kind]):
            fail(f"Vim {group} differs from the tables: missing "
                 f"{sorted(set(names[kind]) - set(words))}, extra {sorted(set(words) - set(names[kind]))}")
    for entry, kind in (("builtin-functions", "function"), ("builtin-constants", "constant")):
        match = grammar["repository"][entry]["match"]
        m = re.fullmatch(r"\\b\(\?i:(.*)\)\\b", match)
        words = m[1].split("|") if m else []
        if sorted(words) != sorted(names[kind]):
            fail(f"TextMate {entry} differs from the tables: missing "
                 f"{sorted(set(names[kind]) - set(words))}, extra {sorted(set(words) - set(names[kind]))}")


# --- the TextMate grammar, run by a small engine of its rules ---------------

class Rule:
    def __init__(self, spec, grammar):
        self.name = spec.get("name")
        self.captures = spec.get("captures", {})
        self.match = re.compile(spec["match"]) if "match" in spec else None
        self.begin = re.compile(spec["begin"]) if "begin" in spec else None
        self.end = re.compile(spec["end"]) if "end" in spec else None
        self.spec = spec
        self.grammar = grammar
        self._patterns = None

    def patterns(self):
        if self._patterns is None:
            self._patterns = self.grammar.expand(self.spec.get("patterns", []))
        return self._patterns


class TextMate:
    def __init__(self, grammar):
        self.repository = grammar["repository"]
        self.rules = {}
        self.root = self.expand(grammar["patterns"])

    def expand(self, specs):
        rules = []
        for spec in specs:
            if "include" in spec:
                key = spec["include"].lstrip("#")
                target = self.repository[key]
                if "match" in target or "begin" in target:
                    if key not in self.rules:
                        self.rules[key] = Rule(target, self)
                    rules.append(self.rules[key])
                else:
                    rules += self.expand(target["patterns"])
            else:
                rules.append(Rule(spec, self))
        return rules

    def scopes(self, lines):
        """The scope stack of every character of every line."""
        stack = []   # open begin/end rules
        result = []
        for line in lines:
            marks = [None] * len(line)
            pos = 0
            while pos <= len(line):
                names = [r.name for r in stack if r.name]
                candidates = stack[-1].patterns() if stack else self.root
                best, best_rule, is_end = None, None, False
                if stack:
                    m = stack[-1].end.search(line, pos)
                    if m:
                        best, is_end = m, True
                for rule in candidates:
                    m = (rule.match or rule.begin).search(line, pos)
                    if m and (best is None or m.start() < best.start()):
                        best, best_rule, is_end = m, rule, False
                if best is None:
                    for i in range(pos, len(line)):
                        marks[i] = names
                    break
                for i in range(pos, best.start()):
                    marks[i] = names
                if is_end:
                    for i in range(best.start(), best.end()):
                        marks[i] = names
                    stack.pop()
                    pos = best.end()
                    continue
                inner = names + ([best_rule.name] if best_rule.name else [])
                for i in range(best.start(), best.end()):
                    marks[i] = inner
                for group, capture in best_rule.captures.items():
                    if best.start(int(group)) >= 0:
                        for i in range(best.start(int(group)), best.end(int(group))):
                            marks[i] = inner + [capture["name"]]
                if best_rule.begin:
                    stack.append(best_rule)
                if best.end() == pos and not best_rule.begin:
                    pos += 1
                else:
                    pos = best.end()
            result.append(marks)
        return result


def textmate_kind(scopes):
    for scope in reversed(scopes or []):
        for prefix, kind in TEXTMATE_KINDS:
            if scope.startswith(prefix):
                return kind
    return "plain"


def check_kinds(who, lines, kind_at):
    for number, piece, kind in EXPECTED:
        line = lines[number - 1]
        start = line.find(piece)
        if start < 0:
            fail(f"fixture line {number} has no {piece!r}")
            continue
        got = {kind_at(number - 1, i) for i in range(start, start + len(piece))}
        if got != {kind}:
            fail(f"{who}: line {number} {piece!r} is {sorted(got)}, expected {kind}")


def check_textmate(grammar, lines):
    engine = TextMate(grammar)
    marks = engine.scopes(lines)
    check_kinds("TextMate", lines, lambda l, c: textmate_kind(marks[l][c]))
    if grammar["scopeName"] != "source.kro" or "kro" not in grammar["fileTypes"]:
        fail("TextMate grammar does not claim .kro files")


# --- Vim ------------------------------------------------------------------------

def run_vim(script, workdir):
    path = os.path.join(workdir, "check.vim")
    with open(path, "w") as out:
        out.write(script)
    subprocess.run(["vim", "-N", "-u", "NONE", "-i", "NONE", "-n", "-es", "-S", path],
                   cwd=workdir, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)


def check_vim(editors, lines, zintu2, workdir):
    vimdir = os.path.join(editors, "vim")
    shutil.copy(FIXTURE, os.path.join(workdir, "fixture.kro"))
    with open(os.path.join(workdir, "tool"), "w") as out:
        out.write("#!/usr/bin/env zintu2\nmain() { }\n")
    run_vim(f"""
let &rtp = '{vimdir},' . &rtp
filetype on
syntax on
edit tool
let types = [&filetype]
edit fixture.kro
call add(types, &filetype)
let out = []
for l in range(1, line('$'))
  let names = []
  for c in range(1, col([l, '$']) - 1)
    call add(names, synIDattr(synID(l, c, 1), 'name'))
  endfor
  call add(out, join(names, ' ') . ' ')
endfor
call writefile(types, 'types.out')
call writefile(out, 'syntax.out')
qall!
""", workdir)
    try:
        types = open(os.path.join(workdir, "types.out")).read().split()
        names = [row.split(" ")[:-1] for row in open(os.path.join(workdir, "syntax.out")).read().splitlines()]
    except OSError:
        fail("vim wrote no syntax dump")
        return
    if types != ["kro", "kro"]:
        fail(f"ftdetect: file types {types}, expected kro for a #! zintu2 script and a .kro file")
    unknown = {n for row in names for n in row if n not in VIM_KINDS}
    if unknown:
        fail(f"Vim syntax groups without a kind here: {sorted(unknown)}")
    check_kinds("Vim", lines, lambda l, c: VIM_KINDS.get(names[l][c], "?"))

    # The compiler file on a real broken file.
    with open(os.path.join(workdir, "broken.kro"), "w") as out:
        out.write("main()\n{\n   x = 1;\n   #bogus\n}\n")
    bindir = os.path.dirname(os.path.abspath(zintu2))
    run_vim(f"""
let &rtp = '{vimdir},' . &rtp
let $PATH = '{bindir}:' . $PATH
edit broken.kro
compiler kro
silent make
call writefile([json_encode(getqflist())], 'qf.out')
qall!
""", workdir)
    try:
        entries = [e for e in json.loads(open(os.path.join(workdir, "qf.out")).read()) if e["valid"]]
    except (OSError, ValueError):
        fail("vim wrote no quickfix list")
        return
    want = (4, 1001, 'Unrecognized Preprocessor Directive "#bogus".')
    got = [(e["lnum"], e["nr"], e["text"]) for e in entries]
    if got != [want]:
        fail(f"quickfix entries {got}, expected [{want}]")


def check_readme(editors):
    compiler = open(os.path.join(editors, "vim", "compiler", "kro.vim")).read()
    readme = open(os.path.join(editors, "..", "README.md")).read()
    line = re.search(r"^let &l:errorformat = .*$", compiler, flags=re.M)[0]
    if line.replace("&l:", "&") not in readme and line not in readme:
        fail("README does not show the errorformat of editors/vim/compiler/kro.vim")


def main():
    list_builtins, editors = sys.argv[1], os.path.abspath(sys.argv[2])
    names = table_names(list_builtins)
    if "--update" in sys.argv[3:]:
        update(editors, names)
    grammar = json.load(open(os.path.join(editors, "kro.tmLanguage.json")))
    check_names(editors, grammar, names)
    lines = open(FIXTURE).read().splitlines()
    check_textmate(grammar, lines)
    check_readme(editors)
    if shutil.which("vim"):
        zintu2 = os.path.join(os.path.dirname(os.path.abspath(list_builtins)), "..", "zintu2")
        with tempfile.TemporaryDirectory() as workdir:
            check_vim(editors, lines, zintu2, workdir)
    else:
        print("vim not installed: the Vim syntax was checked for its names only")
    for text in failures:
        print("FAIL:", text)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
