// Whole-process comparisons for the summary table: two shell commands run in
// turn, A B A B ..., in one folder, after one warm-up run of each, and the
// ratio taken pair by pair.
//
//   bench_process wall NAME NOTE RUNS DIR 'A' 'B'   wall time of A / of B
//   bench_process fps  NAME NOTE RUNS DIR 'A' 'B'   frames per second of B / of A,
//                                                   from the last "N frames/s" on stderr
//   bench_process fps-busy ...                      the same, both beside one busy loop per
//                                                   core at the bench's own priority
//   bench_process rss  NAME NOTE RUNS DIR 'A' BYTES peak resident memory of A / BYTES
//   bench_process rss  NAME NOTE RUNS DIR 'A' 'B'   peak resident memory of A / of B
#include "bench_table.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Result {
    double wall = 0;      // seconds
    double peakKb = 0;    // the largest resident set, in kB
    double fps = 0;       // the last rate the command printed, 0 when none
    int status = -1;
};

// Runs `command` with /bin/sh in `dir`; stderr kept for the rate, stdout dropped.
Result Run(const std::string& dir, const std::string& command)
{
    Result r;
    char errPath[] = "/tmp/tesmar-bench-process-XXXXXX";
    int err = mkstemp(errPath);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(err, 2);
        execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), (char*)nullptr);
        _exit(127);
    }
    int status = 0;
    rusage usage = {};
    wait4(pid, &status, 0, &usage);
    r.wall = SecondsSince(start);
    r.peakKb = double(usage.ru_maxrss);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The progress line rewrites itself with \r: the last rate is the final one.
    std::string text;
    char buffer[4096];
    ssize_t n;
    lseek(err, 0, SEEK_SET);
    while ((n = read(err, buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(n));
    close(err);
    unlink(errPath);
    size_t at = text.rfind(" frames/s");
    if (at != std::string::npos) {
        size_t begin = text.find_last_of(' ', at - 1);
        r.fps = atof(text.c_str() + (begin == std::string::npos ? 0 : begin + 1));
    }
    return r;
}

// One process per core spinning at the bench's own priority: a machine full
// of other work. Ended and reaped by the destructor.
struct BusyLoops {
    std::vector<pid_t> pids;
    BusyLoops()
    {
        unsigned n = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < n; ++i) {
            pid_t pid = fork();
            if (pid == 0) {
                volatile unsigned long spin = 0;
                for (;;)
                    spin = spin + 1;
            }
            if (pid > 0)
                pids.push_back(pid);
        }
        fprintf(stderr, "bench_process: %zu busy loops\n", pids.size());
    }
    ~BusyLoops()
    {
        for (pid_t pid : pids)
            kill(pid, SIGKILL);
        for (pid_t pid : pids)
            waitpid(pid, nullptr, 0);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 8) {
        fprintf(stderr, "usage: bench_process wall|fps|fps-busy|rss NAME NOTE RUNS DIR A B\n");
        return 2;
    }
    const std::string mode = argv[1];
    const char* name = argv[2];
    const char* note = argv[3];
    const int runs = atoi(argv[4]) > 0 ? atoi(argv[4]) : 1;
    const std::string dir = argv[5], a = argv[6], b = argv[7];
    std::vector<double> ratios;
    if (mode == "rss") {
        char* end = nullptr;
        const double bytes = strtod(b.c_str(), &end);
        const bool isCommand = end == b.c_str() || *end != '\0';
        Run(dir, a);
        for (int i = 0; i < runs; ++i) {
            double peak = Run(dir, a).peakKb * 1024.0;
            ratios.push_back(peak / (isCommand ? Run(dir, b).peakKb * 1024.0 : bytes));
        }
        PrintRatioRow(name, ratios, note);
        return 0;
    }
    std::unique_ptr<BusyLoops> busy;
    if (mode == "fps-busy")
        busy = std::make_unique<BusyLoops>();
    Run(dir, a);
    Run(dir, b);
    for (int i = 0; i < runs; ++i) {
        Result ra = Run(dir, a), rb = Run(dir, b);
        if (mode == "fps" || mode == "fps-busy") {
            if (ra.fps <= 0 || rb.fps <= 0) {
                fprintf(stderr, "bench_process: no frame rate printed by \"%s\" or \"%s\"\n", a.c_str(), b.c_str());
                return 1;
            }
            ratios.push_back(rb.fps / ra.fps);
            fprintf(stderr, "bench_process: %.1f and %.1f frames/s\n", ra.fps, rb.fps);
        } else {
            ratios.push_back(ra.wall / rb.wall);
        }
        if (ra.status != 0 || rb.status != 0)
            fprintf(stderr, "bench_process: exit statuses %d and %d\n", ra.status, rb.status);
    }
    PrintRatioRow(name, ratios, note);
    return 0;
}
