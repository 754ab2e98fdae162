// Bytes of standard input for the key readers: through the C stream, so that
// keys and line reads of a script share one buffer, with a wait that a
// signal cuts short and a queue of bytes read ahead and given back.
#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <unistd.h>
#include "host/terminal.h"
#include "host/process_state.h"

namespace {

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
    int b = TheTerminal.queued[TheTerminal.queueStart];
    TheTerminal.queueStart = (TheTerminal.queueStart + 1) % TerminalRecord::kQueueSize;
    TheTerminal.queueCount--;
    return b;
}

}  // namespace

int ReadInputByte(int timeoutMs) {
    if (TheTerminal.queueCount > 0) return TakeQueued();
    int ready = WaitReadable(timeoutMs);
    if (ready != 1) return ready;
    int c = getc(stdin);
    if (c != EOF) return c;
    bool interrupted = ferror(stdin) && errno == EINTR;
    clearerr(stdin);
    return interrupted ? INPUT_INTERRUPTED : INPUT_EOF;
}

void UnreadInputBytes(const uint8_t* bytes, int count) {
    for (int i = count - 1; i >= 0 && TheTerminal.queueCount < TerminalRecord::kQueueSize; i--) {
        TheTerminal.queueStart = (TheTerminal.queueStart + TerminalRecord::kQueueSize - 1) % TerminalRecord::kQueueSize;
        TheTerminal.queued[TheTerminal.queueStart] = bytes[i];
        TheTerminal.queueCount++;
    }
}

bool InputWaiting() {
    if (TheTerminal.queueCount > 0 || StreamHasBuffered()) return true;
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
