// The environment table: owned NAME=value strings that the process
// environment points at, with the filtered iteration used to find, delete
// and rewrite the strings of one variable.
#include "values/environment.h"
#include "values/process_state.h"
#include <cstdlib>
#include <cstring>
#include "reports/errors.h"
#include "host/environment.h"
#include "values/varlist.h"

namespace {

// OriginalEnvironment is the process environment before the first table
// took it over; it is given back when that table is freed so that nothing
// points at freed strings.
char** CopyStrings(char** strings, int32_t* count) {
    int32_t n = 0;
    while (strings && strings[n]) n++;
    // The copy gets one slot more than the strings so that it is itself null-terminated and can
    // stand as a process environment. A null `strings` counts as empty: the copy holds only the
    // terminating null and `count` is 0.
    char** copy = static_cast<char**>(CheckedAlloc(sizeof(char*) * (n + 1)));
    for (int32_t i = 0; i < n; i++) copy[i] = CheckedStrdup(strings[i]);
    copy[n] = nullptr;
    *count = n;
    return copy;
}

// `count` must be the number of owned strings. The terminating null slot is not freed on its own.
void FreeStrings(char** strings, int32_t count) {
    for (int32_t i = 0; i < count; i++) free(strings[i]);
    free(strings);
}

// Only ASCII a to z change, each by 32, so 'q' becomes 'Q'. Every other byte, including non-ASCII
// ones, passes through unchanged.
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// The comparison ignores case and then requires that the name end at '=', '.' or '['. So "PATH"
// matches "path=x" and "PATH[2]=y" but not "PATHEXT=z".
bool Matches(const char* s, const char* name, int32_t length) {
    for (int32_t i = 0; i < length; i++)
        if (UpperAscii(s[i]) != UpperAscii(name[i])) return false;
    char after = s[length];
    return after == '=' || after == '.' || after == '[';
}

} // namespace

void InitEnvTable(EnvTable* table, char** strings, bool publish) {
    memset(table, 0, sizeof(EnvTable));
    char** source = strings ? strings : ProcessEnvironment();
    table->vars = CopyStrings(source, &table->count);
    // Capacity starts equal to the count, so the first AddEnvString grows the array.
    table->capacity = table->count;
    table->startVars = CopyStrings(source, &table->startCount);
    if (publish) {
        // Only the first published table records the original environment; a later one leaves it
        // in place.
        if (!PublishedEnvironment) OriginalEnvironment = ProcessEnvironment();
        PublishedEnvironment = table;
        PublishEnv(table);
    }
}

void FreeEnvTable(EnvTable* table) {
    // The original environment is restored either when this table is the published one or when the
    // process environment still points at its strings.
    if (PublishedEnvironment == table || ProcessEnvironment() == table->vars) {
        SetProcessEnvironment(OriginalEnvironment);
        PublishedEnvironment = nullptr;
    }
    FreeStrings(table->vars, table->count);
    FreeStrings(table->startVars, table->startCount);
    memset(table, 0, sizeof(EnvTable));
}

const char* FirstMatch(EnvTable* table, const char* name) {
    table->cursor = 0;
    // The filter name is borrowed and must outlive the iteration. A null or empty name matches
    // every string.
    table->filterName = name;
    table->filterLength = name ? static_cast<int32_t>(strlen(name)) : 0;
    return NextMatch(table);
}

const char* NextMatch(EnvTable* table) {
    while (table->cursor < table->count) {
        const char* s = table->vars[table->cursor++];
        if (table->filterLength == 0 || Matches(s, table->filterName, table->filterLength))
            return s;
    }
    return nullptr;
}

void DeleteCurrent(EnvTable* table) {
    // The cursor sits one past the string last returned, so `at` is that string.
    int32_t at = table->cursor - 1;
    if (at < 0 || at >= table->count) return;
    free(table->vars[at]);
    // Order is kept: the update file lists strings in table order.
    memmove(&table->vars[at], &table->vars[at + 1], sizeof(char*) * (table->count - at));
    table->count--;
    // The cursor stays on `at`, so NextMatch next examines the string that slid into the freed
    // place.
    table->cursor = at;
}

void AddEnvString(EnvTable* table, const char* name, size_t nameLength, const char* value) {
    size_t valueLength = strlen(value);
    // The extra two bytes hold '=' and the terminating zero. A 4-character name with a 3-character
    // value takes 9 bytes.
    char* s = static_cast<char*>(CheckedAlloc(nameLength + valueLength + 2));
    for (size_t i = 0; i < nameLength; i++) s[i] = UpperAscii(name[i]);
    s[nameLength] = '=';
    memcpy(s + nameLength + 1, value, valueLength + 1);
    if (table->count == table->capacity) {
        // Capacity doubles, starting from 16. The extra slot in the realloc keeps room for the
        // terminating null.
        table->capacity = table->capacity ? table->capacity * 2 : 16;
        table->vars = static_cast<char**>(
            CheckedRealloc(table->vars, sizeof(char*) * (table->capacity + 1)));
    }
    table->vars[table->count++] = s;
    table->vars[table->count] = nullptr;
}

void PublishEnv(EnvTable* table) {
    // Only the published table is installed as the process environment.
    if (PublishedEnvironment == table) SetProcessEnvironment(table->vars);
}

VarList* CreateEnvironmentList(char** strings, bool publish) {
    VarList* list = static_cast<VarList*>(CheckedAlloc(sizeof(VarList)));
    InitVarList(list, nullptr);
    list->envTable = static_cast<EnvTable*>(CheckedAlloc(sizeof(EnvTable)));
    InitEnvTable(list->envTable, strings, publish);
    return list;
}

void FreeEnvironmentList(VarList* environment) {
    if (!environment) return;
    FreeVarList(environment);
    if (environment->envTable) {
        FreeEnvTable(environment->envTable);
        free(environment->envTable);
    }
    free(environment);
}
