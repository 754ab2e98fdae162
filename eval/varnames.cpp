// Naming a variable for an error message: the path of names (with members)
// under which the nearest script function, the globals or the environment
// hold it. The one search behind 1607 (lent to the values) and 5002.
#include <cstring>
#include "frontend/functiontable.h"
#include "reports/instance.h"
#include "eval/varnames.h"
#include "values/operandstack.h"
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

// A built-in called from global code names no caller's variables.
const Interpreter* ScriptFrame(const Interpreter* frame, NameScope scope) {
    while (scope == NAMES_OF_CALLER && frame &&
           !(frame->function && frame->function->kind == FUNCTION_SCRIPT))
        frame = frame->parent;
    if (frame && !(frame->function && frame->function->kind == FUNCTION_SCRIPT)) return nullptr;
    if (!frame || !frame->function->names) return nullptr;
    if (scope == NAMES_OF_CALLER && strcmp(frame->function->name, kGlobalInitName) == 0)
        return nullptr;
    return frame;
}

// Argument k of the call: from argRefs while the call runs, else from the
// argument stack (deepest item first).
const VarRef* Argument(const Interpreter* frame, uint32_t k) {
    if (k >= frame->argCount) return nullptr;
    if (frame->argRefs) return frame->argRefs[k];
    return frame->args ? ItemRef(ItemAt(frame->args, frame->argCount - k)) : nullptr;
}

bool FindInFrame(NameSearch* s, const Interpreter* frame, NameScope scope) {
    frame = ScriptFrame(frame, scope);
    if (!frame) return false;
    const FunctionRecord* f = frame->function;
    // names[] holds the parameters (last first) before the locals; only the
    // locals have slots in frame->locals.
    for (int32_t i = 0; i < f->nameCount; i++) {
        const VarRef* candidate = nullptr;
        if (i >= f->paramCount) {
            if (frame->locals) candidate = frame->locals[i - f->paramCount];
        } else {
            candidate = Argument(frame, static_cast<uint32_t>(f->paramCount - 1 - i));
        }
        if (FindWithin(s, 0, f->names[i], candidate)) return true;
    }
    return false;
}

}  // namespace

bool FindVariableName(Interpreter* frame, const VarRef* target, char* path, NameScope scope) {
    NameSearch search;
    search.target = target;
    search.path[0] = 0;
    if (!FindInFrame(&search, frame, scope) && !FindInList(&search, frame->globals) &&
        !FindInList(&search, frame->environment))
        return false;
    memcpy(path, search.path, sizeof search.path);
    return true;
}

namespace {

bool NameOperand(Interpreter* frame, const VarRef* target, char* path) {
    return FindVariableName(frame, target, path, NAMES_OF_FRAME);
}

struct InstallNamer {
    InstallNamer() { SetVariableNamer(NameOperand); }
} installNamer;

}  // namespace

