// Expression evaluation by precedence climbing over the token list: operands
// and operator tokens share the operand stack; skip mode keeps the stack's
// shape with placeholders and changes nothing.
#include "eval/expressions.h"
#include <cstdlib>
#include "eval/calls.h"
#include "eval/temporaries.h"
#include "eval/walk.h"
#include "frontend/functiontable.h"
#include "eval/interpreter.h"
#include "eval/intops.h"
#include "frontend/errors.h"
#include "frontend/token.h"
#include "values/datablock.h"
#include "values/operandstack.h"

namespace {

// Every step to the following token goes through StepToken with the frame; the callers treat a
// null result as the end of the text and fail rather than read past it.
Token* Next(Token* t, Interpreter* f) { return StepToken(t, f); }

// SlotRef without its out-of-line call for a local or argument that already
// exists; null where SlotRef would raise an error or create the local.
inline VarRef* PeekSlot(Interpreter* f, int32_t slot) {
    // A negative slot names an argument, counted from -1: slot -1 is argument 0, and slot -3 gives
    // index -(-3+1) = 2, read only when fewer than argCount.
    if (slot < 0) {
        uint32_t index = static_cast<uint32_t>(-(slot + 1));
        return index < f->argCount && f->argRefs ? f->argRefs[index] : nullptr;
    }
    // Locals fill the nameCount - paramCount slots after the parameters: with 5 names and 2
    // parameters only slots 0 to 2 are read here, and any other slot is left to SlotRef.
    if (!f->locals || !f->function || slot >= f->function->nameCount - f->function->paramCount)
        return nullptr;
    return f->locals[slot];
}

// The inline peek covers existing slots; anything else goes to SlotRef, which may create the local
// or raise, and a null from it makes the caller fail.
inline VarRef* LocalRef(Interpreter* f, int32_t slot) {
    VarRef* ref = PeekSlot(f, slot);
    return ref ? ref : SlotRef(f, slot);
}

bool EvaluateOperand(Interpreter* f, OperandStack* st, Token** cursor, Token* end, bool execute,
                     bool* have, bool* advance);
bool OperatorLoop(Interpreter* f, OperandStack* st, Token** cursor, Token* end, bool execute);

// A parenthesised group: evaluated into its own stack up to its ')'.
bool EvaluateGroup(Interpreter* f, OperandStack* st, Token** cursor, bool execute) {
    // The group gets its own stack, so operators pending outside it cannot bind into it; the
    // result is moved onto the caller's stack only after the text has been consumed up to the ')'
    // exactly.
    Token* open = *cursor;
    Token* close = open->partner;
    OperandStack group;
    InitStack(&group);
    Token* c = Next(open, f);
    bool value = false;
    bool ok = c && EvaluateExpression(f, &group, &c, close, &value, execute, false, true);
    // A group with no value, or whose evaluation stopped before its ')', raises MSG_1505 and
    // leaves the cursor where evaluation stopped.
    if (!ok || !value || c != close) {
        ClearStack(&group);
        RuntimeError(f, MSG_1505);
        *cursor = c ? c : open;
        return false;
    }
    MoveTop(st, &group);
    ClearStack(&group);
    *cursor = close;
    return true;
}

bool EvaluateCallToken(Interpreter* f, OperandStack* st, Token* t, bool execute) {
    // Skip mode resolves nothing and calls nothing: one placeholder keeps the stack's shape.
    if (!execute) {
        PushPlaceholder(st);
        return true;
    }
    if (!ResolveCall(f, t)) return false;
    // A call counts as done only if it also left no error status behind.
    return EvaluateCall(f, st, t) && !f->status;
}

bool EvaluatePrefix(Interpreter* f, OperandStack* st, Token** cursor, Token* end, bool execute) {
    Token* op = *cursor;
    // The operator token sits under its operand, so the nested evaluation's operator loop sees it
    // as pending and applies only the operators that bind tighter than a prefix before the prefix
    // itself.
    PushItem(st, op, ITEM_BORROWED);
    Token* c = Next(op, f);
    bool value = false;
    bool ok = c && EvaluateExpression(f, st, &c, end, &value, execute, false, true);
    *cursor = c;
    if (!ok || !value) {
        RuntimeError(f, MSG_1506, TokenText(c ? c->code : 0));
        return false;
    }
    // The integer fast path is tried first; ApplyOperator takes every other operand.
    if (execute) return TryIntUnary(st) || ApplyOperator(f, st) != 0;
    // In skip mode the operator and its operand give way to a single placeholder, the shape
    // execution would leave.
    RemoveItems(st, 2, 1);
    PushPlaceholder(st);
    return true;
}

// Reads one operand at *cursor. *have is false when the token cannot start
// one; *advance tells whether the cursor still stands on the operand's last
// token.
bool EvaluateOperand(Interpreter* f, OperandStack* st, Token** cursor, Token* end, bool execute,
                     bool* have, bool* advance) {
    Token* t = *cursor;
    *have = true;
    *advance = true;
    // In each case the cursor ends on the operand's last token; the caller steps past it when
    // *advance stays true.
    switch (t->code) {
    case TK_VALUE:
        if (execute) PushItem(st, t, ITEM_BORROWED);
        else PushPlaceholder(st);
        return true;
    case TK_LOCAL:
        if (execute) {
            VarRef* ref = LocalRef(f, t->operand.slot);
            if (!ref) return false;
            PushBorrowedRef(st, ref);
        } else {
            PushPlaceholder(st);
        }
        return true;
    case TK_GROUP_OPEN:
        return EvaluateGroup(f, st, cursor, execute);
    case TK_CALL_NAMED:
    case TK_CALL:
        // A call's tokens run to its partner token, which becomes the operand's last token.
        if (!EvaluateCallToken(f, st, t, execute)) return false;
        *cursor = t->partner;
        return true;
    default:
        // A prefix operator leaves the cursor past its own operand, so no further step is taken.
        if (OperatorClass(t->code) == PREC_UNARY) {
            *advance = false;
            return EvaluatePrefix(f, st, cursor, end, execute);
        }
        *have = false;
        *advance = false;
        return true;
    }
}

// An integer slot is read directly; anything else goes through GetBool, whose failure fails the
// test.
bool Truth(Interpreter* f, OperandStack* st, bool* test) {
    if (const int32_t* slot = IntSlot(ItemRef(st->top))) {
        *test = *slot != 0;
        return true;
    }
    int truth = 0;
    if (!GetBool(ItemRef(st->top), f, &truth)) return false;
    *test = truth != 0;
    return true;
}

bool EvaluateConditional(Interpreter* f, OperandStack* st, Token** cursor, bool execute) {
    // The condition's truth is taken before it is popped, and in skip mode it stays false.
    bool test = false;
    if (execute && !Truth(f, st, &test)) return false;
    RemoveItems(st, 1, 1);
    OperandStack first, second;
    InitStack(&first);
    InitStack(&second);
    Token* c = Next(*cursor, f);
    bool value = false;
    // Both branches are always walked, each into its own stack, so the cursor ends after the whole
    // ?:; only the chosen branch executes, e.g. a true test runs the first and skips the second.
    bool ok = c && EvaluateExpression(f, &first, &c, nullptr, &value, execute && test, false, true);
    bool done = false;
    if (!ok || !value) {
        RuntimeError(f, MSG_1507);
    } else if (!c || c->code != TK_COND_COLON) {
        RuntimeError(f, MSG_1203);
    } else {
        c = Next(c, f);
        ok = c && EvaluateExpression(f, &second, &c, nullptr, &value, execute && !test, false, true);
        if (!ok || !value) {
            RuntimeError(f, MSG_1507);
        } else {
            // In skip mode test is false, so the second branch's placeholder becomes the result.
            MoveTop(st, test ? &first : &second);
            done = true;
        }
    }
    ClearStack(&first);
    ClearStack(&second);
    *cursor = c;
    return done;
}

bool EvaluateLogical(Interpreter* f, OperandStack* st, Token** cursor, bool execute) {
    Token* op = *cursor;
    bool test = false;
    if (execute && !Truth(f, st, &test)) return false;
    // The right side runs for && only after a true left, for || only after a false left while
    // executing: `0 && f()` never calls f and yields 0.
    bool right = op->code == TK_AND ? test : (!test && execute);
    PushItem(st, op, ITEM_BORROWED);
    Token* c = Next(op, f);
    bool value = false;
    bool ok = c && EvaluateExpression(f, st, &c, nullptr, &value, right, false, true);
    *cursor = c;
    if (!ok || !value) {
        RuntimeError(f, MSG_1508);
        return false;
    }
    // When the right side ran, its truth decides; otherwise the left's truth stands.
    if (right && !Truth(f, st, &test)) return false;
    // Left operand, operator and right operand become one integer 1 or 0, or a placeholder in skip
    // mode.
    RemoveItems(st, 3, 1);
    if (execute) PushLong(st, test ? 1 : 0);
    else PushPlaceholder(st);
    return true;
}

// The program's constant arrays never grow: an index outside a constant's
// span reads as a zero of its type.
bool IndexConstant(Interpreter* f, OperandStack* st, VarRef* top, int32_t i) {
    int32_t low = 0;
    int32_t high = GetSpan(top, &low);
    VarRef* result;
    // Only the last dimension is checked against the span: a one-dimensional constant with span 0
    // to 4 indexed by 7 gives a fresh zero of the element type.
    if (RemainingDims(top) == 1 && (i < low || i > high)) {
        result = AllocVarRef();
        NewVar(result, top->block->type, 0);
    } else {
        VarRef* element = NewElementRef(top, i);
        result = CopyValue(f, element);
        FreeVar(element);
        if (!result) return false;
    }
    RemoveItems(st, 1, 1);
    PushOwnedRef(st, result);
    return true;
}

// Runs only while executing: the index text is evaluated fully, even when the indexed operand came
// from skipped code.
bool EvaluateIndex(Interpreter* f, OperandStack* st, Token* open) {
    Token* close = open->partner;
    OperandStack index;
    InitStack(&index);
    Token* c = Next(open, f);
    bool value = false;
    bool ok = c && EvaluateExpression(f, &index, &c, close, &value, true, false, true);
    VarRef* iref = ok && value ? ItemRef(index.top) : nullptr;
    // The index must be a defined scalar that ends exactly at the ']', else MSG_1502 is raised.
    if (!iref || c != close || !IsDefinedRef(iref) || !IsScalarRef(iref)) {
        ClearStack(&index);
        RuntimeError(f, MSG_1502);
        return false;
    }
    int32_t i = GetLong(iref);
    ClearStack(&index);
    return ApplyIndex(f, st, i);
}

bool EvaluateMember(Interpreter* f, OperandStack* st, Token* t) { return ApplyMember(f, st, t); }

} // namespace

