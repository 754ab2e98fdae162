// Error reporting: numbered messages printed with bells and the position of
// the failing token; the instance status carries the error to the caller.
#pragma once
#include <cstddef>
#include <cstdint>
#include "frontend/messages.h"
#include "host/memory.h"

struct Interpreter;

void ReportError(Interpreter* interp, int index, ...);
void RuntimeError(Interpreter* interp, int index, ...);
void ReportErrorText(Interpreter* interp, const char* format, ...);
[[noreturn]] void FatalError(int index, ...);
void FatalErrorAt(Interpreter* interp, const char* format, ...);
bool ErrorPosition(Interpreter* interp, const char** file, uint32_t* line);
const char* TokenText(int code);
