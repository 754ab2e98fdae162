// The diagnostics table: assert, and __errno behind the errno macro.
#include <cerrno>

#include "reports/errors.h"
#include "lib/core/library.h"
#include "lib/std/tables.h"

namespace {

void LibAssert(Interpreter* frame) {
    VarRef* condition = GetArgRaw(frame, 0);
    int truth = 0;
    // A missing or unreadable condition ends the call without 5107; only a readable false raises
    // it.
    if (!condition || !GetBool(condition, frame, &truth)) return;
    if (!truth) ReportError(frame, MSG_5107);
}

// Gives the host's errno as it stands, set by whichever library call last changed it.
void LibErrno(Interpreter* frame) { ReturnLong(frame, errno); }

}  // namespace

const LibFunction DiagnosticsTable[] = {
    {"assert", LibAssert, 1, 1},
    {"__errno", LibErrno, 0, 0},
    {nullptr, nullptr, 0, 0},
};
