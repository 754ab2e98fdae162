// Operator dispatch: the permission table, the operand checks and the
// removal of operator and operands once the handler has pushed its result;
// also the plain and compound assignments and the increments.
#include "values/operandstack.h"
#include "reports/errors.h"
#include "values/datablock.h"
#include "values/operators_internal.h"

namespace {

// L_ bits govern the left operand (position 3) and R_ bits the right one (the top). Rows without
// REMOVE leave removing the operator and its operands to their own handler.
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

// Declared ahead of the table, which names them before their definitions.
int AssignHandler(Interpreter*, OperandStack*, int, VarRef*, VarRef*);
int CompoundHandler(Interpreter*, OperandStack*, int, VarRef*, VarRef*);
int PreIncrementHandler(Interpreter*, OperandStack*, int, VarRef*, VarRef*);

struct OperatorRow {
    int16_t token;   // the operator as translated
    OperatorHandler handler;
    uint16_t bits;
    int16_t code;    // what the handler computes (the plain form of a compound)
};

// Compound rows lack REMOVE, so they skip ApplyToNumbers and CompoundHandler does its own removal.
// Lacking L_UNDEFINED_OK, they also need a defined left variable.
constexpr uint16_t COMPOUND = L_LVALUE;
constexpr uint16_t BINARY = REMOVE;
constexpr uint16_t UNARY_OP = REMOVE | UNARY;

// The permission table, one row per operator token. The token code holds the
// precedence class in its high byte and a small index in its low byte, so the
// rows are laid out by (class, index) once at compile time and FindRow is a
// plain lookup instead of a search on every operator applied.
constexpr OperatorRow kOperatorRows[] = {
    {TK_ASSIGN, AssignHandler, L_UNDEFINED_OK | L_LVALUE | L_ARRAY | R_ARRAY | L_STRUCT | R_STRUCT, TK_ASSIGN},
    {TK_MUL_ASSIGN, CompoundHandler, COMPOUND, TK_MUL},
    {TK_DIV_ASSIGN, CompoundHandler, COMPOUND, TK_DIV},
    {TK_MOD_ASSIGN, CompoundHandler, COMPOUND | NO_FLOAT, TK_MOD},
    {TK_ADD_ASSIGN, CompoundHandler, COMPOUND | L_ARRAY, TK_ADD},
    {TK_SUB_ASSIGN, CompoundHandler, COMPOUND | L_ARRAY, TK_SUB},
    {TK_AND_ASSIGN, CompoundHandler, COMPOUND | NO_FLOAT, TK_BITAND},
    {TK_XOR_ASSIGN, CompoundHandler, COMPOUND | NO_FLOAT, TK_BITXOR},
    {TK_OR_ASSIGN, CompoundHandler, COMPOUND | NO_FLOAT, TK_BITOR},
    {TK_SHL_ASSIGN, CompoundHandler, COMPOUND | NO_FLOAT, TK_SHL},
    {TK_SHR_ASSIGN, CompoundHandler, COMPOUND | NO_FLOAT, TK_SHR},
    {TK_BITOR, BitwiseHandler, BINARY | NO_FLOAT, TK_BITOR},
    {TK_BITXOR, BitwiseHandler, BINARY | NO_FLOAT, TK_BITXOR},
    {TK_BITAND, BitwiseHandler, BINARY | NO_FLOAT, TK_BITAND},
    {TK_SHL, BitwiseHandler, BINARY | NO_FLOAT, TK_SHL},
    {TK_SHR, BitwiseHandler, BINARY | NO_FLOAT, TK_SHR},
    {TK_EQ, CompareHandler, BINARY | L_ARRAY | R_ARRAY | L_STRUCT | R_STRUCT, TK_EQ},
    {TK_NE, CompareHandler, BINARY | L_ARRAY | R_ARRAY | L_STRUCT | R_STRUCT, TK_NE},
    {TK_LT, CompareHandler, BINARY | L_ARRAY | R_ARRAY, TK_LT},
    {TK_LE, CompareHandler, BINARY | L_ARRAY | R_ARRAY, TK_LE},
    {TK_GT, CompareHandler, BINARY | L_ARRAY | R_ARRAY, TK_GT},
    {TK_GE, CompareHandler, BINARY | L_ARRAY | R_ARRAY, TK_GE},
    {TK_ADD, AddSubtractHandler, BINARY | L_ARRAY | R_ARRAY, TK_ADD},
    {TK_SUB, AddSubtractHandler, BINARY | L_ARRAY | R_ARRAY, TK_SUB},
    {TK_MUL, ArithmeticHandler, BINARY, TK_MUL},
    {TK_DIV, ArithmeticHandler, BINARY, TK_DIV},
    {TK_MOD, ArithmeticHandler, BINARY | NO_FLOAT, TK_MOD},
    {TK_NOT, UnaryHandler, UNARY_OP | R_ARRAY, TK_NOT},
    {TK_COMPL, UnaryHandler, UNARY_OP, TK_COMPL},
    {TK_PLUS, UnaryHandler, UNARY_OP, TK_PLUS},
    {TK_NEG, UnaryHandler, UNARY_OP, TK_NEG},
    {TK_INC, PreIncrementHandler, UNARY_OP | R_LVALUE | R_ARRAY, TK_INC},
    {TK_DEC, PreIncrementHandler, UNARY_OP | R_LVALUE | R_ARRAY, TK_DEC},
};

// Every token in kOperatorRows must have a class below 16 and an index below 12. Otherwise the
// subscript in IndexRows goes out of range during constant evaluation and kRowIndex fails to
// compile.
constexpr int kClasses = 16;
constexpr int kIndexes = 12;

struct RowIndex {
    const OperatorRow* at[kClasses][kIndexes];
};

// Slots no row claims stay null from the value-initialisation; a code of 0x0305 would land in
// at[3][5].
constexpr RowIndex IndexRows() {
    RowIndex index{};
    for (const OperatorRow& row : kOperatorRows) index.at[row.token >> 8][row.token & 0xFF] = &row;
    return index;
}

constexpr RowIndex kRowIndex = IndexRows();

// Null for codes that are not operators of this layer.
const OperatorRow* FindRow(int code) {
    // The cast to unsigned turns a negative code into a large group that fails the bounds test. A
    // code of 0x1000 gives group 16 and a null result.
    unsigned group = static_cast<unsigned>(code) >> 8, index = static_cast<unsigned>(code) & 0xFF;
    return group < kClasses && index < kIndexes ? kRowIndex.at[group][index] : nullptr;
}

// One operand against its permissions, in the order the checks are made.
int CheckOperand(Interpreter* interp, VarRef* ref, bool mayBeUndefined, bool needLvalue,
                 bool arrayOk, bool structOk, bool noFloat) {
    // The first failing check reports and stops. The struct and float tests look only at scalars,
    // so an array that arrayOk admits passes them whatever its element type.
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
    } else if (stack->top->kind == ITEM_OWNED) {
        ok = AssignMoving(left, interp, right);
    } else {
        ok = Assign(left, interp, right);
    }
    // Removes the right operand and the operator, leaving the assigned variable on the stack as
    // the expression's value.
    RemoveItems(stack, 2, 1);
    return ok;
}

