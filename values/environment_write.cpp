// Environment variables written back: into the table in the notation that
// reading accepts, and into the update file of SET lines (or, for a name
// ending in .sh, of shell commands) for the command file that ran us.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "reports/instance.h"
#include "host/sandbox.h"
#include "reports/errors.h"
#include "values/conversions.h"
#include "values/datablock.h"
#include "values/environment.h"
#include "values/varlist.h"

namespace {

// The path of the string being written: NAME, NAME.member, NAME[3]...
struct PathBuffer {
    char* text;
    size_t length;
    size_t capacity;
};

void Append(PathBuffer* path, const char* s, size_t n) {
    if (path->length + n + 1 > path->capacity) {
        path->capacity = (path->length + n + 1) * 2;
        path->text = static_cast<char*>(CheckedRealloc(path->text, path->capacity));
    }
    memcpy(path->text + path->length, s, n);
    path->length += n;
    path->text[path->length] = '\0';
}

void WriteEnvVar(EnvTable* table, VarRef* variable, PathBuffer* path);

void WriteElements(EnvTable* table, VarRef* variable, PathBuffer* path) {
    size_t mark = path->length;
    int32_t highest = GetSpan(variable, nullptr);
    for (int32_t i = 0; i <= highest; i++) {
        VarRef* element = NewElementRef(variable, i);
        if (IsDefinedRef(element)) {
            char index[16];
            int n = snprintf(index, sizeof index, "[%d]", static_cast<int>(i));
            Append(path, index, static_cast<size_t>(n));
            WriteEnvVar(table, element, path);
            path->length = mark;
        }
        FreeVar(element);
    }
}

void WriteMembers(EnvTable* table, VarRef* variable, PathBuffer* path) {
    size_t mark = path->length;
    MemberList* list = GetMembers(variable);
    const char* name;
    for (VarRef* m = NextMember(list, nullptr, &name); m; m = NextMember(list, m, &name)) {
        if (!IsDefinedRef(m)) continue;
        Append(path, ".", 1);
        Append(path, name, strlen(name));
        WriteEnvVar(table, m, path);
        path->length = mark;
    }
}

void WriteEnvVar(EnvTable* table, VarRef* variable, PathBuffer* path) {
    int remaining = RemainingDims(variable);
    char* text;
    if (remaining > 0 && IsNullOrZero(variable)) {
        text = CheckedStrdup("0");
    } else if (remaining >= 2 || (remaining == 1 && variable->block->type == KRO_STRUCT)) {
        return WriteElements(table, variable, path);
    } else if (remaining == 0 && variable->block->type == KRO_STRUCT) {
        return WriteMembers(table, variable, path);
    } else {
        text = EncodeValueText(variable);
    }
    if (text && text[0]) AddEnvString(table, path->text, path->length, text);
    free(text);
}

// Everything before the first "=", "." or "[".
size_t BaseNameLength(const char* s) { return strcspn(s, "=.["); }

VarRef* VariableOfString(VarList* environment, const char* s) {
    size_t n = BaseNameLength(s);
    if (n == 0) return nullptr;
    char* name = static_cast<char*>(CheckedAlloc(n + 1));
    memcpy(name, s, n);
    name[n] = '\0';
    VarRef* found = FindVar(environment, name);
    free(name);
    return found;
}

bool IsShellName(const char* s, size_t n) {
    if (n == 0 || (s[0] >= '0' && s[0] <= '9')) return false;
    for (size_t i = 0; i < n; i++) {
        char c = s[i];
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '_';
        if (!ok) return false;
    }
    return true;
}

bool EndsWithSh(const char* fileName) {
    size_t n = strlen(fileName);
    return n >= 3 && fileName[n - 3] == '.' && (fileName[n - 2] | 0x20) == 's' &&
           (fileName[n - 1] | 0x20) == 'h';
}

// Line breaks inside a string would start a new command in the file: they
// are written as spaces wherever the text is not quoted.
void PutUnbroken(FILE* f, const char* s, size_t n) {
    for (size_t i = 0; i < n; i++) fputc(s[i] == '\n' || s[i] == '\r' ? ' ' : s[i], f);
}

// A clearing line for a string the process started with: SET NAME=.
void WriteClearing(FILE* f, const char* s, bool shell) {
    size_t n = strchr(s, '=') - s;
    if (shell && IsShellName(s, n)) {
        fprintf(f, "unset %.*s\n", static_cast<int>(n), s);
        return;
    }
    fputs(shell ? "# " : "SET ", f);
    PutUnbroken(f, s, n);
    fputs("=\n", f);
}

// A setting line; in the shell form the value is single-quoted, with each
// quote inside written as '\'' so that no character of it is interpreted.
void WriteSetting(FILE* f, const char* s, bool shell) {
    const char* equals = strchr(s, '=');
    if (shell && equals && IsShellName(s, equals - s)) {
        fprintf(f, "export %.*s='", static_cast<int>(equals - s), s);
        for (const char* p = equals + 1; *p; p++) {
            if (*p == '\'') fputs("'\\''", f);
            else fputc(*p, f);
        }
        fputs("'\n", f);
        return;
    }
    fputs(shell ? "# " : "SET ", f);
    PutUnbroken(f, s, strlen(s));
    fputc('\n', f);
}

} // namespace

void UpdateEnvironment(VarList* environment) {
    if (!environment || !environment->envTable) return;
    EnvTable* table = environment->envTable;
    for (VarEntry* e = environment->head; e; e = e->next) {
        if (!e->name || !e->name[0]) continue;
        for (const char* s = FirstMatch(table, e->name); s; s = NextMatch(table))
            DeleteCurrent(table);
    }
    PathBuffer path = {nullptr, 0, 0};
    for (VarEntry* e = environment->head; e; e = e->next) {
        if (!e->name || !e->name[0] || !IsDefinedRef(e->ref)) continue;
        path.length = 0;
        Append(&path, e->name, strlen(e->name));
        WriteEnvVar(table, e->ref, &path);
    }
    free(path.text);
    PublishEnv(table);
}

int WriteESetFile(VarList* environment, Interpreter* interp, const char* fileName) {
    UpdateEnvironment(environment);
    FILE* f = SandboxAllowsPath(fileName) ? fopen(fileName, "w") : nullptr;
    if (!f) {
        ReportError(interp, MSG_6002, fileName);
        return 0;
    }
    bool shell = EndsWithSh(fileName);
    EnvTable* table = environment->envTable;
    for (int32_t i = 0; i < table->startCount; i++) {
        const char* s = table->startVars[i];
        if (strchr(s, '=') && VariableOfString(environment, s)) WriteClearing(f, s, shell);
    }
    for (int32_t i = 0; i < table->count; i++) {
        const char* s = table->vars[i];
        VarRef* v = VariableOfString(environment, s);
        if (v && IsDefinedRef(v)) WriteSetting(f, s, shell);
    }
    fclose(f);
    return 1;
}

int ESet(Interpreter* interp, const char* fileName) {
    return WriteESetFile(interp->environment, interp, fileName);
}

void WriteESetAtEnd(Interpreter* root) {
    if (!root->environment) return;
    const char* name = getenv("ZINTU_ESET");
    // An empty value names no file: nothing to write, nothing to report.
    if (!name || !name[0]) return;
    // The table is rewritten before the file is opened; keep our own copy.
    char* copy = CheckedStrdup(name);
    WriteESetFile(root->environment, root, copy);
    free(copy);
}
