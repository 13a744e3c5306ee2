// How the player and the tools end when the X server goes away or a signal
// asks them to stop: in time, with their documented status, and leaving
// only whole files behind.
#include "support/child_process.h"
#include "support/png_frame.h"
#include "support/production.h"
#include "support/sound_files.h"
#include "support/test_support.h"
#include "support/x11_client.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const int kWidth = 160;
const int kHeight = 120;

bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The quad shown from the start, and no stop.
ProductionFiles ShownQuad()
{
    ProductionFiles files;
    files.width = kWidth;
    files.height = kHeight;
    files.sceneName = "placa";
    files.script = "0.0 SCENE placa FX_SHOW\n";
    return files;
}

// A production that never stops by itself: the quad shown from the start,
// over three seconds of looping music.
void WriteEndlessProduction(const TempDir& dir, const std::string& sound = "data/musica/tema.wav")
{
    ProductionFiles files = ShownQuad();
    files.sound = sound;
    if (sound == "data/musica/tema.wav") {
        EXPECT_TRUE(WriteToneWav(dir.File(sound), 44100, 2, 3.0, 440.0, 0.5));
    }
    WriteProduction(dir, files);
}

// Every file under `dir`, as paths relative to it.
std::set<std::string> FilesUnder(const std::string& dir)
{
    std::set<std::string> names;
    for (auto& e : fs::recursive_directory_iterator(dir))
        if (!e.is_directory())
            names.insert(fs::relative(e.path(), dir).string());
    return names;
}

// What a run added to `dir` besides its own .out.txt and .err.txt.
std::set<std::string> Added(const std::string& dir, const std::set<std::string>& before)
{
    std::set<std::string> added;
    for (const std::string& name : FilesUnder(dir))
        if (!before.count(name) && name != ".out.txt" && name != ".err.txt")
            added.insert(name);
    return added;
}

size_t PngsIn(const std::string& dir)
{
    size_t n = 0;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".png" && e.path().filename().string()[0] != '.')
            ++n;
    return n;
}

bool Running(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

// x11_client's calls, made on another X server.
unsigned long WindowOn(const std::string& display, const std::string& title, pid_t pid, int timeoutMs)
{
    std::string saved = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    setenv("DISPLAY", display.c_str(), 1);
    unsigned long window = WaitForX11Window(title, pid, timeoutMs);
    setenv("DISPLAY", saved.c_str(), 1);
    return window;
}

// The frames a capture says it wrote into o/, from its "wrote N frames" line; -1 when it says none.
long FramesWritten(const std::string& err)
{
    std::smatch m;
    if (!std::regex_search(err, m, std::regex("wrote ([0-9]+) frames? \\(o/000000\\.png to o/([0-9]{6})\\.png\\)")))
        return -1;
    long n = std::stol(m[1]);
    return std::stol(m[2]) == n - 1 ? n : -1;
}

long WavFrames(const std::string& path)
{
    SF_INFO info = {};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f)
        return -1;
    sf_close(f);
    return long(info.frames);
}

// o/ holds exactly frames 0..n-1, each a whole picture, and music.wav covering them.
void ExpectWholeFrames(const TempDir& dir, long n, bool wav)
{
    ASSERT_GT(n, 0);
    std::set<std::string> expected;
    for (long i = 0; i < n; ++i) {
        char name[32];
        snprintf(name, sizeof name, "%06ld.png", i);
        expected.insert(name);
        Image image = LoadPng(dir.File(std::string("o/") + name));
        EXPECT_EQ(image.width, kWidth) << name;
        EXPECT_EQ(image.height, kHeight) << name;
    }
    if (wav) {
        expected.insert("music.wav");
        // 735 samples a frame at 44100 Hz and 60 frames a second.
        EXPECT_EQ(WavFrames(dir.File("o/music.wav")), n * 735);
    }
    EXPECT_EQ(FilesUnder(dir.File("o")), expected);
}

