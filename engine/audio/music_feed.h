#pragma once
// The music in the device's format (44100 Hz stereo 16-bit), decoded by a
// thread of its own a few seconds ahead of where it is played, into a ring
// of fixed size: the memory is the same whatever the file's length. Jumps
// and loops go through the decoder's seek. A file no longer than the ring
// is decoded once and kept whole.
#include "audio/music_convert.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class MusicDecoder;

enum : int64_t {
    MUSIC_RING_FRAMES = 8 * MUSIC_OUTPUT_RATE,   // the ring: 8 s, 1.4 MB
    MUSIC_AHEAD_FRAMES = 4 * MUSIC_OUTPUT_RATE,  // decoded ahead of the position played
    MUSIC_BEHIND_FRAMES = MUSIC_OUTPUT_RATE / 2, // kept behind it, for the readers of what is heard
    // Lengths a header may announce, and the most a file without one is read
    // for: longer music loops at this point.
    MUSIC_MAX_SECONDS = 4 * 3600,
};
// What a playing file holds, whatever its length: the ring.
const size_t MUSIC_FEED_BYTES = size_t(MUSIC_RING_FRAMES) * MUSIC_OUTPUT_CHANNELS * sizeof(int16_t);
static_assert(MUSIC_AHEAD_FRAMES + MUSIC_BEHIND_FRAMES + CONVERT_MAX_CHUNK_FRAMES <= MUSIC_RING_FRAMES,
              "a chunk written ahead never overwrites what is played");

class MusicFeed {
public:
    MusicFeed() = default;
    ~MusicFeed();  // stops the decoding thread
    MusicFeed(const MusicFeed&) = delete;
    MusicFeed& operator=(const MusicFeed&) = delete;

    // Takes an open decoder of `path` (the name given to the decoder), finds
    // the length (the header's when it gives a believable one, else by
    // reading the file through, keeping nothing), starts the decoding thread
    // and waits for the first tenth of a second. False with a reason when the file
    // gives no music at all.
    bool Start(std::unique_ptr<MusicDecoder> decoder, const std::string& path, std::string* why);

    int64_t Frames() const { return frames; }          // the loop's length in output frames
    int64_t FileFrames() const { return fileFrames; }  // the same in the file's frames
    int FileRate() const { return fileRate; }

    // For the device thread: copies `count` frames from frame `at` of the
    // file (0 <= at < Frames()), round the loop when `looping`, else silence
    // past the end; frames not decoded yet are silence. Never waits. The
    // decoding follows `at`.
    void CopyPlaying(int64_t at, bool looping, int64_t count, int16_t* out);
    // For the main thread: the same, waiting until the frames are decoded.
    void CopyWaiting(int64_t at, bool looping, int64_t count, int16_t* out);
    // Waits until those frames are decoded, copying nothing.
    void WaitFor(int64_t at, bool looping, int64_t count);
    // The position moved to frame `at`: the decoding goes there.
    void Follow(int64_t at);

private:
    void Run();
    // Adds frames at the window's end, once the play is near enough; false
    // (with the frames past `lapEnd` dropped) when the decoding must go
    // elsewhere, stop, or start the next lap.
    bool PutFrames(const int16_t* samples, int64_t count, int64_t lapEnd);
    void FillSilence(int64_t lapEnd);
    void DecodeFrom(int64_t at, int64_t lapEnd, bool readThrough = false);
    bool PositionDecoder(int64_t readStart, int64_t at, bool readThrough);
    void LearnEnd(int64_t end, const std::string& reason);
    void ReportShortFile() const;
    bool Near(int64_t at) const;
    int64_t WindowFrame(int64_t at) const;
    bool WantsDecoding() const;
    bool Has(int64_t at, bool looping, int64_t count) const;
    void WaitHeld(std::unique_lock<std::mutex>& hold, int64_t at, bool looping, int64_t count);
    void CopyHeld(int64_t at, bool looping, int64_t count, int16_t* out) const;

    std::string path;
    std::unique_ptr<MusicDecoder> decoder;  // the thread's alone once it runs
    int64_t frames = 0;
    int64_t fileFrames = 0;
    int fileRate = 0;
    bool whole = false;  // the file fits the ring: decoded once, never dropped
    std::unique_ptr<int16_t[]> ring;  // MUSIC_RING_FRAMES frames, left and right

    // Under `lock`. Frames are counted along the play from the start of the
    // file, going on round the loop: frame u of the window is frame
    // u % frames of the file, held at ring slot u % MUSIC_RING_FRAMES.
    mutable std::mutex lock;
    std::condition_variable wake;      // the decoding thread waits here
    std::condition_variable progress;  // readers waiting for frames wait here
    int64_t windowStart = 0, windowEnd = 0;
    int64_t need = 0;       // the frame of the file played or read last
    int64_t realEnd = -1;   // where the decoding stops short of `frames`, once learnt
    bool started = false;   // Start has returned: the thread reports a short file
    bool reported = false;
    bool stop = false;
    std::string error;
    std::thread decoding;
};
