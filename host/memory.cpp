// Heap allocation that never returns failure: running out of memory ends the
// program through the handler the error reports install (message 0003).
#include "host/memory.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

static void (*outOfMemory)() = nullptr;

void SetOutOfMemoryHandler(void (*handler)()) { outOfMemory = handler; }

void MemoryExhausted() {
    if (outOfMemory) outOfMemory();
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
