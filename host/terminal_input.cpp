// Bytes of standard input for the key readers: through the C stream, so that
// keys and line reads of a script share one buffer, with a wait that a
// signal cuts short and a queue of bytes read ahead and given back.
#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <unistd.h>
#include "host/terminal.h"

namespace {

// Bytes looked at and given back (an escape sequence that turned out to be
// none, keys typed while the terminal answered a cursor query).
constexpr int kQueueSize = 256;
uint8_t queued[kQueueSize];
int queueStart = 0, queueCount = 0;

// The C stream holds bytes it has read but not handed out. glibc exposes its
// buffer pointers; there is no portable way to ask.
bool StreamHasBuffered() { return stdin->_IO_read_ptr < stdin->_IO_read_end; }

// INPUT_TIMEOUT, INPUT_INTERRUPTED, or 1 when a read will not block.
int WaitReadable(int timeoutMs) {
    if (StreamHasBuffered()) return 1;
    pollfd p = {STDIN_FILENO, POLLIN, 0};
    int n = poll(&p, 1, timeoutMs);
    if (n < 0) return errno == EINTR ? INPUT_INTERRUPTED : INPUT_EOF;
    return n == 0 ? INPUT_TIMEOUT : 1;
}

int TakeQueued() {
    int b = queued[queueStart];
    queueStart = (queueStart + 1) % kQueueSize;
    queueCount--;
    return b;
}

}  // namespace

int ReadInputByte(int timeoutMs) {
    if (queueCount > 0) return TakeQueued();
    int ready = WaitReadable(timeoutMs);
    if (ready != 1) return ready;
    int c = getc(stdin);
    if (c != EOF) return c;
    bool interrupted = ferror(stdin) && errno == EINTR;
    clearerr(stdin);
    return interrupted ? INPUT_INTERRUPTED : INPUT_EOF;
}

void UnreadInputBytes(const uint8_t* bytes, int count) {
    for (int i = count - 1; i >= 0 && queueCount < kQueueSize; i--) {
        queueStart = (queueStart + kQueueSize - 1) % kQueueSize;
        queued[queueStart] = bytes[i];
        queueCount++;
    }
}

bool InputWaiting() {
    if (queueCount > 0 || StreamHasBuffered()) return true;
    if (WaitReadable(0) != 1) return false;
    // Readable may mean the end of the input: only a byte in hand tells.
    int c = getc(stdin);
    if (c == EOF) {
        clearerr(stdin);
        return false;
    }
    uint8_t b = static_cast<uint8_t>(c);
    UnreadInputBytes(&b, 1);
    return true;
}
