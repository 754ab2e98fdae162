// Serving one request of the interpreter: procedure calls, memory copies,
// module loading, freeing and procedure lookup, all in this process.
#include <cstring>
#include <vector>

#include "host/modules.h"
#include "host/sharedmem.h"
#include "lib/os2/pmprotocol.h"
#include "pmcompanion/companion.h"

using namespace pmwire;

namespace {

void CallFlat(uint8_t* block) {
    uint32_t count = Get32(block, kCallCount);
    uint64_t address = Get64(block, kCallAddress);
    if (count > kMaxCallSlots || address == 0) {   // never read past the block
        Put32(block, kCallResult, 0);
        return;
    }
    std::vector<uint64_t> values(count);
    std::vector<uint8_t> kinds(count);
    if (count) {
        memcpy(values.data(), block + kCallSlots, 8 * size_t(count));
        memcpy(kinds.data(), block + kCallSlots + 8 * count, count);
    }
    uint64_t result = CallProcedure(reinterpret_cast<void*>(address), values.data(),
                                    kinds.data(), count);
    Put32(block, kCallResult, uint32_t(result));
}

void Copy(uint8_t* block) {
    bool done = CopyMemoryChecked(Get32(block, kCopyDestination), Get32(block, kCopySource),
                                  Get32(block, kCopyCount));
    Put32(block, kCopyDone, done ? 1 : 0);
}

// A text field of the block, or null when it is not ended inside the block.
const char* BlockText(uint8_t* block, uint32_t at) {
    const char* text = reinterpret_cast<const char*>(block + at);
    return memchr(text, 0, kBlockSize - at) ? text : nullptr;
}

void Load(uint8_t* block) {
    const char* name = BlockText(block, kLoadName);
    void* module = name ? ModuleLoad(name) : nullptr;
    Put64(block, kLoadHandle, reinterpret_cast<uintptr_t>(module));
    Put32(block, kLoadResult, module ? 0 : kLoadFailed);
}

// The name's address must be the block's own name field: nothing else of
// this process is read on the interpreter's say.
void Query(uint8_t* block) {
    uint32_t nameAddress = Get32(block, kQueryNameAddress);
    void* module = reinterpret_cast<void*>(Get64(block, kQueryHandle));
    void* procedure = nullptr;
    uint32_t rc = kNoOrdinals;
    if (nameAddress != 0) {
        bool inBlock = nameAddress == uint32_t(reinterpret_cast<uintptr_t>(block + kQueryName));
        const char* name = inBlock ? BlockText(block, kQueryName) : nullptr;
        procedure = name ? ModuleProcedure(module, name) : nullptr;
        rc = procedure ? 0 : kNoSuchProcedure;
    }
    Put64(block, kQueryAddress, reinterpret_cast<uintptr_t>(procedure));
    Put32(block, kQueryResult, rc);
}

}  // namespace

bool ServeRequest(uint8_t* block) {
    switch (block[kCode]) {
    case REQ_CALL32: CallFlat(block); return true;
    case REQ_CALL16: Put32(block, kCallResult, 0); return true;   // no 16-bit code here
    case REQ_COPY: Copy(block); return true;
    case REQ_RELEASE: return true;   // blocks are parts of the one mapped region
    case REQ_LOAD: Load(block); return true;
    case REQ_FREE: ModuleFree(reinterpret_cast<void*>(Get64(block, kFreeHandle))); return true;
    case REQ_QUERY: Query(block); return true;
    default: return false;           // quit, and every unknown code
    }
}
