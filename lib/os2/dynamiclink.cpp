// DynamicLink and PMDynamicLink: checking the leading arguments, finding
// the procedure, and calling it here or inside the companion.
#include <cstring>

#include "reports/errors.h"
#include "host/modules.h"
#include "lib/core/library.h"
#include "lib/os2/argimage.h"
#include "lib/os2/modulecache.h"
#include "lib/os2/os2builtins.h"
#include "lib/os2/pmclient.h"
#include "lib/os2/pmprotocol.h"

using namespace pmwire;

namespace {

// The only bit sizes and calling conventions that ReadTarget accepts; each is matched by exact
// equality.
constexpr int32_t kBit16 = 16, kBit32 = 32;
constexpr int32_t kCdecl = 55, kStdcall = 66, kPascal = 77;

const char* const kNo16Bit =
    "6210: 16-bit procedures and call gates are not available on this system.";

// gateForm is set when the first argument is a number rather than a module name. firstArgument is
// the index of the first argument passed on to the procedure.
struct CallTarget {
    bool gateForm;
    const char* module;
    const char* procedure;   // null: by ordinal
    uint32_t ordinal;
    int32_t convention;
    uint32_t firstArgument;
};

// The leading arguments, examined in the order that decides which error a
// call with several faults gives: the form, the bit size, the convention,
// the procedure, the module name.
bool ReadTarget(Interpreter* frame, CallTarget* t) {
    VarRef* head = GetArgRaw(frame, 0);
    if (!head) return false;
    // A numeric scalar in first place selects the gate form. Anything else must be the module name
    // as text, or GetArg raises its own error.
    t->gateForm = IsScalarRef(head) && IsNumeric(head);
    VarRef* module = t->gateForm ? head : GetArg(frame, 0, CHECK_TEXT);
    if (!module) return false;
    // The bit size follows the leading argument or arguments. In gate form it sits at index 1, so
    // the procedure's arguments start at 3. With a module and a procedure it sits at 2, so they
    // start at 4.
    uint32_t at = t->gateForm ? 1 : 2;
    VarRef* bits = GetArg(frame, at, CHECK_NUMERIC);
    if (!bits) return false;
    if (GetLong(bits) != kBit32 && GetLong(bits) != kBit16) {
        RuntimeError(frame, MSG_6204);
        return false;
    }
    VarRef* convention = GetArg(frame, at + 1, CHECK_NUMERIC);
    if (!convention) return false;
    t->convention = GetLong(convention);
    if (t->convention != kCdecl && t->convention != kStdcall && t->convention != kPascal) {
        RuntimeError(frame, MSG_6205);
        return false;
    }
    t->firstArgument = at + 2;
    t->module = nullptr;
    t->procedure = nullptr;
    t->ordinal = 0;
    if (!t->gateForm) {
        VarRef* procedure = GetArgRaw(frame, 1);
        if (!procedure) return false;
        // A one-dimensional byte array names the procedure as text. Any other value is read as a
        // number and used as an ordinal.
        bool byName = procedure->block->type == KRO_BYTE && RemainingDims(procedure) == 1;
        procedure = GetArg(frame, 1, byName ? CHECK_TEXT : CHECK_NUMERIC);
        if (!procedure) return false;
        if (byName) t->procedure = GetStringPtr(procedure);
        else t->ordinal = uint32_t(GetLong(procedure));
        t->module = GetStringPtr(module);
    }
    // No segmented 16-bit environment here: no far calls, no call gates.
    if (t->gateForm || GetLong(bits) == kBit16) {
        ReportErrorText(frame, "%s", kNo16Bit);
        return false;
    }
    return true;
}

// Writes the address, the two convention flags and the count into the request block. Then come n
// 8-byte values followed by n kind bytes: for n = 3 the values take kCallSlots to +24 and the
// kinds +24 to +27.
uint64_t CallInCompanion(Interpreter* frame, PmConnection* c, uint64_t address,
                         int32_t convention, const ArgImage& image) {
    uint32_t n = uint32_t(image.values.size());
    Put64(c->block, kCallAddress, address);
    Put32(c->block, kCallPascal, convention == kPascal);
    Put32(c->block, kCallCdecl, convention == kCdecl);
    Put32(c->block, kCallCount, n);
    if (n) {
        memcpy(c->block + kCallSlots, image.values.data(), 8 * size_t(n));
        memcpy(c->block + kCallSlots + 8 * n, image.kinds.data(), n);
    }
    PmSendRequest(frame, c, REQ_CALL32);
    // Only 32 bits of the companion's result are read back.
    return Get32(c->block, kCallResult);
}

void DynamicLinkIn(Interpreter* frame, bool inCompanion) {
    CallTarget target;
    if (!ReadTarget(frame, &target)) return;
    Os2LibState* state = SystemState(frame);
    PmConnection* companion = inCompanion ? &state->companion : nullptr;
    // The companion is started before any module lookup, because the module is loaded inside it.
    if (companion && !PmEnsureStarted(frame, companion)) return;
    ModuleEntry* module = FindOrLoadModule(frame, state, target.module, inCompanion);
    uint64_t address = 0;
    if (!module ||
        !QueryProcedure(frame, state, module, target.procedure, target.ordinal, &address))
        return;
    ArgImage image;
    if (!BuildArgImage(frame, target.firstArgument, companion, &image)) return;
    uint64_t result =
        companion ? CallInCompanion(frame, companion, address, target.convention, image)
                  : CallProcedure(reinterpret_cast<void*>(address), image.values.data(),
                                  image.kinds.data(), uint32_t(image.values.size()));
    // Runs after the call on both paths, with the same companion pointer (or null) that built the
    // image.
    FinishArgImage(frame, companion, &image, true);
    // The result is cut to its low 32 bits and returned as a signed number, so 0xFFFFFFFF comes
    // back as -1.
    ReturnLong(frame, int32_t(uint32_t(result)));
}

}  // namespace

void LibDynamicLink(Interpreter* frame) { DynamicLinkIn(frame, false); }

void LibPMDynamicLink(Interpreter* frame) { DynamicLinkIn(frame, true); }
