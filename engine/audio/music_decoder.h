#pragma once
// Decoding of music files through libsndfile (WAV, FLAC, Ogg Vorbis, Opus,
// MP3 and whatever else the linked library reads), at the file's own rate and
// channel count. Needs no sound device, so it also serves on its own to
// write the music out as samples.
#include <cstdint>
#include <string>

struct sf_private_tag;  // libsndfile's SNDFILE

class MusicDecoder {
public:
    MusicDecoder() = default;
    ~MusicDecoder();
    MusicDecoder(const MusicDecoder&) = delete;
    MusicDecoder& operator=(const MusicDecoder&) = delete;

    // Opens a file named by the data (through the path resolver). False when
    // libsndfile cannot decode it or it has no channels or rate; Error() says why.
    bool Open(const char* path);
    void Close();
    bool IsOpen() const { return file != nullptr; }

    int Channels() const { return channels; }
    int SampleRate() const { return sampleRate; }
    // Frames as the file's header announces them; the decoded count can differ
    // for compressed formats, so readers go by what Read returns.
    int64_t Frames() const { return frames; }

    // Reads up to `frames` frames of interleaved floats (full scale +-1) into
    // `interleaved`, which holds frames * Channels() floats. Returns the frames
    // read; 0 at the end of the file or on a decoding error.
    int64_t Read(float* interleaved, int64_t frames);
    // Moves to a frame of the file; false when the decoder cannot.
    bool Seek(int64_t frame);

    const std::string& Error() const { return error; }

private:
    sf_private_tag* file = nullptr;
    int channels = 0;
    int sampleRate = 0;
    int64_t frames = 0;
    std::string error;
};

// The oldest libsndfile this build works with: MPEG decoding came with 1.1.0.
enum : int { DECODER_MIN_MAJOR = 1, DECODER_MIN_MINOR = 1, DECODER_MIN_PATCH = 0 };

// The linked library's version string ("libsndfile-1.2.0"), or the one put in
// its place by the override.
const char* DecoderVersionString();
void SetDecoderVersionOverride(const char* version);  // null: the linked library's again

// True when a version string of the form "libsndfile-X.Y.Z" (trailing text
// allowed, missing parts read as 0) names at least X.Y.Z = major.minor.patch.
// Strings without a version number are refused.
bool DecoderVersionAtLeast(const char* version, int major, int minor, int patch);