int CompoundHandler(Interpreter* interp, OperandStack* stack, int code, VarRef* left,
                    VarRef* right) {
    // code is the row's plain form, such as TK_ADD for +=, so this runs the plain handler without
    // its own permission checks. The stack goes from [left, op, right] to [left, op, right,
    // result], the result is assigned to left, and removing three from the top leaves [left].
    const OperatorRow* row = FindRow(code);
    if (!row->handler(interp, stack, code, left, right)) return 0;
    int ok = Assign(left, interp, ItemRef(stack->top));
    RemoveItems(stack, 3, 1);
    return ok;
}

int PreIncrementHandler(Interpreter* interp, OperandStack* stack, int code, VarRef*,
                        VarRef* right) {
    // The variable is stepped first and then copied onto the stack. ApplyOperator removes operator
    // and operand beneath it, so the expression yields a copy of the new value, not the variable.
    if (!AddToVariable(interp, right, code == TK_INC ? 1 : -1)) return 0;
    VarRef* copy = PushNewValue(stack, KRO_UNKNOWN);
    return Assign(copy, interp, right);
}

} // namespace

// A borrowed value cell whose VarRef has no flags is read as a constant of the program. A position
// beyond the stack gives false.
bool IsConstantAt(OperandStack* stack, uint32_t position) {
    StackItem* item = ItemAt(stack, position);
    return item && item->kind == ITEM_BORROWED && IsValueItem(item) &&
           item->cell->operand.ref->flags == 0;
}

