// How control leaves a compiled statement, and the statement runners that
// the goto search resumes into.
#pragma once
#include <cstdint>
#include "eval/run_compiled.h"

// FLOW_GOTO carries its label in RunContext::label up to the body's runner,
// which finds the label and resumes there.
enum Flow : uint8_t { FLOW_NEXT, FLOW_BREAK, FLOW_CONTINUE, FLOW_RETURN, FLOW_STOP, FLOW_GOTO };

// Loop bodies end their pass on these; anything else leaves the loop.
inline bool PassEnds(Flow flow) { return flow == FLOW_NEXT || flow == FLOW_CONTINUE; }

Flow RunStatement(RunContext& cx, const Statement* s);
Flow RunStatementList(RunContext& cx, const Statement* s);
// A loop whose body has just ended a pass (normally, by continue or by
// break) goes on as it would after that pass: while and do test, for steps
// and tests, and a loop that ends passes over its body.
Flow ContinueLoop(RunContext& cx, const Statement* loop, Flow pass);
// A for loop from the end of its initialization on.
Flow ForAfterInit(RunContext& cx, const Statement* loop);
// Raise the error that passing over the code without running it raises;
// false then.
bool PassOverCode(RunContext& cx, const Node* n);
bool PassOverStatement(RunContext& cx, const Statement* s);
// The rest of a switch body from `item` on, run as matched: labels pass.
Flow ContinueSwitch(RunContext& cx, const Statement* item);

// Runs the body from the first label of that name, as the search
// from the top would; *found is false when the body has no such label.
Flow ResumeAtLabel(RunContext& cx, const Statement* body, bool* found);
