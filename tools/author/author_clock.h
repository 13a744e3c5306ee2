#pragma once
// The clock the authoring tool plays on: a counter in the frame clock's unit
// (2^32 ticks a second, platform/frame_clock.cpp) that goes on from where a
// replay left the frame clock with the real time elapsed since, and stands
// still while paused. Installed as the time source of every Timer.
#include <cstdint>

// The capture tool's default rate: a jump lands on its frames.
constexpr uint32_t AUTHOR_FRAMES_PER_SECOND = 60;

// The frame nearest to a time (0 for times before 0): where a jump lands.
uint64_t FrameNearest(double seconds);

// Installs the clock reading `counter` now, running unless `paused`.
void AuthorClockInstall(int64_t counter, bool paused);
void AuthorClockSetPaused(bool paused);
int64_t AuthorClockCounter();
// The counter in seconds.
double AuthorClockSeconds();
