#pragma once
#include <cstdint>

// A clock that advances only when told to: frame n is at n / fps seconds,
// however long drawing it took. While it is active it is the installed
// TimeSource (platform/clock.h): every Timer reads it, and so does a music
// stream that no sound device plays, so the timeline follows it either way.
void FrameClockStart(uint32_t framesPerSecond);  // installs it at frame 0
void FrameClockSetFrame(uint64_t frame);
void FrameClockStop();                           // back to the real clock
bool FrameClockActive();
uint64_t FrameClockFrame();
uint32_t FrameClockFps();
// The current frame's time in seconds as a float, exactly float(n / fps).
float FrameClockSeconds();
