// Clocks and waiting.
#pragma once
#include <cstdint>

struct ClockReading {
    int64_t seconds;
    long nanoseconds;
};

ClockReading WallClockNow();       // calendar time
ClockReading MonotonicClockNow();  // never steps back; for intervals

// Waits `milliseconds`; a signal that arrives meanwhile does not cut it short.
void SleepMilliseconds(int32_t milliseconds);
