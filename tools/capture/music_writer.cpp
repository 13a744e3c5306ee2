#include "music_writer.h"

#include "audio/music_decoder.h"
#include "platform/exit.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <vector>

uint64_t FrameStartSample(uint64_t frame, uint32_t sampleRate, uint32_t fps)
{
    unsigned __int128 twice = (unsigned __int128)frame * sampleRate * 2u + fps;
    return uint64_t(twice / (uint64_t(fps) * 2u));
}

static short ToPcm16(float f)
{
    if (std::isnan(f))  // a broken stream: silence, as the player sounds it
        return 0;
    // Decoded 16-bit sources come back as s / 32768, so this is exact for them.
    float scaled = std::nearbyint(f * 32768.0f);
    return short(std::clamp(scaled, -32768.0f, 32767.0f));
}

namespace {

// The music as the player streams it: from the file's first frame, back to
// it at the end of the file. An empty file sounds as silence.
class LoopingMusic {
public:
    explicit LoopingMusic(MusicDecoder& d) : decoder(d) {}

    // Moves to `sample` frames after the timeline's start.
    bool SkipTo(uint64_t sample)
    {
        // The announced length is the loop length when it is there; a
        // decoder that cannot seek is read through instead.
        int64_t announced = decoder.Frames();
        if (announced > 0 && decoder.Seek(int64_t(sample % uint64_t(announced))))
            return true;
        if (!decoder.Seek(0))
            return false;
        std::vector<float> scratch(4096 * size_t(decoder.Channels()));
        while (sample > 0) {
            int64_t got = Read(scratch.data(), int64_t(std::min<uint64_t>(4096, sample)));
            sample -= uint64_t(got);
        }
        return true;
    }

    // Always fills `frames` frames.
    int64_t Read(float* out, int64_t frames)
    {
        if (silent) {
            std::fill(out, out + frames * decoder.Channels(), 0.0f);
            return frames;
        }
        int64_t got = decoder.Read(out, frames);
        if (got > 0) {
            sincePosZero += got;
            return got;
        }
        // The end of the file: loop, as the player does.
        if (sincePosZero == 0 || !decoder.Seek(0)) {
            silent = true;
            return Read(out, frames);
        }
        sincePosZero = 0;
        return Read(out, frames);
    }

private:
    MusicDecoder& decoder;
    int64_t sincePosZero = 1;  // unknown after a seek: assume frames follow
    bool silent = false;
};

}  // namespace

bool WriteMusicWav(const char* musicPath, uint64_t firstFrame, uint64_t lastFrame, uint32_t fps,
                   const std::string& outPath, std::string* error)
{
    MusicDecoder decoder;
    if (!decoder.Open(musicPath)) {
        *error = std::string("cannot decode the music \"") + musicPath + "\": " + decoder.Error();
        return false;
    }
    SF_INFO outInfo = {};
    outInfo.samplerate = decoder.SampleRate();
    outInfo.channels = decoder.Channels();
    outInfo.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    // Half a WAV is not left should the process be abandoned meanwhile.
    const AbandonSlot slot = RemoveOnAbandon(outPath.c_str());
    SNDFILE* out = sf_open(outPath.c_str(), SFM_WRITE, &outInfo);
    if (!out) {
        ForgetOnAbandon(slot);
        *error = "cannot write \"" + outPath + "\": " + sf_strerror(nullptr);
        return false;
    }

    const uint32_t rate = uint32_t(decoder.SampleRate());
    const size_t channels = size_t(decoder.Channels());
    const uint64_t begin = FrameStartSample(firstFrame, rate, fps);
    const uint64_t end = FrameStartSample(lastFrame + 1, rate, fps);
    LoopingMusic music(decoder);
    bool ok = music.SkipTo(begin);
    if (!ok)
        *error = std::string("cannot decode the music \"") + musicPath + "\": " + decoder.Error();

    const int64_t chunk = 4096;
    std::vector<float> decoded(size_t(chunk) * channels);
    std::vector<short> pcm(size_t(chunk) * channels);
    for (uint64_t at = begin; ok && at < end;) {
        int64_t got = music.Read(decoded.data(), int64_t(std::min<uint64_t>(uint64_t(chunk), end - at)));
        for (size_t i = 0; i < size_t(got) * channels; ++i)
            pcm[i] = ToPcm16(decoded[i]);
        if (sf_writef_short(out, pcm.data(), got) != got) {
            *error = "cannot write \"" + outPath + "\": " + sf_strerror(out);
            ok = false;
        }
        at += uint64_t(got);
    }
    if (sf_close(out) != 0 && ok) {
        *error = "cannot write \"" + outPath + "\"";
        ok = false;
    }
    ForgetOnAbandon(slot);
    return ok;
}
