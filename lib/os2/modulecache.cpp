// The module list of an instance: newest first, keyed by base name and by
// the process that loaded the module.
#include "lib/os2/modulecache.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "reports/errors.h"
#include "host/modules.h"
#include "lib/os2/pmclient.h"
#include "lib/os2/pmprotocol.h"

using namespace pmwire;

namespace {

// Names longer than the request block holds are refused with this code
// rather than written past the block.
constexpr int kNameTooLong = ENAMETOOLONG;

// Compares ASCII letters in either case; the names are equal only when both end at the same point.
bool SameName(const char* a, const char* b) {
    for (; *a && *b; a++, b++) {
        char x = *a >= 'A' && *a <= 'Z' ? char(*a + 32) : *a;
        char y = *b >= 'A' && *b <= 'Z' ? char(*b + 32) : *b;
        if (x != y) return false;
    }
    return *a == *b;
}

// 0 and the handle, or the loader's return code.
uint32_t LoadHere(const char* name, uint64_t* handle) {
    void* module = ModuleLoad(name);
    *handle = reinterpret_cast<uintptr_t>(module);
    return module ? 0 : kLoadFailed;
}

uint32_t LoadInCompanion(Interpreter* frame, PmConnection* c, const char* name,
                         uint64_t* handle) {
    size_t length = strlen(name);
    // The name and its terminator must fit in the block; a longer name is refused before anything
    // is written.
    if (length > kMaxLoadName) return kNameTooLong;
    memcpy(c->block + kLoadName, name, length + 1);
    PmSendRequest(frame, c, REQ_LOAD);
    *handle = Get64(c->block, kLoadHandle);
    return Get32(c->block, kLoadResult);
}

uint32_t QueryHere(ModuleEntry* module, const char* name, uint64_t* address) {
    // Only lookup by name works in this process; a lookup by ordinal gives kNoOrdinals.
    if (!name) return kNoOrdinals;
    void* p = ModuleProcedure(reinterpret_cast<void*>(module->handle), name);
    *address = reinterpret_cast<uintptr_t>(p);
    return p ? 0 : kNoSuchProcedure;
}

uint32_t QueryInCompanion(Interpreter* frame, PmConnection* c, ModuleEntry* module,
                          const char* name, uint32_t ordinal, uint64_t* address) {
    Put64(c->block, kQueryHandle, module->handle);
    Put32(c->block, kQueryOrdinal, ordinal);
    // A zero name address asks the companion to look up by ordinal. A given name is copied into
    // the block and its shared address is sent instead.
    Put32(c->block, kQueryNameAddress, 0);
    if (name) {
        size_t length = strlen(name);
        if (length > kMaxQueryName) return kNameTooLong;
        memcpy(c->block + kQueryName, name, length + 1);
        Put32(c->block, kQueryNameAddress, PmAddress(c->block + kQueryName));
    }
    PmSendRequest(frame, c, REQ_QUERY);
    *address = Get64(c->block, kQueryAddress);
    return Get32(c->block, kQueryResult);
}

}  // namespace

// Works from the text after the last '/' or '\', cut at its last '.'. For example,
// "C:\os2\dll\PMWIN.DLL" gives "PMWIN" and "lib.v1.so" gives "lib.v1".
void ModuleBaseName(const char* name, char* out, uint32_t size) {
    const char* start = name;
    for (const char* p = name; *p; p++)
        if (*p == '/' || *p == '\\') start = p + 1;
    const char* dot = strrchr(start, '.');
    size_t length = dot ? size_t(dot - start) : strlen(start);
    if (length > size - 1) length = size - 1;
    memcpy(out, start, length);
    out[length] = 0;
}

ModuleEntry* FindOrLoadModule(Interpreter* frame, Os2LibState* state, const char* name,
                              bool inCompanion) {
    // strlen + 1 is always enough room, since a base name is never longer than the full name.
    size_t room = strlen(name) + 1;
    char* base = static_cast<char*>(CheckedAlloc(room));
    ModuleBaseName(name, base, uint32_t(room));
    for (ModuleEntry* m = state->modules; m; m = m->next) {
        // Different paths with the same base name share one entry. Modules loaded here and in the
        // companion are kept apart.
        if (m->inCompanion == uint32_t(inCompanion) && SameName(m->name, base)) {
            free(base);
            return m;
        }
    }
    uint64_t handle = 0;
    uint32_t rc = inCompanion ? LoadInCompanion(frame, &state->companion, name, &handle)
                              : LoadHere(name, &handle);
    // On failure nothing is cached, so a later call tries the load again.
    if (rc != 0) {
        free(base);
        RuntimeError(frame, MSG_6200, int(rc), name);
        return nullptr;
    }
    ModuleEntry* entry = static_cast<ModuleEntry*>(CheckedCalloc(1, sizeof(ModuleEntry)));
    entry->handle = handle;
    entry->inCompanion = inCompanion;
    entry->name = base;
    // New entries go to the front of the list, so the newest is found first.
    entry->next = state->modules;
    state->modules = entry;
    return entry;
}

bool QueryProcedure(Interpreter* frame, Os2LibState* state, ModuleEntry* module,
                    const char* name, uint32_t ordinal, uint64_t* address) {
    uint32_t rc = module->inCompanion
                      ? QueryInCompanion(frame, &state->companion, module, name, ordinal, address)
                      : QueryHere(module, name, address);
    if (rc == 0) return true;
    RuntimeError(frame, MSG_6207, int(rc));
    return false;
}

void FreeModules(Os2LibState* state) {
    PmConnection* c = &state->companion;
    // A companion module is freed through the connection only while it is started. If
    // PmRequestQuietly fails it clears started, so later companion entries are only released here.
    while (ModuleEntry* m = state->modules) {
        state->modules = m->next;
        if (!m->inCompanion) {
            ModuleFree(reinterpret_cast<void*>(m->handle));
        } else if (c->started) {
            Put64(c->block, kFreeHandle, m->handle);
            PmRequestQuietly(c, REQ_FREE);
        }
        free(m->name);
        free(m);
    }
}
