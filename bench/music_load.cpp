// Cost of Music::Load: opening a file and converting its first seconds to
// the device's 44100 Hz stereo 16-bit (the rest is decoded as it plays), for
// a minute of music in each format and rate. Output is disabled, so no sound
// device is opened. Best of 3 loads.
#include "audio/music.h"
#include "support/sound_files.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

// Two tones with a little noise, different on each channel, so that no codec
// finds the file trivially compressible.
std::vector<float> TestSignal(int rate, int seconds)
{
    std::vector<float> samples(2 * size_t(rate) * size_t(seconds));
    uint32_t seed = 1;
    for (size_t i = 0; i < samples.size() / 2; ++i) {
        double t = double(i) / rate;
        seed = seed * 1664525u + 1013904223u;
        float noise = float(int(seed >> 16) - 32768) / 32768.0f;
        samples[2 * i] = float(0.3 * std::sin(2 * M_PI * 220 * t)) + 0.05f * noise;
        samples[2 * i + 1] = float(0.3 * std::sin(2 * M_PI * 330 * t)) - 0.05f * noise;
    }
    return samples;
}

}  // namespace

int main()
{
    char dirTemplate[] = "/tmp/tesmar-bench-music-XXXXXX";
    if (!mkdtemp(dirTemplate))
        return 1;
    const std::string dir = dirTemplate;
    const int seconds = 60;
    struct Case {
        const char* name;
        const char* file;
        int format;
        int rate;
    };
    const Case cases[] = {
        {"WAV 16-bit 44100 Hz", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100},
        {"WAV 16-bit 48000 Hz", "b.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000},
        {"FLAC 44100 Hz", "c.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100},
        {"Ogg Vorbis 44100 Hz", "d.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100},
        {"Opus 48000 Hz", "e.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000},
        {"MP3 44100 Hz", "f.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100},
    };
    Music::SetOutputDisabled(true);
    printf("| file (%d s, stereo) | load ms |\n|---|---|\n", seconds);
    for (const Case& c : cases) {
        std::string path = dir + "/" + c.file;
        if (!WriteFloats(path, c.format, c.rate, 2, TestSignal(c.rate, seconds))) {
            printf("| %s | cannot write |\n", c.name);
            continue;
        }
        double best = 1e30;
        for (int run = 0; run < 3; ++run) {
            Music m;
            m.Init(0);
            auto t0 = std::chrono::steady_clock::now();
            m.Load(path.c_str());
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            if (!m.HasStream()) {
                best = -1;
                break;
            }
            best = std::min(best, ms);
        }
        if (best < 0)
            printf("| %s | cannot decode |\n", c.name);
        else
            printf("| %s | %.1f |\n", c.name, best);
        unlink(path.c_str());
    }
    rmdir(dir.c_str());
    return 0;
}
