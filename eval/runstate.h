// The evaluator's working state, kept by a root instance for itself and for
// every instance and frame nested in it: they run on one thread, one inside
// another, so each use below is a stack that nested runs push onto and take
// back off. Every frame reaches it through its `run` link.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct DataBlock;
struct VarRef;
struct VarList;
struct FunctionTable;

// An alias list alive now. A load into a running instance (INTERP_LOAD)
// keeps its functions after the run, when the caller's locals the aliases
// stand for may be gone: `kept` names that table, whose functions must not
// bind the aliases. Functions of a new instance end with the run and see the
// caller's locals like its global code does.
struct AliasScope {
    VarList* list;
    const FunctionTable* kept;
};

// Number argument cells kept between calls (see NumberCell).
constexpr uint32_t kSpareCells = 64;

struct RunState {
    // Blocks held until the statement that asked for them ends.
    DataBlock** held;
    size_t heldCount;
    size_t heldCapacity;
    VarRef* spareCells[kSpareCells];
    uint32_t spareCount;
    std::vector<AliasScope> aliases;   // runs nest, so this is a stack
};

RunState* NewRunState();
void FreeRunState(RunState* state);
