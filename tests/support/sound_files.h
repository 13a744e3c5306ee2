#pragma once
// Generated sound files and SDL audio driver settings, for the tests and the
// benchmarks (header only: the benchmarks link nothing but the engine).
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace sound_files_detail {

// Opens `path` for writing (creating its folder), or null when libsndfile
// cannot write that format.
inline SNDFILE* OpenForWrite(const std::string& path, int format, int rate, int channels)
{
    SF_INFO info = {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    if (!sf_format_check(&info))
        return nullptr;
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
    return sf_open(path.c_str(), SFM_WRITE, &info);
}

inline sf_count_t WriteFrames(SNDFILE* f, const int16_t* s, sf_count_t frames) { return sf_writef_short(f, s, frames); }
inline sf_count_t WriteFrames(SNDFILE* f, const float* s, sf_count_t frames) { return sf_writef_float(f, s, frames); }

// Interleaved samples, whole frames, into a new file. Written in pieces:
// libsndfile's Vorbis encoder crashes on a minute of music in one call.
template <typename Sample>
bool WriteSamples(const std::string& path, int format, int rate, int channels, const std::vector<Sample>& samples)
{
    SNDFILE* f = OpenForWrite(path, format, rate, channels);
    if (!f)
        return false;
    const sf_count_t frames = sf_count_t(samples.size() / size_t(channels));
    const sf_count_t piece = 16384;
    bool ok = true;
    for (sf_count_t done = 0; ok && done < frames; done += piece) {
        sf_count_t n = frames - done < piece ? frames - done : piece;
        ok = WriteFrames(f, samples.data() + size_t(done) * size_t(channels), n) == n;
    }
    return sf_close(f) == 0 && ok;
}

}  // namespace sound_files_detail

// 16-bit PCM WAV from exact sample values (interleaved).
inline bool WritePcm16(const std::string& path, int rate, int channels, const std::vector<int16_t>& samples)
{
    return sound_files_detail::WriteSamples(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, channels, samples);
}

// Any format libsndfile writes, from floats (interleaved, full scale +-1).
inline bool WriteFloats(const std::string& path, int format, int rate, int channels, const std::vector<float>& samples)
{
    return sound_files_detail::WriteSamples(path, format, rate, channels, samples);
}

// frames x channels samples of amplitude * sin(2 pi hz t), the same on every channel.
inline std::vector<float> Sine(int rate, int channels, int64_t frames, double hz, double amplitude)
{
    std::vector<float> s(size_t(frames) * size_t(channels));
    for (int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[size_t(i) * size_t(channels) + size_t(c)] = float(amplitude * std::sin(2.0 * M_PI * hz * double(i) / rate));
    return s;
}

// A 16-bit PCM WAV of `seconds` of Sine, rounded to the nearest sample value.
inline bool WriteToneWav(const std::string& path, int rate, int channels, double seconds, double hz,
                         double amplitude)
{
    std::vector<float> s = Sine(rate, channels, int64_t(std::llround(seconds * rate)), hz, amplitude);
    std::vector<int16_t> pcm(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        pcm[i] = int16_t(std::lround(s[i] * 32767.0));
    return WritePcm16(path, rate, channels, pcm);
}

// Samples that never repeat within a file and are never 0: a played copy
// can be matched sample for sample.
inline std::vector<int16_t> Noise(int64_t frames, int channels, uint32_t seed = 12345)
{
    std::vector<int16_t> s(size_t(frames) * size_t(channels));
    for (auto& v : s) {
        seed = seed * 1664525u + 1013904223u;
        int x = int(seed >> 17) - 16384;  // -16384 .. 16383
        v = int16_t(x == 0 ? 1 : x);
    }
    return s;
}

// Frames of silence (16-bit), written a piece at a time: files of hours
// cost no more memory to make than files of seconds.
inline bool WriteSilence(const std::string& path, int format, int rate, int channels, int64_t frames)
{
    SNDFILE* f = sound_files_detail::OpenForWrite(path, format, rate, channels);
    if (!f)
        return false;
    const std::vector<int16_t> zeros(size_t(65536) * size_t(channels), 0);
    bool ok = true;
    for (int64_t done = 0; ok && done < frames; done += 65536) {
        sf_count_t n = sf_count_t(frames - done < 65536 ? frames - done : 65536);
        ok = sf_writef_short(f, zeros.data(), n) == n;
    }
    return sf_close(f) == 0 && ok;
}

// The 16-bit samples of a WAV (interleaved), and its rate and channels; none
// when it cannot be read.
struct WavSamples {
    int rate = 0, channels = 0;
    std::vector<short> samples;
};
inline WavSamples ReadWavSamples(const std::string& path)
{
    WavSamples wav;
    SF_INFO info = {};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f)
        return wav;
    wav.rate = info.samplerate;
    wav.channels = info.channels;
    wav.samples.resize(size_t(info.frames) * size_t(info.channels));
    sf_readf_short(f, wav.samples.data(), info.frames);
    sf_close(f);
    return wav;
}

// Puts `total` into the sample count of a FLAC file's STREAMINFO header
// (0: no length given), as a damaged or hostile file may have it.
inline bool SetFlacTotalSamples(const std::string& path, uint64_t total)
{
    FILE* f = fopen(path.c_str(), "r+b");
    if (!f)
        return false;
    unsigned char head[26];
    // "fLaC", the block header, then 36 bits of count after 108 bits of the block.
    bool ok = fread(head, 1, sizeof head, f) == sizeof head && memcmp(head, "fLaC", 4) == 0 && (head[4] & 0x7F) == 0;
    if (ok) {
        head[21] = (unsigned char)((head[21] & 0xF0) | ((total >> 32) & 0x0F));
        for (int i = 0; i < 4; ++i)
            head[22 + i] = (unsigned char)(total >> (24 - 8 * i));
        ok = fseek(f, 0, SEEK_SET) == 0 && fwrite(head, 1, sizeof head, f) == sizeof head;
    }
    return fclose(f) == 0 && ok;
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name(name)
    {
        const char* old = getenv(name);
        had = old != nullptr;
        if (had)
            previous = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (had)
            setenv(name.c_str(), previous.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name;
    std::string previous;
    bool had = false;
};

// SDL's disk driver: the device writes what it plays to `file`, one buffer
// every `delayMs` milliseconds.
struct DiskDriver {
    ScopedEnv driver;
    ScopedEnv file;
    ScopedEnv delay;
    DiskDriver(const std::string& path, int delayMs)
        : driver("SDL_AUDIODRIVER", "disk"), file("SDL_DISKAUDIOFILE", path),
          delay("SDL_DISKAUDIODELAY", std::to_string(delayMs))
    {
    }
};
