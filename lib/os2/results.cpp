// Building the structures that the process and directory built-ins return.
#include <cstring>
#include "lib/core/library.h"
#include "lib/os2/os2lib.h"

void SetLongMember(VarRef* structure, const char* name, int32_t value) {
    VarRef* member = FindMember(GetMembers(structure), name, 1, KRO_INT, 0);
    SetLong(member, value);
}

// A string member: the bytes and a terminating zero, marked as text.
void SetTextMember(VarRef* structure, const char* name, const char* text, int32_t length) {
    VarRef* member = FindMember(GetMembers(structure), name, 1, KRO_BYTE, 1);
    PutData(member, text, 0, length);
    char zero = 0;
    PutData(member, &zero, length, 1);
    MakeString(member->block);
}
