// spawn: the argument vector from a command line, from separate arguments or
// from an array of texts, run by RunCommand in the given mode.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "reports/errors.h"
#include "lib/core/library.h"
#include "lib/os2/commands.h"
#include "lib/os2/os2lib.h"
#include "lib/std/strings.h"

namespace {

using Words = std::vector<std::string>;

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Words end at a space; a double-quoted part belongs to its word, blanks
// included. The quotes are removed, as the started program's own start-up
// would remove them from the command line it was given: here nothing stands
// between the words and the program to do that.
Words SplitCommandLine(const char* line) {
    Words words;
    const char* p = line;
    while (IsSeparator(*p)) ++p;
    do {
        std::string word;
        while (*p && *p != ' ') {
            if (*p != '"') {
                word += *p++;
                continue;
            }
            const char* close = strchr(p + 1, '"');
            const char* end = close ? close : p + strlen(p);
            word.append(p + 1, size_t(end - p - 1));
            p = close ? close + 1 : end;
        }
        words.push_back(word);
        while (IsSeparator(*p)) ++p;
    } while (*p);
    return words;
}

// The text of one parameter; empty when it has none (the caller's 5114).
std::string ParameterText(const VarRef* ref) {
    if (RemainingDims(ref) == 1 && ref->block->type == KRO_BYTE) {
        ByteView view = BytesFrom(ref);
        return std::string(TextOf(view), TextLength(view));
    }
    if (RemainingDims(ref) != 0) return std::string();
    char text[400];
    switch (ref->block->type) {
    case KRO_BYTE: return std::string(1, char(GetByte(ref))).c_str();
    case KRO_INT: snprintf(text, sizeof text, "%ld", long(GetLong(ref))); return text;
    case KRO_FLOAT: snprintf(text, sizeof text, "%f", GetFloat(ref)); return text;
    default: return std::string();
    }
}

bool AddParameter(Interpreter* frame, const VarRef* ref, Words* words) {
    std::string text = ParameterText(ref);
    if (text.empty()) {
        RuntimeError(frame, MSG_5114, int(words->size()));
        return false;
    }
    words->push_back(text);
    return true;
}

// An array of texts other than a single text: its elements from the one
// referenced up to the first that is null or zero.
bool IsArrayOfParameters(const VarRef* ref) {
    int dims = RemainingDims(ref);
    return dims >= 1 && !(dims == 1 && ref->block->type == KRO_BYTE);
}

// Only a null or zero element ends the list; any other element without text
// (a structure, an empty text) is the caller's mistake, not an end.
bool AddArrayParameters(Interpreter* frame, const VarRef* array, Words* words) {
    int32_t highest = GetSpan(array, nullptr);
    for (int32_t i = 0; i <= highest; i++) {
        VarRef* element = NewElementRef(array, i);
        bool end = IsNullOrZero(element);
        bool ok = end || AddParameter(frame, element, words);
        FreeVar(element);
        if (end || !ok) return ok;
    }
    return true;
}

bool CollectWords(Interpreter* frame, const char* program, Words* words) {
    uint32_t count = ArgCount(frame);
    if (count == 2) {
        *words = SplitCommandLine(program);
        return true;
    }
    words->push_back(program);
    VarRef* third = GetArgRaw(frame, 2);
    if (!third) return false;
    if (count == 3 && IsArrayOfParameters(third)) return AddArrayParameters(frame, third, words);
    for (uint32_t i = 2; i < count; i++) {
        VarRef* arg = GetArgRaw(frame, i);
        if (!arg || !AddParameter(frame, arg, words)) return false;
    }
    return true;
}

}  // namespace

void LibSpawn(Interpreter* frame) {
    VarRef* modeArg = GetArg(frame, 0, CHECK_NUMERIC);
    if (!modeArg) return;
    int32_t mode = GetLong(modeArg);
    if (mode != P_WAIT && mode != P_NOWAIT) {
        RuntimeError(frame, MSG_5113, int(mode));
        return;
    }
    VarRef* programArg = GetArg(frame, 1, CHECK_TEXT);
    if (!programArg) return;
    Words words;
    if (!CollectWords(frame, GetStringPtr(programArg), &words)) return;
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    ExportEnvironment(frame);
    fflush(nullptr);
    int32_t status = -1;
    RunCommand(frame, mode, nullptr, argv.data(), &status);
    ReturnLong(frame, status);
}
