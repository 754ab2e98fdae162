// What the evaluation files of compiled expressions share: the general
// operator fallback, variable slots, and the runners of each node kind.
#pragma once
#include <cstdint>
#include "eval/run_compiled.h"

// a op b on two immediates with the operators' promotions; false where the
// general operator must decide (a zero divisor, an operator refused on floats).
bool ImmediateBinary(int code, const Value& a, const Value& b, Value* out);
// The value layer's operator application on its stack items: left (none
// for unary), operator, right. The values are given up to it.
bool ApplyGeneral(RunContext& cx, const Node* n, Value* left, Value& right, Value* out);
// The truth of a condition value (raises 1606/1607 as GetBool does).
bool TruthOf(RunContext& cx, Value& v, bool* truth);
// A parameter or local of the running frame, made on first use.
VarRef* LocalSlot(RunContext& cx, const Node* n);
bool IsVariableNode(const Node* n);
// A constant's integer or float, kept in the node when it has one.
void SetImmediate(Node* n);
VarRef* VariableRef(RunContext& cx, const Node* n);
// Assignment of an immediate into a variable or element in place; false
// leaves it to the general operator.
bool StoreScalar(RunContext& cx, VarRef* dest, const Value& v);

// The general runners of assignments and of ++/--, which the fast ones fall
// back on.
bool GeneralAssign(RunContext& cx, const Node* n, Want want, Value* out);
// A variable read: immediate when a number is wanted now.
bool Variable(VarRef* ref, Want want, Value* out);
// The general runners the binding chooses among.
bool Prefix(RunContext& cx, const Node* n, Want want, Value* out);
bool Postfix(RunContext& cx, const Node* n, Want want, Value* out);
NodeRunner BinaryRunner(int code);
NodeRunner CompoundRunner(int code);
bool AssignVariable(RunContext& cx, const Node* n, Want want, Value* out);
bool GeneralStep(RunContext& cx, const Node* n, Want want, Value* out);
// A fast runner for a variable's update by numbers (`v = e`, `v op= e`
// with a numeric fast path for e, `v++` and the like), or null.
NodeRunner QuickUpdateRunner(const Node* n);

// 1 for a[i], 2 for a[i][k] with indexes free of effects, else 0.
int PlanDepth(const Node* n);
// `a[i] op= v` on a planned element.
bool AssignToPlan(RunContext& cx, const Node* n, Value* out);
// Any assignment node, by the general means.
bool AssignNode(RunContext& cx, const Node* n, Want want, Value* out);
// The rest of an assignment once both sides are evaluated (given up to it).
bool AssignEvaluated(RunContext& cx, const Node* n, Value l, Value& v, Value* out);
// Runners chosen when the function is compiled: a[i] / a[i][k] on a
// variable, and assignments to them (null when the target is no such form).
NodeRunner IndexRunner(const Node* n);
NodeRunner ElementAssignRunner(const Node* n);
// ++ and -- on a[i] / a[i][k] of a variable, or null.
NodeRunner ElementStepRunner(const Node* n);
// The numeric fast path of a[i] / a[i][k] on a variable, or null.
QuickRunner IndexQuick(const Node* n);
// Gives an element read or a character constant a fast path that reads
// characters as numbers; false for anything else.
bool ReadCharacters(Node* n);

// `place = structure`: the copy (or move) made directly by CopyStructure,
// with the result and messages of the general `=`; it takes both values.
bool IsStructureCopy(const Value& target, const Value& v);
bool CopyStructure(RunContext& cx, const Node* n, Value& target, Value& v, Value* out);

bool IndexOf(RunContext& cx, const Node* n, Want want, Value* out);
bool MemberOf(RunContext& cx, const Node* n, Want want, Value* out);
bool CallOf(RunContext& cx, const Node* n, Want want, Value* out);
