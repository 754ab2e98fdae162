// Running script-given machine code, and reading I/O ports through the port
// device.
#include "host/machinecode.h"
#include "host/sandbox.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The code may change any register: the callee-saved ones and the flags are
// kept on the stack around the call, below the red zone the compiler may be
// using, and the stack is aligned as a called function expects.
uint32_t CallWithRegisters(void* entry, const uint32_t r[kCodeRegisters]) {
    uint64_t rax = r[0], rbx = r[1], rcx = r[2], rdx = r[3], rsi = r[4], rdi = r[5];
    register uint64_t target asm("r11") = reinterpret_cast<uint64_t>(entry);
    asm volatile(
        "sub $128, %%rsp\n\t"
        "pushfq\n\t"
        "push %%rbp\n\t"
        "push %%r12\n\t"
        "push %%r13\n\t"
        "push %%r14\n\t"
        "push %%r15\n\t"
        "mov %%rsp, %%r12\n\t"
        "and $-16, %%rsp\n\t"
        "call *%%r11\n\t"
        "mov %%r12, %%rsp\n\t"
        "pop %%r15\n\t"
        "pop %%r14\n\t"
        "pop %%r13\n\t"
        "pop %%r12\n\t"
        "pop %%rbp\n\t"
        "popfq\n\t"
        "add $128, %%rsp\n\t"
        : "+a"(rax), "+b"(rbx), "+c"(rcx), "+d"(rdx), "+S"(rsi), "+D"(rdi), "+r"(target)
        :
        : "r8", "r9", "r10", "memory", "cc");
    return static_cast<uint32_t>(rax);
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
    // Scripts see 32-bit addresses, so the buffer lies below 4 GiB; it is
    // never writable and executable at once.
    void* memory = mmap(nullptr, length, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
    if (memory == MAP_FAILED) return false;
    memcpy(memory, code, size);
    if (mprotect(memory, length, PROT_READ | PROT_EXEC) != 0) {
        munmap(memory, length);
        return false;
    }
    *eax = CallWithRegisters(memory, registers);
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
