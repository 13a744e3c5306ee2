/*
 * Measures time since the last Start or Reset. Start picks the counter or the millisecond tick
 * count, and the other methods follow that choice through highResolution, since startCount is in
 * the chosen source's units.
 */
#include "platform/timer.h"

#include "platform/clock.h"

void Timer::Start()
{
    const TimeSource& source = CurrentTimeSource();
    int64_t frequency = 0;
    if (source.queryFrequency(&frequency) && frequency > 0) {
        startCount = source.queryCounter();
        secondsPerTick = float(1.0 / double(frequency));
    } else {
        highResolution = 0;
        startCount = int64_t(source.tickCountMs());
    }
}

void Timer::Reset()
{
    const TimeSource& source = CurrentTimeSource();
    if (highResolution)
        startCount = source.queryCounter();
    else
        startCount = int64_t(source.tickCountMs());
}

double Timer::ElapsedMs() const
{
    const TimeSource& source = CurrentTimeSource();
    if (highResolution) {
        int64_t ticks = source.queryCounter() - startCount;
        return double(ticks) * double(secondsPerTick) * 1000.0;
    }
    // Unsigned difference of the low 32 bits: one wrap of the tick count is absorbed.
    uint32_t elapsed = source.tickCountMs() - uint32_t(startCount);
    // A start of 0xFFFFFFF0 and a tick count of 0x10 give 32 ms.
    return double(elapsed);
}
