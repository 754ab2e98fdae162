// Members in compiled expressions: a structure variable's member is found
// at the place its access site met it last; other bases take the walk's way.
#include "eval/run_compiled.h"
#include "eval/run_shared.h"
#include "eval/expressions.h"
#include "eval/temporaries.h"
#include "frontend/token.h"
#include "values/varlist.h"

namespace {

// The member of a structure variable named by the node, found at the
// position it had last time when it is still there; null when missing.
VarRef* CachedMember(MemberList* list, const Node* n) {
    const char* name = n->token->operand.text;
    Member* m = list ? list->first : nullptr;
    for (uint32_t i = 0; m && i < n->memberPosition; i++) m = m->next;
    if (m && (m->name == name || NamesEqual(m->name, name))) return m->ref;
    uint32_t position = 0;
    for (m = list ? list->first : nullptr; m; m = m->next, position++) {
        if (NamesEqual(m->name, name)) {
            n->memberPosition = position;
            return m->ref;
        }
    }
    return nullptr;
}

} // namespace

bool MemberOf(RunContext& cx, const Node* n, Want want, Value* out) {
    if (IsVariableNode(n->left)) {
        VarRef* base = VariableRef(cx, n->left);
        if (!base) return false;
        DataBlock* b = base->block;
        VarRef* member = !(base->flags & REF_ELEMENT) && b->dims == 0 && b->type == KRO_STRUCT &&
                                 IsLvalue(base)
                             ? CachedMember(b->value.members, n)
                             : nullptr;
        if (member) {
            if (want == WANT_VALUE && LoadScalar(member, out)) return true;
            // Handed out as an lvalue: the structure's block stays for the
            // statement, as the walk keeps it.
            KeepBlockAlive(b);
            *out = RefValue(member);
            return true;
        }
    }
    Value base;
    if (!Evaluate(cx, n->left, WANT_ITEM, &base)) return false;
    OperandStack st;
    InitStack(&st);
    PushValue(&st, base);
    cx.frame->position = n->token;
    bool ok = ApplyMember(cx.frame, &st, n->token);
    if (ok) *out = TakeTop(&st);
    ClearStack(&st);
    return ok;
}
