// Error reporting: numbered messages printed with bells and the position of
// the failing token; the instance status carries the error to the caller.
#pragma once
#include <cstddef>
#include <cstdint>
#include "reports/messages.h"
#include "host/memory.h"

struct Interpreter;

// Two ways into the error state, each printing at most once per instance.
// ReportError always takes it, overriding an exit under way. RuntimeError
// reports only while the instance runs: an operation that fails while the
// walk is already unwinding after an exit or an error would otherwise print
// a second, misleading message for the same cause, or turn a clean exit into
// an error. Use RuntimeError for the steps of a running program,
// ReportError where the error must stand whatever the state.
void ReportError(Interpreter* interp, int index, ...);
void RuntimeError(Interpreter* interp, int index, ...);
void ReportErrorText(Interpreter* interp, const char* format, ...);
[[noreturn]] void FatalError(int index, ...);
void FatalErrorAt(Interpreter* interp, const char* format, ...);
bool ErrorPosition(Interpreter* interp, const char** file, uint32_t* line);

// What follows the position line of a report (the evaluator's list of the
// calls under way), installed at start-up; it decides itself whether to
// print anything.
using ReportFollower = void (*)(Interpreter* interp);
void SetReportFollower(ReportFollower follower);
const char* TokenText(int code);
