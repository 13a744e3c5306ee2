/*
 * Routes time readings through one replaceable table of functions, which starts as the monotonic
 * clock. Seconds come from the counter divided by its frequency, or from the millisecond count
 * when no usable frequency is reported.
 */
#include "platform/clock.h"

#include <time.h>

static bool RealFrequency(int64_t* ticksPerSecond)
{
    timespec res;
    if (clock_getres(CLOCK_MONOTONIC, &res) != 0)
        return false;
    *ticksPerSecond = 1000000000;  // counter is in nanoseconds
    return true;
}

static int64_t RealCounter()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

static uint32_t RealTickCount()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The cast keeps the low 32 bits, so the count wraps after about 49.7 days.
    return uint32_t(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
}

static const TimeSource realSource = {RealFrequency, RealCounter, RealTickCount};
static const TimeSource* currentSource = &realSource;

const TimeSource& CurrentTimeSource() { return *currentSource; }

// Only the pointer is kept, so the source must outlive its installation.
void SetTimeSource(const TimeSource* source) { currentSource = source ? source : &realSource; }

double TimeSourceSeconds()
{
    const TimeSource& source = *currentSource;
    int64_t frequency = 0;
    if (source.queryFrequency(&frequency) && frequency > 0)
        return double(source.queryCounter()) / double(frequency);
    return double(source.tickCountMs()) / 1000.0;
}
