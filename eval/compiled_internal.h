// What the translator and the runner of compiled functions share.
#pragma once
#include <vector>
#include "eval/compiled.h"

struct CompiledFunction {
    Statement* body;                     // the body's statement list
    Token* begin;                        // the body's first token
    Token* end;                          // the body's closing brace
    std::vector<Node*> nodes;            // every node, for freeing
    std::vector<Statement*> statements;  // every statement, for freeing
};


// The runners of error nodes and of deep nodes (which check the stack).
bool RunErrorNode(RunContext& cx, const Node* n, Want want, Value* out);
bool RunCheckedNode(RunContext& cx, const Node* n, Want want, Value* out);
// Builds the array of an initializer node; false after a raised error.
bool RunInitializer(RunContext& cx, const Node* n, Want want, Value* out);
