#pragma once
// The production the segment and farm tests capture: the quad scene (grey) shown
// and spinning, the motion blur on across two segment boundaries, a music
// whose every sample differs from its neighbours, and a stop.
#include "support/production.h"
#include "support/test_support.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// 20 frames a second; the stop at 1.0 s fires in frame 20, so the whole
// capture is frames 0 to 20 (T = 21); frames 8 to 16 are drawn through the
// blur, and the segments of four start at frames 5, 10 and 15.
constexpr unsigned kFarmFps = 20;
constexpr int kFarmWidth = 320, kFarmHeight = 240;
constexpr uint64_t kFarmFrames = 21;

struct FarmProduction {
    TempDir dir{"farm"};
    unsigned fps = kFarmFps;  // the --fps Run gives
    FarmProduction();
    // tesmar-capture or tesmar-farm with `args` and --fps `fps` in the
    // production's folder; `env` goes before it (VAR=value ...).
    int Run(const std::string& tool, const std::string& args, std::string* err = nullptr,
            const std::string& env = "", std::string* out = nullptr, int timeout = 120) const;
};

// Every file of a folder (sub-folders not descended) by name, with its bytes.
std::map<std::string, std::string> FolderFiles(const std::string& dir);

// Frames first + floor((k - 1) T / n) to first + floor(k T / n) - 1, by
// name ("000005.png"); none for an empty segment.
std::vector<std::string> SegmentFrameNames(uint64_t first, uint64_t total, unsigned k, unsigned n);

