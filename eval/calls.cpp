// Function calls: finding the callee, the call frame, the result a return
// gives, and the first-call preparation that turns names into slots and
// value tokens.
#include "eval/calls.h"
#include <cstdlib>
#include <cstring>
#include "frontend/functiontable.h"
#include "eval/interpreter.h"
#include "eval/temporaries.h"
#include "reports/errors.h"
#include "frontend/token.h"
#include "values/datablock.h"
#include "values/environment.h"
#include "values/operandstack.h"
#include "values/varlist.h"

namespace {

// Global code binds its names only as globals and has no parameter head to take.
bool IsGlobalCode(const FunctionRecord* record) {
    return record->name && record->name[0] == ':';
}

// Steps backward over markers; gives null at the start of the list or for a null token.
Token* PreviousCode(Token* t) {
    Token* p = t ? t->prev : nullptr;
    while (p && IsMarker(p)) p = p->prev;
    return p;
}

// Takes the name over (the record frees its names).
void AddName(FunctionRecord* record, char* name) {
    record->names = static_cast<char**>(
        CheckedRealloc(record->names, sizeof(char*) * (record->nameCount + 1)));
    record->names[record->nameCount++] = name;
}

// Searches from the last name backward, so of two equal names the one added later wins.
int FindName(const FunctionRecord* record, const char* name) {
    for (int i = record->nameCount - 1; i >= 0; i--)
        if (NamesEqual(record->names[i], name)) return i;
    return -1;
}

// Parameters come from the head `name(a, b)` before the body; the head is
// then cut out so the list runs from its markers straight to the '{'.
void TakeParameters(FunctionRecord* record) {
    Token* close = PreviousCode(record->code);
    if (!close || close->code != TK_CALL_CLOSE || !close->partner) return;
    Token* head = close->partner;
    for (Token* p = PreviousCode(close); p && p != head; p = PreviousCode(p)) {
        if (p->code != TK_NAME) continue;
        AddName(record, p->operand.text);
        p->operand.text = nullptr;
        record->paramCount++;
    }
    for (Token* p = head;;) {
        Token* next = p->next;
        bool last = p == close;
        DestroyToken(p);
        if (last || !next) break;
        p = next;
    }
}

// A global of that name. Alias entries (a caller's locals seen by code run
// through Interpret) are passed over where the binding could outlive them.
VarRef* FindGlobalFor(Interpreter* frame, const char* name, bool globalCode) {
    const VarList* owner;
    for (VarEntry* e = FindVarEntry(frame->globals, name, &owner); e;
         e = FindVarEntry(owner->parent, name, &owner)) {
        if (e->kind == VAR_ALIAS && !globalCode && !AliasesBindFunctionsOf(owner, frame)) {
            if (!owner->parent) break;
            continue;
        }
        return e->ref;
    }
    return nullptr;
}

// Names are tried as locals first, then as environment names, then as globals. In a function, an
// unknown name becomes a new local: with paramCount 2 and nameCount now 3, its slot is 0. The name
// string is either freed or taken over by AddName. False only when an environment name cannot be
// had.
bool BindName(FunctionRecord* record, Interpreter* frame, Token* t, bool globalCode) {
    char* name = t->operand.text;
    if (!globalCode) {
        int i = FindName(record, name);
        if (i >= 0) {
            free(name);
            t->code = TK_LOCAL;
            t->operand.slot = i - record->paramCount;
            return true;
        }
    }
    VarRef* ref;
    if (IsEnvironmentName(name)) {
        ref = GetEnvVar(frame->environment, frame, name);
        if (!ref) return false;
    } else {
        ref = FindGlobalFor(frame, name, globalCode);
        if (!ref && !globalCode) {
            AddName(record, name);
            t->code = TK_LOCAL;
            t->operand.slot = record->nameCount - 1 - record->paramCount;
            return true;
        }
        if (!ref) ref = CreateVar(GlobalsForNewNames(frame), name);
    }
    free(name);
    t->code = TK_VALUE;
    t->operand.ref = ref;
    return true;
}


} // namespace

// The value given to `return` becomes the frame's own result.
bool StoreReturnValue(Interpreter* f, OperandStack* st) {
    StackItem* item = st->top;
    VarRef* value = ItemRef(item);
    VarRef* result;
    if (value->literal) {
        result = AllocVarRef();
        NewVar(result, KRO_BYTE, 1);
        if (!AssignText(result, f, value)) {
            FreeVar(result);
            return false;
        }
    } else {
        if (!CheckDefined(value, f)) return false;
        if (item->kind == ITEM_OWNED && value->flags == 0) {
            // A temporary already belongs to nobody else: take it over.
            item->kind = ITEM_CELL;
            result = value;
        } else if (VarRef* moved = MoveReturnedLocal(f, value)) {
            result = moved;
        } else {
            result = CopyForPassing(f, value, IsConstantItem(item));
            if (!result) return false;
        }
    }
    if (f->result) FreeVar(f->result);
    f->result = result;
    f->resultMode = RESULT_HANDED;
    return true;
}

