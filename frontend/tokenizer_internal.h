// Internal records of one translation, shared by the tokenizer's files:
// the bracket scopes, the source stack, and the token-writing helpers.
#pragma once
#include <cstddef>
#include <cstdint>
#include "frontend/sourcefiles.h"
#include "frontend/token.h"

struct Interpreter;

namespace tokenizer {

struct BracketScope {
    int32_t braces;
    int32_t callParens;
    int32_t groupParens;
    int32_t brackets;
    int32_t conditionals;
    int* ok;
    char* name;
    Token* first;
    Interpreter* instance;
};

struct Translation {
    Interpreter* interp;
    SourceInput* top;
    int depth;  // sources on the stack above the bottom one
    BracketScope global;
    BracketScope function;
    BracketScope* scope;
    Token* pending;
    Token* globalTail;         // where the global code goes on after a function
    const char* globalFile;    // file of the last TK_FILE in the global list
    const char* listFile;      // file of the last TK_FILE in the current list
    int commentDepth;
    int ok;
    bool done;
};

void Fail(Translation& tr);
bool SameFile(const char* a, const char* b);
char* CopyRange(const char* text, size_t length);
Token* Prev(Token* t);
Token* Next(Token* t);

// The pending token takes the code and a new pending token follows it.
Token* Emit(Translation& tr, int code);
Token* EmitText(Translation& tr, int code, char* text);
void WriteLine(Translation& tr);
void WriteFile(Translation& tr);
void Pair(Token* open, Token* close);

// Brackets, colons and function definitions (tokenizer_brackets.cpp).
void FinishScope(Translation& tr, BracketScope& scope);
void OpenBrace(Translation& tr);
void CloseBrace(Translation& tr);
void OpenParen(Translation& tr);
void CloseParen(Translation& tr);
void CloseBracket(Translation& tr);
void Colon(Translation& tr);

// Numbers and quoted literals (tokenizer_literals.cpp); each returns the
// characters taken.
size_t Literal(Translation& tr, char* start);
size_t Number(Translation& tr, char* start);

}  // namespace tokenizer
