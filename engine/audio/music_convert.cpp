#include "audio/music_convert.h"

#include "audio/music_decoder.h"

#include <SDL/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numeric>

namespace {

int16_t ToPcm16(float f)
{
    if (!(f == f))  // NaN from a broken stream: silence
        return 0;
    float scaled = std::nearbyint(f * 32768.0f);
    return int16_t(std::clamp(scaled, -32768.0f, 32767.0f));
}

int64_t CeilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

// SDL's converter keeps no state between calls, so the file goes through in
// chunks with a margin of real samples on each side, and only the middle of
// each converted chunk is kept. Chunk starts fall on multiples of `period`
// source frames, which map to whole output frames, so every chunk lands
// exactly on the output grid.
struct ChunkGrid {
    int64_t period;     // source frames ...
    int64_t periodOut;  // ... to output frames
    int64_t margin;
    int64_t body;       // source frames of a chunk
    explicit ChunkGrid(int rate)
    {
        const int64_t g = std::gcd(int64_t(rate), int64_t(MUSIC_OUTPUT_RATE));
        period = rate / g;
        periodOut = MUSIC_OUTPUT_RATE / g;
        margin = period * CeilDiv(1024, period);
        body = period * std::max<int64_t>(1, CeilDiv(65536, periodOut));
    }
    int64_t BodyOut() const { return body / period * periodOut; }
};

}  // namespace

int64_t ConvertChunkStart(int64_t outputFrame, int rate)
{
    if (rate <= 0 || outputFrame <= 0)
        return 0;
    const ChunkGrid grid(rate);
    return outputFrame / grid.BodyOut() * grid.body;
}

int64_t ConvertReadStart(int64_t chunkStart, int rate)
{
    return rate <= 0 ? 0 : std::max<int64_t>(0, chunkStart - ChunkGrid(rate).margin);
}

bool ConvertForOutput(MusicDecoder& decoder, ConvertedMusic* out, std::string* error)
{
    *out = ConvertedMusic();
    std::vector<int16_t>& samples = out->samples;
    int64_t fileFrames = 0;
    bool ok = false;
    try {
        ok = ConvertStream(
            decoder,
            [&](const int16_t* frames, int64_t count) {
                samples.insert(samples.end(), frames, frames + count * MUSIC_OUTPUT_CHANNELS);
                return true;
            },
            &fileFrames, error);
    } catch (const std::bad_alloc&) {
        *error = "not enough memory for the decoded music";
        ok = false;
    }
    if (!ok) {
        *out = ConvertedMusic();
        return false;
    }
    out->frames = int64_t(samples.size() / MUSIC_OUTPUT_CHANNELS);
    out->fileFrames = fileFrames;
    out->fileRate = decoder.SampleRate();
    if (out->frames <= 0) {
        *out = ConvertedMusic();
        *error = "no samples";
        return false;
    }
    out->samples.shrink_to_fit();
    return true;
}

bool ConvertStream(MusicDecoder& decoder, const AppendFrames& append, int64_t* fileFrames, std::string* error)
{
    return ConvertStream(decoder, 0, append, fileFrames, error);
}

