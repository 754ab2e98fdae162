// Access to memory at addresses that scripts give (peek, poke): copied
// through the kernel so that an address the process does not own gives an
// error instead of a fault.
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "host/sandbox.h"
#include "lib/core/datalib.h"

namespace {

// The kernel may copy less than asked; go on until done or refused.
bool CopyMemory(uint32_t address, void* buffer, size_t size, bool toProcess) {
    uint8_t* local = static_cast<uint8_t*>(buffer);
    uintptr_t remote = address;
    if (remote + size > (static_cast<uintptr_t>(1) << 32)) return false;
    while (size > 0) {
        iovec mine{local, size};
        iovec theirs{reinterpret_cast<void*>(remote), size};
        ssize_t n = toProcess ? process_vm_writev(getpid(), &mine, 1, &theirs, 1, 0)
                              : process_vm_readv(getpid(), &mine, 1, &theirs, 1, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        local += n;
        remote += static_cast<uintptr_t>(n);
        size -= static_cast<size_t>(n);
    }
    return true;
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
