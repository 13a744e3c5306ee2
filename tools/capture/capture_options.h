#pragma once
// Command line of tesmar-capture.
#include "video_writer.h"

#include <cstdint>
#include <string>

struct CaptureOptions {
    uint32_t fps = 60;
    bool hasFrom = false;
    double from = 0.0;  // seconds
    bool hasTo = false;
    double to = 0.0;  // seconds
    bool hasFrame = false;
    double frameTime = 0.0;  // --frame: one still image at this time
    std::string outDir = "capture";
    bool hasOut = false;    // --out given: frames and music are written there
    std::string videoPath;  // --video: the video file; "" for none
    VideoEncoding encoding;    // --quality, --preset: how --video encodes
    bool hasEncoding = false;  // either given
    double scale = 1.0;     // --scale: frames this many times the window's size
    bool discard = false;   // --discard: the frames drawn, nothing read back or written
    uint32_t segment = 0;   // --segment K/N: K, 1 to N; 0 for the whole capture
    uint32_t segments = 0;  // N
    bool help = false;
    std::string directory;  // -C: the production's folder; "" for the working directory
};

// The frames a capture writes: first..last inclusive; `last` is kNoLastFrame
// when the capture runs until the production stops itself.
struct FrameRange {
    uint64_t first = 0;
    uint64_t last = 0;
};
constexpr uint64_t kNoLastFrame = UINT64_MAX;

enum : int {
    CAPTURE_EXIT_FAILED = 1,  // the capture could not be made (message on stderr)
    CAPTURE_EXIT_USAGE = 2,   // bad command line
};

// Times above this are refused (they would not fit the frame counter's use).
constexpr double kMaxCaptureSeconds = 1.0e7;

// False with a message in `error` for a bad command line.
bool ParseCaptureOptions(int argc, char** argv, CaptureOptions* options, std::string* error);

FrameRange CaptureFrameRange(const CaptureOptions& options);

// Segment k of n of the frames `whole` (first..last, both finite): frames
// first + floor((k - 1) T / n) to first + floor(k T / n) - 1 of its T. False
// when that is none.
bool SegmentFrames(const FrameRange& whole, uint32_t k, uint32_t n, FrameRange* segment);

// The file a segment's capture writes last into its folder, once all its
// other files are whole: what it wrote, for the join.
inline constexpr const char* kSegmentDoneName = "done";

extern const char* const kCaptureUsage;
