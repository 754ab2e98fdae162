// What eval/ keeps for the process rather than for one instance, each with
// the reason. Everything an instance's run changes as it goes lives in the
// root's RunState (eval/runstate.h), reached from every frame.
#pragma once
#include <cstddef>
#include <cstdint>

struct Interpreter;
struct LibraryHooks;
struct CompiledFunction;

// Call frames are recycled through one free list: frames of every instance
// are the same record, and one thread makes and ends them all.
inline Interpreter* freeFrames = nullptr;

// Serials of instances and frames, unique for the process's life (va_list
// values name the frame they belong to by it, across instances).
inline uint64_t lastFrameSerial = 0;

// One machine stack serves every instance: where it starts and how much of
// it a program may use, measured once at start.
extern const char* StackBase;
extern ptrdiff_t StackBudget;

// A break ends every program nested on this thread: the flag is passed out
// through each enclosing run and cleared at the outermost.
extern bool ProgramInterrupted;

// Installed once at start-up by the layers above: the built-in library,
// and the runners that bind each translated body.
extern const LibraryHooks* InstalledLibraries;
extern void (*BindRunnersHook)(CompiledFunction* code);
