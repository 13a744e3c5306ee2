// The music decoder on any bytes (WAV, Ogg, FLAC and whatever else libsndfile
// recognises from the contents): opening the file, reading its samples in
// pieces as the music's decoding does, and seeking back and into the middle.
// Reads stop after MAX_FRAMES, so that a few bytes announcing hours cost the
// fuzzer no more time than a real file of a few seconds.
#include "audio/music_decoder.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

enum : int64_t { PIECE_FRAMES = 1024, MAX_FRAMES = int64_t(1) << 20 };

// Reads up to `limit` frames; aborts on a piece longer than asked for.
int64_t ReadFrames(MusicDecoder& decoder, std::vector<float>& buffer, int64_t limit)
{
    int64_t total = 0;
    while (total < limit) {
        int64_t got = decoder.Read(buffer.data(), PIECE_FRAMES);
        if (got < 0 || got > PIECE_FRAMES)
            abort();
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = fuzz::WriteInput(data, size, ".snd");
    MusicDecoder decoder;
    if (!decoder.Open(path))
        return 0;
    if (decoder.Channels() < 1 || decoder.SampleRate() < 1)
        abort();  // Open refuses files without channels or rate
    std::vector<float> buffer(size_t(PIECE_FRAMES) * size_t(decoder.Channels()));
    int64_t decoded = ReadFrames(decoder, buffer, MAX_FRAMES);
    if (decoder.Seek(0))
        ReadFrames(decoder, buffer, PIECE_FRAMES * 4);
    if (decoded > 1 && decoder.Seek(decoded / 2))
        ReadFrames(decoder, buffer, PIECE_FRAMES * 4);
    decoder.Close();
    return 0;
}
