// Operator dispatch: the permission table, the operand checks and the
// removal of operator and operands once the handler has pushed its result;
// also the plain and compound assignments and the increments.
#include "values/operandstack.h"
#include "frontend/errors.h"
#include "values/datablock.h"
#include "values/operators_internal.h"

namespace {

enum PermissionBits : uint16_t {
    L_UNDEFINED_OK = 1,
    L_LVALUE = 2,
    R_LVALUE = 4,
    L_ARRAY = 8,
    R_ARRAY = 16,
    L_STRUCT = 32,
    R_STRUCT = 64,
    NO_FLOAT = 128,
    REMOVE = 256,   // ApplyOperator removes operator and operands
    UNARY = 512
};

int AssignHandler(Interpreter*, OperandStack*, int, VarRef*, VarRef*);
int CompoundHandler(Interpreter*, OperandStack*, int, VarRef*, VarRef*);
int PreIncrementHandler(Interpreter*, OperandStack*, int, VarRef*, VarRef*);

struct OperatorRow {
    OperatorHandler handler;
    uint16_t bits;
    int16_t code;    // what the handler computes (the plain form of a compound)
};

constexpr uint16_t COMPOUND = L_LVALUE;
constexpr uint16_t BINARY = REMOVE;
constexpr uint16_t UNARY_OP = REMOVE | UNARY;

// The permission table; null for codes that are not operators of this layer.
const OperatorRow* FindRow(int code) {
    static const OperatorRow assign = {AssignHandler, L_UNDEFINED_OK | L_LVALUE | L_ARRAY | R_ARRAY | L_STRUCT | R_STRUCT, TK_ASSIGN};
    static const OperatorRow mulAssign = {CompoundHandler, COMPOUND, TK_MUL};
    static const OperatorRow divAssign = {CompoundHandler, COMPOUND, TK_DIV};
    static const OperatorRow modAssign = {CompoundHandler, COMPOUND | NO_FLOAT, TK_MOD};
    static const OperatorRow addAssign = {CompoundHandler, COMPOUND | L_ARRAY, TK_ADD};
    static const OperatorRow subAssign = {CompoundHandler, COMPOUND | L_ARRAY, TK_SUB};
    static const OperatorRow andAssign = {CompoundHandler, COMPOUND | NO_FLOAT, TK_BITAND};
    static const OperatorRow xorAssign = {CompoundHandler, COMPOUND | NO_FLOAT, TK_BITXOR};
    static const OperatorRow orAssign = {CompoundHandler, COMPOUND | NO_FLOAT, TK_BITOR};
    static const OperatorRow shlAssign = {CompoundHandler, COMPOUND | NO_FLOAT, TK_SHL};
    static const OperatorRow shrAssign = {CompoundHandler, COMPOUND | NO_FLOAT, TK_SHR};
    static const OperatorRow bitOr = {BitwiseHandler, BINARY | NO_FLOAT, TK_BITOR};
    static const OperatorRow bitXor = {BitwiseHandler, BINARY | NO_FLOAT, TK_BITXOR};
    static const OperatorRow bitAnd = {BitwiseHandler, BINARY | NO_FLOAT, TK_BITAND};
    static const OperatorRow shl = {BitwiseHandler, BINARY | NO_FLOAT, TK_SHL};
    static const OperatorRow shr = {BitwiseHandler, BINARY | NO_FLOAT, TK_SHR};
    static const OperatorRow eq = {CompareHandler, BINARY | L_ARRAY | R_ARRAY | L_STRUCT | R_STRUCT, TK_EQ};
    static const OperatorRow ne = {CompareHandler, BINARY | L_ARRAY | R_ARRAY | L_STRUCT | R_STRUCT, TK_NE};
    static const OperatorRow lt = {CompareHandler, BINARY | L_ARRAY | R_ARRAY, TK_LT};
    static const OperatorRow le = {CompareHandler, BINARY | L_ARRAY | R_ARRAY, TK_LE};
    static const OperatorRow gt = {CompareHandler, BINARY | L_ARRAY | R_ARRAY, TK_GT};
    static const OperatorRow ge = {CompareHandler, BINARY | L_ARRAY | R_ARRAY, TK_GE};
    static const OperatorRow add = {AddSubtractHandler, BINARY | L_ARRAY | R_ARRAY, TK_ADD};
    static const OperatorRow sub = {AddSubtractHandler, BINARY | L_ARRAY | R_ARRAY, TK_SUB};
    static const OperatorRow mul = {ArithmeticHandler, BINARY, TK_MUL};
    static const OperatorRow div = {ArithmeticHandler, BINARY, TK_DIV};
    static const OperatorRow mod = {ArithmeticHandler, BINARY | NO_FLOAT, TK_MOD};
    static const OperatorRow logicalNot = {UnaryHandler, UNARY_OP | R_ARRAY, TK_NOT};
    static const OperatorRow complement = {UnaryHandler, UNARY_OP, TK_COMPL};
    static const OperatorRow plus = {UnaryHandler, UNARY_OP, TK_PLUS};
    static const OperatorRow minus = {UnaryHandler, UNARY_OP, TK_NEG};
    static const OperatorRow increment = {PreIncrementHandler, UNARY_OP | R_LVALUE | R_ARRAY, TK_INC};
    static const OperatorRow decrement = {PreIncrementHandler, UNARY_OP | R_LVALUE | R_ARRAY, TK_DEC};
    switch (code) {
    case TK_ASSIGN: return &assign;
    case TK_MUL_ASSIGN: return &mulAssign;
    case TK_DIV_ASSIGN: return &divAssign;
    case TK_MOD_ASSIGN: return &modAssign;
    case TK_ADD_ASSIGN: return &addAssign;
    case TK_SUB_ASSIGN: return &subAssign;
    case TK_AND_ASSIGN: return &andAssign;
    case TK_XOR_ASSIGN: return &xorAssign;
    case TK_OR_ASSIGN: return &orAssign;
    case TK_SHL_ASSIGN: return &shlAssign;
    case TK_SHR_ASSIGN: return &shrAssign;
    case TK_BITOR: return &bitOr;
    case TK_BITXOR: return &bitXor;
    case TK_BITAND: return &bitAnd;
    case TK_SHL: return &shl;
    case TK_SHR: return &shr;
    case TK_EQ: return &eq;
    case TK_NE: return &ne;
    case TK_LT: return &lt;
    case TK_LE: return &le;
    case TK_GT: return &gt;
    case TK_GE: return &ge;
    case TK_ADD: return &add;
    case TK_SUB: return &sub;
    case TK_MUL: return &mul;
    case TK_DIV: return &div;
    case TK_MOD: return &mod;
    case TK_NOT: return &logicalNot;
    case TK_COMPL: return &complement;
    case TK_PLUS: return &plus;
    case TK_NEG: return &minus;
    case TK_INC: return &increment;
    case TK_DEC: return &decrement;
    default: return nullptr;
    }
}

// One operand against its permissions, in the order the checks are made.
int CheckOperand(Interpreter* interp, VarRef* ref, bool mayBeUndefined, bool needLvalue,
                 bool arrayOk, bool structOk, bool noFloat) {
    if (!mayBeUndefined && !CheckDefined(ref, interp)) return 0;
    if (needLvalue && !IsLvalue(ref)) {
        ReportError(interp, MSG_1704);
        return 0;
    }
    bool scalar = IsScalarRef(ref);
    if (!scalar && !arrayOk) {
        ReportError(interp, MSG_1604);
        return 0;
    }
    if (scalar && ref->block->type == KRO_STRUCT && !structOk) {
        ReportError(interp, MSG_1605);
        return 0;
    }
    if (scalar && noFloat && ref->block->type == KRO_FLOAT) {
        ReportError(interp, MSG_1612);
        return 0;
    }
    return 1;
}

// =: text constants are copied character by character, everything else by
// Assign; a constant array is never shared, only a copy of it.
int AssignHandler(Interpreter* interp, OperandStack* stack, int, VarRef* left, VarRef* right) {
    int ok;
    if (right->literal == 1) {
        ok = AssignText(left, interp, right);
    } else if (!IsScalarRef(right) && IsConstantAt(stack, 1)) {
        VarRef* copy = CopyConstantArray(right);
        ok = Assign(left, interp, copy ? copy : right);
        if (copy) FreeVar(copy);
    } else {
        ok = Assign(left, interp, right);
    }
    RemoveItems(stack, 2, 1);
    return ok;
}

int CompoundHandler(Interpreter* interp, OperandStack* stack, int code, VarRef* left,
                    VarRef* right) {
    const OperatorRow* row = FindRow(code);
    if (!row->handler(interp, stack, code, left, right)) return 0;
    int ok = Assign(left, interp, ItemRef(stack->top));
    RemoveItems(stack, 3, 1);
    return ok;
}

int PreIncrementHandler(Interpreter* interp, OperandStack* stack, int code, VarRef*,
                        VarRef* right) {
    if (!AddToVariable(interp, right, code == TK_INC ? 1 : -1)) return 0;
    VarRef* copy = PushNewValue(stack, KRO_UNKNOWN);
    return Assign(copy, interp, right);
}

} // namespace

