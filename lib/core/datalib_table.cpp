// The data library table and its per-instance start: every instance begins
// with its own _BigEndianMode, so each program starts little-endian.
#include "lib/core/datalib.h"
#include "lib/core/library.h"
#include "values/varlist.h"

// Each entry gives the script name, its handler, and the fewest and most arguments; Interpret's 1
// and 2 match its ArgCount(frame) == 2 test. ARGS_ANY lets function pass any number on, and the
// all-null entry ends the table.
const LibFunction DataLibraryTable[] = {
    {"peek", LibPeek, 1, 2},
    {"pointer", LibPointer, 1, 1},
    {"poke", LibPoke, 2, 3},
    {"BLObGet", LibBLObGet, 3, 3},
    {"BLObPut", LibBLObPut, 3, 4},
    {"BLObSize", LibBLObSize, 1, 2},
    {"byte", LibByte, 1, 1},
    {"DataDimension", LibDataDimension, 1, 1},
    {"DataType", LibDataType, 1, 1},
    {"defined", LibDefined, 1, 1},
    {"GetStructureMembers", LibGetStructureMembers, 1, 2},
    {"StructureMember", LibStructureMember, 2, 2},
    {"float", LibFloat, 1, 1},
    {"function", LibFunctionCall, 1, ARGS_ANY},
    {"GetArraySpan", LibGetArraySpan, 1, 2},
    {"integer", LibInteger, 1, 1},
    {"SetArraySpan", LibSetArraySpan, 2, 3},
    {"undefine", LibUndefine, 1, 1},
    {"Bound", LibBound, 0, 0},
    {"suspend", LibSuspend, 1, 1},
    {"Interpret", LibInterpret, 1, 2},
    {nullptr, nullptr, 0, 0},
};

// Creates _BigEndianMode as the integer 0 in this instance's globals, where BigEndianMode looks it
// up. Nothing else is kept per instance, so it returns null and ignores the inherited value.
void* DataLibraryInit(Interpreter* frame, void* /*inherited*/) {
    VarRef* mode = CreateVar(frame->globals, "_BigEndianMode");
    if (mode && SetType(mode, frame, KRO_INT, 0)) SetLong(mode, 0);
    return nullptr;
}
