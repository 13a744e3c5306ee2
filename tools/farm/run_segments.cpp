/*
 * Runs segment captures as child processes and retries failures. PlanLocalRun settles how many run
 * at once and how many threads each gets; RunSegments keeps up to that many children going from a
 * queue of segment and attempt pairs, polling for finished children and for a stop signal. A child
 * counts as successful only if it exits with 0 and leaves a readable record. A first failure goes
 * back into the queue, a second one makes the whole run fail.
 */
#include "run_segments.h"

#include "staged_segments.h"

#include "capture/segment_record.h"
#include "support/tool_support.h"

#include "platform/exit.h"
#include "platform/stop_signals.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

std::string SiblingTool(const char* name)
{
    std::error_code ec;
    // This is Linux's link to the running executable, so the tools are found beside it whatever
    // the current directory. If it cannot be read, the bare name is returned.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return (ec ? fs::path(name) : self.parent_path() / name).string();
}

SegmentRunPlan PlanLocalRun(uint32_t segments, uint32_t count, uint32_t jobs)
{
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    const uint32_t cores = online > 0 ? uint32_t(online) : 1;
    // The GL threads to share out: as many as asked for, else the CPUs a
    // Slurm task was given, else the cores.
    uint32_t threads = cores;
    // The last match wins, so LP_NUM_THREADS overrides the Slurm value. Unset, non-numeric, zero
    // and negative values are passed over.
    for (const char* name : {"SLURM_CPUS_PER_TASK", "LP_NUM_THREADS"})
        if (const char* v = getenv(name); v && atoi(v) > 0)
            threads = uint32_t(atoi(v));
    SegmentRunPlan plan;
    plan.segments = segments;
    // With 16 cores, neither variable set, jobs 0 and 5 segments to do, this gives min(16, 5) = 5
    // jobs of 16 / 5 = 3 threads. The floors of 1 keep the division valid and give each capture a
    // thread when jobs outnumber threads.
    plan.jobs = std::max<uint32_t>(1, std::min(jobs ? jobs : cores, std::max<uint32_t>(count, 1)));
    plan.threadsEach = std::max<uint32_t>(1, threads / plan.jobs);
    return plan;
}

namespace {

// The capture's command line for segment k.
std::vector<std::string> CaptureCommand(const FarmOptions& o, uint32_t k, uint32_t n)
{
    const char* capture = getenv("TESMAR_CAPTURE");
    std::vector<std::string> args = {capture && *capture ? capture : SiblingTool("tesmar-capture")};
    args.insert(args.end(), o.captureArgs.begin(), o.captureArgs.end());
    args.push_back("--segment");
    args.push_back(std::to_string(k) + "/" + std::to_string(n));
    const std::string folder = SegmentFolder(o, k, n);
    if (WritesFrames(o)) {
        args.push_back("--out");
        args.push_back(folder);
    }
    if (WritesVideo(o)) {
        args.push_back("--video");
        // JoinSegments looks for this same file name in each segment's folder.
        args.push_back(folder + "/video.mkv");
    }
    return args;
}

// Starts attempt `attempt` (1 or 2) of segment k from an empty folder.
pid_t StartSegment(const FarmOptions& o, const SegmentRunPlan& plan, uint32_t k, int attempt)
{
    std::error_code ec;
    fs::remove_all(SegmentFolder(o, k, plan.segments), ec);  // what an unfinished run left
    const std::string log = SegmentLog(o, k, plan.segments);
    // The second attempt appends, so the log keeps the output of both. The descriptor closes on
    // exec, while the copies dup2 makes of it stay open as the capture's output.
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (attempt == 1 ? O_TRUNC : O_APPEND), 0644);
    if (fd < 0) {
        ToolError("cannot write \"" + log + "\": " + strerror(errno));
        return -1;
    }
    std::vector<std::string> args = CaptureCommand(o, k, plan.segments);
    std::string command;
    for (const std::string& a : args)
        command += " " + a;
    dprintf(fd, "tesmar-farm: attempt %d:%s\n", attempt, command.c_str());
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fd, 1);
        dup2(fd, 2);
        // Set in the child, replacing any inherited value, so this process's own environment is
        // unchanged.
        setenv("LP_NUM_THREADS", std::to_string(plan.threadsEach).c_str(), 1);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        fprintf(stderr, "tesmar-farm: cannot run %s: %s\n", argv[0], strerror(errno));
        // _exit skips the exit handlers and stdio buffers copied from the parent, which would
        // otherwise run or be written twice.
        _exit(127);
    }
    close(fd);
    if (pid < 0)
        ToolError(std::string("cannot start a capture: ") + strerror(errno));
    return pid;
}

