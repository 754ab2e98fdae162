// What values/ keeps for the process rather than for one instance, each with
// the reason. Values cross instances freely (a nested program's result, a
// global it shares with its parent), so what manages them is the process's.
// The record pools are kept private to the files that carve them, whose
// layout nobody else needs: the VarRef, block, member and link pools of
// values/datablock_pools.cpp and the operand stack's items, cells and spare
// integers of values/operandstack.cpp (its fast path, inline in
// operandstack.h, reaches the free lists by name).
#pragma once
#include <cstddef>

struct Interpreter;
struct VarRef;
struct EnvTable;
struct NameIndex;

// Whether this executable carries a bound program: a property of the
// executable, the same for every instance; set once by the driver at start.
extern bool RunningBoundProgram;

// Installed once by the evaluator, which knows a frame's function record:
// names a variable for error 1607 (without it the variable goes unnamed).
extern bool (*VariableNamerHook)(Interpreter* frame, const VarRef* target, char* path);

// Every name any instance has used, interned once: a name's record is shared
// by the lists of all instances, which compare names by that record.
extern NameIndex KnownNames;

// The process environment is one per process: the table it points at now
// (set by the outermost instance's environment globals) and the environment
// as it was before, given back when that table is freed.
extern EnvTable* PublishedEnvironment;
extern char** OriginalEnvironment;

// Structure members let go while a running call (of any instance) still
// holds one as an argument, freed once no call holds them.
struct OrphanList {
    VarRef** refs;
    size_t count;
    size_t capacity;
    bool sweeping;     // a sweep is under way: no nested sweep
};
extern OrphanList Orphans;
