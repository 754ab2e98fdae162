// Modules for DynamicLink and PMDynamicLink: loaded once per instance and
// process side, found again by base name, and their procedures' addresses.
#pragma once
#include <cstdint>
#include "lib/os2/os2state.h"

// The cache key of a module name: the text after the last '/' or '\', cut
// at its last '.' (':' names no drive here). Writes at most size - 1
// characters.
void ModuleBaseName(const char* name, char* out, uint32_t size);
// The cached or newly loaded module; raises 6200 and returns null when it
// cannot be loaded.
ModuleEntry* FindOrLoadModule(Interpreter* frame, Os2LibState* state, const char* name,
                              bool inCompanion);
// The procedure's address, by name (ordinal 0) or by ordinal (name null);
// raises 6207 and returns false when there is none.
bool QueryProcedure(Interpreter* frame, Os2LibState* state, ModuleEntry* module,
                    const char* name, uint32_t ordinal, uint64_t* address);
// Frees every module, those of the companion through it.
void FreeModules(Os2LibState* state);
