// The stack-space check: deep recursion of calls or nesting ends with
// message 8000 instead of overrunning the machine stack.
#include <cstdint>
#include "eval/stackcheck.h"
#include "eval/interpreter.h"
#include "reports/errors.h"
#include "host/memory.h"

namespace {

// The interpreter's stack is raised to this size when the system allows it.
constexpr size_t kWantedStack = 64u << 20;
// Room left for one step (a built-in with big buffers, a deep expression
// between two checks) and for what lies above the recorded base.
constexpr size_t kReserve = 1u << 20;
} // namespace


void MarkStackBase() {
    StackBase = static_cast<const char*>(__builtin_frame_address(0));
    size_t size = RaiseStackLimit(kWantedStack);
    if (size == 0) return;
    StackBudget = static_cast<ptrdiff_t>(size > 2 * kReserve ? size - kReserve : size / 2);
}

bool StackSpaceError(Interpreter* frame) {
    ReportErrorText(frame, "%s", MessageString(MSG_8000));
    return false;
}
