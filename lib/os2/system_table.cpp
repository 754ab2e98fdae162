// The system-services built-in table. Its constants (BIT16, BIT32, CDECL,
// STDCALL, PASCAL) are defined with it at registration, in lib/core.
#include "lib/core/library.h"
#include "lib/os2/os2builtins.h"
#include "values/environment.h"

extern const LibFunction SystemTable[] = {
    {"DynamicLink", LibDynamicLink, 3, ARGS_ANY},
    {"ESet", LibESet, 1, 1},
    {"PMDynamicLink", LibPMDynamicLink, 3, ARGS_ANY},
    {"PMInfo", LibPMInfo, 0, 0},
    {"PMpeek", LibPMpeek, 1, 2},
    {"PMpoke", LibPMpoke, 2, 3},
    {nullptr, nullptr, 0, 0},
};
