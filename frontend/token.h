// Token lists: creation, destruction with their owned operands, and walks
// that skip the position markers.
#pragma once
#include "reports/tokencode.h"

struct Interpreter;

Token* NewToken(Token* after);
void DestroyToken(Token* token);
// Walk over markers; each node visited becomes the instance's position.
Token* PreviousToken(Token* token, Interpreter* interp);
Token* NextToken(Token* token, Interpreter* interp);
void DestroyList(Token* anyToken);
