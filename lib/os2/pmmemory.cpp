// PMInfo, PMpeek and PMpoke: the companion's identity, and bytes read from
// or written to its memory through data descriptions.
#include "reports/errors.h"
#include "lib/core/descriptions.h"
#include "lib/core/library.h"
#include "lib/os2/os2builtins.h"
#include "lib/os2/pmclient.h"
#include "lib/os2/pmprotocol.h"

using namespace pmwire;

namespace {

// The companion copies through checked access, so a bad address gives this
// instead of ending the companion.
const char* const kNotAccessible = "5118: Memory at address %08X (%u bytes) is not accessible.";

// The unsigned value is stored as a signed 32-bit integer member, so a value of 0x80000000 or
// above reads back negative.
void SetMember(VarRef* structure, const char* name, uint32_t value) {
    SetLong(FindMember(GetMembers(structure), name, 1, KRO_INT, 0), int32_t(value));
}

// The description argument, or a temporary UWORD8 (set in *made).
VarRef* DescriptionArg(Interpreter* frame, uint32_t index, VarRef** made) {
    *made = nullptr;
    // A missing description defaults to a one-byte unsigned value; only that temporary is handed
    // back through *made for the caller to free, never a passed argument.
    if (ArgCount(frame) > index) return GetArgRaw(frame, index);
    *made = NewLong(UWORD8);
    return *made;
}

bool CopyInCompanion(Interpreter* frame, PmConnection* c, uint32_t destination,
                     uint32_t source, uint32_t size, uint32_t address) {
    Put32(c->block, kCopyDestination, destination);
    Put32(c->block, kCopySource, source);
    Put32(c->block, kCopyCount, size);
    // Cleared before sending, so only the companion's answer of 1 marks success; a field left at 0
    // reports 5118 with the caller's address and size.
    Put32(c->block, kCopyDone, 0);
    PmSendRequest(frame, c, REQ_COPY);
    if (Get32(c->block, kCopyDone)) return true;
    ReportErrorText(frame, kNotAccessible, address, size);
    return false;
}

void Peek(Interpreter* frame, PmConnection* c, uint32_t address, VarRef* description) {
    uint32_t size = 0;
    // When the size cannot be found or the companion does not start, the call ends before any
    // block is made.
    if (!DescriptionSize(frame, description, &size) || !PmEnsureStarted(frame, c)) return;
    uint8_t* block = PmMakeBlock(frame, c, nullptr, size);
    // The block's region address is the copy's destination, which the companion can write because
    // the region lies at the same address in both processes.
    if (CopyInCompanion(frame, c, PmAddress(block), address, size, address)) {
        VarRef* result = NewVar(KRO_UNKNOWN, 0);
        if (ConvertFromBytes(frame, result, block, description, BigEndianMode(frame)))
            ReturnVar(frame, result, RESULT_HANDED);
        else
            FreeVar(result);
    }
    // Reached on success and on failure alike, so the block never outlives the call.
    PmReleaseBlock(c, block, nullptr, 0);
}

void Poke(Interpreter* frame, PmConnection* c, uint32_t address, VarRef* value,
          VarRef* description) {
    uint32_t size = 0;
    if (!DescriptionSize(frame, description, &size) || !PmEnsureStarted(frame, c)) return;
    uint8_t* block = PmMakeBlock(frame, c, nullptr, size);
    // Bytes are converted first, so a value that does not fit its description sends no request; on
    // success the result is the address just past the written bytes, e.g. 0x1000 with 4 bytes
    // gives 0x1004.
    if (ConvertToBytes(frame, block, size, description, value, BigEndianMode(frame)) &&
        CopyInCompanion(frame, c, address, PmAddress(block), size, address))
        ReturnLong(frame, int32_t(address + size));
    PmReleaseBlock(c, block, nullptr, 0);
}

}  // namespace

void LibPMInfo(Interpreter* frame) {
    PmConnection* c = &SystemState(frame)->companion;
    // The identity fields are read from the connection only after the companion is known to be
    // started.
    if (!PmEnsureStarted(frame, c)) return;
    VarRef* info = NewVar(KRO_STRUCT, 0);
    SetMember(info, "Process", c->process);
    SetMember(info, "Thread", c->thread);
    SetMember(info, "Session", c->session);
    SetMember(info, "WinHandle", c->window);
    SetMember(info, "SwitchHandle", c->switchHandle);
    SetMember(info, "hab", c->hab);
    ReturnVar(frame, info, RESULT_HANDED);
}

void LibPMpeek(Interpreter* frame) {
    VarRef* address = GetArg(frame, 0, CHECK_NUMERIC);
    if (!address) return;
    VarRef* made = nullptr;
    VarRef* description = DescriptionArg(frame, 1, &made);
    // With a null description no read happens, but a temporary made above is still freed.
    if (description)
        Peek(frame, &SystemState(frame)->companion, uint32_t(GetLong(address)), description);
    if (made) FreeVar(made);
}

void LibPMpoke(Interpreter* frame) {
    VarRef* address = GetArg(frame, 0, CHECK_NUMERIC);
    // The value is fetched only once the address argument has passed its check.
    VarRef* value = address ? GetArgRaw(frame, 1) : nullptr;
    if (!value) return;
    VarRef* made = nullptr;
    VarRef* description = DescriptionArg(frame, 2, &made);
    if (description)
        Poke(frame, &SystemState(frame)->companion, uint32_t(GetLong(address)), value,
             description);
    if (made) FreeVar(made);
}
