// Machine access of the system-services table: asm runs machine code held
// in a byte array, inport reads a byte from an I/O port.
#include <cstdio>
#include "reports/errors.h"
#include "host/machinecode.h"
#include "lib/core/library.h"
#include "lib/os2/console.h"
#include "lib/std/strings.h"

void LibAsm(Interpreter* frame) {
    VarRef* code = GetArg(frame, 0, CHECK_BYTES);
    if (code == nullptr) return;
    // Argument i fills registers[i - 1]; registers with no argument stay 0.
    uint32_t registers[kCodeRegisters] = {};
    for (uint32_t i = 1; i < ArgCount(frame); i++) {
        VarRef* value = GetArg(frame, i, CHECK_NUMERIC);
        if (value == nullptr) return;
        registers[i - 1] = static_cast<uint32_t>(GetLong(value));
    }
    ByteView bytes = BytesFrom(code);
    uint32_t eax = 0;
    // A code array with no data returns 0 and runs nothing.
    if (bytes.data == nullptr) {
        ReturnLong(frame, 0);
        return;
    }
    // A failure to run the code is fatal to the program, not a returnable error.
    if (!RunMachineCode(bytes.data, bytes.size, registers, &eax)) {
        FatalErrorAt(frame, MessageString(MSG_0003));
        return;
    }
    ReturnLong(frame, static_cast<int32_t>(eax));
}

void LibInport(Interpreter* frame) {
    VarRef* port = GetArg(frame, 0, CHECK_NUMERIC);
    if (port == nullptr) return;
    PortRead r = ReadPortByte(static_cast<uint16_t>(GetLong(port)));
    // Both diagnostic lines go to standard output on every call, before the byte is returned.
    printf("DosOpen rc = %d, FileHandle = %d, Action = %d\n", r.openCode, r.handle, r.action);
    if (r.opened) {
        printf("IOCtl rc = %d = %d = %d\n", r.readCode, r.readCode & 0xFFFF, r.readCode & 0xFF);
    }
    // The answer is a single byte variable holding the value read.
    VarRef* result = NewVar(KRO_BYTE, 0);
    SetByte(result, r.value);
    ReturnVar(frame, result, RESULT_HANDED);
}
