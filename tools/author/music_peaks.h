#pragma once
// The music's waveform for the timeline strip: the peak of every hundredth
// of a second, read on a thread of its own by decoding through the file a
// piece at a time (the music is never held whole), so the first frame does
// not wait for it. The strip reads what is known so far.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class MusicDecoder;
struct StripGeometry;

constexpr int32_t MUSIC_PEAK_BLOCKS_PER_SECOND = 100;

class MusicPeaks {
public:
    MusicPeaks() = default;
    ~MusicPeaks() { Stop(); }
    MusicPeaks(const MusicPeaks&) = delete;
    MusicPeaks& operator=(const MusicPeaks&) = delete;

    // Starts reading the file the data names (through the path resolver),
    // after stopping a read under way; what was read before is forgotten
    // (a file that cannot be decoded leaves no peaks).
    void Start(const std::string& path);
    void Stop();
    // The read has ended (at the file's end, or at a file it cannot decode).
    bool Done() const { return done.load(); }

    // The peak (0 to 1, the loudest channel) of each column's stretch of
    // time, for the columns whose stretch has been read.
    void ColumnPeaks(const StripGeometry& geometry, std::vector<float>* peaks) const;

private:
    std::thread reader;
    std::atomic<bool> stopping{false};
    std::atomic<bool> done{true};
    mutable std::mutex lock;
    std::vector<uint8_t> blocks;  // 0 to 255 each, under `lock`

    void Read(std::unique_ptr<MusicDecoder> decoder);
};
