// make-music-seeds DIR: the seeds of the music_file target, short files of
// every kind the music decoder reads from the contents (16-bit, 24-bit,
// float and 8-bit WAV, ADPCM WAV, FLAC, Ogg Vorbis and Opus, AIFF), a tenth of
// a second of a tone each, mono and stereo.
#include "support/sound_files.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: make-music-seeds DIR\n");
        return 2;
    }
    struct Kind {
        const char* name;
        int format;
    };
    const Kind kinds[] = {
        {"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},   {"pcm24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24},
        {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT},    {"u8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8},
        {"adpcm.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM}, {"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},    {"tone.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS},
        {"tone.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
    };
    int written = 0;
    for (const Kind& k : kinds) {
        for (int channels : {1, 2}) {
            int rate = (k.format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS ? 48000 : 22050;
            std::string path = std::string(argv[1]) + "/" + std::to_string(channels) + "-" + k.name;
            if (WriteFloats(path, k.format, rate, channels, Sine(rate, channels, rate / 10, 440.0, 0.5)))
                ++written;
            else
                fprintf(stderr, "make-music-seeds: libsndfile cannot write %s\n", path.c_str());
        }
    }
    return written > 0 ? 0 : 1;
}
