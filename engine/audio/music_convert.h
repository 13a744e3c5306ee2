#pragma once
// The music in the sound device's format: 44100 Hz, stereo, signed 16-bit,
// converted once at load time by SDL's audio converter.
#include <cstdint>
#include <string>
#include <vector>

class MusicDecoder;

enum : int {
    MUSIC_OUTPUT_RATE = 44100,
    MUSIC_OUTPUT_CHANNELS = 2,
    // Files outside these rates are refused as undecodable.
    MUSIC_MIN_FILE_RATE = 1000,
    MUSIC_MAX_FILE_RATE = 768000,
};

struct ConvertedMusic {
    std::vector<int16_t> samples;  // interleaved left, right at MUSIC_OUTPUT_RATE
    int64_t frames = 0;            // samples.size() / 2
    int64_t fileFrames = 0;        // frames decoded from the file, at its own rate
    int fileRate = 0;
};

// Decodes the whole of an open decoder into `out`. Output frame j sounds at
// j / 44100 seconds of the file, so the file's seconds are kept whatever its
// rate. False (with a reason) when the file has no samples, a rate outside the
// range above, or a layout SDL cannot convert.
bool ConvertForOutput(MusicDecoder& decoder, ConvertedMusic* out, std::string* error);
