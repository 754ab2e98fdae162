// The code-to-text table used when a message names a token.
#include "reports/tokencode.h"

// Pairs a token code with the text a message shows for it. Several codes share one text: the
// group, named-call and call openers all print "(".
struct CodeName {
    int16_t code;
    const char* text;
};

// Only codes a message can name are listed. Markers, names, values and locals have no entry, so
// they get the fallback text.
constexpr CodeName kCodeNames[] = {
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

// A linear scan that returns the first entry with a matching code. For example,
// CodeText(TK_SHL_ASSIGN) returns "<<=".
const char* CodeText(int code) {
    for (const CodeName& entry : kCodeNames)
        if (entry.code == code) return entry.text;
    // Any unlisted code, such as TK_LINE, gets this fixed text rather than null, so callers can
    // pass the result straight to a format.
    return "UNTRANSLATABLE TOKEN!!";
}
