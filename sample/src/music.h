// The sample's music: a synthesised track on a fixed tempo, encoded as Ogg Vorbis.
#pragma once

#include <string>

// Tempo grid the timeline is written against: 120 beats a minute, four beats a
// bar, so a beat is 0.5 s and a bar 2 s.
constexpr double kBeatSeconds = 0.5;
constexpr int kBars = 33;  // 32 bars of music and one bar of ringing out

bool WriteMusic(const std::string& path);
