#include "platform/frame_clock.h"

#include "platform/clock.h"

// The counter runs at 2^32 ticks per second. A power of two keeps the
// Timer's float secondsPerTick (1 / frequency) exact, so a Timer reading is
// the counter difference scaled without error; the counter itself is
// n * 2^32 / fps rounded to the nearest tick, less than a quarter of a
// nanosecond off. Every Timer reading then rounds to the same float as the
// exact n * 1000 / fps milliseconds. (A frequency of fps * K would make the
// counter exact but 1 / (fps * K) inexact as a float, which puts readings
// one float step off for many frame rates.) 2^63 ticks last 68 years.
static const int64_t kTicksPerSecond = FRAME_CLOCK_TICKS_PER_SECOND;

static bool active = false;
static uint32_t fps = 0;
static uint64_t frame = 0;

static bool FrameFrequency(int64_t* ticksPerSecond)
{
    *ticksPerSecond = kTicksPerSecond;
    return true;
}

int64_t FrameClockCounterAt(uint64_t n, uint32_t framesPerSecond)
{
    // Rounded to nearest: (2 * n * 2^32 + fps) / (2 * fps), in 128 bits.
    const uint64_t rate = framesPerSecond ? framesPerSecond : 1;
    unsigned __int128 twice = (unsigned __int128)n * (uint64_t(kTicksPerSecond) * 2u) + rate;
    return int64_t(twice / (rate * 2u));
}

static int64_t FrameCounter() { return FrameClockCounterAt(frame, fps); }

static uint32_t FrameTickCount()
{
    // Milliseconds at the frame, truncated; wraps at 2^32 like a tick count.
    return uint32_t((unsigned __int128)frame * 1000u / fps);
}

static const TimeSource frameSource = {FrameFrequency, FrameCounter, FrameTickCount};

void FrameClockStart(uint32_t framesPerSecond)
{
    fps = framesPerSecond ? framesPerSecond : 1;
    frame = 0;
    active = true;
    SetTimeSource(&frameSource);
}

void FrameClockSetFrame(uint64_t n) { frame = n; }

void FrameClockStop()
{
    if (!active)
        return;
    active = false;
    SetTimeSource(nullptr);
}

bool FrameClockActive() { return active; }

uint64_t FrameClockFrame() { return frame; }

uint32_t FrameClockFps() { return active ? fps : 0; }

float FrameClockSeconds()
{
    if (!active)
        return 0.0f;
    // double(n) / double(fps) is the correctly rounded double of n / fps, and
    // a fraction with so small a denominator is never close enough to a
    // float rounding midpoint for the second rounding to go astray.
    return float(double(frame) / double(fps));
}
