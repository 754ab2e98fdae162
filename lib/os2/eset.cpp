// The ESet built-in: the update file written on the program's request.
#include "lib/core/library.h"
#include "lib/os2/os2lib.h"
#include "values/environment.h"

void LibESet(Interpreter* frame) {
    VarRef* name = GetArg(frame, 0, CHECK_TEXT);
    if (!name) return;
    ReturnLong(frame, ESet(frame, GetStringPtr(name)));
}
