// Heap allocation that never returns failure (running out of memory ends the
// program through the handler the error reports install, message 0003), the
// stack limit, and checked access to memory at script-given addresses.
#include "host/memory.h"
#include "host/process_state.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <sys/uio.h>
#include <unistd.h>
#include <cerrno>

void SetOutOfMemoryHandler(void (*handler)()) { OutOfMemoryHook = handler; }

void MemoryExhausted() {
    if (OutOfMemoryHook) OutOfMemoryHook();
    fputs("\a\aInsufficient memory.\n", stderr);
    fflush(stderr);
    _exit(255);
}

void* CheckedAlloc(size_t size) {
    void* p = malloc(size ? size : 1);
    if (!p) MemoryExhausted();
    return p;
}

void* CheckedCalloc(size_t count, size_t size) {
    void* p = calloc(count ? count : 1, size ? size : 1);
    if (!p) MemoryExhausted();
    return p;
}

void* CheckedRealloc(void* p, size_t size) {
    void* q = realloc(p, size ? size : 1);
    if (!q) MemoryExhausted();
    return q;
}

char* CheckedStrdup(const char* s) {
    size_t n = strlen(s) + 1;
    char* copy = static_cast<char*>(CheckedAlloc(n));
    memcpy(copy, s, n);
    return copy;
}

size_t RaiseStackLimit(size_t wanted) {
    rlimit limit;
    if (getrlimit(RLIMIT_STACK, &limit) != 0) return 0;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max == RLIM_INFINITY || limit.rlim_max > wanted
                              ? wanted
                              : limit.rlim_max;
        if (setrlimit(RLIMIT_STACK, &raised) == 0) limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? wanted : static_cast<size_t>(limit.rlim_cur);
}

// The kernel may copy less than asked; go on until done or refused.
bool CopyAtAddress(uintptr_t address, void* local, size_t size, bool write) {
    uint8_t* mine = static_cast<uint8_t*>(local);
    while (size > 0) {
        iovec here{mine, size};
        iovec there{reinterpret_cast<void*>(address), size};
        ssize_t n = write ? process_vm_writev(getpid(), &here, 1, &there, 1, 0)
                          : process_vm_readv(getpid(), &here, 1, &there, 1, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        mine += n;
        address += static_cast<uintptr_t>(n);
        size -= static_cast<size_t>(n);
    }
    return true;
}
