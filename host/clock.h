// Clocks and waiting.
#pragma once
#include <cstdint>

struct ClockReading {
    int64_t seconds;
    long nanoseconds;
};

ClockReading WallClockNow();       // calendar time
ClockReading MonotonicClockNow();  // never steps back; for intervals

// Waits `milliseconds`, or less when a break or termination is requested.
void SleepMilliseconds(int32_t milliseconds);