// A function found through the library hooks is added to the table, so later look-ups find it
// there.
FunctionRecord* FindFunction(Interpreter* frame, const char* name, bool reportMissing) {
    FunctionRecord* record = LookupFunction(frame->functions, name);
    if (record) return record;
    const LibraryHooks* libraries = Libraries();
    record = libraries ? libraries->find(frame, name) : nullptr;
    if (record) {
        AddFunction(frame->functions, record);
        return record;
    }
    if (reportMissing) RuntimeError(frame, MSG_1403, name);
    return nullptr;
}

// Parameters are taken before any name is bound, so they hold the first indices and every local
// gets a slot of 0 or more. Binding stops at the first failure, leaving earlier tokens already
// bound.
bool PrepareFunction(FunctionRecord* record, Interpreter* frame) {
    bool globalCode = IsGlobalCode(record);
    if (!globalCode) TakeParameters(record);
    for (Token* t = record->code; t; t = t->next) {
        if (t->code == TK_NAME && t->operand.text && !BindName(record, frame, t, globalCode))
            return false;
    }
    return true;
}

// For a negative slot the index is -(slot + 1), so slot -1 is argument 0. Without argRefs,
// argument `index` is fetched from the argument stack as item argCount - index. A local is created
// on first use as an undefined variable with flags 1.
VarRef* SlotRef(Interpreter* frame, int32_t slot) {
    if (slot < 0) {
        uint32_t index = static_cast<uint32_t>(-(slot + 1));
        if (index >= frame->argCount) {
            ReportError(frame, MSG_1404, static_cast<int>(index + 1),
                        frame->function ? frame->function->name : "");
            return nullptr;
        }
        if (frame->argRefs) return frame->argRefs[index];
        return ItemRef(ItemAt(frame->args, frame->argCount - index));
    }
    if (!frame->locals || !frame->function ||
        slot >= frame->function->nameCount - frame->function->paramCount) {
        RuntimeError(frame, MSG_1504);
        return nullptr;
    }
    VarRef*& local = frame->locals[slot];
    if (!local) {
        local = AllocVarRef();
        NewVar(local, KRO_UNKNOWN, 0);
        local->flags = 1;
    }
    return local;
}

// Only a structure that sits in one of this script frame's locals is moved. If the move fails, the
// new record is freed and null tells the caller to copy instead.
VarRef* MoveReturnedLocal(Interpreter* frame, VarRef* value) {
    const FunctionRecord* f = frame->function;
    if (!frame->locals || !f || f->kind != FUNCTION_SCRIPT || value->block->type != KRO_STRUCT)
        return nullptr;
    for (int32_t i = 0; i < f->nameCount - f->paramCount; i++) {
        if (frame->locals[i] != value) continue;
        VarRef* result = AllocVarRef();
        if (MoveStructureOut(value, result)) return result;
        FreeVarRefRecord(result);
        return nullptr;
    }
    return nullptr;
}

// Script functions never borrow. For a built-in, bit `index` of `lends` decides, and arguments
// from 31 on share bit 31; index 40, for example, reads bit 31.
bool LendsLiteral(const FunctionRecord* callee, uint32_t index) {
    if (callee->kind == FUNCTION_SCRIPT) return false;
    return (callee->lends >> (index < 31 ? index : 31)) & 1;
}

// For a constant with elements at 2 to 5, GetSpan gives low 2 and high 5, and the 4 elements are
// copied to the same indices 2 to 5.
VarRef* CopyForPassing(Interpreter* frame, VarRef* source, bool isConstant) {
    if (source->literal) {
        VarRef* text = AllocVarRef();
        NewVar(text, KRO_UNKNOWN, 0);
        if (!AssignText(text, frame, source)) {
            FreeVar(text);
            return nullptr;
        }
        return text;
    }
    if (isConstant && RemainingDims(source) == 1 && source->block->type >= KRO_BYTE) {
        // Handing out the constant's own array would let the program change it.
        VarRef* copy = AllocVarRef();
        NewVar(copy, source->block->type, 1);
        if (source->block->isText) MakeString(copy->block);
        int32_t low = 0;
        int32_t high = GetSpan(source, &low);
        if (high >= low) PutData(copy, GetElementPtr(source, low), low, high - low + 1);
        return copy;
    }
    return CopyValue(frame, source);
}

// Other codes pass untouched. The name text is freed only after a record is found, so a failed
// look-up leaves the token as TK_CALL_NAMED.
bool ResolveCall(Interpreter* frame, Token* call) {
    if (call->code != TK_CALL_NAMED) return true;
    FunctionRecord* record = FindFunction(frame, call->operand.text, true);
    if (!record) return false;
    // Resolved once: the table keeps replaced records alive, so the token
    // may hold this record for as long as the instance lives.
    free(call->operand.text);
    call->operand.function = record;
    call->code = TK_CALL;
    return true;
}

