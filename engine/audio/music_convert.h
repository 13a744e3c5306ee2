#pragma once
// The music in the sound device's format: 44100 Hz, stereo, signed 16-bit,
// converted once at load time by SDL's audio converter.
#include <cstdint>
#include <functional>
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

// The same conversion handed out piece by piece, in order: `append` gets
// each run of converted frames (interleaved stereo) and returns false to stop
// the conversion there (ConvertStream then returns false with an empty
// error). `fileFrames` counts the frames decoded so far. False with a reason
// when the file cannot be converted, or when decoding fails on the way.
using AppendFrames = std::function<bool(const int16_t* frames, int64_t count)>;
bool ConvertStream(MusicDecoder& decoder, const AppendFrames& append, int64_t* fileFrames, std::string* error);

// The same from a later point: the conversion goes in chunks of the file's
// frames, each converted with a margin of frames on both sides, so starting
// at a chunk's first frame gives exactly what a conversion from the start
// gives from there. `chunkStart` comes from ConvertChunkStart; the decoder
// must stand at ConvertReadStart(chunkStart). `fileFrames` counts from the
// file's start.
bool ConvertStream(MusicDecoder& decoder, int64_t chunkStart, const AppendFrames& append, int64_t* fileFrames,
                   std::string* error);
// The file frame that starts the chunk holding output frame `outputFrame`.
int64_t ConvertChunkStart(int64_t outputFrame, int rate);
// Where the decoder stands to convert from `chunkStart`: the margin before it.
int64_t ConvertReadStart(int64_t chunkStart, int rate);
// The most output frames one chunk hands to `append`, at any rate.
enum : int64_t { CONVERT_MAX_CHUNK_FRAMES = 65536 + 44100 };

// The output frames a file of `fileFrames` at `rate` converts to.
inline int64_t OutputFramesFor(int64_t fileFrames, int rate) { return fileFrames * MUSIC_OUTPUT_RATE / rate; }
