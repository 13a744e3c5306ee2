#pragma once
#include <cstdint>
#include <string>

// Writes the music heard over frames first..last (frame n starts at n / fps
// seconds and lasts 1 / fps) as a 16-bit PCM WAV at the music file's own rate
// and channel count. The music runs from the timeline's start and loops at
// its end, as the player plays it. False with a message in `error`.
bool WriteMusicWav(const char* musicPath, uint64_t firstFrame, uint64_t lastFrame, uint32_t fps,
                   const std::string& outPath, std::string* error);

// The sample at which frame n starts: n * rate / fps, rounded to nearest, so
// that consecutive frames tile the samples without gaps or overlaps.
uint64_t FrameStartSample(uint64_t frame, uint32_t sampleRate, uint32_t fps);
