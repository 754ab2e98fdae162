// Function calls: lookup among script functions and built-ins, argument
// passing, the call frame, first-call preparation and local slots.
#pragma once
#include <cstdint>
#include "eval/interpreter.h"
#include "values/datablock.h"

struct Interpreter;
struct OperandStack;
struct FunctionRecord;
struct Token;
struct VarRef;
struct VarList;

FunctionRecord* FindFunction(Interpreter* frame, const char* name, bool reportMissing);
// Runs the function with the arguments on `args` (the first pushed is
// argument 0). True when it produced a value, pushed on top of `args`.
bool CallFunction(Interpreter* caller, FunctionRecord* record, OperandStack* args,
                  uint32_t count);
struct ImmediateResult;
// As CallFunction; a compiled callee's number result may come back in
// `*immediate` (kind set, nothing pushed) when that is given.
bool CallFunctionFor(Interpreter* caller, FunctionRecord* record, OperandStack* args,
                     uint32_t count, ImmediateResult* immediate);
bool PrepareFunction(FunctionRecord* record, Interpreter* frame);
// A script function called with its arguments already in order in `refs`
// (each held by the caller for the whole call, holders raised): no argument
// stack. Returns the handed result, or null for none or for a number put
// in `*immediate`.
VarRef* CallScript(Interpreter* caller, FunctionRecord* record, VarRef** refs, uint32_t count,
                   ImmediateResult* immediate);
// The same for a built-in: its result comes back with the mode it was
// given in (a borrowed one may lie in an argument).
VarRef* CallBuiltin(Interpreter* caller, FunctionRecord* record, VarRef** refs, uint32_t count,
                    ImmediateResult* immediate, uint8_t* mode);
// Runs a script function's body in its prepared frame: preparation and
// compilation on the first call, then the compiled form.
void RunBody(Interpreter* frame, FunctionRecord* record);
// An error or exit request of a callee's frame becomes the caller's.
inline void PassStatus(Interpreter* caller, const Interpreter* frame) {
    int s = frame->status & STATUS_MASK;
    if (s == STATUS_EXIT) RequestExit(caller, frame->exitCode);
    else if (s) caller->status = static_cast<int16_t>(s);
}
// Marks a variable as held by one more call frame (an lvalue there). Holders
// are 15 bits: a variable passed down a deep recursion stops counting at the
// top (false, left as it is) instead of spilling into the element flag.
inline bool RaiseHolders(VarRef* ref) {
    if (Holders(ref) == REF_HOLDERS) return false;
    ref->flags++;
    return true;
}

// A TK_CALL_NAMED token becomes TK_CALL holding its function on its first
// execution (1403 when there is none).
bool ResolveCall(Interpreter* frame, Token* call);
// Calls with the arguments on `args` (freed here) and pushes the value, or
// an undefined temporary for a void call, on `stack`.
// With `immediate` given, an integer or float result may come back there
// instead (nothing is pushed then).
bool FinishCall(Interpreter* frame, FunctionRecord* record, OperandStack* args, uint32_t count,
                OperandStack* stack, ImmediateResult* immediate);
// A parameter (slot < 0) or local (slot >= 0) of the running script frame.
VarRef* SlotRef(Interpreter* frame, int32_t slot);

// A new variable holding a copy of `source` for passing or returning it: text
// constants are copied as text, arrays that are program constants are copied
// element by element (the program's constants never change), other values
// are assigned. Null after a raised error.
VarRef* CopyForPassing(Interpreter* frame, VarRef* source, bool isConstant);
// A structure in one of the frame's own locals, which end with the return,
// moves into a new result instead of being copied; null for anything else.
VarRef* MoveReturnedLocal(Interpreter* frame, VarRef* value);
// The value on top of `stack` becomes the frame's result, as `return` gives
// it: text constants copied as text, temporaries taken over, others copied.
bool StoreReturnValue(Interpreter* frame, OperandStack* stack);
// Whether a text literal goes to argument `index` of the callee as it
// stands: only built-ins that only read that argument take it uncopied.
bool LendsLiteral(const FunctionRecord* callee, uint32_t index);

// The global list that new names of a program go into: the instance's own,
// never a list of aliases for a caller's locals (those end with the run).
VarList* GlobalsForNewNames(Interpreter* frame);
// Whether functions prepared in the frame's instance may bind the caller's
// locals that an alias list stands for: only when they end with that run.
bool AliasesBindFunctionsOf(const VarList* aliases, const Interpreter* frame);