bool IsConstantAt(OperandStack* stack, uint32_t position) {
    StackItem* item = ItemAt(stack, position);
    return item && item->kind == ITEM_BORROWED && IsValueItem(item) &&
           item->cell->operand.ref->flags == 0;
}

VarRef* CopyConstantArray(const VarRef* source) {
    Location at = Resolve(source);
    DataBlock* block = at.block;
    if (block->dims != 1 || block->type < KRO_BYTE) return nullptr;
    VarRef* copy = AllocVarRef();
    NewVar(copy, block->type, 1);
    if (block->count == 0) {
        EmptyArray(copy);
    } else {
        int32_t low = block->minIndex;
        int32_t high = static_cast<int32_t>(static_cast<int64_t>(low) + block->count - 1);
        SetSpan(copy, low, high);
        PutData(copy, block->value.storage, low, static_cast<int32_t>(block->count));
    }
    if (block->isText) MakeString(copy->block);
    copy->index = at.offset;
    return copy;
}

int ApplyOperator(Interpreter* interp, OperandStack* stack) {
    StackItem* opItem = ItemAt(stack, 2);
    if (!opItem || stack->count < 2 || !IsValueItem(stack->top)) {
        ReportError(interp, MSG_1705);
        return 0;
    }
    int code = opItem->cell->code;
    const OperatorRow* row = FindRow(code);
    if (!row) {
        ReportError(interp, MSG_0002, code & 0xFFFF, CodeText(code));
        return 0;
    }
    uint16_t bits = row->bits;
    bool unary = (bits & UNARY) != 0;
    VarRef* left = nullptr;
    if (!unary) {
        StackItem* leftItem = ItemAt(stack, 3);
        if (!leftItem || !IsValueItem(leftItem)) {
            ReportError(interp, MSG_1705);
            return 0;
        }
        left = ItemRef(leftItem);
        if (!CheckOperand(interp, left, bits & L_UNDEFINED_OK, bits & L_LVALUE, bits & L_ARRAY,
                          bits & L_STRUCT, bits & NO_FLOAT))
            return 0;
    }
    VarRef* right = ItemRef(stack->top);
    if (!CheckOperand(interp, right, false, bits & R_LVALUE, bits & R_ARRAY, bits & R_STRUCT,
                      bits & NO_FLOAT))
        return 0;
    if (!row->handler(interp, stack, row->code, left, right)) return 0;
    if (bits & REMOVE) RemoveItems(stack, unary ? 2 : 3, 2);
    return 1;
}

int AddToVariable(Interpreter* interp, VarRef* variable, int32_t n) {
    OperandStack stack;
    InitStack(&stack);
    PushBorrowedRef(&stack, variable);
    PushItem(&stack, NewCell(TK_ADD_ASSIGN, nullptr), ITEM_CELL);
    PushLong(&stack, n);
    int ok = ApplyOperator(interp, &stack);
    ClearStack(&stack);
    return ok;
}

int PostIncrement(Interpreter* interp, OperandStack* stack, int step) {
    VarRef* variable = ItemRef(stack->top);
    if (!IsLvalue(variable)) {
        ReportError(interp, MSG_1704);
        return 0;
    }
    if (!CheckDefined(variable, interp)) return 0;
    VarRef* copy = AllocVarRef();
    NewVar(copy, KRO_UNKNOWN, 0);
    if (!Assign(copy, interp, variable) || !AddToVariable(interp, variable, step)) {
        FreeVar(copy);
        return 0;
    }
    PushOwnedRef(stack, copy);
    RemoveItems(stack, 1, 2);
    return 1;
}
