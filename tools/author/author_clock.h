#pragma once
// The clock the authoring tool plays on: a counter in the frame clock's unit
// (2^32 ticks a second, platform/frame_clock.cpp) that goes on from where a
// replay left the frame clock with the real time elapsed since, and stands
// still while paused. Installed as the time source of every Timer.
#include <cstdint>

// Installs the clock reading `counter` now, running unless `paused`.
void AuthorClockInstall(int64_t counter, bool paused);
void AuthorClockSetPaused(bool paused);
int64_t AuthorClockCounter();
// The counter in seconds.
double AuthorClockSeconds();
