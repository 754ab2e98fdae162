// Environment strings read as values on a variable's first use: literals,
// plain text, and the NAME.member and NAME[i] forms that build structures
// and arrays.
#include <cstdlib>
#include <cstring>
#include "reports/errors.h"
#include "values/conversions.h"
#include "values/datablock.h"
#include "values/environment.h"
#include "values/varlist.h"

namespace {

// Members and indexes one string may chain. Writing back and releasing
// walk structures recursively, so a hostile environment string must not be
// able to build one deep enough to exhaust the stack.
constexpr int MAX_ENTRY_NESTING = 256;

// The characters that end a member name.
bool EndsMemberName(char c) {
    return c == '\0' || strchr("+-<>&|=!*/%^~?:,{};()[].'\"`#", c) != nullptr;
}

int ApplyValue(Interpreter* interp, VarRef* variable, const char* text) {
    int assigned = 0;
    if (!ParseLiteral(variable, interp, text, &assigned, 1, nullptr)) return 0;
    if (assigned) return 1;
    if (!SetType(variable, interp, KRO_BYTE, 1)) return 0;
    MakeString(variable->block);
    PutData(variable, text, 0, static_cast<int32_t>(strlen(text) + 1));
    return 1;
}

// The member named at `text` (after the "."); `rest` receives the stop.
VarRef* EnterMember(Interpreter* interp, VarRef* variable, const char* text, const char** rest) {
    if (!SetType(variable, interp, KRO_STRUCT, 0)) return nullptr;
    size_t n = 0;
    while (!EndsMemberName(text[n])) n++;
    // An empty name could never be reached from the program.
    if (n == 0 || (text[0] >= '0' && text[0] <= '9')) return nullptr;
    char* name = static_cast<char*>(CheckedAlloc(n + 1));
    memcpy(name, text, n);
    name[n] = '\0';
    VarRef* member = FindMember(GetMembers(variable), name, 1, KRO_UNKNOWN, 0);
    free(name);
    *rest = text + n;
    return member;
}

// The element named at `text` (after the "["); `rest` receives what follows "]".
VarRef* EnterElement(VarRef* variable, const char* text, const char** rest) {
    if (text[0] < '0' || text[0] > '9') return nullptr;
    const char* end = nullptr;
    uint32_t index = ParseUnsigned(text, &end, 0);
    if (!end || *end != ']') return nullptr;
    *rest = end + 1;
    return NewElementRef(variable, static_cast<int32_t>(index));
}

} // namespace

// Walked as a loop rather than recursively so that a long chain of
// suffixes cannot exhaust the stack. Element references made on the way are
// temporaries; the one in use is freed when the next is made.
int ParseEnvEntry(Interpreter* interp, VarRef* variable, const char* text) {
    VarRef* current = variable;
    VarRef* element = nullptr;
    int ok = 0;
    for (int depth = 0; depth <= MAX_ENTRY_NESTING; depth++) {
        VarRef* next = nullptr;
        if (*text == '=') {
            ok = ApplyValue(interp, current, text + 1);
            break;
        }
        if (*text == '.') next = EnterMember(interp, current, text + 1, &text);
        else if (*text == '[') {
            next = EnterElement(current, text + 1, &text);
            if (next) {
                if (element) FreeVar(element);
                element = next;
            }
        }
        if (!next) break;
        current = next;
    }
    if (element) FreeVar(element);
    return ok;
}

VarRef* GetEnvVar(VarList* environment, Interpreter* interp, const char* name) {
    if (VarRef* found = FindVar(environment, name)) return found;
    VarRef* variable = CreateVar(environment, name);
    EnvTable* table = environment->envTable;
    size_t length = strlen(name);
    if (length == 0) return variable;   // an empty filter would match every string
    for (const char* s = FirstMatch(table, name); s; s = NextMatch(table)) {
        if (!ParseEnvEntry(interp, variable, s + length)) {
            ReportError(interp, MSG_6090, s);
            return nullptr;
        }
    }
    return variable;
}
