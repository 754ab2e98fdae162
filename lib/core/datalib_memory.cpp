// Access to memory at addresses that scripts give (peek, poke): copied
// through the kernel so that an address the process does not own gives an
// error instead of a fault; only the low 4 GiB can be named.
#include <cstdint>

#include "host/memory.h"
#include "host/sandbox.h"
#include "lib/core/datalib.h"

namespace {

bool CopyMemory(uint32_t address, void* buffer, size_t size, bool toProcess) {
    uintptr_t remote = address;
    if (remote + size > (static_cast<uintptr_t>(1) << 32)) return false;
    return CopyAtAddress(remote, buffer, size, toProcess);
}

}  // namespace

bool ReadProcessMemory(uint32_t address, void* buffer, size_t size) {
    return CopyMemory(address, buffer, size, false);
}

bool WriteProcessMemory(uint32_t address, const void* buffer, size_t size) {
    // Random writes into our own memory would only report our own crash.
    if (Sandboxed()) return false;
    return CopyMemory(address, const_cast<void*>(buffer), size, true);
}