std::string DescribeStatus(int status)
{
    // waitpid is called without WUNTRACED, so a child that did not exit was ended by a signal.
    if (WIFEXITED(status))
        return "exit status " + std::to_string(WEXITSTATUS(status));
    return "ended by signal " + std::to_string(WTERMSIG(status));
}

// The last lines of a log, for the report of a segment that failed.
std::string LogTail(const std::string& path, size_t lines)
{
    std::ifstream in(path);
    std::deque<std::string> tail;
    for (std::string line; std::getline(in, line);) {
        tail.push_back(line);
        if (tail.size() > lines)
            tail.pop_front();
    }
    std::string text;
    for (const std::string& line : tail)
        text += "  | " + line + "\n";
    return text;
}

struct Running {
    uint32_t segment = 0;
    int attempt = 1;
    AbandonSlot slot = -1;
};

}  // namespace

bool RunSegments(const FarmOptions& o, const SegmentRunPlan& plan, const std::vector<uint32_t>& todo)
{
    const auto start = std::chrono::steady_clock::now();
    const uint32_t n = plan.segments;
    // With N at 8 and three segments incomplete this starts at 5, so the first success reports
    // 6/8.
    uint32_t done = n - uint32_t(IncompleteSegments(o, n).size());  // a task's others may be running
    uint64_t frames = 0;
    bool allGood = true;
    std::deque<std::pair<uint32_t, int>> queue;  // (segment, attempt)
    for (uint32_t k : todo)
        queue.push_back({k, 1});
    std::map<pid_t, Running> running;
    bool stopping = false;
    while (!queue.empty() || !running.empty()) {
        while (!stopping && !queue.empty() && running.size() < plan.jobs) {
            auto [k, attempt] = queue.front();
            queue.pop_front();
            pid_t pid = StartSegment(o, plan, k, attempt);
            if (pid < 0) {  // said why; the others go on
                allGood = false;
                continue;
            }
            // A second signal, which ends this process at once, ends the captures too.
            running[pid] = {k, attempt, KillOnAbandon(pid, SIGTERM)};
        }
        // Clearing the queue prevents new starts, and retries are no longer added; the loop goes
        // on until the signalled children have been reaped.
        if (StopSignal() != 0 && !stopping) {
            stopping = true;
            queue.clear();
            for (auto& r : running)
                kill(r.first, SIGTERM);
        }
        int status = 0;
        // The wait does not block, so a stop signal is noticed within about 50 ms even while
        // captures run long.
        pid_t pid = waitpid(-1, &status, WNOHANG);
        if (pid <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        auto it = running.find(pid);
        if (it == running.end())
            continue;
        const Running r = it->second;
        // The child has been reaped and its pid may be reused, so it has to leave the abandon list
        // before a signal could hit an unrelated process.
        ForgetOnAbandon(r.slot);
        running.erase(it);
        const std::string folder = SegmentFolder(o, r.segment, n);
        SegmentRecord record;
        std::string error;
        const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && ReadSegmentRecord(folder, &record, &error);
        if (stopping)
            continue;
        if (ok) {
            ++done;
            frames += record.hasFrames ? record.last - record.first + 1 : 0;
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            fprintf(stderr, "tesmar-farm: %u/%u segments done, %llu frames in %.1f s (%.1f frames/s)\n", done, n,
                    (unsigned long long)frames, seconds, seconds > 0 ? double(frames) / seconds : 0.0);
        } else if (r.attempt == 1) {
            fprintf(stderr, "tesmar-farm: segment %u/%u failed (%s); trying it once more\n", r.segment, n,
                    error.empty() ? DescribeStatus(status).c_str() : error.c_str());
            // At the front, the retry takes the next free place ahead of segments not yet tried.
            queue.push_front({r.segment, 2});
        } else {
            allGood = false;
            const std::string log = SegmentLog(o, r.segment, n);
            fprintf(stderr, "tesmar-farm: segment %u/%u failed twice (%s); the end of its log %s:\n%s", r.segment, n,
                    error.empty() ? DescribeStatus(status).c_str() : error.c_str(), log.c_str(),
                    LogTail(log, 20).c_str());
        }
        fflush(stderr);
    }
    return allGood && !stopping;
}
