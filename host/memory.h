// Heap allocation that never returns failure, and the one place where running
// out of memory ends the program.
#pragma once
#include <cstddef>
#include <cstdint>

// Allocation that never fails towards callers: exhaustion is fatal.
void* CheckedAlloc(size_t size);
void* CheckedCalloc(size_t count, size_t size);
void* CheckedRealloc(void* p, size_t size);
char* CheckedStrdup(const char* s);

// The numbered message for exhaustion lives above this layer, so the error
// reports lend the handler that prints it. Without one the process still ends
// (status 255), only with a plain text.
void SetOutOfMemoryHandler(void (*handler)());
[[noreturn]] void MemoryExhausted();

// Raises the stack's soft limit towards `wanted` where the system allows it;
// returns the limit that then holds (`wanted` when there is none).
size_t RaiseStackLimit(size_t wanted);

// Copies `size` bytes between `local` and this process's memory at `address`
// through the kernel, so that an address the process does not own fails
// instead of faulting. `write` copies local to address.
bool CopyAtAddress(uintptr_t address, void* local, size_t size, bool write);
