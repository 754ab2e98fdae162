// Members in compiled expressions: a structure variable's member is found
// at the place its access site met it last; other bases take the walk's way.
#include "eval/run_compiled.h"
#include "eval/run_shared.h"
#include "eval/expressions.h"
#include "eval/temporaries.h"
#include "frontend/token.h"
#include "values/varlist.h"

namespace {

// Member names compare regardless of case (as NamesEqual does), without a
// call: access sites meet them on every pass.
inline bool SameName(const char* a, const char* b) {
    for (;; a++, b++) {
        char x = *a, y = *b;
        if (x == y) {
            if (!x) return true;
            continue;
        }
        if (x >= 'a' && x <= 'z') x = char(x - 32);
        if (y >= 'a' && y <= 'z') y = char(y - 32);
        if (x != y) return false;
    }
}

// The member of a structure variable named by the node, found at the
// position it had last time when it is still there; null when missing.
VarRef* CachedMember(MemberList* list, const Node* n) {
    const char* name = n->token->operand.text;
    Member* m = list ? list->first : nullptr;
    for (uint32_t i = 0; m && i < n->memberPosition; i++) m = m->next;
    if (m && SameName(m->name, name)) return m->ref;
    uint32_t position = 0;
    for (m = list ? list->first : nullptr; m; m = m->next, position++) {
        if (SameName(m->name, name)) {
            n->memberPosition = position;
            return m->ref;
        }
    }
    return nullptr;
}

// The variable the node names, when it is there already (else null, and
// the general path makes it or reports).
inline VarRef* PresentVariable(RunContext& cx, const Node* n) {
    if (n->kind == NODE_GLOBAL) return n->token->operand.ref;
    if (n->kind != NODE_LOCAL) return nullptr;
    int32_t slot = n->slot;
    if (slot >= 0) return static_cast<uint32_t>(slot) < cx.localCount ? cx.locals[slot] : nullptr;
    uint32_t index = static_cast<uint32_t>(-(slot + 1));
    return index < cx.argCount ? cx.argRefs[index] : nullptr;
}

// The member of a structure (or undefined) variable, made when missing, as
// ApplyMember makes it; null where the general path must decide.
VarRef* VariableMember(RunContext& cx, VarRef* base, const Node* n) {
    DataBlock* b = base->block;
    if ((base->flags & REF_ELEMENT) || b->dims != 0 || !IsLvalue(base)) return nullptr;
    if (b->type == KRO_STRUCT) {
        if (VarRef* member = CachedMember(b->value.members, n)) return member;
    } else if (b->type != KRO_UNKNOWN) {
        return nullptr;
    }
    const char* name = n->token->operand.text;
    if (!name || !*name) return nullptr;
    // An undefined variable becomes a structure on its first member.
    if (b->type == KRO_UNKNOWN && !SetType(base, cx.frame, KRO_STRUCT, 0)) return nullptr;
    MemberList* list = base->block->value.members;
    n->memberPosition = 0;
    for (Member* m = list->first; m; m = m->next) n->memberPosition++;
    return NewMember(list, name, KRO_UNKNOWN, 0);
}

} // namespace

bool MemberOf(RunContext& cx, const Node* n, Want want, Value* out) {
    VarRef* base = PresentVariable(cx, n->left);
    if (!base && IsVariableNode(n->left)) base = VariableRef(cx, n->left);
    if (base) {
        VarRef* member = VariableMember(cx, base, n);
        if (member) {
            if (want == WANT_VALUE && LoadScalar(member, out)) return true;
            // Handed out as an lvalue: the structure's block stays for the
            // statement, as the walk keeps it.
            KeepBlockAlive(base->block);
            *out = RefValue(member);
            return true;
        }
    } else if (IsVariableNode(n->left)) {
        return false;
    }
    Value value;
    if (!Evaluate(cx, n->left, WANT_ITEM, &value)) return false;
    OperandStack st;
    InitStack(&st);
    PushValue(&st, value);
    cx.frame->position = n->token;
    bool ok = ApplyMember(cx.frame, &st, n->token);
    if (ok) *out = TakeTop(&st);
    ClearStack(&st);
    return ok;
}

bool IsStructureCopy(const Value& target, const Value& v) {
    if (target.tag != VAL_REF || v.tag != VAL_REF || !IsLvalue(target.ref)) return false;
    const VarRef* source = v.ref;
    return !source->literal && IsScalarRef(source) && source->block->type == KRO_STRUCT;
}

// What the walk's `=` does with these two operands (both pass its checks:
// a variable place, a defined structure borrowed from a variable), without
// the operand stack.
bool CopyStructure(RunContext& cx, const Node* n, const Value& target, const Value& v, Value* out) {
    cx.frame->position = n->at;
    if (!Assign(target.ref, cx.frame, v.ref)) return false;
    *out = target;
    return true;
}
