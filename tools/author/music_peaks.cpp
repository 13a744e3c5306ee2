#include "music_peaks.h"

#include "timeline_strip.h"

#include "audio/music_decoder.h"

#include <algorithm>
#include <cmath>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A day of music at most: a file announcing more is read that far.
const size_t kMostBlocks = size_t(MUSIC_PEAK_BLOCKS_PER_SECOND) * 86400;
const int64_t kSamplesPerRead = 65536;

uint8_t PeakLevel(float peak) { return uint8_t(std::lround(std::min(peak, 1.0f) * 255.0f)); }

}  // namespace

void MusicPeaks::Start(const std::string& path)
{
    Stop();
    {
        std::lock_guard<std::mutex> hold(lock);
        blocks.clear();
    }
    // Opened here: the path resolver belongs to the calling thread.
    auto decoder = std::make_unique<MusicDecoder>();
    if (!decoder->Open(path.c_str()))
        return;
    stopping = false;
    done = false;
    reader = std::thread(&MusicPeaks::Read, this, std::move(decoder));
}

void MusicPeaks::Stop()
{
    stopping = true;
    if (reader.joinable())
        reader.join();
    done = true;
}

void MusicPeaks::Read(std::unique_ptr<MusicDecoder> decoder)
{
    // The strip can wait; the picture and the sound cannot.
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 19);
    const int channels = decoder->Channels();
    const int64_t rate = decoder->SampleRate();
    const int64_t framesPerRead = std::max<int64_t>(1, kSamplesPerRead / channels);
    std::vector<float> samples(size_t(framesPerRead * channels));
    int64_t frame = 0;      // of the file, the next one read
    float peak = 0.0f;      // of the block under way
    size_t blockCount = 0;  // finished blocks
    std::vector<uint8_t> fresh;
    while (!stopping && blockCount < kMostBlocks) {
        const int64_t got = decoder->Read(samples.data(), framesPerRead);
        if (got <= 0)
            break;
        fresh.clear();
        for (int64_t f = 0; f < got; ++f, ++frame) {
            // Block b holds the frames from b * rate / 100 on.
            const size_t block = size_t(frame * MUSIC_PEAK_BLOCKS_PER_SECOND / rate);
            while (block > blockCount + fresh.size() && blockCount + fresh.size() < kMostBlocks) {
                fresh.push_back(PeakLevel(peak));
                peak = 0.0f;
            }
            for (int c = 0; c < channels; ++c)
                peak = std::max(peak, std::fabs(samples[size_t(f * channels + c)]));
        }
        std::lock_guard<std::mutex> hold(lock);
        blocks.insert(blocks.end(), fresh.begin(), fresh.end());
        blockCount = blocks.size();
    }
    if (!stopping && frame > 0 && blockCount < kMostBlocks) {
        std::lock_guard<std::mutex> hold(lock);
        blocks.push_back(PeakLevel(peak));  // the last, perhaps short, block
    }
    done = true;
}

void MusicPeaks::ColumnPeaks(const StripGeometry& g, std::vector<float>* peaks) const
{
    peaks->clear();
    if (!g.Shown())
        return;
    std::lock_guard<std::mutex> hold(lock);
    for (int32_t x = 0; x < g.width; ++x) {
        // The blocks that overlap the column's stretch of time, at least one.
        const double from = g.ColumnTime(x) * MUSIC_PEAK_BLOCKS_PER_SECOND;
        const double to = g.ColumnTime(x + 1) * MUSIC_PEAK_BLOCKS_PER_SECOND;
        const size_t first = size_t(std::floor(from + 1e-9));
        const size_t last = std::max(first + 1, size_t(std::ceil(to - 1e-9)));
        if (last > blocks.size())
            break;  // not read yet (or past the music's end)
        uint8_t most = 0;
        for (size_t b = first; b < last; ++b)
            most = std::max(most, blocks[b]);
        peaks->push_back(float(most) / 255.0f);
    }
}
