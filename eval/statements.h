// The statement executor: runs statements straight from the token list and
// reports how each ended through a completion code.
#pragma once
#include <cstdint>
#include "frontend/instance.h"

struct Interpreter;
struct OperandStack;
struct Token;

// How a statement ended: a bit above the status bits, or the frame's status
// itself (STATUS_ERROR, STATUS_EXIT), which every walk hands straight up.
// A walk runs with a mask of the codes its construct catches or passes on.
enum CompletionCode : int {
    DONE_RETURN = 0x0100,
    DONE_GOTO = 0x0200,
    DONE_BLOCK_END = 0x0400,
    DONE_STATEMENT = 0x0800,
    DONE_CONTINUE = 0x1000,
    DONE_BREAK = 0x2000
};

// The mask a function body runs with: block end, goto, return, status.
constexpr int BODY_MASK = DONE_BLOCK_END | DONE_GOTO | DONE_RETURN | STATUS_MASK;
// The mask of a for loop's increment (one statement besides the above).
constexpr int INCREMENT_MASK = BODY_MASK | DONE_STATEMENT;

// The value on top of `stack` becomes the frame's result, as `return` gives
// it: text constants copied as text, temporaries taken over, others copied.
bool StoreReturnValue(Interpreter* frame, OperandStack* stack);
// An interrupt (Ctrl-C) seen between statements ends the whole program with
// exit status 130, the shell's sign of an interrupted run.
constexpr int32_t kInterruptedStatus = 130;
bool InterruptPending(Interpreter* frame);
// Set when a break ended a program; RunProgram passes it on to the
// enclosing programs and clears it at the outermost one.
extern bool ProgramInterrupted;

// `label` holds the label a goto search looks for (null when none); it is
// cleared when the label is met.
int ExecuteStatements(Interpreter* frame, OperandStack* stack, Token** cursor, int mask,
                      bool active, const char** label);
