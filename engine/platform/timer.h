#pragma once
#include <cstdint>

// Elapsed milliseconds from the high-resolution counter, with a millisecond
// tick-count fallback. Start must run before ElapsedMs or Reset.
class Timer {
public:
    int32_t highResolution;
    int64_t startCount;
    float secondsPerTick;

    Timer() : highResolution(1), startCount(0), secondsPerTick(0.0f) {}

    void Start();
    void Reset();
    double ElapsedMs() const;
};
