#pragma once
// Captured frames and music into a video through ffmpeg: H.264 in yuv420p at
// the capture's frame rate, the music as AAC. The frames go to ffmpeg through
// a pipe as raw pixels while the capture runs; the music, known only once the
// last frame is, is muxed in afterwards. The video appears under its name
// only when it is complete.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>
#include <sys/types.h>
#include <thread>
#include <vector>

// How the frames are encoded: libx264's constant rate factor (0 lossless to
// 51 worst) and its preset (how hard it works for that quality).
struct VideoEncoding {
    double quality = 23;
    std::string preset = "medium";
};
constexpr double kVideoMinQuality = 0;
constexpr double kVideoMaxQuality = 51;

// libx264's preset names, fastest first, ending with nullptr.
extern const char* const kVideoPresets[];
bool IsVideoPreset(const std::string& name);

// The encoder's share of the processors this process may run on: the GL's
// rasteriser threads draw the next frames on the rest.
unsigned VideoEncoderThreads();

// The encoder's part of an ffmpeg command line, from after the input to
// before the output: H.264 in yuv420p at `encoding`, on `threads` threads.
std::vector<std::string> VideoEncoderArgs(const VideoEncoding& encoding, unsigned threads);

// ffmpeg's path on PATH, or "" (then `error` says how to install it).
std::string FindFfmpeg(std::string* error);

class VideoWriter {
public:
    VideoWriter() = default;
    ~VideoWriter();  // an unfinished video is abandoned: its partial files go
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    // Refuses an output that exists (it is the user's) or whose folder does
    // not; false with a message.
    bool Prepare(const std::string& ffmpeg, const std::string& outPath, const VideoEncoding& encoding,
                 std::string* error);

    // The window's back buffer, read before the swap, as the next frame. The
    // first frame starts the encoder at this size.
    bool AddBackBuffer(uint32_t width, uint32_t height, uint32_t fps, std::string* error);

    // Ends the stream and writes the video, with the music of `wavPath` when
    // it is not empty. False with a message when ffmpeg fails.
    bool Finish(const std::string& wavPath, std::string* error);

    // Instead of frames: the Matroska videos of one size and rate, encoded
    // alike, joined without encoding again, then the music as Finish adds it.
    // `frames[i]`: the frames of videos[i], at `fps`.
    bool Join(const std::vector<std::string>& videos, const std::vector<uint64_t>& frames, uint32_t fps,
              const std::string& wavPath, std::string* error);

    // A free path beside the output for a file of the writer's own.
    std::string ScratchPath(const char* suffix) const;

    uint64_t Frames() const { return frames; }

private:
    bool StartEncoder(uint32_t width, uint32_t height, uint32_t fps, std::string* error);
    bool EndEncoder(std::string* error);
    // `video`: ffmpeg's input options for the frames.
    bool Mux(const std::vector<std::string>& video, const std::string& wavPath, std::string* error);
    bool Name(std::string* error);
    void Abandon();
    void Send();  // the sending thread
    void StopSending();
    bool FreeSlot(size_t slot, std::string* error);

    std::string ffmpeg;
    std::string outPath;
    VideoEncoding encoding;
    std::string videoOnlyPath;  // the encoded frames before the music joins them
    std::string partialPath;    // the finished video before it takes its name
    pid_t encoder = -1;
    int encoderSlot = -1;  // the abandon slots (platform/exit.h) of the encoder and the two files
    int videoOnlySlot = -1;
    int partialSlot = -1;
    int pipeFd = -1;
    uint32_t width = 0, height = 0;
    uint64_t frames = 0;

    // Frames are read back into a ring of page-aligned slots and spliced
    // into the pipe by the sending thread: the pipe takes the slot's pages
    // themselves, so a slot is reused only once the pipe can no longer hold
    // any of its bytes (`pipeBytes` spliced after its end).
    struct Slot {
        unsigned char* pixels = nullptr;
        uint64_t end = 0;  // its last byte's place in the stream, +1
    };
    std::vector<Slot> slots;
    size_t frameBytes = 0;
    size_t pipeBytes = 0;
    std::thread sender;
    std::mutex lock;
    std::condition_variable changed;
    uint64_t queuedBytes = 0;  // handed to the sender
    uint64_t sentBytes = 0;    // in the pipe or read by ffmpeg
    bool stopSending = false;
    bool sendFailed = false;
    std::string sendError;
};
