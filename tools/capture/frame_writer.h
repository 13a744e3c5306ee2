#pragma once
// Frames from the window's back buffer to PNG files, encoded on worker
// threads: the main thread only reads the pixels back and queues them, the
// workers encode, and the files are written in frame order. The bytes are
// those of a FreeImage PNG save at its fastest deflate level.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct FIBITMAP;

class FrameWriter {
public:
    // `workers` 0 picks one per core. At most `workers` * 2 read-back frames
    // wait for a worker; Queue blocks while that many do.
    explicit FrameWriter(unsigned workers = 0);
    ~FrameWriter();  // finishes what is queued
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    // Reads the back buffer (before the swap) and queues it as `path`. False
    // when the frame cannot be read back or an earlier frame failed; the
    // message is in Error(). After a failure nothing more is written, so the
    // files written are the frames before the failed one.
    bool Queue(uint32_t width, uint32_t height, const std::string& path);
    // Waits until every queued frame is written; false when one failed.
    bool Finish();
    std::string Error();

    unsigned Workers() const { return unsigned(threads.size()); }

private:
    struct Job {
        uint64_t sequence;
        FIBITMAP* bitmap;
        std::string path;
    };
    void Work();
    void Fail(const std::string& message);

    std::mutex lock;
    std::condition_variable changed;
    std::deque<Job> waiting;
    size_t limit;
    uint64_t queued = 0;       // jobs handed in
    uint64_t nextToWrite = 0;  // the sequence whose file goes next
    bool stopping = false;
    bool failed = false;
    std::string error;
    std::vector<std::thread> threads;
};

// "DIR/000090.png" for frame 90.
std::string FramePath(const std::string& dir, uint64_t frame);
