#pragma once
// Generated sound files and SDL audio driver settings for the music tests.
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

// 16-bit PCM WAV from exact sample values (interleaved).
inline bool WritePcm16(const std::string& path, int rate, int channels, const std::vector<int16_t>& samples)
{
    SF_INFO info = {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f)
        return false;
    sf_count_t frames = sf_count_t(samples.size() / size_t(channels));
    bool ok = sf_writef_short(f, samples.data(), frames) == frames;
    return sf_close(f) == 0 && ok;
}

// Any format libsndfile writes, from floats (interleaved, full scale +-1).
inline bool WriteFloats(const std::string& path, int format, int rate, int channels, const std::vector<float>& samples)
{
    SF_INFO info = {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    if (!sf_format_check(&info))
        return false;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f)
        return false;
    sf_count_t frames = sf_count_t(samples.size() / size_t(channels));
    bool ok = sf_writef_float(f, samples.data(), frames) == frames;
    return sf_close(f) == 0 && ok;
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
