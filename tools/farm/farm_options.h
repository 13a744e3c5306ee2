#pragma once
// Command line of tesmar-farm: the mode, the farm's own options and the
// capture's, which go to every segment's tesmar-capture as they were given.
#include <cstdint>
#include <string>
#include <vector>

enum class FarmMode { Local, Slurm, Join, Task };

struct FarmOptions {
    FarmMode mode = FarmMode::Local;
    bool help = false;
    std::string directory;   // -C
    uint32_t segments = 0;   // --segments N
    uint32_t jobs = 0;       // --jobs M; 0: enough to fill the cores
    uint32_t task = 0;       // task K
    std::string partition;   // --partition P
    std::vector<std::string> sbatchArgs;   // --sbatch ARG, in order
    std::vector<std::string> captureArgs;  // the capture's options but --out and --video
    bool hasOut = false;
    std::string outDir;     // --out DIR
    std::string videoPath;  // --video FILE
};

// False with a message for a bad command line.
bool ParseFarmOptions(int argc, char** argv, FarmOptions* options, std::string* error);

// The output the segments are staged beside: the --out folder, else the
// --video file, else the capture's default folder.
std::string FarmOutput(const FarmOptions& options);
// OUT.segments
std::string StagingFolder(const FarmOptions& options);
// Whether the capture writes PNGs and the WAV (--out, or no --video).
inline bool WritesFrames(const FarmOptions& o) { return o.hasOut || o.videoPath.empty(); }
inline bool WritesVideo(const FarmOptions& o) { return !o.videoPath.empty(); }

extern const char* const kFarmUsage;