bool ConvertStream(MusicDecoder& decoder, int64_t chunkStart, const AppendFrames& append, int64_t* fileFrames,
                   std::string* error)
{
    error->clear();
    *fileFrames = 0;
    const int rate = decoder.SampleRate();
    const int channels = decoder.Channels();
    if (!decoder.IsOpen() || channels <= 0) {
        *error = "no file open";
        return false;
    }
    if (rate < MUSIC_MIN_FILE_RATE || rate > MUSIC_MAX_FILE_RATE) {
        *error = "sample rate " + std::to_string(rate) + " Hz is out of range";
        return false;
    }

    // Mono is copied to both sides here, exactly (SDL's own copy goes
    // through floats and can lose the lowest bit). SDL maps the surround
    // layouts to stereo; any other layout is mixed down to mono first.
    SDL_AudioCVT cvt;
    int sourceChannels = channels <= 2 ? 2 : channels;
    bool mixToMono = false;
    int built = sourceChannels <= 8 ? SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, Uint8(sourceChannels), rate,
                                                        AUDIO_S16SYS, MUSIC_OUTPUT_CHANNELS, MUSIC_OUTPUT_RATE)
                                    : -1;
    if (built < 0) {
        sourceChannels = 2;
        mixToMono = true;
        built = SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 2, rate, AUDIO_S16SYS, MUSIC_OUTPUT_CHANNELS, MUSIC_OUTPUT_RATE);
    }
    if (built < 0) {
        *error = std::string("SDL cannot convert it: ") + SDL_GetError();
        return false;
    }

    const ChunkGrid grid(rate);
    const int64_t period = grid.period, periodOut = grid.periodOut, margin = grid.margin, body = grid.body;
    if (chunkStart < 0 || chunkStart % body != 0) {
        *error = "a conversion must start on a chunk";
        return false;
    }

    try {
        std::vector<int16_t> window;  // source frames from windowStart on
        int64_t windowStart = ConvertReadStart(chunkStart, rate);
        int64_t decoded = windowStart;
        *fileFrames = decoded;
        bool atEnd = false;
        const int64_t readFrames = 4096;
        std::vector<float> readBuffer(size_t(readFrames) * size_t(channels));
        auto decodeUntil = [&](int64_t until) {
            while (!atEnd && decoded < until) {
                int64_t got = decoder.Read(readBuffer.data(), readFrames);
                if (got <= 0) {
                    atEnd = true;
                    break;
                }
                const float* in = readBuffer.data();
                if (channels == 1 || mixToMono) {
                    for (int64_t f = 0; f < got; ++f) {
                        float sum = 0;
                        for (int c = 0; c < channels; ++c)
                            sum += in[f * channels + c];
                        int16_t v = ToPcm16(channels == 1 ? sum : sum / float(channels));
                        window.push_back(v);
                        window.push_back(v);
                    }
                } else {
                    for (int64_t i = 0; i < got * channels; ++i)
                        window.push_back(ToPcm16(in[i]));
                }
                decoded += got;
            }
        };

        std::vector<Uint8> chunk;
        std::vector<int16_t> piece;
        for (int64_t start = chunkStart;; start += body) {
            decodeUntil(start + body + margin);
            if (start >= decoded)
                break;
            const int64_t bodyEnd = std::min(decoded, start + body);
            const int64_t outBegin = start / period * periodOut;
            const int64_t outEnd = bodyEnd * MUSIC_OUTPUT_RATE / rate;
            const int64_t wanted = outEnd - outBegin;
            if (wanted <= 0)  // a last source frame or two that make no output frame
                break;
            piece.assign(size_t(wanted) * MUSIC_OUTPUT_CHANNELS, 0);
            int16_t* dst = piece.data();
            if (built == 0) {
                // Already 44100 Hz stereo.
                memcpy(dst, window.data() + (start - windowStart) * 2, size_t(wanted) * 4);
            } else {
                const int64_t from = std::max<int64_t>(0, start - margin);
                const int64_t to = std::min(decoded, start + body + margin);
                const size_t bytes = size_t(to - from) * size_t(sourceChannels) * 2;
                chunk.assign(bytes * size_t(cvt.len_mult), 0);
                memcpy(chunk.data(), window.data() + (from - windowStart) * sourceChannels, bytes);
                cvt.buf = chunk.data();
                cvt.len = int(bytes);
                if (SDL_ConvertAudio(&cvt) != 0) {
                    *error = std::string("SDL conversion failed: ") + SDL_GetError();
                    return false;
                }
                const int64_t converted = cvt.len_cvt / 4;
                const int64_t skip = (start - from) / period * periodOut;
                // The converter may come out a frame short at the very end
                // of the file; that frame stays silent.
                const int64_t usable = std::clamp<int64_t>(converted - skip, 0, wanted);
                if (usable > 0)
                    memcpy(dst, chunk.data() + skip * 4, size_t(usable) * 4);
            }
            *fileFrames = decoded;
            if (!append(piece.data(), wanted))
                return false;
            if (atEnd && bodyEnd >= decoded)
                break;
            // Keep only the margin that the next chunk reads before its start.
            const int64_t keepFrom = std::clamp(start + body - margin, windowStart, decoded);
            window.erase(window.begin(), window.begin() + (keepFrom - windowStart) * sourceChannels);
            windowStart = keepFrom;
        }
        *fileFrames = decoded;
    } catch (const std::bad_alloc&) {
        *error = "not enough memory for the decoded music";
        return false;
    }
    return true;
}