bool ApplyIndex(Interpreter* f, OperandStack* st, int32_t i) {
    VarRef* top = ItemRef(st->top);
    // A defined scalar cannot be indexed, while an undefined one passes on to NewElementRef.
    if (IsScalarRef(top) && IsDefinedRef(top)) {
        ReportError(f, MSG_1601);
        return false;
    }
    if (IsConstantItem(st->top)) return IndexConstant(f, st, top, i);
    VarRef* element = NewElementRef(top, i);
    // A temporary's element is copied before the temporary is dropped from the stack; a variable's
    // element stays a reference into it.
    if (!IsLvalue(top)) {
        VarRef* copy = CopyValue(f, element);
        FreeVar(element);
        if (!copy) return false;
        element = copy;
    }
    RemoveItems(st, 1, 1);
    PushOwnedRef(st, element);
    return true;
}

bool ApplyMember(Interpreter* f, OperandStack* st, Token* t) {
    const char* name = t->operand.text;
    if (!name || !*name) {
        RuntimeError(f, MSG_1602);
        return false;
    }
    VarRef* top = ItemRef(st->top);
    // An undefined, non-constant scalar becomes a structure on its first member access, so `s.x`
    // works on a fresh variable; a constant or any other non-structure raises MSG_1603.
    if (IsScalarRef(top) && !IsDefinedRef(top) && !IsConstantItem(st->top)) {
        if (!SetType(top, f, KRO_STRUCT, 0)) return false;
    } else if (!IsScalarRef(top) || top->block->type != KRO_STRUCT) {
        RuntimeError(f, MSG_1603);
        return false;
    }
    VarRef* member = FindMember(GetMembers(top), name, 1, KRO_UNKNOWN, 0);
    if (IsLvalue(top)) {
        // The member lives in the structure's block: hold that block until
        // the statement ends, whatever happens to the variable meanwhile.
        KeepBlockAlive(top->block);
        RemoveItems(st, 1, 1);
        PushBorrowedRef(st, member);
        return true;
    }
    // A temporary's member is copied, since the temporary's block goes with its item.
    VarRef* copy = CopyValue(f, member);
    if (!copy) return false;
    RemoveItems(st, 1, 1);
    PushOwnedRef(st, copy);
    return true;
}

