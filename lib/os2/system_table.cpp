// The system-services built-in table. Its constants (BIT16, BIT32, CDECL,
// STDCALL, PASCAL) are defined with it at registration, in lib/core.
#include "lib/core/library.h"
#include "lib/os2/system.h"

extern const LibFunction SystemTable[] = {
    {"ESet", LibESet, 1, 1},
    {nullptr, nullptr, 0, 0},
};
