// Machine code given by a script, run from an executable buffer, and the
// I/O-port device.
#pragma once
#include <cstddef>
#include <cstdint>

// Registers handed to the code, in this order: RAX, RBX, RCX, RDX, RSI, RDI.
constexpr int kCodeRegisters = 6;

// Copies the code into executable memory below 4 GiB, calls its first byte
// with the registers loaded and gives EAX at its return. False when no such
// memory could be had.
bool RunMachineCode(const uint8_t* code, size_t size, const uint32_t registers[kCodeRegisters],
                    uint32_t* eax);

// One byte read at the port's offset of the port device. The numbers are
// what the two report lines of inport show: the open's result code (0 or an
// errno value), the handle and the action (1: the device existed), then the
// read's result code.
struct PortRead {
    int openCode, handle, action;
    int readCode;
    uint8_t value;
    bool opened;
};
PortRead ReadPortByte(uint16_t port);
