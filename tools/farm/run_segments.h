#pragma once
// Segments captured as child processes of this one, each a tesmar-capture
// --segment K/N writing into its staging folder with its output in its log.
#include "farm_options.h"

#include <cstdint>
#include <vector>

struct SegmentRunPlan {
    uint32_t segments = 0;  // N
    uint32_t jobs = 1;      // run at once
    uint32_t threadsEach = 1;  // LP_NUM_THREADS of each
};

// The plan for running `count` segments on this machine with --jobs `jobs`
// (0: one a core): each gets an equal share of LP_NUM_THREADS, or of a Slurm
// task's CPUs, or of the cores.
SegmentRunPlan PlanLocalRun(uint32_t segments, uint32_t count, uint32_t jobs);

// Runs the segments, a failed one once more; reports progress (segments done
// out of N, frames a second) and a segment that failed twice with its log.
// True when all succeeded. A stop signal ends the children too.
bool RunSegments(const FarmOptions& options, const SegmentRunPlan& plan, const std::vector<uint32_t>& todo);

// The tool `name` (tesmar-capture, tesmar-farm) beside this one's executable.
std::string SiblingTool(const char* name);
