// The stack-space check: deep recursion of calls or nesting ends with
// message 8000 instead of overrunning the machine stack.
#pragma once
#include <cstddef>
#include <cstdint>
#include "reports/instance.h"
#include "eval/process_state.h"

// Records where the interpreter's stack starts; called once at start.
void MarkStackBase();
constexpr int32_t kMaxCallDepth = 200000;

inline bool MachineStackLow() {
    intptr_t used = reinterpret_cast<intptr_t>(StackBase) -
                    reinterpret_cast<intptr_t>(__builtin_frame_address(0));
    return __builtin_expect(used > StackBudget, 0);
}

// Raises 8000 and returns false; the inline check's rare branch.
bool StackSpaceError(Interpreter* frame);
// Checked on entry to every body, every compound statement and every deep
// expression, so the common case is a comparison inline.
inline bool CheckStackSpace(Interpreter* frame) {
    if (__builtin_expect(MachineStackLow() || frame->depth > kMaxCallDepth, 0))
        return StackSpaceError(frame);
    return true;
}
