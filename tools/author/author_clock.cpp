/*
 * Keeps a counter that follows real time from a stored base, or stands at that base while paused.
 * Installing it sets the base and makes the counter the source that Timers read. Pausing and
 * resuming move the base to the current reading, so the count goes on without a jump.
 */
#include "author_clock.h"

#include "platform/clock.h"
#include "platform/frame_clock.h"

#include <cmath>
#include <time.h>

namespace {

const int64_t kTicksPerSecond = FRAME_CLOCK_TICKS_PER_SECOND;

int64_t baseCounter = 0;  // the reading when the clock last started or stopped
int64_t baseRealNs = 0;   // the real time then
bool paused = true;

int64_t RealNs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool Frequency(int64_t* ticksPerSecond)
{
    *ticksPerSecond = kTicksPerSecond;
    return true;
}

int64_t Counter() { return AuthorClockCounter(); }

uint32_t TickCount() { return uint32_t((unsigned __int128)AuthorClockCounter() * 1000u >> 32); }

const TimeSource authorSource = {Frequency, Counter, TickCount};

}  // namespace

int64_t AuthorClockCounter()
{
    if (paused)
        return baseCounter;
    int64_t ns = RealNs() - baseRealNs;
    // The product needs 128 bits: nanoseconds times 2^32 overflow 64 bits after about 2.1 seconds.
    return baseCounter + int64_t((__int128)ns * kTicksPerSecond / 1000000000);
}

double AuthorClockSeconds() { return double(AuthorClockCounter()) / double(kTicksPerSecond); }

void AuthorClockInstall(int64_t counter, bool pausedNow)
{
    baseCounter = counter;
    baseRealNs = RealNs();
    paused = pausedNow;
    SetTimeSource(&authorSource);
}

void AuthorClockSetPaused(bool pausedNow)
{
    if (pausedNow == paused)
        return;
    // Read before baseRealNs and paused change, since the reading is worked out from both.
    baseCounter = AuthorClockCounter();
    baseRealNs = RealNs();
    paused = pausedNow;
}

uint64_t FrameNearest(double seconds)
{
    return seconds > 0.0 ? uint64_t(std::llround(seconds * AUTHOR_FRAMES_PER_SECOND)) : 0;
}
