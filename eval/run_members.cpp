// Members in compiled expressions: a member of a structure variable, of an
// element of a structure array variable, or of any other structure place is
// found at the position its access site met it last; what these do not
// cover goes through the general member access (ApplyMember). Structure
// assignments made directly.
#include "eval/run_compiled.h"
#include "eval/run_shared.h"
#include "eval/element_access.h"
#include "eval/stackcheck.h"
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

// The member of a structure named by the node, found at the position it had
// last time when it is still there; null when missing, with `*count` the
// number of members the structure has.
inline VarRef* CachedMember(MemberList* list, const Node* n, uint32_t* count) {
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
    *count = position;
    return nullptr;
}

inline VarRef* CachedMember(MemberList* list, const Node* n) {
    uint32_t count;
    return CachedMember(list, n, &count);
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

// A member the structure (or undefined) variable does not have yet, made as
// ApplyMember makes it; null where the general path must decide.
inline VarRef* AddVariableMember(RunContext& cx, VarRef* base, const Node* n, uint32_t count) {
    const char* name = n->token->operand.text;
    if (!name || !*name) return nullptr;
    // An undefined variable becomes a structure on its first member.
    if (base->block->type == KRO_UNKNOWN && !SetType(base, cx.frame, KRO_STRUCT, 0)) return nullptr;
    n->memberPosition = count;
    return NewMember(base->block->value.members, name, KRO_UNKNOWN, 0);
}

// The integer a node gives without running anything: a constant, or a
// variable holding an integer.
bool PlainInteger(RunContext& cx, const Node* n, int32_t* value) {
    if (n->kind == NODE_CONSTANT) {
        *value = n->integer;
        return n->immediate == 1;
    }
    VarRef* ref = PresentVariable(cx, n);
    Value v;
    if (!ref || !LoadScalar(ref, &v) || v.tag != VAL_INT) return false;
    *value = v.l;
    return true;
}

// The member list of `a[i]`, for a one-dimensional structure array held by a
// variable and an index that is a constant or a variable, when the element
// lies in the stored span (as taking the element would find it); null where
// the general path must decide (it grows arrays and reports errors).
MemberList* ElementMembers(RunContext& cx, const Node* element, DataBlock** block) {
    VarRef* array = PresentVariable(cx, element->left);
    if (!array || (array->flags & REF_ELEMENT) || !IsLvalue(array)) return nullptr;
    DataBlock* b = array->block;
    if (b->dims != 1 || b->type != KRO_STRUCT || !b->value.storage) return nullptr;
    int32_t i;
    if (!PlainInteger(cx, element->right, &i)) return nullptr;
    int64_t at = int64_t(int32_t(uint32_t(array->index) + uint32_t(i))) - b->minIndex;
    if (at < 0 || at >= int64_t(b->count)) return nullptr;
    *block = b;
    return *reinterpret_cast<MemberList**>(static_cast<char*>(b->value.storage) +
                                           at * int64_t(b->elemSize));
}

// An existing member of a structure place that is not a plain variable (an
// element, a member, a call's result), as ApplyMember finds it; false, with
// the value kept, when the general path must decide.
bool MemberOfValue(RunContext& cx, const Node* n, Want want, Value& base, Value* out) {
    if (base.tag < VAL_REF) return false;
    VarRef* place = RefOf(base);
    if (!IsLvalue(place) || !IsScalarRef(place) || place->block->type != KRO_STRUCT) return false;
    VarRef* member = CachedMember(GetMembers(place), n);
    if (!member) return false;
    if (want == WANT_VALUE && LoadScalar(member, out)) {
        ReleaseValue(base);
        return true;
    }
    // The member lives in the place's block (an array's, for an element):
    // held for the statement, before the place itself is let go.
    KeepBlockAlive(cx.run, place->block);
    ReleaseValue(base);
    *out = RefValue(member);
    return true;
}

// Members of anything but a variable that is (or becomes) a structure:
// elements, nested members, results, and the general path.
[[gnu::noinline]] bool MemberOfOther(RunContext& cx, const Node* n, Want want, Value* out) {
    if (n->left->kind == NODE_INDEX) {
        DataBlock* holder = nullptr;
        MemberList* list = ElementMembers(cx, n->left, &holder);
        if (VarRef* member = list ? CachedMember(list, n) : nullptr) {
            if (want == WANT_VALUE && LoadScalar(member, out)) return true;
            KeepBlockAlive(cx.run, holder);
            *out = RefValue(member);
            return true;
        }
    }
    Value value;
    if (!Evaluate(cx, n->left, WANT_ITEM, &value)) return false;
    if (MemberOfValue(cx, n, want, value, out)) return true;
    OperandStack st;
    InitStack(&st);
    PushValue(&st, value);
    cx.frame->position = n->token;
    bool ok = ApplyMember(cx.frame, &st, n->token);
    if (ok) *out = TakeTop(&st);
    ClearStack(&st);
    if (ok && want == WANT_VALUE) ReadNow(*out);
    return ok;
}

} // namespace

bool MemberOf(RunContext& cx, const Node* n, Want want, Value* out) {
    VarRef* base = PresentVariable(cx, n->left);
    if (!base && IsVariableNode(n->left)) {
        // A local met for the first time is made here.
        base = VariableRef(cx, n->left);
        if (!base) return false;
    }
    DataBlock* b = base ? base->block : nullptr;
    if (b && !(base->flags & REF_ELEMENT) && b->dims == 0 && IsLvalue(base) &&
        (b->type == KRO_STRUCT || b->type == KRO_UNKNOWN)) {
        uint32_t count = 0;
        VarRef* member = b->type == KRO_STRUCT ? CachedMember(b->value.members, n, &count) : nullptr;
        if (!member) member = AddVariableMember(cx, base, n, count);
        if (member) {
            if (want == WANT_VALUE && LoadScalar(member, out)) return true;
            // Handed out as an lvalue: the structure's block stays for the
            // statement.
            KeepBlockAlive(cx.run, base->block);
            *out = RefValue(member);
            return true;
        }
    }
    return MemberOfOther(cx, n, want, out);
}

bool IsStructureCopy(const Value& target, const Value& v) {
    if (target.tag < VAL_REF || v.tag < VAL_REF || !IsLvalue(RefOf(target))) return false;
    const VarRef* source = RefOf(v);
    return !source->literal && IsScalarRef(source) && source->block->type == KRO_STRUCT;
}

// What `=` does with these two operands (both pass its checks: a
// place, and a defined structure), without the operand stack: a temporary
// source gives up its members, any other is copied. The values are given up
// to it; the target's is the result.
bool CopyStructure(RunContext& cx, const Node* n, Value& target, Value& v, Value* out) {
    cx.frame->position = n->at;
    VarRef* destination = RefOf(target);
    VarRef* source = RefOf(v);
    bool owned = v.tag == VAL_ITEM && v.kind == ITEM_OWNED;
    bool ok = owned ? AssignMoving(destination, cx.frame, source) != 0
                    : Assign(destination, cx.frame, source) != 0;
    ReleaseValue(v);
    if (!ok) {
        ReleaseValue(target);
        return false;
    }
    *out = target;
    return true;
}
