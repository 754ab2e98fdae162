// The screen built-ins ScreenSize, ScreenCursor and ScreenClear, in a table
// of their own registered just after the data library's (lookups find them
// as if they were its entries).
#include "host/terminal.h"
#include "lib/core/library.h"
#include "lib/os2/builtin_tables.h"
#include "lib/os2/console.h"

namespace {

// The cursor structure: long members col and row, in this order.
void ReturnPosition(Interpreter* frame, int column, int row) {
    VarRef* position = NewVar(KRO_STRUCT, 0);
    MemberList* members = GetMembers(position);
    SetLong(FindMember(members, "col", 1, KRO_INT, 0), column);
    SetLong(FindMember(members, "row", 1, KRO_INT, 0), row);
    ReturnVar(frame, position, RESULT_HANDED);
}

// A value not below the limit, negative ones included, is the last one.
int Clamp(int32_t value, int limit) {
    return static_cast<uint32_t>(value) >= static_cast<uint32_t>(limit) ? limit - 1 : value;
}

}  // namespace

void LibScreenSize(Interpreter* frame) {
    int columns, rows;
    ScreenDimensions(&columns, &rows);
    ReturnPosition(frame, columns, rows);
}

void LibScreenCursor(Interpreter* frame) {
    uint32_t count = ArgCount(frame);
    int32_t wanted[2] = {0, 0};
    for (uint32_t i = 0; i < count; i++) {
        VarRef* arg = GetArg(frame, i, CHECK_NUMERIC);
        if (arg == nullptr) return;
        wanted[i] = GetLong(arg);
    }
    int column = 0, row = 0;
    // Without a terminal there is no cursor: it stays at 0, 0 and nothing
    // is written.
    if (!OutputIsTerminal()) {
        ReturnPosition(frame, 0, 0);
        return;
    }
    QueryCursor(&column, &row);
    if (count > 0) {
        int columns, rows;
        ScreenDimensions(&columns, &rows);
        column = Clamp(wanted[0], columns);
        if (count > 1) row = Clamp(wanted[1], rows);
        PlaceCursor(column, row);
    }
    ReturnPosition(frame, column, row);
}

void LibScreenClear(Interpreter* /*frame*/) {
    if (OutputIsTerminal()) ClearTerminalScreen();
}

extern const LibFunction ScreenTable[] = {
    {"ScreenClear", LibScreenClear, 0, 0},
    {"ScreenCursor", LibScreenCursor, 0, 2},
    {"ScreenSize", LibScreenSize, 0, 0},
    {nullptr, nullptr, 0, 0},
};
