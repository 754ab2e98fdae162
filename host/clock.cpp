// Clocks and waiting, over the POSIX clock calls.
#include "host/clock.h"
#include <cerrno>
#include <ctime>

static ClockReading Read(clockid_t clock) {
    timespec now;
    clock_gettime(clock, &now);
    return {static_cast<int64_t>(now.tv_sec), now.tv_nsec};
}

ClockReading WallClockNow() { return Read(CLOCK_REALTIME); }

ClockReading MonotonicClockNow() { return Read(CLOCK_MONOTONIC); }

void SleepMilliseconds(int32_t milliseconds) {
    timespec wait{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}
