// The player's frame times on a production: the real `tesmar` run as a
// whole process in DIR (SDL's dummy audio driver), every swap of its window
// timed by the swap_times shim (LD_PRELOAD), once on every core and once on
// two (cores 0 and 1), in turn, RUNS times. A frame's time is the interval
// between two swaps. Prints each run's p50, p99, max and its worst frames
// with where they fall (seconds after the first swap), then the summary
// rows: the worst frame after the first ten against 33.3 ms (two intervals
// at 60 Hz) on every core, and against twice the run's own p99 on two.
//
//   bench_frame_times RUNS DIR PLAYER SHIM
#include "bench_table.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sched.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

enum { SKIPPED_FRAMES = 10, WORST_SHOWN = 5 };

struct Frame {
    double ms;     // since the swap before
    double at;     // seconds after the first swap
    size_t index;  // 1 is the interval after the first swap
};

struct RunFrames {
    std::vector<Frame> frames;
    double p50 = 0, p99 = 0, max = 0, maxAfterSkip = 0;
};

double Percentile(std::vector<double> ms, double p)
{
    if (ms.empty())
        return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, size_t(p * double(ms.size())))];
}

// Runs the player once; its swap times read back from the shim's file.
bool RunPlayer(const std::string& dir, const std::string& player, const std::string& shim, bool twoCores,
               RunFrames* out)
{
    char path[] = "/tmp/tesmar-swap-times-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return false;
    close(fd);
    pid_t pid = fork();
    if (pid == 0) {
        if (twoCores) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(0, &set);
            CPU_SET(1, &set);
            sched_setaffinity(0, sizeof set, &set);
        }
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        setenv("LD_PRELOAD", shim.c_str(), 1);
        setenv("TESMAR_SWAP_TIMES", path, 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!freopen("/dev/null", "w", stderr) || !freopen("/dev/null", "w", stdout))
            _exit(126);
        execl(player.c_str(), player.c_str(), (char*)nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::vector<double> swaps;
    if (FILE* in = fopen(path, "r")) {
        double t;
        while (fscanf(in, "%lf", &t) == 1)
            swaps.push_back(t);
        fclose(in);
    }
    unlink(path);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || swaps.size() <= SKIPPED_FRAMES + 1) {
        fprintf(stderr, "bench_frame_times: the player ended with status %d after %zu swaps\n", status,
                swaps.size());
        return false;
    }
    std::vector<double> ms;
    for (size_t i = 1; i < swaps.size(); ++i) {
        out->frames.push_back({(swaps[i] - swaps[i - 1]) * 1000.0, swaps[i] - swaps[0], i});
        ms.push_back(out->frames.back().ms);
        if (i > SKIPPED_FRAMES)
            out->maxAfterSkip = std::max(out->maxAfterSkip, ms.back());
    }
    out->p50 = Percentile(ms, 0.50);
    out->p99 = Percentile(ms, 0.99);
    out->max = *std::max_element(ms.begin(), ms.end());
    return true;
}

void PrintRun(const char* label, const RunFrames& run)
{
    std::vector<Frame> worst = run.frames;
    std::sort(worst.begin(), worst.end(), [](const Frame& a, const Frame& b) { return a.ms > b.ms; });
    printf("%s: %zu frames, p50 %.2f ms, p99 %.2f ms, max %.2f ms, max after frame %d %.2f ms; worst:", label,
           run.frames.size(), run.p50, run.p99, run.max, SKIPPED_FRAMES, run.maxAfterSkip);
    for (size_t i = 0; i < worst.size() && i < WORST_SHOWN; ++i)
        printf(" %.1f ms at %.2f s (frame %zu)%s", worst[i].ms, worst[i].at, worst[i].index,
               i + 1 < WORST_SHOWN ? "," : "");
    printf("\n");
}

std::string Median(std::vector<double> values)
{
    char text[32];
    snprintf(text, sizeof text, "%.1f", SpreadOf(std::move(values)).median);
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        fprintf(stderr, "usage: bench_frame_times RUNS DIR PLAYER SHIM\n");
        return 2;
    }
    const int runs = atoi(argv[1]) > 0 ? atoi(argv[1]) : 1;
    const std::string dir = argv[2], player = argv[3], shim = argv[4];
    std::vector<double> allRatio, twoRatio, allP50, allP99, allMax, twoP50, twoP99, twoMax;
    for (int i = 0; i < runs; ++i) {
        RunFrames all, two;
        if (!RunPlayer(dir, player, shim, false, &all) || !RunPlayer(dir, player, shim, true, &two))
            return 1;
        PrintRun("every core", all);
        PrintRun("two cores", two);
        allRatio.push_back(all.maxAfterSkip / 33.3);
        twoRatio.push_back(two.maxAfterSkip / (2 * two.p99));
        allP50.push_back(all.p50), allP99.push_back(all.p99), allMax.push_back(all.maxAfterSkip);
        twoP50.push_back(two.p50), twoP99.push_back(two.p99), twoMax.push_back(two.maxAfterSkip);
        fflush(stdout);
    }
    std::string note = "median p50 " + Median(allP50) + " ms, p99 " + Median(allP99) + " ms, max " +
                       Median(allMax) + " ms";
    PrintRatioRow("player's worst frame after the tenth / 33.3 ms, every core", allRatio, note.c_str());
    note = "median p50 " + Median(twoP50) + " ms, p99 " + Median(twoP99) + " ms, max " + Median(twoMax) +
           " ms; taskset 0,1";
    PrintRatioRow("player's worst frame after the tenth / 2 x its p99, two cores", twoRatio, note.c_str());
    return 0;
}
