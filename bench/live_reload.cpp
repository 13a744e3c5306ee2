// Files saved while tesmar-author runs: the time from a save to the tool's
// line naming the frame it then shows, at 20 s of the sample (before its
// first blurred frame), against what each may take: an image 200 ms, the
// event script 100 ms, a scene its own load time plus 100 ms, preconfig.txt
// the production's start-up plus a jump to 20 s. The load, the start-up and
// the jump are measured in this process on the same copy of the sample.
//
// A script edit after the frame shown changes nothing up to it and needs no
// replay; one before it replays the frames up to 20 s. Each file is saved
// 2 x rounds times.
//
//     scripts/private-x.sh build/bench/bench_live_reload build/tesmar-author [rounds=3]
#include "bench_table.h"

#include "audio/music.h"
#include "config/config.h"
#include "core/demo.h"
#include "core/demo_state.h"
#include "core/replay.h"
#include "platform/frame_clock.h"

#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const double kAt = 20.0;  // seconds into the sample
const uint64_t kFrame = uint64_t(kAt * 60);

struct Baseline {
    double startup = 0, jump = 0, aseLoad = 0, binLoad = 0;
};

// Start-up, a jump to 20 s and a second load of each kind of scene, in this
// process (the images the scenes name are already decoded, as they are when
// the tool reads a saved scene).
Baseline MeasureBaseline()
{
    static Demo demo;
    Baseline b;
    Music::SetOutputDisabled(true);
    FrameClockStart(60);
    Demo::active = &demo;
    auto start = std::chrono::steady_clock::now();
    StartDemo(demo, true);
    glFinish();
    b.startup = SecondsSince(start);
    DemoState configured;
    SaveDemoState(demo, &configured);
    ReplayCache cache;
    start = std::chrono::steady_clock::now();
    ReplayToFrame(demo, configured, kFrame, 60, &cache);
    glFinish();
    b.jump = SecondsSince(start);
    start = std::chrono::steady_clock::now();
    demo.LoadAseScene("data\\escenas\\plaza.ase", "again");
    b.aseLoad = SecondsSince(start);
    start = std::chrono::steady_clock::now();
    demo.LoadBinScene("data\\escenas\\tunel.bin", "again2");
    b.binLoad = SecondsSince(start);
    demo.Shutdown();
    FrameClockStop();
    return b;
}

// The tool running on the folder, its stderr read line by line.
class Author {
public:
    Author(const std::string& tool)
    {
        int fds[2];
        if (pipe(fds) != 0)
            exit(1);
        pid = fork();
        if (pid == 0) {
            dup2(fds[1], 2);
            close(fds[0]);
            close(fds[1]);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            execl(tool.c_str(), tool.c_str(), "--start", "20", "--paused", (char*)nullptr);
            _exit(127);
        }
        close(fds[1]);
        err = fds[0];
    }
    ~Author()
    {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        close(err);
    }
    // Waits for the next "frame N" line; false after 60 s without one.
    bool NextFrameLine()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            size_t at;
            while ((at = buffer.find('\n')) != std::string::npos) {
                std::string line = buffer.substr(0, at);
                buffer.erase(0, at + 1);
                if (line.rfind("tesmar-author: frame ", 0) == 0)
                    return true;
            }
            const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     end - std::chrono::steady_clock::now())
                                     .count());
            pollfd p = {err, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, left) <= 0)
                return false;
            char chunk[4096];
            ssize_t n = read(err, chunk, sizeof chunk);
            if (n <= 0)
                return false;
            buffer.append(chunk, size_t(n));
        }
    }

private:
    pid_t pid = -1;
    int err = -1;
    std::string buffer;
};

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Saves the file again as it is, or with `line` added (odd rounds) or taken
// away again (even rounds).
void Save(const std::string& path, const char* line, int round)
{
    std::string bytes = ReadBytes(path);
    if (line && round % 2 == 0)
        bytes += line;
    else if (line)
        bytes.erase(bytes.rfind(line), strlen(line));
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: bench_live_reload TESMAR-AUTHOR [rounds]\n");
        return 2;
    }
    const std::string tool = fs::absolute(argv[1]).string();
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const fs::path dir = fs::temp_directory_path() / ("tesmar-bench-live-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::copy(fs::path(TESMAR_SOURCE_DIR) / "sample", dir, fs::copy_options::recursive);
    if (chdir(dir.c_str()) != 0)
        return 1;
    const Baseline base = MeasureBaseline();
    printf("sample at %.0f s: start-up %.3f s, jump %.3f s, ASE scene (plaza) %.3f s, BIN scene (tunel) %.3f s\n",
           kAt, base.startup, base.jump, base.aseLoad, base.binLoad);

    struct Kind {
        const char* row;
        const char* file;
        const char* line;  // added and taken away again; null: saved as it is
        double allowed;    // seconds
        std::vector<double> ratios;
        std::vector<double> shown;
    } kinds[] = {
        {"saved image shown / 200 ms", "data/texturas/marmol.jpg", nullptr, 0.2, {}, {}},
        {"saved event script, edit after 20 s, shown / 100 ms", "data/script.txt", "40.0 LAYER titulo FX_HIDE\n",
         0.1, {}, {}},
        {"saved event script, edit before 20 s, shown / 100 ms", "data/script.txt", "10.0 LAYER titulo FX_HIDE\n",
         0.1, {}, {}},
        {"saved ASE scene shown / its load + 100 ms", "data/escenas/plaza.ase", nullptr, base.aseLoad + 0.1, {}, {}},
        {"saved BIN scene shown / its load + 100 ms", "data/escenas/tunel.bin", nullptr, base.binLoad + 0.1, {}, {}},
        {"saved preconfig.txt shown / start-up + jump", "preconfig.txt", nullptr, base.startup + base.jump, {}, {}},
    };
    {
        Author author(tool);
        if (!author.NextFrameLine()) {
            fprintf(stderr, "bench_live_reload: the tool showed no frame\n");
            return 1;
        }
        for (int r = 0; r < rounds * 2; ++r) {  // every added line taken away again
            for (Kind& k : kinds) {
                usleep(200000);  // apart from the last save by more than the settling time
                const auto saved = std::chrono::steady_clock::now();
                Save(k.file, k.line, r);
                if (!author.NextFrameLine()) {
                    fprintf(stderr, "bench_live_reload: no frame after saving %s\n", k.file);
                    return 1;
                }
                k.shown.push_back(SecondsSince(saved));
                k.ratios.push_back(k.shown.back() / k.allowed);
            }
        }
    }
    char note[160];
    for (Kind& k : kinds) {
        const Spread s = SpreadOf(k.shown);
        printf("%s: %.3f s best, %.3f s median, %.3f s worst (allowed %.3f s)\n", k.file, s.min, s.median, s.max,
               k.allowed);
        snprintf(note, sizeof note, "sample at %.0f s, 800x600, %d saves", kAt, rounds * 2);
        PrintRatioRow(k.row, k.ratios, note);
    }
    fs::remove_all(dir);
    return 0;
}