namespace {

// A right operand that is one value or local, followed by an operator that
// binds no tighter than `op`: pushed directly, exactly as the recursive
// evaluation would push it. False leaves the work to that evaluation.
bool LoneOperand(Interpreter* f, OperandStack* st, Token** cursor, Token* op, bool execute) {
    Token* c = *cursor;
    if (!c || (c->code != TK_VALUE && c->code != TK_LOCAL)) return false;
    Token* after = c->next;
    while (after && IsMarker(after)) after = after->next;
    // `a * b + c` pushes b directly, since + binds no tighter than *, while in `a + b * c` the *
    // binds tighter, so b is left to the recursive evaluation.
    if (!after || OperatorClass(after->code) > OperatorClass(op->code)) return false;
    // `a = b = c` must assign right to left, so a plain = followed by another leaves its right
    // side to the recursive evaluation.
    if (after->code == TK_ASSIGN && op->code == TK_ASSIGN) return false;
    if (!execute) {
        PushPlaceholder(st);
    } else if (c->code == TK_VALUE) {
        PushItem(st, c, ITEM_BORROWED);
    } else {
        VarRef* ref = LocalRef(f, c->operand.slot);
        if (!ref) return false;
        PushBorrowedRef(st, ref);
    }
    *cursor = Next(c, f);
    return true;
}

// The commonest binary step, an integer operand on the stack and a lone
// integer value or local after the operator: applied without pushing the
// operator and the right operand, with exactly the result TryIntOperator
// would give on them. False, with nothing changed, leaves it to the general
// path. Repetitive with LoneOperand and TryIntOperator on purpose: it is
// where loops spend their time.
bool LoneIntBinary(Interpreter* f, OperandStack* st, Token** cursor, Token* op) {
    Token* c = *cursor;
    if (!c || (c->code != TK_VALUE && c->code != TK_LOCAL)) return false;
    StackItem* left = st->top;
    // The left must be an integer value item on the stack and the right an integer variable or
    // constant, checked before anything is written.
    if (!left || !IsValueItem(left)) return false;
    Token* after = c->next;
    while (after && IsMarker(after)) after = after->next;
    int code = op->code;
    if (!after || OperatorClass(after->code) > OperatorClass(code)) return false;
    if (after->code == TK_ASSIGN && code == TK_ASSIGN) return false;
    // A local that does not exist yet is not created here: the general path creates it.
    VarRef* rref = c->code == TK_VALUE ? c->operand.ref : PeekSlot(f, c->operand.slot);
    if (!rref) return false;
    int32_t* r = IntSlot(rref);
    VarRef* lref = ItemRef(left);
    // The left's slot is looked up only when the right is an integer.
    int32_t* l = r ? IntSlot(lref) : nullptr;
    if (!l) return false;
    if (code == TK_ASSIGN) {
        if (!IsLvalue(lref)) return false;
        *l = *r;
    } else {
        int32_t value;
        // When IntBinary declines, nothing has been written and the general path decides.
        if (!IntBinary(code, *l, *r, &value)) return false;
        // A compound assignment writes back into the left variable, which must be an lvalue.
        if (OperatorClass(code) == PREC_ASSIGN) {
            if (!IsLvalue(lref)) return false;
            *l = value;
        } else if (IsPrivateTemporary(left)) {
            *l = value;
        } else {
            ReplaceTopWithLong(st, value);
        }
    }
    *cursor = Next(c, f);
    return true;
}

bool EvaluateBinary(Interpreter* f, OperandStack* st, Token** cursor, Token* end, bool execute) {
    Token* op = *cursor;
    Token* c = Next(op, f);
    // The fast path leaves the operator off the stack entirely; any other path pushes it between
    // the operands.
    if (execute && LoneIntBinary(f, st, &c, op)) {
        *cursor = c;
        return true;
    }
    PushItem(st, op, ITEM_BORROWED);
    // `= { ... }` builds a new array whose type and dimensions come from its first element, and
    // the cursor steps past the closing brace.
    if (op->code == TK_ASSIGN && c && c->code == TK_BLOCK_OPEN) {
        if (execute) {
            VarRef* array = BuildArrayInitializer(f, c, 0, 0);
            if (!array) {
                *cursor = c;
                return false;
            }
            PushOwnedRef(st, array);
        } else {
            PushPlaceholder(st);
        }
        c = Next(c->partner, f);
    } else if (!LoneOperand(f, st, &c, op, execute)) {
        bool value = false;
        bool ok = c && EvaluateExpression(f, st, &c, end, &value, execute, false, true);
        if (!ok || !value) {
            *cursor = c;
            RuntimeError(f, MSG_1504);
            return false;
        }
    }
    *cursor = c;
    // The stack now holds left, operator and right: the integer path is tried first, then the
    // general operator.
    if (execute) return TryIntOperator(st) || ApplyOperator(f, st) != 0;
    RemoveItems(st, 3, 1);
    PushPlaceholder(st);
    return true;
}

int PendingClass(const OperandStack* st) {
    // Without a pending operator under the top the class is 0, so every operator binds tighter.
    if (st->count < 2) return 0;
    return OperatorClass(st->top->next->cell->code);
}

bool ContinuesChain(const OperandStack* st, const Token* t) {
    // A plain = pending under the top lets another = through despite its equal class, which makes
    // assignment chains group from the right.
    return t->code == TK_ASSIGN && st->count >= 2 && st->top->next->cell->code == TK_ASSIGN;
}

// Applies the operators that follow an operand while they bind tighter than
// the one the operand belongs to.
bool OperatorLoop(Interpreter* f, OperandStack* st, Token** cursor, Token* end, bool execute) {
    Token* t = *cursor;
    // In `a + b * c`, with + pending, * has a higher class and is applied first; an operator of
    // equal or lower class returns to the caller that owns the pending one.
    while (t && (OperatorClass(t->code) > PendingClass(st) || ContinuesChain(st, t))) {
        bool ok = true;
        switch (t->code) {
        case TK_COND:
            ok = EvaluateConditional(f, st, &t, execute);
            break;
        case TK_AND:
        case TK_OR:
            ok = EvaluateLogical(f, st, &t, execute);
            break;
        case TK_INDEX_OPEN:
            // In skip mode neither the index nor the member changes the stack: the placeholder
            // stays as the result.
            ok = !execute || EvaluateIndex(f, st, t);
            t = Next(t->partner, f);
            break;
        case TK_MEMBER:
            ok = !execute || EvaluateMember(f, st, t);
            t = Next(t, f);
            break;
        case TK_INC:
        case TK_DEC:
            if (execute) {
                int step = t->code == TK_INC ? 1 : -1;
                ok = TryIntPostIncrement(st, step) || PostIncrement(f, st, step) != 0;
            } else {
                RemoveItems(st, 1, 1);
                PushPlaceholder(st);
            }
            t = Next(t, f);
            break;
        default:
            // A prefix operator cannot follow an operand: the expression ends before it, with the
            // cursor on it.
            if (OperatorClass(t->code) == PREC_UNARY) {
                *cursor = t;
                return true;
            }
            ok = EvaluateBinary(f, st, &t, end, execute);
            break;
        }
        if (!ok) {
            *cursor = t;
            return false;
        }
    }
    *cursor = t;
    return true;
}

} // namespace

