// The command text as words: trimming, quotes, word splitting, the
// file-or-code decision, the default extension, /BIND=, and the program's
// own paths.
#include "frontend/commandwords.h"
#include "values/process_state.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include "reports/errors.h"
#include "frontend/sourcefiles.h"
#include "host/files.h"
#include "values/characters.h"
#include "values/varlist.h"

// The copy is always terminated, even when `text` has no terminator at `length`. The caller frees
// it.
char* CopyRange(const char* text, size_t length) {
    char* copy = static_cast<char*>(CheckedAlloc(length + 1));
    memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

// The old paths are freed first, so repeated calls do not leak. ProgramPath joins the two halves
// with nothing between them, which gives `fullPath` back.
void SetProgramPaths(const char* fullPath) {
    FreeProgramPaths();
    PathParts parts = SplitPath(fullPath);
    ProgramDir = CopyRange(fullPath, size_t(parts.dirLength));
    ProgramName = CheckedStrdup(fullPath + parts.dirLength);
}

void FreeProgramPaths() {
    free(ProgramDir);
    free(ProgramName);
    ProgramDir = ProgramName = nullptr;
}

// A path that is not set counts as empty. The caller frees the result.
char* ProgramPath() {
    const char* dir = ProgramDir ? ProgramDir : "";
    const char* name = ProgramName ? ProgramName : "";
    size_t d = strlen(dir), n = strlen(name);
    char* path = static_cast<char*>(CheckedAlloc(d + n + 1));
    memcpy(path, dir, d);
    memcpy(path + d, name, n + 1);
    return path;
}

// Leading blanks are shifted out together with the terminator, and trailing ones are overwritten
// with zeros: "  ab " becomes "ab".
void TrimBlanks(char* text) {
    size_t start = 0;
    while (IsBlank(text[start])) ++start;
    if (start) memmove(text, text + start, strlen(text + start) + 1);
    size_t end = strlen(text);
    while (end > 0 && IsBlank(text[end - 1])) text[--end] = 0;
}

// The same quote character must close the text, and a lone quote (length 1) fails. The opening
// quote becomes a blank, so TrimBlanks removes it along with the blanks inside: "' x '" becomes
// "x".
bool StripQuotes(char* text) {
    char quote = text[0];
    if (quote != '"' && quote != '\'' && quote != '`') return false;
    size_t length = strlen(text);
    if (length < 2 || text[length - 1] != quote) return false;
    text[0] = ' ';
    text[length - 1] = 0;
    TrimBlanks(text);
    return true;
}

// Executables on this host carry no extension, so none is added to the name.
static void AddWord(char*** argv, int* count, char* word) {
    *argv = static_cast<char**>(CheckedRealloc(*argv, sizeof(char*) * size_t(*count + 1)));
    (*argv)[(*count)++] = word;
}

// Double quotes are removed in place and keep blanks inside one word: a"b c"d gives the single
// word `ab cd`. A bound program gets its own path as the first word.
char** SplitArguments(const char* text, int* count) {
    char** argv = nullptr;
    *count = 0;
    if (RunningBoundProgram) AddWord(&argv, count, ProgramPath());
    char* copy = CheckedStrdup(text);
    size_t end = strlen(copy);  // moves down as quotes are removed
    size_t pos = 0;
    while (pos < end && (copy[pos] == ' ' || copy[pos] == '\t')) ++pos;
    while (pos < end) {
        size_t start = pos;
        while (pos < end && copy[pos] != ' ' && copy[pos] != '\t') {
            if (copy[pos] != '"') {
                ++pos;
                continue;
            }
            // Shifts the rest of the text, terminator included, left over the opening quote.
            memmove(copy + pos, copy + pos + 1, end - pos);
            --end;
            char* close = static_cast<char*>(memchr(copy + pos, '"', end - pos));
            // An unclosed quote makes the rest of the text part of this word.
            if (!close) {
                pos = end;
                break;
            }
            size_t at = size_t(close - copy);
            memmove(copy + at, copy + at + 1, end - at);
            --end;
            // Scanning resumes at the character after the closing quote, so a blank there ends the
            // word.
            pos = at;
        }
        AddWord(&argv, count, CopyRange(copy + start, pos - start));
        while (pos < end && (copy[pos] == ' ' || copy[pos] == '\t')) ++pos;
    }
    free(copy);
    // With no words, the caller still gets a non-null array, with count 0.
    if (!argv) argv = static_cast<char**>(CheckedCalloc(1, sizeof(char*)));
    return argv;
}

void FreeArguments(int count, char** argv) {
    if (!argv) return;
    for (int i = 0; i < count; ++i) free(argv[i]);
    free(argv);
}

static bool IsDotCmd(const char* p) { return p[0] == '.' && strncasecmp(p + 1, "CMD", 3) == 0; }

// Case-insensitive, and needs at least eight characters: "x.cmd.CMD" becomes "x.cmd".
void DropDoubledCmd(char* word) {
    size_t length = strlen(word);
    if (length >= 8 && IsDotCmd(word + length - 4) && IsDotCmd(word + length - 8))
        word[length - 4] = 0;
}

// A file that starts with "#!" runs as a script under its own name.
static bool IsShebangFile(const char* name) {
    // Only the first two bytes are read, so an empty file or a one-byte file is not a script.
    if (!name[0] || !IsRegularFile(name)) return false;
    FILE* f = fopen(name, "rb");
    if (!f) return false;
    char head[2] = {0, 0};
    size_t got = fread(head, 1, 2, f);
    fclose(f);
    return got == 2 && head[0] == '#' && head[1] == '!';
}

// Checked in order: a shebang file, a four-character extension (dot included) of kro or CMD, an
// operator character in the first word, then the second word. For "x = 1", the second word "="
// starts with an operator, so the text is code.
bool IsSourceFileName(int count, char** argv) {
    if (count < 1) return false;
    if (IsShebangFile(argv[0])) return true;
    DropDoubledCmd(argv[0]);
    PathParts parts = SplitPath(argv[0]);
    if (parts.extLength == 4 &&
        (strncasecmp(parts.ext + 1, "kro", 3) == 0 || strncasecmp(parts.ext + 1, "CMD", 3) == 0))
        return true;
    // '/' is a directory separator on this host, as ':' and '.' are parts of
    // a file name; any other operator character means code.
    for (const char* p = argv[0]; *p; ++p)
        if (IsOperatorChar(*p) && *p != ':' && *p != '.' && *p != '/') return false;
    if (count == 1) return true;
    return argv[1][0] != 0 && !IsOperatorChar(argv[1][0]);
}

// Appends ".kro" (five bytes with the terminator) only when there is no extension and no shebang.
// The reallocation may move the string, so `*first` is replaced.
void AddDefaultExtension(char** first) {
    PathParts parts = SplitPath(*first);
    if (parts.extLength != 0 || IsShebangFile(*first)) return;
    size_t length = strlen(*first);
    *first = static_cast<char*>(CheckedRealloc(*first, length + 5));
    memcpy(*first + length, ".kro", 5);
}

char* BuildCommandText(int argc, char** argv) {
    size_t size = 1;
    // Each word reserves room for two quotes and a separating space, plus one byte for the
    // terminator; the first word needs no space.
    for (int i = 1; i < argc; ++i) size += strlen(argv[i]) + 3;
    char* text = static_cast<char*>(CheckedAlloc(size));
    char* out = text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) *out++ = ' ';
        const char* word = argv[i];
        // For argv {prog, "a b", ""} the text becomes "a b" "" with both words quoted.
        bool quote = !word[0] || strpbrk(word, " \t") != nullptr;
        if (quote) *out++ = '"';
        size_t n = strlen(word);
        memcpy(out, word, n);
        out += n;
        if (quote) *out++ = '"';
    }
    *out = 0;
    return text;
}

// The prefix match ignores case, and an empty target leaves the text untouched. For "/bind=out
// rest", BindTarget becomes "out" and the text becomes "rest".
void ParseBindOption(char* text) {
    if (strncasecmp(text, "/BIND=", 6) != 0) return;
    size_t end = 6;
    while (text[end] && !IsBlank(text[end])) ++end;
    if (end == 6) return;
    free(BindTarget);
    BindTarget = CopyRange(text + 6, end - 6);
    // The option is blanked and then trimmed away, so the rest of the text starts at its first
    // word.
    memset(text, ' ', end);
    TrimBlanks(text);
}
