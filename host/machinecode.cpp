// Running script-given machine code, and reading I/O ports through the port
// device.
#include "host/machinecode.h"
#include "host/sandbox.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

// The call into script-given code, written out in full so that no compiler
// state lives in a register across it: the code may change any register and
// the stack pointer. Everything the platform's convention asks a callee to
// keep (RBX, RBP, R12 to R15, the flags with the direction bit, the control
// bits of MXCSR and of the x87 unit) is saved on the stack, and the stack
// pointer in zintu2_code_stack, which is process-wide because the
// interpreter runs code from its one thread and a call never nests. The x87
// register stack is emptied afterwards, as a callee must leave it.
//
//   uint32_t zintu2_call_code(void* entry, const uint64_t registers[6])
extern "C" uint32_t zintu2_call_code(void* entry, const uint64_t* registers);
asm(R"(
    .text
    .p2align 4
    .type zintu2_call_code, @function
zintu2_call_code:
    push %rbp
    push %rbx
    push %r12
    push %r13
    push %r14
    push %r15
    pushfq
    sub $16, %rsp
    stmxcsr (%rsp)
    fnstcw 4(%rsp)
    movw %ds, 8(%rsp)
    movw %es, 10(%rsp)
    mov %rsp, zintu2_code_stack(%rip)
    mov %rdi, %r11
    mov 0(%rsi), %rax
    mov 8(%rsi), %rbx
    mov 16(%rsi), %rcx
    mov 24(%rsi), %rdx
    mov 40(%rsi), %rdi
    mov 32(%rsi), %rsi
    and $-16, %rsp
    call *%r11
    mov zintu2_code_stack(%rip), %rsp
    cld
    fninit
    fldcw 4(%rsp)
    ldmxcsr (%rsp)
    movw 8(%rsp), %ds
    movw 10(%rsp), %es
    add $16, %rsp
    popfq
    pop %r15
    pop %r14
    pop %r13
    pop %r12
    pop %rbx
    pop %rbp
    ret
    .size zintu2_call_code, .-zintu2_call_code
    .local zintu2_code_stack
    .comm zintu2_code_stack, 8, 8
)");

namespace {

// Read, written and executed: code may keep data in its own buffer. Where
// the system refuses such memory, the code is copied in and the buffer made
// executable and read-only instead.
void* CodeBuffer(const uint8_t* code, size_t size, size_t length) {
    // Scripts see 32-bit addresses, so the buffer lies below 4 GiB.
    const int flags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT;
    void* memory = mmap(nullptr, length, PROT_READ | PROT_WRITE | PROT_EXEC, flags, -1, 0);
    if (memory != MAP_FAILED) {
        memcpy(memory, code, size);
        return memory;
    }
    memory = mmap(nullptr, length, PROT_READ | PROT_WRITE, flags, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    memcpy(memory, code, size);
    if (mprotect(memory, length, PROT_READ | PROT_EXEC) != 0) {
        munmap(memory, length);
        return nullptr;
    }
    return memory;
}

}  // namespace

bool RunMachineCode(const uint8_t* code, size_t size, const uint32_t registers[kCodeRegisters],
                    uint32_t* eax) {
    // A confined run executes no code it was given: it reads as code that
    // returned 0 at once.
    if (Sandboxed()) {
        *eax = 0;
        return true;
    }
    size_t length = size ? size : 1;
    void* memory = CodeBuffer(code, size, length);
    if (!memory) return false;
    uint64_t loaded[kCodeRegisters];
    for (int i = 0; i < kCodeRegisters; i++) loaded[i] = registers[i];
    *eax = zintu2_call_code(memory, loaded);
    munmap(memory, length);
    return true;
}

PortRead ReadPortByte(uint16_t port) {
    PortRead r = {};
    // Port reads can have effects on the hardware: not from a confined run.
    if (Sandboxed()) {
        r.openCode = EACCES;
        return r;
    }
    int fd = open("/dev/port", O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        r.openCode = errno;
        return r;
    }
    r.opened = true;
    r.handle = fd;
    r.action = 1;
    uint8_t byte = 0;
    ssize_t got = pread(fd, &byte, 1, port);
    r.readCode = got == 1 ? 0 : (got < 0 ? errno : EIO);
    r.value = got == 1 ? byte : 0;
    close(fd);
    return r;
}