bool EvaluateExpression(Interpreter* f, OperandStack* st, Token** cursor, Token* end,
                        bool* hasValue, bool execute, bool consumeSemicolon, bool allowComma) {
    Token* t = *cursor;
    *hasValue = false;
    // An empty expression, at the end of the text or at `end`, raises MSG_1504.
    if (!t || t == end) {
        RuntimeError(f, MSG_1504);
        return false;
    }
    // The stack is checked before each recursive evaluation, since each nested operand recurses
    // here.
    if (!CheckStackSpace(f)) return false;
    bool have = false, advance = false;
    if (!EvaluateOperand(f, st, &t, end, execute, &have, &advance)) {
        *cursor = t;
        return false;
    }
    bool value = have;
    if (advance) t = Next(t, f);
    if (value && !OperatorLoop(f, st, &t, end, execute)) {
        *cursor = t;
        return false;
    }
    // A comma separates expressions only where no operator is pending under the top: the left
    // value is dropped and the rest's value becomes the expression's.
    if (t && t->code == TK_COMMA && allowComma && (st->count < 2 || IsValueItem(st->top->next))) {
        if (value) RemoveItems(st, 1, 1);
        Token* c = Next(t, f);
        bool rest = false;
        bool ok = c && EvaluateExpression(f, st, &c, end, &rest, execute, false, true);
        t = c;
        if (!ok && f->status) {
            *cursor = t;
            return false;
        }
        value = rest;
        have = true;
    }
    // A consumed semicolon makes even an empty statement count as read, with no value.
    if (consumeSemicolon && t && t->code == TK_SEMICOLON) {
        t = Next(t, f);
        have = true;
    }
    *cursor = t;
    *hasValue = value;
    // Success needs a clear status and something read; *hasValue tells whether a value is left on
    // the stack.
    return !f->status && have;
}