// The child of `parent` whose command is `name`, waited for up to timeoutMs; -1 when none.
pid_t ChildNamed(pid_t parent, const std::string& name, int timeoutMs)
{
    pid_t found = -1;
    WaitUntil(
        [&] {
            std::error_code ec;
            for (auto& e : fs::directory_iterator("/proc", ec)) {
                std::string stat = ReadFileBytes(e.path().string() + "/stat");
                // "pid (comm) state ppid ..."
                size_t close = stat.rfind(')');
                if (close == std::string::npos || stat.compare(stat.find('(') + 1, close - stat.find('(') - 1, name))
                    continue;
                if (atol(stat.c_str() + close + 4) == long(parent)) {
                    found = pid_t(atol(stat.c_str()));
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

// Gone, not merely ending: the tool reaped its server before it exited.
bool Gone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

// (In a folder of its own: RunCommand keeps its output files in the folder,
// and other test programs run in the build folder at the same time.)
bool HaveFfmpeg()
{
    TempDir dir("ffmpeg");
    return RunCommand("sh -c 'command -v ffmpeg'", dir.Path()) == 0;
}

}  // namespace

// The X server is killed under each program: each is gone within two
// seconds with status 1 and one line naming the display, and leaves no
// partial file (the capture keeps its finished frames whole and makes no video).
TEST(LostDisplay, EndsEachProgramAtOnceWithStatusOne)
{
    struct Case {
        const char* name;
        std::string program;
        std::vector<std::string> arguments;
        bool capture;
    };
    const Case cases[] = {
        {"tesmar", PlayerPath(), {}, false},
        {"tesmar-capture", ToolPath("tesmar-capture"), {"--to", "600", "--out", "o", "--video", "v.mp4"}, true},
        {"tesmar-author", ToolPath("tesmar-author"), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.capture && !HaveFfmpeg()) {
            ADD_FAILURE() << "ffmpeg is needed: run scripts/install-deps.sh";
            continue;
        }
        TempDir dir("lost-display");
        WriteEndlessProduction(dir);
        const std::set<std::string> before = FilesUnder(dir.Path());
        TestXServer server = StartTestXServer();
        ASSERT_GT(server.pid, 0) << "Xvfb did not start";
        pid_t pid = SpawnInDir(c.program, dir.Path(), {"DISPLAY=" + server.display, "LP_NUM_THREADS=2"}, c.arguments);
        // Running: its window is up, or frames are being written.
        bool ready = c.capture ? WaitUntil([&] { return PngsIn(dir.File("o")) >= 5; }, 60000)
                               : WindowOn(server.display, "Tesmar Engine", pid, 60000) != 0;
        ASSERT_TRUE(ready) << ReadFileBytes(dir.File(".err.txt"));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        StopTestXServer(&server);
        EXPECT_EQ(WaitChild(pid, 2000), 1) << ReadFileBytes(dir.File(".err.txt"));
        const std::string err = ReadFileBytes(dir.File(".err.txt"));
        EXPECT_NE(err.find(std::string(c.name) + ": lost the X display " + server.display + "\n"), std::string::npos)
            << err;
        std::set<std::string> added = Added(dir.Path(), before);
        if (c.capture) {
            // Whole frames only: no music.wav, no video, no partial file.
            long n = 0;
            for (const std::string& name : added) {
                EXPECT_TRUE(std::regex_match(name, std::regex("o/[0-9]{6}\\.png"))) << name;
                ++n;
            }
            ExpectWholeFrames(dir, n, false);
        } else {
            EXPECT_TRUE(added.empty()) << *added.begin();
        }
    }
}

// SIGTERM, SIGINT and SIGHUP end the player as Escape does, with 128 + N.
TEST(StopSignals, EndThePlayerWithTheirStatus)
{
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        TempDir dir("signal-player");
        WriteEndlessProduction(dir);
        const std::set<std::string> before = FilesUnder(dir.Path());
        pid_t pid = SpawnInDir(PlayerPath(), dir.Path(), {"LP_NUM_THREADS=2"});
        ASSERT_NE(WaitForX11Window("Tesmar Engine", pid, 60000), 0ul) << ReadFileBytes(dir.File(".err.txt"));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        kill(pid, sig);
        EXPECT_EQ(WaitChild(pid, 10000), 128 + sig) << ReadFileBytes(dir.File(".err.txt"));
        EXPECT_TRUE(Added(dir.Path(), before).empty());
    }
}

// A player waiting on a message box is not held by it.
TEST(StopSignals, CloseAMessageBoxAndEndThePlayer)
{
    TempDir dir("signal-box");
    WriteEndlessProduction(dir, "data/no-such.ogg");
    pid_t pid = SpawnInDir(PlayerPath(), dir.Path(), {"LP_NUM_THREADS=2"});
    ASSERT_NE(WaitForX11Window("No se pudo cargar el fichero de musica.", pid, 60000), 0ul)
        << ReadFileBytes(dir.File(".err.txt"));
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitChild(pid, 10000), 128 + SIGTERM) << ReadFileBytes(dir.File(".err.txt"));
}

// The first signal waits for the program to reach its frame loop; a second
// one ends it at once, with the first one's status. Here the start-up is
// held on a configuration file that never comes (a named pipe).
TEST(StopSignals, ASecondOneEndsTheProgramAtOnce)
{
    TempDir dir("signal-twice");
    ASSERT_EQ(mkfifo(dir.File("preconfig.txt").c_str(), 0644), 0);
    pid_t pid = SpawnInDir(PlayerPath(), dir.Path(), {"LP_NUM_THREADS=2"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(pid, SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(Running(pid)) << "the first signal ended the player before its shutdown";
    kill(pid, SIGINT);
    EXPECT_EQ(WaitChild(pid, 2000), 128 + SIGTERM);
    EXPECT_NE(ReadFileBytes(dir.File(".err.txt")).find("tesmar: a second signal; ending at once"), std::string::npos);
}

// A signal stops the capture after the frame in hand: the finished frames
// stay whole with the music over them, no video takes its name, the video's
// partial files go and the tool says how many frames it wrote.
TEST(StopSignals, StopTheCaptureKeepingWhatItWrote)
{
    struct Case {
        int sig;
        const char* arguments;
        bool ownServer;  // $DISPLAY unset: the tool's own Xvfb goes with it
    };
    const Case cases[] = {
        {SIGTERM, "--out o --video v.mp4", false},
        {SIGINT, "--out o", false},
        {SIGHUP, "--video v.mp4", false},
        {SIGTERM, "--out o", true},
    };
    const bool ffmpeg = HaveFfmpeg();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.sig)) + " " + c.arguments + (c.ownServer ? ", own X server" : ""));
        const bool video = strstr(c.arguments, "--video") != nullptr;
        const bool pngs = strstr(c.arguments, "--out") != nullptr;
        if (video && !ffmpeg) {
            ADD_FAILURE() << "ffmpeg is needed: run scripts/install-deps.sh";
            continue;
        }
        TempDir dir("signal-capture");
        WriteEndlessProduction(dir);
        const std::set<std::string> before = FilesUnder(dir.Path());
        std::vector<std::string> args = {"--to", "600"};
        std::string words = c.arguments;
        for (size_t at = 0; at < words.size();) {
            size_t space = words.find(' ', at);
            args.push_back(words.substr(at, space - at));
            at = space == std::string::npos ? words.size() : space + 1;
        }
        std::vector<std::string> env = {"LP_NUM_THREADS=2"};
        if (c.ownServer)
            env.push_back("DISPLAY");
        pid_t pid = SpawnInDir(ToolPath("tesmar-capture"), dir.Path(), env, args);
        const pid_t server = c.ownServer ? ChildNamed(pid, "Xvfb", 30000) : -1;
        if (c.ownServer) {
            EXPECT_GT(server, 0) << "no Xvfb child";
        }
        // Frames are being written, or streamed to ffmpeg.
        auto streaming = [&] {
            for (const std::string& name : FilesUnder(dir.Path()))
                if (name.rfind(".v.mp4.partial-", 0) == 0)
                    return true;
            return false;
        };
        ASSERT_TRUE(WaitUntil([&] { return pngs ? PngsIn(dir.File("o")) >= 5 : streaming(); }, 60000))
            << ReadFileBytes(dir.File(".err.txt"));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        kill(pid, c.sig);
        EXPECT_EQ(WaitChild(pid, 20000), 128 + c.sig);
        const std::string err = ReadFileBytes(dir.File(".err.txt"));
        EXPECT_NE(err.find(std::string("the capture was stopped by ") + "SIG" + std::string(sigabbrev_np(c.sig))), std::string::npos)
            << err;
        std::set<std::string> added = Added(dir.Path(), before);
        for (const std::string& name : added)
            EXPECT_EQ(name.rfind("o/", 0), 0u) << name << " is left";
        if (pngs)
            ExpectWholeFrames(dir, FramesWritten(err), true);
        if (video) {
            EXPECT_FALSE(fs::exists(dir.File("v.mp4")));
            EXPECT_NE(err.find("no video is made of an interrupted capture ("), std::string::npos) << err;
        }
        if (c.ownServer) {
            EXPECT_NE(err.find("drawing on a private Xvfb at :"), std::string::npos) << err;
            EXPECT_TRUE(server <= 0 || Gone(server)) << "the tool's X server is still there";
        }
    }
}

// Without $DISPLAY the capture starts an X server of its own and stays the
// process that was started: -C with a relative folder, --out and --video
// all name paths in that folder.
TEST(OwnXServer, RelativePathsWorkWithoutADisplay)
{
    TempDir dir("own-x");
    // Written at the top, then moved into prod/.
    WriteProduction(dir, ShownQuad());
    fs::create_directories(dir.File("prod"));
    for (const char* name : {"preconfig.txt", "data"})
        fs::rename(dir.File(name), dir.File(std::string("prod/") + name));
    const bool ffmpeg = HaveFfmpeg();
    std::vector<std::string> args = {"-C", "prod", "--frame", "0.5", "--out", "still"};
    if (ffmpeg) {
        args.push_back("--video");
        args.push_back("clip.mp4");
    }
    pid_t pid = SpawnInDir(ToolPath("tesmar-capture"), dir.Path(), {"DISPLAY", "LP_NUM_THREADS=2"}, args);
    const pid_t server = ChildNamed(pid, "Xvfb", 30000);
    EXPECT_GT(server, 0) << "no Xvfb child";
    ASSERT_EQ(WaitChild(pid, 120000), 0) << ReadFileBytes(dir.File(".err.txt"));
    EXPECT_TRUE(server <= 0 || Gone(server)) << "the tool's X server is still there";
    const std::string err = ReadFileBytes(dir.File(".err.txt"));
    EXPECT_NE(err.find("no X display is set; drawing on a private Xvfb at :"), std::string::npos) << err;
    Image still = LoadPng(dir.File("prod/still/000030.png"));
    EXPECT_EQ(still.width, kWidth);
    EXPECT_TRUE(IsRed(still.At(kWidth / 2, kHeight / 2)));
    if (ffmpeg)
        EXPECT_TRUE(fs::exists(dir.File("prod/clip.mp4")));
    else
        ADD_FAILURE() << "ffmpeg is needed for the --video half: run scripts/install-deps.sh";
}

// A start-up that fails takes the server with it too.
TEST(OwnXServer, GoesWithAToolThatFails)
{
    TempDir dir("own-x-fail");
    dir.Write("preconfig.txt", "LOAD DISPLAY 160 120 32 NO\nLOAD ESCENA_ASE no-such.ase placa\n");
    pid_t pid = SpawnInDir(ToolPath("tesmar-capture"), dir.Path(), {"DISPLAY", "LP_NUM_THREADS=2"}, {"--to", "1"});
    const pid_t server = ChildNamed(pid, "Xvfb", 30000);
    EXPECT_GT(server, 0) << "no Xvfb child";
    EXPECT_EQ(WaitChild(pid, 60000), 4) << ReadFileBytes(dir.File(".err.txt"));
    EXPECT_TRUE(server <= 0 || Gone(server)) << "the tool's X server is still there";
}

// Without Xvfb the tool says what to install.
TEST(OwnXServer, WithoutXvfbSaysWhatToInstall)
{
    TempDir dir("own-x-none");
    dir.Write("preconfig.txt", "LOAD DISPLAY 160 120 32 NO\n");
    pid_t pid = SpawnInDir(ToolPath("tesmar-capture"), dir.Path(), {"DISPLAY", "PATH=/nonexistent"}, {"--to", "1"});
    EXPECT_EQ(WaitChild(pid, 30000), 1);
    const std::string err = ReadFileBytes(dir.File(".err.txt"));
    EXPECT_NE(err.find("tesmar-capture: no X display is set, and Xvfb cannot be run: install the xvfb package"),
              std::string::npos)
        << err;
    EXPECT_FALSE(fs::exists(dir.File("capture")));
}

// Tools started side by side get X servers of their own.
TEST(OwnXServer, ToolsStartedTogetherNeverShareOne)
{
    TempDir dir("own-x-together");
    WriteProduction(dir, ShownQuad());
    const int kTools = 4;
    std::vector<pid_t> pids;
    for (int i = 0; i < kTools; ++i) {
        fs::create_directories(dir.File("run" + std::to_string(i)));
        for (const char* name : {"preconfig.txt", "data"})
            fs::copy(dir.File(name), dir.File("run" + std::to_string(i) + "/" + name), fs::copy_options::recursive);
    }
    for (int i = 0; i < kTools; ++i)
        pids.push_back(SpawnInDir(ToolPath("tesmar-capture"), dir.File("run" + std::to_string(i)),
                                  {"DISPLAY", "LP_NUM_THREADS=1"}, {"--frame", "0.5", "--out", "o"}));
    std::set<std::string> displays;
    for (int i = 0; i < kTools; ++i) {
        EXPECT_EQ(WaitChild(pids[size_t(i)], 120000), 0);
        std::string err = ReadFileBytes(dir.File("run" + std::to_string(i) + "/.err.txt"));
        std::smatch m;
        if (std::regex_search(err, m, std::regex("drawing on a private Xvfb at (:[0-9]+)")))
            displays.insert(m[1]);
        else
            ADD_FAILURE() << err;
    }
    EXPECT_EQ(displays.size(), size_t(kTools));
}
