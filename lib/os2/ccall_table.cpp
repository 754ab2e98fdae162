// The C-call table: calls of C procedures by C signature, callbacks into
// Kro, C memory, handles and errno. Its constants (the eight-byte data
// description codes) are defined with the data library's.
#include "lib/core/library.h"
#include "lib/os2/cfunctions.h"

extern const LibFunction CCallTable[] = {
    {"CCall", LibCCall, 3, ARGS_ANY},
    {"CCallback", LibCCallback, 2, 2},
    {"CErrno", LibCErrno, 0, 0},
    {"CString", LibCString, 1, 2},
    {"CPeek", LibCPeek, 3, 3},
    {"CPoke", LibCPoke, 4, 4},
    {"CAlloc", LibCAlloc, 1, 1},
    {"CFree", LibCFree, 1, 1},
    {"CHandle", LibCHandle, 1, 1},
    {"CAddress", LibCAddress, 1, 1},
    {nullptr, nullptr, 0, 0},
};