// The condition's truth as 1 or 0; any failure gives 0 with a raised error.
int EvaluateCondition(Interpreter* f, OperandStack* st, Token** cursor, Token* end, bool execute) {
    Token* start = *cursor;
    Token* resume = nullptr;
    if (start && start->code == TK_GROUP_OPEN && start->partner) {
        Token* after = Next(start->partner, f);
        // Within a group followed by ++ or --, the group alone is the condition, so the ++ is not
        // read as a postfix on it.
        if (after && (after->code == TK_INC || after->code == TK_DEC)) {
            // `if (x) ++y;`: the ++ starts the next statement.
            end = start->partner;
            resume = after;
            start = Next(start, f);
        }
    }
    // Everything pushed and every block kept alive while the condition runs is released before
    // returning.
    uint32_t base = st->count;
    size_t mark = KeepAliveMark();
    bool value = false;
    bool ok = start && EvaluateExpression(f, st, &start, end, &value, execute, false, true);
    int result = 0;
    if (!ok || !value) {
        RuntimeError(f, MSG_1503);
    } else if (execute) {
        int truth = 0;
        if (const int32_t* slot = IntSlot(ItemRef(st->top))) result = *slot != 0;
        else if (GetBool(ItemRef(st->top), f, &truth)) result = truth != 0;
    }
    PopTo(st, base);
    ReleaseKeepAlive(mark);
    *cursor = resume && ok ? resume : start;
    return result;
}

