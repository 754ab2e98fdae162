// Building the argument image from Kro values and reading the results back
// into them after the call.
#include "lib/os2/argimage.h"

#include <cstring>

#include "reports/errors.h"
#include "host/lowmem.h"
#include "host/modules.h"
#include "lib/core/descriptions.h"
#include "lib/core/library.h"
#include "lib/os2/pmclient.h"
#include "lib/os2/pmprotocol.h"

namespace {

// The only caller passes pmwire::kMaxCallSlots as the unsigned value for %u.
const char* const kTooManySlots =
    "6226: Too many arguments for PMDynamicLink: at most %u argument slots fit in a call.";

// A cell is 8 bytes, though scripts read back 32 bits: a procedure of this
// host that stores a long or an address through it stays inside it.
constexpr uint32_t kCellSize = 8;

uint8_t* NewPlace(Interpreter* frame, PmConnection* companion, const void* source,
                  uint32_t size) {
    if (companion) return PmMakeBlock(frame, companion, source, size);
    // A size of 0 is allocated as 1 byte; FreePlace applies the same rounding, so LowFree gets the
    // size LowAlloc was given.
    uint8_t* place = static_cast<uint8_t*>(LowAlloc(size ? size : 1));
    if (source && size) memcpy(place, source, size);
    return place;
}

void FreePlace(PmConnection* companion, uint8_t* place, uint32_t size, void* copyTo) {
    // A copyTo asks the release to copy size bytes back first; without it, no bytes are copied.
    if (companion) PmReleaseBlock(companion, place, copyTo, copyTo ? size : 0);
    else LowFree(place, size ? size : 1);
}

void AddSlot(ArgImage* image, uint64_t value, uint8_t kind) {
    // values and kinds always grow together, so index i of each describes slot i.
    image->values.push_back(value);
    image->kinds.push_back(kind);
}

void AddPointer(ArgImage* image, const void* p) {
    AddSlot(image, reinterpret_cast<uintptr_t>(p), SLOT_POINTER);
}

bool IsByteArray(const VarRef* ref) {
    // Only a byte block with exactly one dimension left at this reference counts.
    return ref->block->type == KRO_BYTE && RemainingDims(ref) == 1;
}

// The companion works on a copy of the bytes from the reference to the end.
void AddByteArray(Interpreter* frame, PmConnection* companion, ArgImage* image, VarRef* ref) {
    uint8_t* bytes = static_cast<uint8_t*>(GetElementPtr(ref, 0));
    // Without a companion, the procedure gets the array's own storage, so its writes land in place
    // and no after-call entry is needed.
    if (!companion) {
        AddPointer(image, bytes);
        return;
    }
    int32_t highest = GetSpan(ref, nullptr);
    // The length is the highest index plus one: highest 9 gives 10 bytes. A null element pointer
    // or a negative highest gives 0.
    uint32_t length = bytes && highest >= 0 ? uint32_t(highest) + 1 : 0;
    uint8_t* copy = PmMakeBlock(frame, companion, bytes, length);
    // Recording the copy lets FinishArgImage copy it back into the array and release it.
    image->after.push_back({AFTER_BYTES, ref, nullptr, copy, length});
    AddPointer(image, copy);
}

void AddCell(Interpreter* frame, PmConnection* companion, ArgImage* image, VarRef* ref) {
    uint8_t* cell = NewPlace(frame, companion, nullptr, kCellSize);
    image->after.push_back({AFTER_CELL, ref, nullptr, cell, kCellSize});
    AddPointer(image, cell);
}

bool AddStructure(Interpreter* frame, PmConnection* companion, ArgImage* image,
                  VarRef* description, VarRef* data) {
    uint32_t size = 0;
    if (!DescriptionSize(frame, description, &size)) return false;
    uint8_t* buffer = NewPlace(frame, companion, nullptr, size);
    // The buffer is recorded before it is filled, so a failed conversion still leaves it to be
    // freed by FinishArgImage on the failure path.
    image->after.push_back({AFTER_STRUCT, data, description, buffer, size});
    if (!ConvertToBytes(frame, buffer, size, description, data, BigEndianMode(frame)))
        return false;
    AddPointer(image, buffer);
    return true;
}

void AddNumber(ArgImage* image, VarRef* ref) {
    // A float travels as the raw bits of the double. Anything else is sign-extended from its long
    // value, so -1 becomes all 64 bits set.
    if (ref->block->type == KRO_FLOAT) {
        double d = GetFloat(ref);
        uint64_t bits;
        memcpy(&bits, &d, sizeof bits);
        AddSlot(image, bits, SLOT_DOUBLE);
    } else {
        AddSlot(image, uint64_t(int64_t(GetLong(ref))), SLOT_INTEGER);
    }
}

}  // namespace

