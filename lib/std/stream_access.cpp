// Stream access: the direction each stream allows and the last one used.
// Reading a write-only stream, or input straight after output on an update
// stream, is undefined in the C library (and corrupts its buffers here), so
// every built-in that moves bytes asks first.
#include "lib/std/stream_access.h"
#include <cerrno>
#include <cstring>
#include <unordered_map>
#include "host/signals.h"
#include "host/terminal.h"

namespace {

enum : unsigned char { CAN_READ = 1, CAN_WRITE = 2 };
enum class LastUse : unsigned char { NONE, READ, WRITE };

struct StreamUse {
    unsigned char access;
    LastUse last;
    // A read refused for the direction: the C library would have set the
    // stream's error indicator, so ferror must see one until it is cleared.
    bool readRefused;
};

// Keyed by the C stream: the standard streams are shared by every instance,
// so the record belongs to the stream, not to a file variable; process-wide
// (listed in lib/std/process_state.h).
std::unordered_map<FILE*, StreamUse>& Uses() {
    static std::unordered_map<FILE*, StreamUse> uses;
    return uses;
}

// Streams never recorded are the process's own, as the process got them.
StreamUse& UseOf(FILE* stream) {
    auto found = Uses().find(stream);
    if (found != Uses().end()) return found->second;
    unsigned char access = stream == stdin ? CAN_READ : CAN_WRITE;
    return Uses()[stream] = StreamUse{access, LastUse::NONE, false};
}

}  // namespace

void RecordStreamMode(FILE* stream, const char* mode) {
    unsigned char access = mode[0] == 'r' ? CAN_READ : CAN_WRITE;
    if (strchr(mode, '+')) access = CAN_READ | CAN_WRITE;
    Uses()[stream] = StreamUse{access, LastUse::NONE, false};
}

void ForgetStream(FILE* stream) { Uses().erase(stream); }

bool BeginRead(FILE* stream) {
    StreamUse& use = UseOf(stream);
    if (!(use.access & CAN_READ)) {
        use.readRefused = true;
        errno = EBADF;
        return false;
    }
    if (use.last == LastUse::WRITE) fflush(stream);
    use.last = LastUse::READ;
    // Line input wants echo and editing back after a getch left keys raw.
    if (stream == stdin) RestoreTerminal();
    return true;
}

void BeginWrite(FILE* stream) {
    StreamUse& use = UseOf(stream);
    if (!(use.access & CAN_WRITE)) return;
    if (use.last == LastUse::READ) fseek(stream, 0, SEEK_CUR);
    use.last = LastUse::WRITE;
}

namespace {

// True when the read failed only because a signal came; the error indicator
// it set is cleared.
bool Interrupted(FILE* stream) {
    if (!ferror(stream) || errno != EINTR) return false;
    clearerr(stream);
    return true;
}

}  // namespace

int ReadByte(FILE* stream) {
    if (StopRequested()) return EOF;  // a signal just before the wait
    for (;;) {
        int c = getc(stream);
        if (c != EOF || !Interrupted(stream) || StopRequested()) return c;
    }
}

size_t ReadBlock(void* buffer, size_t size, FILE* stream) {
    size_t got = 0;
    while (got < size && !StopRequested()) {
        got += fread(static_cast<char*>(buffer) + got, 1, size - got, stream);
        if (got == size || !Interrupted(stream) || StopRequested()) break;
    }
    return got;
}

void StreamRepositioned(FILE* stream) { UseOf(stream).last = LastUse::NONE; }

bool StreamError(FILE* stream) { return ferror(stream) || UseOf(stream).readRefused; }

void ClearStreamError(FILE* stream) {
    clearerr(stream);
    UseOf(stream).readRefused = false;
}

void AllStreamsFlushed() {
    for (auto& entry : Uses()) entry.second.last = LastUse::NONE;
}
