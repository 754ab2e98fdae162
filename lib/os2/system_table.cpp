// The system-services built-in table. Its constants (BIT16, BIT32, CDECL,
// STDCALL, PASCAL) are defined with it at registration, in lib/core.
#include "lib/core/library.h"
#include "lib/os2/console.h"
#include "values/environment.h"

extern const LibFunction SystemTable[] = {
    {"asm", LibAsm, 1, 7},
    {"ESet", LibESet, 1, 1},
    {"inport", LibInport, 1, 1},
    {nullptr, nullptr, 0, 0},
};
