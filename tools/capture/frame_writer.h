#pragma once
// Frames from the window's back buffer to PNG files, encoded on worker
// threads: the main thread only reads the pixels back and queues them, the
// workers encode (png_encoder.h), and the files are written in frame order.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FrameWriter {
public:
    // `workers` 0 picks one per core. At most twice as many read-back frames
    // as encode at once wait for a worker; Queue blocks while that many do.
    // How many encode at once is set by the first frame's size: as many
    // workers as fit FRAME_PIPELINE_BYTES, each with its frame and its
    // scratch (FRAME_PIPELINE_BYTES_PER_PIXEL), and at least one, so a large
    // --scale costs time rather than memory without end.
    explicit FrameWriter(unsigned workers = 0);
    ~FrameWriter();  // finishes what is queued
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    // Reads the back buffer (before the swap) and queues it as `path`. False
    // when the frame cannot be read back or an earlier frame failed; the
    // message is in Error(). After a failure nothing more is written, so the
    // files written are the frames before the failed one. Where the GL has
    // pixel buffer objects the read goes into one and is collected two
    // frames later, so the main thread never waits for it, and the worker
    // encodes from its mapping: the pixels are never copied again.
    bool Queue(uint32_t width, uint32_t height, const std::string& path);
    // Collects the frames still being read back (the GL context must still
    // be current) and waits until every queued frame is written; false when
    // one failed. The workers encode from the GL's own buffers: it must
    // come before the GL context goes, after a failure too.
    bool Finish();
    std::string Error();

    unsigned Workers() const { return unsigned(threads.size()); }
    // The workers that encode frames of `pixels` pixels at once.
    static unsigned EncodersFor(uint64_t pixels, unsigned workers);

private:
    struct Job {
        uint64_t sequence = 0;
        uint32_t width = 0, height = 0;
        std::vector<unsigned char> bgra;  // bottom-up rows, 4 bytes a pixel
        // Or the pixel buffer object they were read into, mapped: the worker
        // encodes straight from it, and the main thread unmaps it after.
        const unsigned char* mapped = nullptr;
        uint32_t buffer = 0;
        std::string path;
    };
    struct Reading {
        uint32_t width, height;
        std::string path;
        uint32_t buffer;  // the pixel buffer object it goes into
    };
    void Work(unsigned index);
    void Fail(const std::string& message);
    bool Hand(Job job);          // to the workers
    Job Fresh(uint32_t width, uint32_t height, const std::string& path);
    bool CollectOldest();
    void UnmapEncoded();  // main thread: the buffers the workers are done with
    // The file a frame is written to before it takes its name (one at a
    // time, under `lock`); removed should the process be abandoned.
    const std::string& ScratchFor(const std::string& path);
    std::string scratch, scratchDir;
    int scratchSlot = -1;

    // For the tests: with TESMAR_CAPTURE_READBACK set in the environment,
    // each frame is also read back at once as RGB into client memory (not
    // through the pixel buffers and the encoders) and written raw beside its
    // PNG as "NNNNNN.png.rgb", rows bottom-up.
    bool writeReadback = false;
    void WriteReadback(uint32_t width, uint32_t height, const std::string& path);

    // Main thread only: read-backs in flight and pixel buffers to reuse.
    std::deque<Reading> reading;
    std::vector<uint32_t> freeBuffers;
    bool pixelBuffers = false;

    std::mutex lock;
    std::condition_variable changed;
    std::deque<Job> waiting;
    std::vector<std::vector<unsigned char>> spare;  // pixel buffers to reuse, without fresh page faults
    std::vector<uint32_t> encoded;  // mapped pixel buffer objects whose frames are encoded
    size_t limit = 0;       // frames that may wait; set with `encoders`
    unsigned encoders = 0;  // workers taking frames, from the first one's size
    uint64_t queued = 0;       // jobs handed in
    uint64_t nextToWrite = 0;  // the sequence whose file goes next
    bool stopping = false;
    bool failed = false;
    std::string error;
    std::vector<std::thread> threads;
};

// The memory the frames in flight and their encoders may take, and what a
// pixel costs there: 4 bytes waiting, 4 mapped for its worker, 3 filtered, 2
// a token, 3 packed, and up to 3 of PNG, with the queue's two waiting frames
// per encoder on top.
const uint64_t FRAME_PIPELINE_BYTES = uint64_t(2) << 30;
const uint64_t FRAME_PIPELINE_BYTES_PER_PIXEL = 4 + 4 + 3 + 2 + 3 + 3 + 2 * 4;

// "DIR/000090.png" for frame 90.
std::string FramePath(const std::string& dir, uint64_t frame);
