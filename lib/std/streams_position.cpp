// Stream position and status: fseek, ftell, rewind, fgetpos, fsetpos,
// clearerr, feof, ferror, fflush; and perror.
#include <cerrno>
#include <climits>
#include <cstring>

#include "reports/errors.h"
#include "lib/core/library.h"
#include "lib/std/stdio_state.h"
#include "lib/std/stream_access.h"
#include "lib/std/streams.h"

namespace {

// Values the script sees for the indicators.
constexpr int32_t EOF_FLAG = 16;
constexpr int32_t ERROR_FLAG = 32;

// An fpos_t value: the position as 4 little-endian bytes.
constexpr int32_t FPOS_BYTES = 4;

// Positions beyond a Kro number read as a failure, as a 32-bit library's
// ftell reported them.
long Position(FILE* stream) {
    // A stream at byte 3,000,000,000 answers -1 with errno set to EOVERFLOW, so ftell and fgetpos
    // fail instead of handing back a wrapped number.
    long at = ftell(stream);
    if (at > INT32_MAX) {
        errno = EOVERFLOW;
        return -1;
    }
    return at;
}

}  // namespace

void LibFseek(Interpreter* frame) {
    FILE* stream = GetFileArg(frame, 0);
    if (!stream) return;
    // The stream comes first and the offset second. Without a third argument, the offset counts
    // from the start.
    VarRef* offset = GetArg(frame, 1, CHECK_NUMERIC);
    if (!offset) return;
    int origin = SEEK_SET;
    if (ArgCount(frame) == 3) {
        VarRef* given = GetArg(frame, 2, CHECK_NUMERIC);
        if (!given) return;
        origin = GetLong(given);
    }
    // The direction record is reset before the seek, whether or not the seek succeeds.
    StreamRepositioned(stream);
    ReturnLong(frame, fseek(stream, GetLong(offset), origin));
}

void LibFtell(Interpreter* frame) {
    FILE* stream = GetFileArg(frame, 0);
    if (stream) ReturnLong(frame, static_cast<int32_t>(Position(stream)));
}

void LibRewind(Interpreter* frame) {
    FILE* stream = GetFileArg(frame, 0);
    if (!stream) return;
    StreamRepositioned(stream);
    rewind(stream);
    // rewind clears the C library's indicator, and this call also clears a refused read, which
    // ferror would otherwise still report.
    ClearStreamError(stream);
}

void LibFgetpos(Interpreter* frame) {
    FILE* stream = GetFileArg(frame, 0);
    if (!stream) return;
    VarRef* position = GetArgRaw(frame, 1);
    // The script's position variable is made a one-dimensional byte array in place before the
    // position is read.
    if (!position || !SetType(position, frame, KRO_BYTE, 1)) return;
    PutByte(position, 0, FPOS_BYTES - 1);
    long at = Position(stream);
    if (at < 0) {
        ReturnLong(frame, 1);
        return;
    }
    uint8_t bytes[FPOS_BYTES];
    // The bytes are stored low byte first: position 74565 (0x12345) is stored as 0x45, 0x23, 0x01,
    // 0x00.
    for (int i = 0; i < FPOS_BYTES; ++i) bytes[i] = static_cast<uint8_t>(at >> (8 * i));
    PutData(position, bytes, 0, FPOS_BYTES);
    ReturnLong(frame, 0);
}

void LibFsetpos(Interpreter* frame) {
    FILE* stream = GetFileArg(frame, 0);
    if (!stream) return;
    VarRef* position = GetArgRaw(frame, 1);
    if (!position) return;
    const uint8_t* bytes = nullptr;
    // Anything but a one-dimensional byte array that reaches at least its fourth element raises
    // 5110 instead of seeking.
    bool valid = position->block->type == KRO_BYTE && RemainingDims(position) == 1 &&
                 GetSpan(position, nullptr) >= FPOS_BYTES - 1 &&
                 GetElementPtr(position, FPOS_BYTES - 1) != nullptr;
    if (valid) bytes = static_cast<const uint8_t*>(GetElementPtr(position, 0));
    if (!bytes) {
        ReportError(frame, MSG_5110);
        return;
    }
    uint32_t at = 0;
    // The bytes are put back together low byte first and read as a signed 32-bit offset. Bytes
    // 0x10, 0, 0, 0 seek to 16, while four 0xFF bytes give -1.
    for (int i = 0; i < FPOS_BYTES; ++i) at |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    StreamRepositioned(stream);
    ReturnLong(frame, fseek(stream, static_cast<int32_t>(at), SEEK_SET));
}

void LibClearerr(Interpreter* frame) {
    FILE* stream = GetFileArg(frame, 0);
    if (stream) ClearStreamError(stream);
}

void LibFeof(Interpreter* frame) {
    FILE* stream = GetFileArg(frame, 0);
    if (stream) ReturnLong(frame, feof(stream) ? EOF_FLAG : 0);
}

void LibFerror(Interpreter* frame) {
    FILE* stream = GetFileArg(frame, 0);
    if (stream) ReturnLong(frame, StreamError(stream) ? ERROR_FLAG : 0);
}

void LibFflush(Interpreter* frame) {
    VarRef* which = GetArgRaw(frame, 0);
    if (!which) return;
    // A null or zero argument flushes every stream, after which either direction may follow on any
    // recorded stream.
    if (IsNullOrZero(which)) {
        AllStreamsFlushed();
        ReturnLong(frame, fflush(nullptr));
        return;
    }
    FILE* stream = GetFileArg(frame, 0);
    if (!stream) return;
    StreamRepositioned(stream);
    ReturnLong(frame, fflush(stream));
}

void LibPerror(Interpreter* frame) {
    // errno is saved before the argument is fetched and converted, since that work could change
    // it.
    int error = errno;
    const char* prefix = nullptr;
    if (ArgCount(frame) == 1) {
        VarRef* given = GetArgRaw(frame, 0);
        if (!given) return;
        // A given prefix is turned into a byte text in the script's own variable. An empty prefix
        // prints only the message.
        if (!IsNullOrZero(given)) {
            if (!SetType(given, frame, KRO_BYTE, 1)) return;
            MakeString(given->block);
            prefix = GetStringPtr(given);
        }
    }
    // Output so far comes first, as it would on a console.
    fflush(stdout);
    if (prefix && prefix[0])
        fprintf(stderr, "%s: %s\n", prefix, strerror(error));
    else
        fprintf(stderr, "%s\n", strerror(error));
}
