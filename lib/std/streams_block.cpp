// Block I/O by data description: fread and fwrite convert between Kro
// values and the bytes of a stream as the BLOb functions do.
#include <cstdlib>

#include "lib/core/descriptions.h"
#include "frontend/errors.h"
#include "lib/core/library.h"
#include "lib/std/stdio_state.h"
#include "lib/std/streams.h"

namespace {

// The stream (argument 2) and the size of the description (argument 1);
// false after a raised error.
bool StreamAndSize(Interpreter* frame, FILE** stream, VarRef** description, uint32_t* size) {
    *stream = GetFileArg(frame, 2);
    if (!*stream) return false;
    *description = GetArgRaw(frame, 1);
    return *description && DescriptionSize(frame, *description, size);
}

uint8_t* NewBuffer(uint32_t size) { return static_cast<uint8_t*>(CheckedCalloc(size, 1)); }

}  // namespace

void LibFwrite(Interpreter* frame) {
    FILE* stream = nullptr;
    VarRef* description = nullptr;
    uint32_t size = 0;
    if (!StreamAndSize(frame, &stream, &description, &size)) return;
    if (size == 0) {
        ReturnLong(frame, 0);
        return;
    }
    VarRef* source = GetArgRaw(frame, 0);
    if (!source) return;
    uint8_t* bytes = NewBuffer(size);
    if (ConvertToBytes(frame, bytes, size, description, source, BigEndianMode(frame))) {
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
    FILE* stream = nullptr;
    VarRef* description = nullptr;
    uint32_t size = 0;
    if (!StreamAndSize(frame, &stream, &description, &size)) return;
    if (size == 0) {
        ReturnLong(frame, 0);
        return;
    }
    VarRef* destination = GetArgRaw(frame, 0);
    if (!destination) return;
    uint8_t* bytes = NewBuffer(size);
    size_t got = fread(bytes, 1, size, stream);
    bool byteCount = IsByteCount(description);
    int32_t result = byteCount ? static_cast<int32_t>(got) : (got == size ? 1 : 0);
    bool ok = result == 0 ||
              ConvertFromBytes(frame, destination, bytes, description, BigEndianMode(frame),
                               byteCount ? static_cast<int64_t>(got) : -1);
    free(bytes);
    if (ok) ReturnLong(frame, result);
}
