#pragma once
#include <cstdint>

// Where every Timer of the engine reads its time. The real source is the
// monotonic clock; a caller may install another (a frame clock that advances
// only when told to, or a counter of its own, e.g. to drive a 32-bit
// tick-count wrap).
struct TimeSource {
    bool (*queryFrequency)(int64_t* ticksPerSecond);  // false: no high-resolution counter
    int64_t (*queryCounter)();
    uint32_t (*tickCountMs)();                         // millisecond tick count, wraps at 2^32
};

const TimeSource& CurrentTimeSource();
void SetTimeSource(const TimeSource* source);  // null restores the real clock

// The installed source's reading in seconds (the counter, or the tick count
// where there is no counter), for clocks that are not Timers.
double TimeSourceSeconds();
