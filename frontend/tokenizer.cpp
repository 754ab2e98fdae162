// The tokenizer: one pass over the characters of a source stack, its main
// loop over characters, operators, words, macros, directives and the
// source stack; brackets and literals have files of their own.
#include "frontend/tokenizer.h"
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include "frontend/commandwords.h"
#include "values/characters.h"
#include "frontend/sourcefiles.h"
#include "frontend/functiontable.h"
#include "reports/instance.h"
#include "reports/errors.h"
#include "frontend/macros.h"
#include "frontend/preprocessor.h"
#include "frontend/token.h"
#include "frontend/tokenizer_internal.h"

namespace tokenizer {

// Null names compare equal only to each other. Pointer equality short-circuits the string compare.
bool SameFile(const char* a, const char* b) {
    return a == b || (a && b && strcmp(a, b) == 0);
}

// Returns a fresh zero-terminated heap copy of the first `length` bytes, and the caller owns it.
// Word either hands it to a token or frees it after use.
char* CopyRange(const char* text, size_t length) {
    char* copy = static_cast<char*>(CheckedAlloc(length + 1));
    memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

// These neighbours skip markers without moving the instance's position, because no instance is
// passed.
Token* Prev(Token* t) { return t ? PreviousToken(t, nullptr) : nullptr; }
Token* Next(Token* t) { return t ? NextToken(t, nullptr) : nullptr; }

void Fail(Translation& tr) { tr.ok = 0; }


// --- writing tokens ------------------------------------------------------------

Token* Emit(Translation& tr, int code) {
    // The list always ends in an unused pending token. Emitting fills that token in place and
    // appends a fresh one, so tr.pending->prev is the last written token.
    Token* t = tr.pending;
    t->code = int16_t(code);
    tr.pending = NewToken(t);
    return t;
}

Token* EmitText(Translation& tr, int code, char* text) {
    Token* t = Emit(tr, code);
    t->operand.text = text;
    return t;
}

void WriteLine(Translation& tr) {
    uint32_t line = tr.top->line;
    tr.interp->sourceLine = line;
    // Only the token right before the pending one is checked. A TK_FILE between two line markers
    // therefore keeps both of them.
    Token* last = tr.pending->prev;
    if (last && last->code == TK_LINE) {
        last->operand.line = line;  // only the last of a run of line markers stays
        return;
    }
    Emit(tr, TK_LINE)->operand.line = line;
}

// The token gets its own copy of the name. listFile and the instance keep the source's pointer,
// which later SameFile checks compare against.
void WriteFile(Translation& tr) {
    const char* name = tr.top->fileName;
    EmitText(tr, TK_FILE, name ? CheckedStrdup(name) : nullptr);
    tr.listFile = name;
    tr.interp->sourceName = name;
}

// The mutual link is what lets WalkBack jump over a closed pair and CloseParen skip nested calls.
void Pair(Token* open, Token* close) {
    open->partner = close;
    close->partner = open;
}

// Walks back from `from` to the first token accepted by `stop`, passing over

namespace {

struct Keyword {
    const char* word;
    int16_t code;
};

// Word matches these case-insensitively and only as whole words, so "If" gives TK_IF while "iffy"
// stays a name.
constexpr Keyword kKeywords[] = {
    {"if", TK_IF},       {"else", TK_ELSE},         {"switch", TK_SWITCH}, {"case", TK_CASE},
    {"default", TK_DEFAULT}, {"while", TK_WHILE},   {"do", TK_DO},         {"for", TK_FOR},
    {"break", TK_BREAK}, {"continue", TK_CONTINUE}, {"goto", TK_GOTO},     {"return", TK_RETURN},
};

// --- operators ----------------------------------------------------------------

bool EndsOperand(const Token* p) {
    // After one of these tokens a '+' or '-' is binary. After anything else, such as an operator
    // or an opening bracket, it is a sign.
    if (!p) return false;
    switch (p->code) {
    case TK_NAME: case TK_VALUE: case TK_LOCAL: case TK_GROUP_CLOSE: case TK_INDEX_CLOSE:
    case TK_CALL_CLOSE: case TK_MEMBER:
        return true;
    default:
        return false;
    }
}

// Returns the number of characters taken.
int PlusMinus(Translation& tr, char c, char n) {
    // In "a+=1" the name a comes before, so TK_ADD_ASSIGN is emitted and 2 characters are taken.
    // In "(-x" the group opener ends no operand, so TK_NEG is emitted with 1 taken, and a sign
    // never takes an '=' after it.
    if (EndsOperand(Prev(tr.pending))) {
        if (n == '=') {
            Emit(tr, c == '+' ? TK_ADD_ASSIGN : TK_SUB_ASSIGN);
            return 2;
        }
        Emit(tr, c == '+' ? TK_ADD : TK_SUB);
        return 1;
    }
    Emit(tr, c == '+' ? TK_PLUS : TK_NEG);
    return 1;
}

// Doubled characters: "&&", "++", "--", "<<", "==", ">>", "||" ("//" is
// handled by the caller). Returns the characters taken.
int DoubledOperator(Translation& tr, char c, char after) {
    // Step calls this only when c equals the next character and is one of "+-<>&|=", so the
    // default case covers only '>'. `after` is the third character, so "<<=" and ">>=" take 3.
    switch (c) {
    case '&': Emit(tr, TK_AND); return 2;
    case '+': Emit(tr, TK_INC); return 2;
    case '-': Emit(tr, TK_DEC); return 2;
    case '=': Emit(tr, TK_EQ); return 2;
    case '|': Emit(tr, TK_OR); return 2;
    case '<':
        if (after == '=') { Emit(tr, TK_SHL_ASSIGN); return 3; }
        Emit(tr, TK_SHL);
        return 2;
    default:  // '>'
        if (after == '=') { Emit(tr, TK_SHR_ASSIGN); return 3; }
        Emit(tr, TK_SHR);
        return 2;
    }
}

// Single-character operators with an optional '=' form. Returns the
// characters taken, or 0 when c is not one of them.
int SimpleOperator(Translation& tr, char c, char n) {
    struct Form {
        char c;
        int16_t plain, withAssign;
    };
    // A zero withAssign means no '=' form. So ";=" gives TK_SEMICOLON with 1 taken, while "!="
    // gives TK_NE and "<=" gives TK_LE with 2 taken.
    static constexpr Form forms[] = {
        {'!', TK_NOT, TK_NE},       {'%', TK_MOD, TK_MOD_ASSIGN}, {'&', TK_BITAND, TK_AND_ASSIGN},
        {'*', TK_MUL, TK_MUL_ASSIGN}, {'/', TK_DIV, TK_DIV_ASSIGN}, {'<', TK_LT, TK_LE},
        {'>', TK_GT, TK_GE},        {'=', TK_ASSIGN, 0},         {'^', TK_BITXOR, TK_XOR_ASSIGN},
        {'|', TK_BITOR, TK_OR_ASSIGN}, {'~', TK_COMPL, 0},        {';', TK_SEMICOLON, 0},
        {',', TK_COMMA, 0},
    };
    for (const Form& f : forms) {
        if (f.c != c) continue;
        if (n == '=' && f.withAssign) {
            Emit(tr, f.withAssign);
            return 2;
        }
        Emit(tr, f.plain);
        return 1;
    }
    // A return of 0 sends Step on to its later branches, such as '.', '?' and the brackets.
    return 0;
}


// --- words and sources -----------------------------------------------------------

bool PushSource(Translation& tr, SourceInput* source, const char* what) {
    // The new source becomes the top even past the limit, so it stays on the stack and
    // FinishTranslation closes it. The message is reported only when the instance is not already
    // in error.
    tr.top = source;
    if (++tr.depth <= kMaxSourceDepth) return true;
    if (tr.interp->status != STATUS_ERROR)
        ReportErrorText(tr.interp, "1007: Macro or #include \"%s\" nested more than %d deep.", what,
                        kMaxSourceDepth);
    Fail(tr);
    return false;
}

// A word ends at a blank or an operator character. Keywords are tried before macros, and macros
// before plain names.
size_t Word(Translation& tr, char* start) {
    size_t length = 0;
    while (start[length] && !IsBlank(start[length]) && !IsOperatorChar(start[length])) ++length;
    for (const Keyword& k : kKeywords) {
        if (strlen(k.word) == length && strncasecmp(k.word, start, length) == 0) {
            Emit(tr, k.code);
            return length;
        }
    }
    // The cursor moves past the macro name before the push, so reading resumes after it once the
    // macro text runs out. Returning 0 leaves the new top's cursor where it is.
    if (const char* text = FindMacroN(tr.interp->macros, start, length)) {
        tr.top->cursor = start + length;
        char* name = CopyRange(start, length);
        // A failed push has already cleared tr.ok, which ends the main loop.
        PushSource(tr, OpenSourceText(tr.top, text), name);
        free(name);
        return 0;
    }
    // The word right after a goto or a member dot becomes that token's text, so "goto end" is a
    // single TK_GOTO carrying "end". Once the text is set, a further word becomes an ordinary
    // name.
    Token* p = Prev(tr.pending);
    if (p && (p->code == TK_GOTO || p->code == TK_MEMBER) && !p->operand.text) {
        p->operand.text = CopyRange(start, length);
        return length;
    }
    EmitText(tr, TK_NAME, CopyRange(start, length));
    return length;
}

// If the top source has another line, a line marker is written. If it is exhausted it is popped,
// and the bottom source running out sets done.
void EndOfLine(Translation& tr) {
    if (NextLine(tr.top)) {
        WriteLine(tr);
        return;
    }
    if (!tr.top->parent) {
        tr.done = true;
        return;
    }
    SourceInput* popped = tr.top;
    tr.top = popped->parent;
    tr.depth--;
    // The names are compared before CloseSource, while the popped source is still open.
    bool otherFile = !SameFile(popped->fileName, tr.top->fileName);
    CloseSource(popped);
    if (otherFile) {
        // A block comment may not run on from an included file into the file that included it.
        if (tr.commentDepth > 0) {
            ReportError(tr.interp, MSG_1003);
            return Fail(tr);
        }
        WriteFile(tr);
    }
    WriteLine(tr);
}

// HandleDirective may put a newly opened source on top, as an include does. Only then is the depth
// checked, with the directive text used as the name in message 1007.
void Directive(Translation& tr, char* hash) {
    tr.top->cursor = hash;
    SourceInput* before = tr.top;
    const char* file = tr.top->fileName;
    if (!HandleDirective(&tr.top, tr.interp)) return Fail(tr);
    if (tr.top != before && !PushSource(tr, tr.top, hash)) return;
    // A change of file writes both a file and a line marker, so the following tokens are
    // attributed to the new place.
    if (!SameFile(file, tr.top->fileName)) {
        WriteFile(tr);
        WriteLine(tr);
    }
}

// One step of the main loop at the cursor of the top source.
void Step(Translation& tr) {
    // Each branch emits its tokens and sets taken, the number of characters consumed from the
    // cursor.
    char* cur = tr.top->cursor;
    char c = *cur;
    // The second character is read only when the first is not the terminator, so the lookahead
    // never passes the string's end.
    char n = c ? cur[1] : 0;
    size_t taken = 1;
    if (c == 0) return EndOfLine(tr);
    if (tr.commentDepth > 0) {
        if (c == '*' && n == '/') {
            tr.commentDepth--;
            taken = 2;
        } else if (c == '/' && n == '*') {
            tr.commentDepth++;
            taken = 2;
        }
    } else if (IsBlank(c)) {
    } else if (c == n && strchr("+-<>&|=/", c)) {
        // "//" takes the rest of the line by strlen, so the next step meets the terminator and
        // ends the line.
        taken = c == '/' ? strlen(cur) : size_t(DoubledOperator(tr, c, cur[2]));
    } else if (c == '*' && n == '/') {
        ReportError(tr.interp, MSG_1002);
        return Fail(tr);
    } else if (c == '/' && n == '*') {
        tr.commentDepth = 1;
        taken = 2;
    } else if (c == '+' || c == '-') {
        taken = size_t(PlusMinus(tr, c, n));
    } else if (int simple = SimpleOperator(tr, c, n)) {
        taken = size_t(simple);
    } else if (c == '.' && !isdigit(static_cast<unsigned char>(n))) {
        Emit(tr, TK_MEMBER);
    } else if (c == '?') {
        Emit(tr, TK_COND);
        // Each open counter is decremented by its matching Colon or closing bracket. FinishScope
        // reports any count that is not zero.
        tr.scope->conditionals++;
    } else if (c == '[') {
        Emit(tr, TK_INDEX_OPEN);
        tr.scope->brackets++;
    } else if (c == '(') {
        OpenParen(tr);
    } else if (c == ')') {
        CloseParen(tr);
    } else if (c == ']') {
        CloseBracket(tr);
    } else if (c == '{') {
        OpenBrace(tr);
    } else if (c == '}') {
        CloseBrace(tr);
    } else if (c == ':') {
        Colon(tr);
    } else if (c == '"' || c == '\'' || c == '`') {
        taken = Literal(tr, cur);
    } else if (c == '#') {
        return Directive(tr, cur);
    } else if (isdigit(static_cast<unsigned char>(c)) || c == '.') {
        // When Number parses nothing, a TK_MEMBER is emitted and one character is taken.
        taken = Number(tr, cur);
        if (taken == 0) {
            Emit(tr, TK_MEMBER);
            taken = 1;
        }
    } else {
        SourceInput* before = tr.top;
        taken = Word(tr, cur);
        if (tr.top != before) return;  // a macro text now stands in its place
    }
    // After a failure the cursor stays on the character where the error was found.
    if (tr.ok) tr.top->cursor = cur + taken;
}

// This runs even after a failure. It reports an unclosed comment or function, closes the global
// block, registers it, and then closes every source still on the stack.
void FinishTranslation(Translation& tr) {
    if (tr.commentDepth > 0) {
        ReportError(tr.interp, MSG_1003);
        Fail(tr);
    }
    // Input ended inside a function, so its partial list is dropped. The global list is reopened
    // after globalTail so the global code can still be closed and registered.
    if (tr.scope != &tr.global) {
        ReportError(tr.interp, MSG_1402, tr.function.name);
        Fail(tr);
        // The unfinished definition never reaches the table.
        DestroyList(tr.function.first);
        free(tr.function.name);
        tr.function = BracketScope{};
        tr.scope = &tr.global;
        tr.pending = NewToken(tr.globalTail);
    }
    // The pending token itself becomes the closing brace, so no spare token is left at the end of
    // the global list.
    Token* close = tr.pending;
    close->code = TK_BLOCK_CLOSE;
    Pair(tr.global.first, close);
    // This balances the braces = 1 set in Tokenize, so FinishScope sees zero when every brace was
    // closed.
    tr.global.braces--;
    FinishScope(tr, tr.global);
    tr.interp->sourceName = nullptr;
    while (tr.top) {
        SourceInput* parent = tr.top->parent;
        CloseSource(tr.top);
        tr.top = parent;
    }
}


}  // namespace

}  // namespace tokenizer

using namespace tokenizer;


bool Tokenize(Interpreter* interp, char** source, bool isFile) {
    Translation tr = {};
    tr.interp = interp;
    tr.ok = 1;
    if (isFile) {
        bool opened;
        tr.top = OpenSourceFile(interp, nullptr, *source, &opened);
        if (!opened) return false;
        if (tr.top->fileName) {
            free(*source);
            *source = CheckedStrdup(tr.top->fileName);
        }
    } else {
        tr.top = OpenSourceText(nullptr, *source);
    }
    // The global list starts with a block opener that counts as one open brace. A file marker and
    // a line marker follow it before the first real token.
    Token* open = NewToken(nullptr);
    open->code = TK_BLOCK_OPEN;
    // The function scope later points at the same tr.ok.
    tr.global.ok = &tr.ok;
    tr.global.instance = interp;
    tr.global.name = CheckedStrdup(kGlobalInitName);
    tr.global.first = open;
    tr.global.braces = 1;
    tr.scope = &tr.global;
    tr.pending = NewToken(open);
    WriteFile(tr);
    Emit(tr, TK_LINE)->operand.line = tr.top->line;
    interp->sourceLine = tr.top->line;
    while (tr.ok && !tr.done) Step(tr);
    FinishTranslation(tr);
    return tr.ok != 0;
}

bool LoadSourceFile(Interpreter* interp, char** path) { return Tokenize(interp, path, true); }

// Tokenize takes a char**, so a writable copy is passed in and freed afterwards. With isFile false
// the pointer is not replaced.
bool LoadSourceText(Interpreter* interp, const char* text) {
    char* copy = CheckedStrdup(text);
    bool ok = Tokenize(interp, &copy, false);
    free(copy);
    return ok;
}
