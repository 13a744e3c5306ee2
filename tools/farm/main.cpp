// tesmar-farm: a capture cut into segments, each a tesmar-capture --segment
// K/N, run on this machine or as a Slurm job array, then joined into the
// files one capture writes.
#include "farm_options.h"
#include "join_segments.h"
#include "run_segments.h"
#include "staged_segments.h"
#include "submit_slurm.h"

#include "support/tool_support.h"

#include "platform/stop_signals.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// The staging folder made, holding no segments of another N.
bool MakeStaging(const FarmOptions& o, std::string* error)
{
    // A segment's range depends on N, so a run with --segments 10 is refused where 8 were staged.
    // A count of 0 means no segments are staged yet and passes.
    uint32_t staged = 0;
    if (!StagedSegmentCount(o, &staged, error))
        return false;
    if (staged && staged != o.segments) {
        *error = "\"" + StagingFolder(o) + "\" holds segments of " + std::to_string(staged) +
                 ": run again with --segments " + std::to_string(staged) + ", or remove it";
        return false;
    }
    std::error_code ec;
    // An existing folder is no error, which lets a repeated run and parallel Slurm tasks share it.
    fs::create_directories(StagingFolder(o), ec);
    if (ec) {
        *error = "cannot make \"" + StagingFolder(o) + "\": " + ec.message();
        return false;
    }
    return true;
}

// The segments still to capture, the complete ones named as skipped.
std::vector<uint32_t> SegmentsToCapture(const FarmOptions& o)
{
    // A segment counts as complete by its record, so running the same command again captures just
    // what is left.
    const std::vector<uint32_t> todo = IncompleteSegments(o, o.segments);
    for (uint32_t k = 1; k <= o.segments; ++k)
        if (std::find(todo.begin(), todo.end(), k) == todo.end())
            fprintf(stderr, "tesmar-farm: segment %u/%u is already complete; skipped\n", k, o.segments);
    return todo;
}

int Failed(const std::string& message)
{
    ToolError(message);
    return StatusAfterStop(TOOL_EXIT_FAILED);
}

}  // namespace

// Join and Task return early. Local and Slurm share the output check and the list of segments to
// do; Slurm then hands the work to the queue, while Local captures and joins in this process.
int main(int argc, char** argv)
{
    StartTool("tesmar-farm");
    InstallStopSignals();
    FarmOptions o;
    std::string error;
    if (!ParseFarmOptions(argc, argv, &o, &error))
        return UsageError(error, kFarmUsage);
    if (o.help) {
        fputs(kFarmUsage, stdout);
        return TOOL_EXIT_OK;
    }
    CommonOptions common;
    common.directory = o.directory;
    if (!EnterDirectory(common))
        return TOOL_EXIT_USAGE;
    if (!FindConfiguration(o.directory))
        return TOOL_EXIT_FAILED;

    // JoinSegments takes N from the staged folder names and checks the output itself, so neither
    // is done here.
    if (o.mode == FarmMode::Join)
        return JoinSegments(o, &error) ? TOOL_EXIT_OK : Failed(error);

    if (o.mode == FarmMode::Task) {
        // One segment, tried once more should it fail; a complete one stays.
        if (!MakeStaging(o, &error))
            return Failed(error);
        const std::vector<uint32_t> left = IncompleteSegments(o, o.segments);
        if (std::find(left.begin(), left.end(), o.task) == left.end()) {
            fprintf(stderr, "tesmar-farm: segment %u/%u is already complete; skipped\n", o.task, o.segments);
            return TOOL_EXIT_OK;
        }
        // A plan for one job leaves the task the whole thread share: with SLURM_CPUS_PER_TASK at 8
        // and LP_NUM_THREADS unset, the capture gets 8.
        return RunSegments(o, PlanLocalRun(o.segments, 1, 1), {o.task}) ? TOOL_EXIT_OK
                                                                        : StatusAfterStop(TOOL_EXIT_FAILED);
    }

    // JoinSegments checks the output again, but asking now avoids a long capture whose result
    // could not be put in place.
    if (!CheckOutputFree(o, &error) || !MakeStaging(o, &error))
        return Failed(error);
    const std::vector<uint32_t> todo = SegmentsToCapture(o);
    if (o.mode == FarmMode::Slurm) {
        if (todo.empty()) {
            fprintf(stderr, "tesmar-farm: every segment is complete; joining here\n");
            return JoinSegments(o, &error) ? TOOL_EXIT_OK : Failed(error);
        }
        return SubmitToSlurm(o, todo, &error) ? TOOL_EXIT_OK : Failed(error);
    }
    // With no segment left the plan still has one job, RunSegments returns true without starting
    // anything, and the join follows.
    const SegmentRunPlan plan = PlanLocalRun(o.segments, uint32_t(todo.size()), o.jobs);
    if (!todo.empty())
        fprintf(stderr, "tesmar-farm: capturing %zu segment%s of %u, %u at a time with %u GL thread%s each\n",
                todo.size(), todo.size() == 1 ? "" : "s", o.segments, plan.jobs, plan.threadsEach,
                plan.threadsEach == 1 ? "" : "s");
    if (!RunSegments(o, plan, todo))
        return Failed(std::string(StopSignal() ? "stopped by " + std::string(StopSignalName(StopSignal())) + ": "
                                               : "") +
                      "the segments are not all complete; nothing is joined (run again to capture the rest)");
    return JoinSegments(o, &error) ? TOOL_EXIT_OK : Failed(error);
}