bool BuildArgImage(Interpreter* frame, uint32_t first, PmConnection* companion,
                   ArgImage* image) {
    uint32_t count = ArgCount(frame);
    for (uint32_t i = first; i < count; i++) {
        VarRef* ref = GetArgRaw(frame, i);
        bool ok = ref != nullptr;
        int type = ok ? int(ref->block->type) : int(KRO_UNKNOWN);
        // A null from GetArgRaw has already raised its error, so only the cleanup below remains.
        if (!ok) {
        } else if (companion && image->values.size() >= pmwire::kMaxCallSlots) {
            // The companion's request holds only so many slots.
            ReportErrorText(frame, kTooManySlots, pmwire::kMaxCallSlots);
            ok = false;
        } else if (IsByteArray(ref)) {
            AddByteArray(frame, companion, image, ref);
        } else if (!IsScalarRef(ref)) {
            RuntimeError(frame, MSG_6203, int(i + 1));
            ok = false;
        } else if (type == KRO_UNKNOWN) {
            // An undefined scalar gets a cell for the procedure to fill; it is read back as a long
            // afterwards.
            AddCell(frame, companion, image, ref);
        } else if (type == KRO_STRUCT) {
            // A structure takes two arguments, the description and then its data; ++i keeps the
            // loop from treating the data as an argument of its own.
            VarRef* data = GetArgRaw(frame, ++i);
            ok = data && AddStructure(frame, companion, image, ref, data);
        } else {
            AddNumber(image, ref);
        }
        if (!ok) {
            // On any failure, everything placed so far is released with called false, so nothing
            // is read back.
            FinishArgImage(frame, companion, image, false);
            return false;
        }
    }
    return true;
}

void FinishArgImage(Interpreter* frame, PmConnection* companion, ArgImage* image, bool called) {
    bool bigEndian = called && BigEndianMode(frame);
    for (AfterCall& a : image->after) {
        // The status is checked again for each entry, so an error raised while reading one entry
        // back stops the read-back of later entries, which are still freed.
        bool readBack = called && frame->status == STATUS_RUNNING;
        if (a.kind == AFTER_BYTES) {
            uint8_t* bytes = static_cast<uint8_t*>(GetElementPtr(a.target, 0));
            // Only a companion call records byte entries; the shared copy is released into the
            // array's current storage.
            FreePlace(companion, a.place, a.size, readBack ? bytes : nullptr);
            continue;
        }
        if (readBack && a.kind == AFTER_CELL) {
            int32_t value;
            // Only the first 4 of the cell's 8 bytes are read, as a 32-bit long in the host's byte
            // order.
            memcpy(&value, a.place, sizeof value);
            if (SetType(a.target, frame, KRO_INT, 0)) SetLong(a.target, value);
        } else if (readBack && a.kind == AFTER_STRUCT) {
            ConvertFromBytes(frame, a.target, a.place, a.description, bigEndian);
        }
        FreePlace(companion, a.place, a.size, nullptr);
    }
    // Clearing the list keeps a second call of this function from freeing the same places again.
    image->after.clear();
}
