// Which operand each token code carries in bound data, bracket pairs, and
// the check over the data.
#include "eval/boundcode_format.h"
#include "frontend/token.h"

static bool IsKnownOperator(int code) {
    switch (OperatorClass(code)) {
    case PREC_ASSIGN: return code >= TK_ASSIGN && code <= TK_SHR_ASSIGN;
    case PREC_COND: return code == TK_COND;
    case PREC_OR: return code == TK_OR;
    case PREC_AND: return code == TK_AND;
    case PREC_BITOR: return code == TK_BITOR;
    case PREC_BITXOR: return code == TK_BITXOR;
    case PREC_BITAND: return code == TK_BITAND;
    case PREC_EQUALITY: return code == TK_EQ || code == TK_NE;
    case PREC_RELATIONAL: return code >= TK_LT && code <= TK_GE;
    case PREC_SHIFT: return code == TK_SHL || code == TK_SHR;
    case PREC_ADDITIVE: return code == TK_ADD || code == TK_SUB;
    case PREC_MULTIPLICATIVE: return code >= TK_MUL && code <= TK_MOD;
    case PREC_UNARY: return code >= TK_NOT && code <= TK_DEC;
    case PREC_POSTFIX: return code == TK_INDEX_OPEN || code == TK_MEMBER;
    default: return false;
    }
}

BoundOperand BoundOperandOf(int code) {
    switch (code) {
    case TK_NAME: case TK_LABEL: case TK_GOTO: case TK_CALL_NAMED: case TK_MEMBER:
        return OPERAND_TEXT;
    case TK_VALUE: return OPERAND_VALUE;
    case TK_LOCAL: return OPERAND_SLOT;
    // The colon of a conditional is paired with its '?' as brackets are, so
    // it carries the distance too.
    case TK_GROUP_CLOSE: case TK_INDEX_CLOSE: case TK_BLOCK_CLOSE: case TK_CALL_CLOSE:
    case TK_COND_COLON:
        return OPERAND_PARTNER;
    // A call token caches its callee and a pending token is the
    // tokenizer's own; neither stands in a translated program.
    case TK_CALL: case TK_PENDING: return OPERAND_REFUSED;
    case TK_FILE: case TK_LINE: return OPERAND_NONE;
    default: break;
    }
    if (code >= TK_BLOCK_OPEN && code < TK_COND_COLON) return OPERAND_NONE;
    return IsKnownOperator(code) ? OPERAND_NONE : OPERAND_REFUSED;
}

bool PairsWith(int close, int open) {
    switch (close) {
    case TK_GROUP_CLOSE: return open == TK_GROUP_OPEN;
    case TK_INDEX_CLOSE: return open == TK_INDEX_OPEN;
    case TK_BLOCK_CLOSE: return open == TK_BLOCK_OPEN;
    case TK_CALL_CLOSE: return open == TK_CALL_NAMED;
    case TK_COND_COLON: return open == TK_COND;
    default: return false;
    }
}

// FNV-1a: cheap, and any changed, lost or added byte changes it.
uint32_t BoundCheck(const uint8_t* data, size_t size) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; i++) hash = (hash ^ data[i]) * 16777619u;
    return hash;
}
