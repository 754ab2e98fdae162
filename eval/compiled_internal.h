// What the translator and the runner of compiled functions share.
#pragma once
#include <vector>
#include "eval/compiled.h"

struct CompiledFunction {
    Statement* body;                     // the body's statement list
    Token* end;                          // the body's closing brace
    std::vector<Node*> nodes;            // every node, for freeing
    std::vector<Statement*> statements;  // every statement, for freeing
};
