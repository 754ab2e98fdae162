// The two directives, #include and #define, read at the '#' under the
// cursor of the tokenizer's top source.
#include "frontend/preprocessor.h"
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include "frontend/commandwords.h"
#include "values/characters.h"
#include "frontend/sourcefiles.h"
#include "reports/instance.h"
#include "reports/errors.h"
#include "frontend/macros.h"

// Fields of an #include spec in order: name, extension, line prefix, begin marker, end marker.
constexpr int kIncludeFields = 5;

// Only space and tab end the directive word.
static bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

// Splits "name,ext,prefix,begin,end" at commas; empty fields stay null.
static bool SplitIncludeFields(Interpreter* interp, const char* text, size_t length,
                               char* fields[kIncludeFields]) {
    // For "a,,p" fields[0] is "a", fields[1] stays null and fields[2] is "p". Fields past the
    // fifth are an error only when non-empty, so trailing commas pass. On error, copies already
    // made stay in fields for the caller to free.
    size_t start = 0;
    for (int i = 0;; ++i) {
        size_t end = start;
        while (end < length && text[end] != ',') ++end;
        if (i < kIncludeFields) {
            if (end > start) fields[i] = CopyRange(text + start, end - start);
        } else if (end > start) {
            ReportError(interp, MSG_1006);
            return false;
        }
        if (end >= length) return true;
        start = end + 1;
    }
}

static bool IncludeDirective(SourceInput** top, Interpreter* interp) {
    char* open = (*top)->cursor;
    // A '<' closes with '>'; '"' and '\'' close with the same character.
    char close = *open == '<' ? '>' : *open;
    if (*open != '<' && *open != '"' && *open != '\'') {
        ReportError(interp, MSG_1004);
        return false;
    }
    // The search runs to the end of the buffer's current line text, since the line ends in a NUL.
    char* end = strchr(open + 1, close);
    if (!end) {
        ReportError(interp, MSG_1005, close);
        return false;
    }
    // Zeroed so that unused fields free as no-ops and the fields[0] test is meaningful.
    char* fields[kIncludeFields] = {};
    bool ok = SplitIncludeFields(interp, open + 1, size_t(end - open - 1), fields);
    (*top)->cursor = end + 1;
    if (ok && !fields[0]) {
        // No file name to open ("" or ",kro"): reported like any missing file.
        ReportError(interp, MSG_0001, "");
        ok = false;
    }
    if (ok) {
        const char* file = fields[0];
        const char* ext = fields[1];
        // Builds file, then '.' and the extension when one is given; the +2 covers the dot and the
        // NUL.
        size_t f = strlen(file), e = ext ? strlen(ext) : 0;
        char* name = static_cast<char*>(CheckedAlloc(f + e + 2));
        memcpy(name, file, f + 1);
        if (e) {
            name[f] = '.';
            memcpy(name + f + 1, ext, e + 1);
        }
        // An empty name can name no file; OpenSourceFile reports it as such.
        SourceInput* included = OpenSourceFile(interp, *top, name, &ok);
        free(name);
        if (ok) {
            // The filter must be set before the first line is read, which is why StartSource runs
            // here and not inside OpenSourceFile. The new source's parent is the old top, so the
            // tokenizer returns to it later.
            SetLineFilter(included, fields[2], fields[3], fields[4]);
            *top = included;
            StartSource(included);
        }
    }
    // Every copied field is freed on every path.
    for (char* field : fields) free(field);
    return ok;
}

// Where the definition text ends: at "//", or at a "/*" left open on the
// line; a closed comment becomes one space in *out.
static char* ScanDefinition(char* p, char* out) {
    bool inQuotes = false;
    char* commentStart = nullptr;
    char* commentOut = nullptr;
    for (; *p; ++p) {
        if (commentStart) {
            if (p[0] == '*' && p[1] == '/') {
                out = commentOut;
                *out++ = ' ';
                commentStart = nullptr;
                ++p;
            }
            continue;
        }
        if (!inQuotes && p[0] == '/' && p[1] == '/') break;
        if (!inQuotes && p[0] == '/' && p[1] == '*') {
            commentStart = p;
            commentOut = out;
            ++p;
            continue;
        }
        if (*p == '"') inQuotes = !inQuotes;
        *out++ = *p;
    }
    if (commentStart) {
        out = commentOut;
        p = commentStart;
    }
    *out = 0;
    return p;
}

static bool DefineDirective(SourceInput** top, Interpreter* interp) {
    // Sized to the rest of the line; the output never grows, since a two-character comment opener
    // becomes at most one space.
    char* text = static_cast<char*>(CheckedAlloc(strlen((*top)->cursor) + 1));
    (*top)->cursor = ScanDefinition((*top)->cursor, text);
    TrimBlanks(text);
    // A line of blanks after #define defines nothing and reports nothing.
    if (text[0]) {
        size_t nameLength = 0;
        while (text[nameLength] && !IsBlank(text[nameLength])) ++nameLength;
        const char* value = text + nameLength;
        while (IsBlank(*value)) ++value;
        // A bare name gets one space as its text, so a defined macro's text is never empty.
        if (!*value) value = " ";
        DefineMacro(interp->macros, text, nameLength, value, strlen(value));
    }
    free(text);
    return true;
}

bool HandleDirective(SourceInput** top, Interpreter* interp) {
    char* hash = (*top)->cursor;
    char* word = hash + 1;
    size_t length = 0;
    while (word[length] && !IsSpaceOrTab(word[length])) ++length;
    bool isInclude = length == 7 && strncasecmp(word, "include", 7) == 0;
    bool isDefine = length == 6 && strncasecmp(word, "define", 6) == 0;
    // The word must be followed by a space or tab; "#define" at the very end of a line is reported
    // as well.
    if (!IsSpaceOrTab(word[length]) || (!isInclude && !isDefine)) {
        ReportError(interp, MSG_1001, hash);
        return false;
    }
    char* p = word + length;
    while (IsSpaceOrTab(*p)) ++p;
    (*top)->cursor = p;
    return isInclude ? IncludeDirective(top, interp) : DefineDirective(top, interp);
}
