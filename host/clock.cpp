// Clocks and waiting, over the POSIX clock calls.
#include "host/clock.h"
#include <cerrno>
#include <ctime>
#include "host/signals.h"

static ClockReading Read(clockid_t clock) {
    timespec now;
    clock_gettime(clock, &now);
    return {static_cast<int64_t>(now.tv_sec), now.tv_nsec};
}

ClockReading WallClockNow() { return Read(CLOCK_REALTIME); }

ClockReading MonotonicClockNow() { return Read(CLOCK_MONOTONIC); }

void SleepMilliseconds(int32_t milliseconds) {
    timespec wait{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    // A break or termination request ends the wait: the program stops at its
    // next statement, not when the sleep would have ended.
    while (!BreakRequested && !TerminateRequested && nanosleep(&wait, &wait) != 0 &&
           errno == EINTR) {
    }
}
