// Naming an undefined variable for message 1607: the path of names (with
// members) under which the frame, the globals or the environment hold it.
#include <cstring>
#include "frontend/functiontable.h"
#include "frontend/instance.h"
#include "values/datablock.h"
#include "values/varlist.h"

namespace {

constexpr size_t kNameLimit = kVariableNameLimit;

struct NameSearch {
    const VarRef* target;
    char path[kNameLimit + 1];
};

// Appends ".part" (or "part" at the start) to the path, cut at the limit.
size_t AppendPart(char* path, size_t length, const char* part) {
    if (length > 0 && length < kNameLimit) path[length++] = '.';
    while (*part && length < kNameLimit) path[length++] = *part++;
    path[length] = 0;
    return length;
}

// Depth first through members of structure scalars; they form a tree since
// structures are copied, never shared.
bool FindWithin(NameSearch* s, size_t length, const char* name, const VarRef* candidate) {
    if (!candidate || !name) return false;
    size_t here = AppendPart(s->path, length, name);
    if (candidate == s->target) return true;
    if (candidate->block->type != KRO_STRUCT || !IsScalarRef(candidate)) return false;
    MemberList* list = GetMembers(candidate);
    for (Member* m = list ? list->first : nullptr; m; m = m->next)
        if (FindWithin(s, here, m->name, m->ref)) return true;
    return false;
}

bool FindInList(NameSearch* s, const VarList* list) {
    for (; list; list = list->parent)
        for (const VarEntry* e = list->head; e; e = e->next)
            if (FindWithin(s, 0, e->name, e->ref)) return true;
    return false;
}

bool FindInFrame(NameSearch* s, const Interpreter* frame) {
    const FunctionRecord* f = frame->function;
    if (!f || f->kind != FUNCTION_SCRIPT || !frame->locals || !f->names) return false;
    // names[] holds the parameters (last first) before the locals; only the
    // locals have slots in frame->locals.
    for (int32_t i = 0; i < f->nameCount; i++) {
        const VarRef* candidate = nullptr;
        if (i >= f->paramCount) {
            candidate = frame->locals[i - f->paramCount];
        } else {
            uint32_t arg = static_cast<uint32_t>(f->paramCount - 1 - i);
            if (frame->argRefs && arg < frame->argCount) candidate = frame->argRefs[arg];
        }
        if (FindWithin(s, 0, f->names[i], candidate)) return true;
    }
    return false;
}

bool NameUndefinedVariable(Interpreter* frame, const VarRef* target, char* path) {
    NameSearch search;
    search.target = target;
    search.path[0] = 0;
    if (!FindInFrame(&search, frame) && !FindInList(&search, frame->globals) &&
        !FindInList(&search, frame->environment))
        return false;
    memcpy(path, search.path, sizeof search.path);
    return true;
}

struct InstallNamer {
    InstallNamer() { SetVariableNamer(NameUndefinedVariable); }
} installNamer;

}  // namespace

