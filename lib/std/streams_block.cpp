// Block I/O by data description: fread and fwrite convert between Kro
// values and the bytes of a stream as the BLOb functions do.
#include <cstdlib>

#include "lib/core/descriptions.h"
#include "reports/errors.h"
#include "lib/core/library.h"
#include "lib/std/stdio_state.h"
#include "lib/std/stream_access.h"
#include "lib/std/streams.h"

namespace {

// Everything fread and fwrite check before moving bytes: the stream
// (argument 2), the size of the description (argument 1) and the value
// (argument 0). An empty description answers 0 at once. False when nothing
// is left to do (after a raised error or that answer).
struct BlockCall {
    FILE* stream = nullptr;
    VarRef* description = nullptr;
    VarRef* value = nullptr;
    uint32_t size = 0;
};

bool PrepareBlockCall(Interpreter* frame, BlockCall* call) {
    call->stream = GetFileArg(frame, 2);
    if (!call->stream) return false;
    call->description = GetArgRaw(frame, 1);
    if (!call->description || !DescriptionSize(frame, call->description, &call->size)) return false;
    if (call->size == 0) {
        ReturnLong(frame, 0);
        return false;
    }
    call->value = GetArgRaw(frame, 0);
    return call->value != nullptr;
}

uint8_t* NewBuffer(uint32_t size) { return static_cast<uint8_t*>(CheckedCalloc(size, 1)); }

}  // namespace

void LibFwrite(Interpreter* frame) {
    BlockCall call;
    if (!PrepareBlockCall(frame, &call)) return;
    FILE* stream = call.stream;
    VarRef* description = call.description;
    uint32_t size = call.size;
    VarRef* source = call.value;
    uint8_t* bytes = NewBuffer(size);
    if (ConvertToBytes(frame, bytes, size, description, source, BigEndianMode(frame))) {
        BeginWrite(stream);
        size_t written = fwrite(bytes, 1, size, stream);
        if (IsInteractiveOutput(stream)) fflush(stream);
        if (IsByteCount(description))
            ReturnLong(frame, static_cast<int32_t>(written));
        else
            ReturnLong(frame, written == size ? 1 : 0);
    }
    free(bytes);
}

void LibFread(Interpreter* frame) {
    BlockCall call;
    if (!PrepareBlockCall(frame, &call)) return;
    FILE* stream = call.stream;
    VarRef* description = call.description;
    uint32_t size = call.size;
    VarRef* destination = call.value;
    uint8_t* bytes = NewBuffer(size);
    size_t got = BeginRead(stream) ? ReadBlock(bytes, size, stream) : 0;
    bool byteCount = IsByteCount(description);
    int32_t result = byteCount ? static_cast<int32_t>(got) : (got == size ? 1 : 0);
    bool ok = result == 0 ||
              ConvertFromBytes(frame, destination, bytes, description, BigEndianMode(frame),
                               byteCount ? static_cast<int64_t>(got) : -1);
    free(bytes);
    if (ok) ReturnLong(frame, result);
}