VarRef* CopyConstantArray(const VarRef* source) {
    Location at = Resolve(source);
    DataBlock* block = at.block;
    // Only one-dimensional arrays of KRO_BYTE and later types are copied; for any other, null
    // tells callers to use the source as it is.
    if (block->dims != 1 || block->type < KRO_BYTE) return nullptr;
    VarRef* copy = AllocVarRef();
    NewVar(copy, block->type, 1);
    if (block->count == 0) {
        EmptyArray(copy);
    } else {
        int32_t low = block->minIndex;
        // low is widened to 64 bits before the count is added. For low 1 and count 3 the copy
        // spans 1 to 3, the source's own bounds.
        int32_t high = static_cast<int32_t>(static_cast<int64_t>(low) + block->count - 1);
        SetSpan(copy, low, high);
        PutData(copy, block->value.storage, low, static_cast<int32_t>(block->count));
    }
    if (block->isText) MakeString(copy->block);
    // Keeps the position within the array that the source reference pointed at.
    copy->index = at.offset;
    return copy;
}

int ApplyOperator(Interpreter* interp, OperandStack* stack) {
    StackItem* opItem = ItemAt(stack, 2);
    // Expected layout from the top: right operand (1), operator (2), left operand (3) for binary
    // operators.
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
        // Two numbers need none of the checks below: they pass them all.
        if ((bits & REMOVE) && ApplyToNumbers(stack, row->code, left, ItemRef(stack->top))) {
            RemoveItems(stack, 3, 2);
            return 1;
        }
        if (!CheckOperand(interp, left, bits & L_UNDEFINED_OK, bits & L_LVALUE, bits & L_ARRAY,
                          bits & L_STRUCT, bits & NO_FLOAT))
            return 0;
    }
    // For unary rows left stays null and the handler ignores it.
    VarRef* right = ItemRef(stack->top);
    if (!CheckOperand(interp, right, false, bits & R_LVALUE, bits & R_ARRAY, bits & R_STRUCT,
                      bits & NO_FLOAT))
        return 0;
    if (!row->handler(interp, stack, row->code, left, right)) return 0;
    // Unary rows remove the operator and operand, binary rows those and the left operand, always
    // starting just below the handler's result.
    if (bits & REMOVE) RemoveItems(stack, unary ? 2 : 3, 2);
    return 1;
}

// Builds [variable, +=, n] on a private stack so the step goes through CompoundHandler with its
// checks. An array reference thus moves by n elements. ClearStack then releases the remaining
// variable item without freeing the variable.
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
    // Checked in the reverse order of CheckOperand: a non-lvalue is reported before an undefined
    // one.
    if (!CheckDefined(variable, interp)) return 0;
    VarRef* copy = AllocVarRef();
    NewVar(copy, KRO_UNKNOWN, 0);
    // The old value is copied before the step. On any failure the copy is freed and the caller's
    // stack is unchanged.
    if (!Assign(copy, interp, variable) || !AddToVariable(interp, variable, step)) {
        FreeVar(copy);
        return 0;
    }
    PushOwnedRef(stack, copy);
    // [variable] becomes [variable, copy], then the variable item at position 2 goes, leaving the
    // old value.
    RemoveItems(stack, 1, 2);
    return 1;
}