namespace {

bool InitializerElement(Interpreter* f, OperandStack* es, Token** cursor, Token* close, int type,
                        int dims) {
    Token* c = *cursor;
    // A nested brace builds a sub-array with one dimension fewer, or 0 when the type is still
    // open.
    if (c->code == TK_BLOCK_OPEN) {
        VarRef* sub = BuildArrayInitializer(f, c, type, dims ? dims - 1 : 0);
        if (!sub) return false;
        PushOwnedRef(es, sub);
        *cursor = Next(c->partner, f);
        return true;
    }
    bool value = false;
    // Commas are not allowed inside an element, since they separate elements.
    bool ok = EvaluateExpression(f, es, &c, close, &value, true, false, false);
    *cursor = c;
    if (!ok || !value) {
        RuntimeError(f, MSG_1509);
        return false;
    }
    return CheckDefined(ItemRef(es->top), f) != 0;
}

bool StoreElement(Interpreter* f, VarRef* array, int32_t index, StackItem* item) {
    VarRef* source = ItemRef(item);
    VarRef* copy = nullptr;
    // A constant element is copied before it is assigned.
    if (IsConstantItem(item)) {
        copy = CopyForPassing(f, source, true);
        if (!copy) return false;
        source = copy;
    }
    VarRef* slot = NewElementRef(array, index);
    int ok = source->literal ? AssignText(slot, f, source) : Assign(slot, f, source);
    FreeVar(slot);
    if (copy) FreeVar(copy);
    return ok != 0;
}

} // namespace

VarRef* BuildArrayInitializer(Interpreter* f, Token* open, int type, int dims) {
    VarRef* result = AllocVarRef();
    NewVar(result, type, dims);
    Token* close = open->partner;
    Token* c = Next(open, f);
    // Each element gets its own stack, cleared after storing, so a failure leaves nothing pushed.
    for (int32_t index = 0;; index++) {
        OperandStack es;
        InitStack(&es);
        bool ok = c && InitializerElement(f, &es, &c, close, type, dims);
        if (ok) {
            VarRef* e = ItemRef(es.top);
            int edims = RemainingDims(e) + 1;
            // Type 0 takes the first element's type, with one dimension more: `{1, 2}` gets 1
            // dimension and `{{1, 2}, {3, 4}}` gets 2.
            if (type == 0) {
                type = e->block->type;
                dims = edims;
                ok = SetType(result, f, type, dims) != 0;
            } else if (edims != dims && !(dims != 0 && IsNullOrZero(e))) {
                RuntimeError(f, MSG_1611);
                ok = false;
            }
            ok = ok && StoreElement(f, result, index, es.top);
        }
        ClearStack(&es);
        // After each element comes either a comma or the closing brace; anything else raises
        // MSG_1106.
        if (ok && c != close && (!c || c->code != TK_COMMA)) {
            RuntimeError(f, MSG_1106);
            ok = false;
        }
        // Any failure frees the partly built array and returns null.
        if (!ok) {
            FreeVar(result);
            return nullptr;
        }
        if (c == close) break;
        c = Next(c, f);
        // A comma just before the brace ends the list: `{1, 2,}` has two elements.
        if (c == close) break;
    }
    return result;
}
