#pragma once
#include <cstdint>

// A clock that advances only when told to: frame n of a capture is at
// n / fps seconds. While it is active every Timer reads it (through the
// TimeSource of platform/clock.h) and the timeline clock reads it instead of
// the music position (wrapped at the music's length, as the looping music is).
void FrameClockStart(uint32_t framesPerSecond);  // installs it at frame 0
void FrameClockSetFrame(uint64_t frame);
void FrameClockStop();                           // back to the real clock
bool FrameClockActive();
uint64_t FrameClockFrame();
uint32_t FrameClockFps();
// The current frame's time in seconds as a float, exactly float(n / fps).
float FrameClockSeconds();
