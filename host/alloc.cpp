// Heap allocation that never returns failure: running out of memory ends the
// program with message 0003.
#include <cstdlib>
#include <cstring>
#include "frontend/errors.h"

void* CheckedAlloc(size_t size) {
    void* p = malloc(size ? size : 1);
    if (!p) FatalError(MSG_0003);
    return p;
}

void* CheckedCalloc(size_t count, size_t size) {
    void* p = calloc(count ? count : 1, size ? size : 1);
    if (!p) FatalError(MSG_0003);
    return p;
}

void* CheckedRealloc(void* p, size_t size) {
    void* q = realloc(p, size ? size : 1);
    if (!q) FatalError(MSG_0003);
    return q;
}

char* CheckedStrdup(const char* s) {
    size_t n = strlen(s) + 1;
    char* copy = static_cast<char*>(CheckedAlloc(n));
    memcpy(copy, s, n);
    return copy;
}
