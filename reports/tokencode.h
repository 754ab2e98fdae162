// The token record: the translated form of Kro source, one doubly linked
// list of tokens per function, with bracket partners linked to each other.
// It sits below the value layer because the operand stack's cells are tokens
// and error reports walk tokens back to a file and line.
#pragma once
#include <cstdint>

struct VarRef;
struct FunctionRecord;

// The code of a token. Codes below 256 are punctuation and statements, in the
// order the translator meets them; 0 to 3 are markers (file, line) that carry
// the position for error messages and that every walk steps over. An operator
// code holds its precedence class in the high byte and its place within the
// class in the low byte: the expression evaluator compares precedence with
// one shift and no table, and the operator table is indexed by the two
// bytes. Renumbering an operator therefore changes its precedence, and a new
// operator must go into the class it binds like.
enum TokenCodeValue : int16_t {
    TK_FILE = 1,
    TK_LINE = 2,
    TK_PENDING = 4,
    TK_NAME = 5,
    TK_VALUE = 6,
    TK_LOCAL = 7,
    TK_GROUP_CLOSE = 8,
    TK_INDEX_CLOSE = 9,
    TK_BLOCK_OPEN = 10,
    TK_BLOCK_CLOSE = 11,
    TK_CALL_CLOSE = 12,
    TK_LABEL = 13,
    TK_SEMICOLON = 14,
    TK_BREAK = 15,
    TK_CONTINUE = 16,
    TK_GOTO = 17,
    TK_CASE_COLON = 18,
    TK_RETURN = 19,
    TK_IF = 21,
    TK_ELSE = 22,
    TK_SWITCH = 23,
    TK_CASE = 24,
    TK_DEFAULT = 25,
    TK_WHILE = 26,
    TK_DO = 27,
    TK_FOR = 28,
    TK_GROUP_OPEN = 29,
    TK_CALL_NAMED = 30,
    TK_CALL = 31,
    TK_ARG_COMMA = 32,
    TK_COMMA = 33,
    TK_COND_COLON = 34,

    TK_ASSIGN = 257, TK_MUL_ASSIGN, TK_DIV_ASSIGN, TK_MOD_ASSIGN, TK_ADD_ASSIGN,
    TK_SUB_ASSIGN, TK_AND_ASSIGN, TK_XOR_ASSIGN, TK_OR_ASSIGN, TK_SHL_ASSIGN, TK_SHR_ASSIGN,
    TK_COND = 513,
    TK_OR = 769,
    TK_AND = 1025,
    TK_BITOR = 1281,
    TK_BITXOR = 1537,
    TK_BITAND = 1793,
    TK_EQ = 2049, TK_NE = 2050,
    TK_LT = 2305, TK_LE = 2306, TK_GT = 2307, TK_GE = 2308,
    TK_SHL = 2561, TK_SHR = 2562,
    TK_ADD = 2817, TK_SUB = 2818,
    TK_MUL = 3073, TK_DIV = 3074, TK_MOD = 3075,
    TK_NOT = 3329, TK_COMPL = 3330, TK_PLUS = 3331, TK_NEG = 3332, TK_INC = 3333, TK_DEC = 3334,
    TK_INDEX_OPEN = 3585,
    TK_MEMBER = 3586
};

inline int OperatorClass(int code) { return code >> 8; }

enum PrecedenceClass {
    PREC_ASSIGN = 1, PREC_COND, PREC_OR, PREC_AND, PREC_BITOR, PREC_BITXOR, PREC_BITAND,
    PREC_EQUALITY, PREC_RELATIONAL, PREC_SHIFT, PREC_ADDITIVE, PREC_MULTIPLICATIVE,
    PREC_UNARY, PREC_POSTFIX
};

// The operand is pointer-sized so it can hold any of its owned records.
union TokenOperand {
    intptr_t raw;
    char* text;              // TK_FILE, TK_NAME, TK_LABEL, TK_GOTO, TK_CALL_NAMED, TK_MEMBER
    VarRef* ref;             // TK_VALUE
    int32_t slot;            // TK_LOCAL
    uint32_t line;           // TK_LINE
    FunctionRecord* function;// TK_CALL
};

// Programs run from this list itself: there is no separate byte code. A
// token is as big as the pointers it needs, so that translation is one pass
// and the bracket partners let the evaluator jump over a block or an
// argument list without counting brackets.
struct Token {
    int16_t code;
    TokenOperand operand;
    Token* prev;
    Token* next;
    Token* partner;
};

inline bool IsMarker(const Token* t) { return t->code >= 0 && t->code <= 3; }

// The text of a code, as messages name it ("UNTRANSLATABLE TOKEN!!" if none).
const char* CodeText(int code);
