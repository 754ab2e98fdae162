// The system-services built-in table. Its constants (BIT16, BIT32, CDECL,
// STDCALL, PASCAL) are defined with it at registration, in lib/core.
#include "lib/core/library.h"
#include "lib/os2/builtin_tables.h"
#include "lib/os2/console.h"
#include "lib/os2/os2builtins.h"
#include "lib/os2/os2lib.h"

extern const LibFunction SystemTable[] = {
    {"asm", LibAsm, 1, 7},
    {"DynamicLink", LibDynamicLink, 3, ARGS_ANY},
    {"ESet", LibESet, 1, 1},
    {"PMDynamicLink", LibPMDynamicLink, 3, ARGS_ANY},
    {"PMInfo", LibPMInfo, 0, 0},
    {"PMpeek", LibPMpeek, 1, 2},
    {"PMpoke", LibPMpoke, 2, 3},
    // spawn and the file built-ins sit with the system services, whose layer
    // may reach the command search and the file system.
    {"spawn", LibSpawn, 2, ARGS_ANY},
    {"processlist", LibProcessList, 0, 1},
    {"Info", LibInfo, 0, 0},
    {"inport", LibInport, 1, 1},
    {"somMethod", LibSomMethod, 2, ARGS_ANY},
    {"Directory", LibDirectory, 0, 4},
    {"FullPath", LibFullPath, 1, 1},
    {"SplitFileName", LibSplitFileName, 1, 1},
    {nullptr, nullptr, 0, 0},
};
