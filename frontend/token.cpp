// Token nodes: creation, destruction with their owned operands, marker-aware
// walking, and the code-to-text table used when a message names a token.
#include "frontend/token.h"
#include <cstdlib>
#include "eval/interpreter.h"
#include "frontend/errors.h"
#include "values/datablock.h"

Token* NewToken(Token* after) {
    Token* t = static_cast<Token*>(CheckedCalloc(1, sizeof(Token)));
    t->code = TK_PENDING;
    if (after) {
        t->prev = after;
        t->next = after->next;
        if (after->next) after->next->prev = t;
        after->next = t;
    }
    return t;
}

static bool OwnsText(int code) {
    return code == TK_FILE || code == TK_NAME || code == TK_LABEL || code == TK_GOTO ||
           code == TK_CALL_NAMED || code == TK_MEMBER;
}

void DestroyToken(Token* token) {
    if (!token) return;
    if (OwnsText(token->code)) {
        free(token->operand.text);
    } else if (token->code == TK_VALUE && token->operand.ref && Holders(token->operand.ref) == 0) {
        // Only literals belong to the token; a variable's reference belongs to its list.
        FreeVar(token->operand.ref);
    }
    if (token->prev) token->prev->next = token->next;
    if (token->next) token->next->prev = token->prev;
    free(token);
}

Token* PreviousToken(Token* token, Interpreter* interp) {
    Token* t = token ? token->prev : nullptr;
    while (t) {
        if (interp) interp->position = t;
        if (!IsMarker(t)) return t;
        t = t->prev;
    }
    return nullptr;
}

Token* NextToken(Token* token, Interpreter* interp) {
    Token* t = token ? token->next : nullptr;
    while (t) {
        if (interp) interp->position = t;
        if (!IsMarker(t)) return t;
        t = t->next;
    }
    return nullptr;
}

void DestroyList(Token* anyToken) {
    if (!anyToken) return;
    Token* t = anyToken;
    while (t->prev) t = t->prev;
    while (t) {
        Token* next = t->next;
        t->prev = nullptr;  // the neighbours are going too: skip the unlinking work
        t->next = nullptr;
        DestroyToken(t);
        t = next;
    }
}

struct CodeName {
    int16_t code;
    const char* text;
};

static const CodeName kCodeNames[] = {
    {TK_GROUP_CLOSE, ")"}, {TK_INDEX_CLOSE, "]"}, {TK_BLOCK_OPEN, "{"}, {TK_BLOCK_CLOSE, "}"},
    {TK_CALL_CLOSE, ")"}, {TK_LABEL, ":"}, {TK_SEMICOLON, ";"}, {TK_BREAK, "BREAK"},
    {TK_CONTINUE, "CONTINUE"}, {TK_GOTO, "GOTO"}, {TK_CASE_COLON, ":"}, {TK_RETURN, "RETURN"},
    {TK_IF, "IF"}, {TK_ELSE, "ELSE"}, {TK_SWITCH, "SWITCH"}, {TK_CASE, "CASE"},
    {TK_DEFAULT, "DEFAULT"}, {TK_WHILE, "WHILE"}, {TK_DO, "DO"}, {TK_FOR, "FOR"},
    {TK_GROUP_OPEN, "("}, {TK_CALL_NAMED, "("}, {TK_CALL, "("}, {TK_ARG_COMMA, ","},
    {TK_COMMA, ","}, {TK_COND_COLON, ":"},
    {TK_ASSIGN, "="}, {TK_MUL_ASSIGN, "*="}, {TK_DIV_ASSIGN, "/="}, {TK_MOD_ASSIGN, "%="},
    {TK_ADD_ASSIGN, "+="}, {TK_SUB_ASSIGN, "-="}, {TK_AND_ASSIGN, "&="}, {TK_XOR_ASSIGN, "^="},
    {TK_OR_ASSIGN, "|="}, {TK_SHL_ASSIGN, "<<="}, {TK_SHR_ASSIGN, ">>="},
    {TK_COND, "?"}, {TK_OR, "||"}, {TK_AND, "&&"}, {TK_BITOR, "|"}, {TK_BITXOR, "^"},
    {TK_BITAND, "&"}, {TK_EQ, "=="}, {TK_NE, "!="}, {TK_LT, "<"}, {TK_LE, "<="},
    {TK_GT, ">"}, {TK_GE, ">="}, {TK_SHL, "<<"}, {TK_SHR, ">>"}, {TK_ADD, "+"},
    {TK_SUB, "-"}, {TK_MUL, "*"}, {TK_DIV, "/"}, {TK_MOD, "%"}, {TK_NOT, "!"},
    {TK_COMPL, "~"}, {TK_PLUS, "+"}, {TK_NEG, "-"}, {TK_INC, "++"}, {TK_DEC, "--"},
    {TK_INDEX_OPEN, "["}, {TK_MEMBER, "."},
};

const char* CodeText(int code) {
    for (const CodeName& entry : kCodeNames)
        if (entry.code == code) return entry.text;
    return "UNTRANSLATABLE TOKEN!!";
}
