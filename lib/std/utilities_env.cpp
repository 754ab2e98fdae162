// getenv and putenv: the process environment read and changed through the
// environment-variable globals, written back before and after.
#include <cstdlib>
#include <cstring>
#include <string>
#include "reports/errors.h"
#include "host/environment.h"
#include "lib/core/library.h"
#include "lib/std/strings.h"
#include "lib/std/utilities.h"
#include "values/environment.h"

// The names of the environment in its order, then one element left an empty
// array to mark the end.
static void ReturnEnvironmentNames(Interpreter* frame) {
    VarRef* names = NewVar(KRO_BYTE, 2);
    int32_t count = 0;
    for (char** entry = ProcessEnvironment(); entry != nullptr && *entry != nullptr; entry++) {
        const char* equals = strchr(*entry, '=');
        if (equals == nullptr || equals == *entry) continue;
        std::string name(*entry, (size_t)(equals - *entry));
        VarRef* row = NewElementRef(names, count++);
        PutData(row, name.c_str(), 0, (int32_t)name.size() + 1);
        FreeVar(row);
    }
    MakeString(names->block);
    VarRef* end = NewElementRef(names, count);
    EmptyArray(end);
    FreeVar(end);
    ReturnVar(frame, names, RESULT_HANDED);
}

void LibGetenv(Interpreter* frame) {
    ExportEnvironment(frame);
    if (ArgCount(frame) == 0) {
        ReturnEnvironmentNames(frame);
        return;
    }
    VarRef* name = GetArg(frame, 0, CHECK_TEXT);
    if (name == nullptr) return;
    const char* value = getenv(TextOf(BytesFrom(name)));
    if (value == nullptr) ReturnLong(frame, 0);
    else ReturnText(frame, value, strlen(value));
}

// NULL, a numeric 0, an empty array and an empty text all mean "no value":
// the variable is removed. `value` receives a copy of the text otherwise.
static bool PutenvValue(Interpreter* frame, std::string* value, bool* hasValue) {
    *hasValue = false;
    VarRef* raw = GetArgRaw(frame, 1);
    if (raw == nullptr) return false;
    if (IsNullOrZero(raw)) return true;
    VarRef* text = GetArg(frame, 1, CHECK_TEXT);
    if (text == nullptr) return false;
    ByteView bytes = BytesFrom(text);
    value->assign(TextOf(bytes), TextLength(bytes));
    *hasValue = !value->empty();
    return true;
}

void LibPutenv(Interpreter* frame) {
    VarRef* nameArg = GetArg(frame, 0, CHECK_TEXT);
    if (nameArg == nullptr) return;
    ByteView nameBytes = BytesFrom(nameArg);
    std::string name(TextOf(nameBytes), TextLength(nameBytes));
    // A name holding "=" would make a string that reads back under another
    // name: refused like an empty one, as the C library refuses it.
    if (name.empty() || name.find('=') != std::string::npos) {
        ReturnLong(frame, -1);
        return;
    }
    std::string value;
    bool hasValue;
    if (!PutenvValue(frame, &value, &hasValue)) return;
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    }
    VarRef* variable = GetEnvVar(frame->environment, frame, name.c_str());
    if (variable == nullptr) return;
    Undefine(variable);
    if (hasValue) {
        if (!SetType(variable, frame, KRO_BYTE, 1)) return;
        MakeString(variable->block);
        PutData(variable, value.c_str(), 0, (int32_t)value.size() + 1);
    }
    ExportEnvironment(frame);
    ReturnLong(frame, 0);
}
