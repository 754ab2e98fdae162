// Shared-library modules: loading and freeing them, finding procedures in
// them, and calling a procedure with an argument list built at run time.
#pragma once
#include <cstdint>

// What one argument slot holds, which decides the register it travels in.
enum SlotKind : uint8_t {
    SLOT_INTEGER = 0,   // a number, sign-extended to 64 bits
    SLOT_DOUBLE = 1,    // the bits of a double
    SLOT_POINTER = 2    // an address
};

// A module name without a '/' is tried as given and then as lib<name>.so.
// Null when no form of the name can be loaded.
void* ModuleLoad(const char* name);
void ModuleFree(void* module);
// As ModuleLoad, but the library stays mapped for the rest of the process
// even when freed, so that no address into it ever dangles; a null name is
// the running program itself. On failure `reason` gets the loader's words.
void* ModuleLoadKept(const char* name, char* reason, uint32_t size);
// Null when the module has no such procedure.
void* ModuleProcedure(void* module, const char* name);

// Calls `procedure` with `count` slots in the platform's C convention and
// gives the raw 64-bit integer result. The callee also finds zeros in the
// slots after the last one given, so one that reads more arguments than it
// was passed never reads the caller's stack.
uint64_t CallProcedure(void* procedure, const uint64_t* values, const uint8_t* kinds,
                       uint32_t count);
