// Handlers of the C-call table, shared between the files that hold them and
// the table itself.
#pragma once

struct Interpreter;
struct CCallState;

void LibCCall(Interpreter* frame);
void LibCCallback(Interpreter* frame);
void LibCErrno(Interpreter* frame);
void LibCString(Interpreter* frame);
void LibCPeek(Interpreter* frame);
void LibCPoke(Interpreter* frame);
void LibCAlloc(Interpreter* frame);
void LibCFree(Interpreter* frame);
void LibCHandle(Interpreter* frame);
void LibCAddress(Interpreter* frame);

// Raises 6222 once for a callback that was called out of turn since the
// last CCall; true when it did.
bool ReportStrayCallback(Interpreter* frame, CCallState* state);
