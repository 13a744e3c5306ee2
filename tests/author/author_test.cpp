// tesmar-author end to end: the tool run on a copy of the sample production
// under the test's X server, driven by key events sent to its window, its
// window read back and compared with the frames tesmar-capture makes.
#include "author/timeline_strip.h"
#include "support/child_process.h"
#include "support/png_file.h"
#include "support/production.h"
#include "support/sound_files.h"
#include "support/test_support.h"
#include "support/x11_client.h"
#include "timeline/script_event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

std::ostream& operator<<(std::ostream& out, StripColour c)
{
    return out << int(c.r) << "," << int(c.g) << "," << int(c.b);
}

namespace {

const int kWidth = 800;  // the sample's window
const int kHeight = 600;

using Picture = std::vector<unsigned char>;  // RGB rows from the bottom up

// The largest difference of one channel of one pixel; -1 for pictures of
// different sizes.
int MaxDifference(const Picture& a, const Picture& b)
{
    if (a.size() != b.size() || a.empty())
        return -1;
    int most = 0;
    for (size_t i = 0; i < a.size(); ++i)
        most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    return most;
}

// Pixels that differ in any channel inside the rectangle (origin top left).
int DifferingPixels(const Picture& a, const Picture& b, int x0, int y0, int w, int h, int width = kWidth,
                    int height = kHeight)
{
    int count = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            size_t at = (size_t(height - 1 - y) * width + size_t(x)) * 3;
            if (a[at] != b[at] || a[at + 1] != b[at + 1] || a[at + 2] != b[at + 2])
                ++count;
        }
    return count;
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The events of the sample's first 9 seconds (its scene, layers and
// particle systems moving), with two runs of the motion blur and a stop.
const char* const kBlurAndStop =
    "2.0 DEMO demo FX_BLUR 1\n"
    "3.5 DEMO demo FX_BLUR 0\n"
    "4.0 DEMO demo FX_BLUR 1\n"
    "4.5 DEMO demo FX_BLUR 0\n"
    "9.0 DEMO demo FX_STOP\n";

// A copy of the sample production the test may edit, its script cut to the
// first 9 seconds (captures of later frames take long to make).
struct SampleCopy {
    TempDir dir{"author"};
    std::string script;  // as written
    SampleCopy()
    {
        fs::copy(SourcePath("sample"), dir.Path(), fs::copy_options::recursive);
        std::string all = ReadFileBytes(Script());
        for (size_t at = 0; at < all.size();) {
            size_t end = all.find('\n', at);
            std::string line = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
            at = end == std::string::npos ? all.size() : end + 1;
            if (!line.empty() && atof(line.c_str()) < 9.0 && line.find("DEMO") == std::string::npos)
                script += line + "\n";
        }
        script += kBlurAndStop;
        dir.Write("data/script.txt", script);
    }
    std::string Script() const { return dir.File("data/script.txt"); }
};

// The frame tesmar-capture writes for T seconds of the production in `dir`
// (run before any window of the tool is open: the capture's window shares
// the display).
Picture CaptureFrame(const std::string& dir, const std::string& seconds, int width = kWidth)
{
    const std::string out = dir + "/.capture-" + seconds;
    std::string err;
    int status = RunCommand("'" + ToolPath("tesmar-capture") + "' --frame " + seconds + " --out '" + out + "'", dir,
                            &err, nullptr, 300);
    EXPECT_EQ(status, 0) << err;
    char name[32];
    snprintf(name, sizeof name, "/%06ld.png", std::lround(std::stod(seconds) * 60));
    PngFrame frame = ReadPngFile(out + name);
    EXPECT_EQ(frame.width, width) << out + name;
    return frame.rgb;
}

// The tool running in a folder, and its window.
class AuthorRun {
public:
    AuthorRun(const std::string& dir, const std::vector<std::string>& args,
              const std::vector<std::string>& environment = {}, int width = kWidth, int height = kHeight)
        : dir(dir), width(width), height(height)
    {
        std::vector<std::string> env = environment;
        env.push_back("LP_NUM_THREADS=2");
        pid = SpawnInDir(ToolPath("tesmar-author"), dir, env, args);
        window = WaitForX11Window("Tesmar Engine", pid, 60000);
    }
    ~AuthorRun()
    {
        if (pid > 0)
            Stop();
    }

    bool Open() const { return window != 0; }

    void Key(const char* key)
    {
        SendX11Key(window, key, true);
        SendX11Key(window, key, false);
    }

    void Mouse(X11Mouse what, int x, int y) { SendX11Mouse(window, what, x, y); }
    void Click(int x, int y)
    {
        Mouse(X11Mouse::Press, x, y);
        Mouse(X11Mouse::Release, x, y);
    }

    Picture Read() const
    {
        Picture p;
        if (!X11WindowRgb(window, width, height, &p))
            p.clear();
        return p;
    }

    // Waits for the window to show `expected` to within `tolerance` levels;
    // the window as last read.
    Picture WaitFor(const Picture& expected, int tolerance, int timeoutMs = 60000) const
    {
        Picture now;
        WaitUntil(
            [&] {
                now = Read();
                int d = MaxDifference(now, expected);
                return d >= 0 && d <= tolerance;
            },
            timeoutMs);
        return now;
    }

    // Waits until two reads a quarter of a second apart agree.
    Picture Settled() const
    {
        Picture last = Read(), now;
        WaitUntil(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                now = Read();
                bool same = now == last;
                last = now;
                return same;
            },
            30000);
        return now;
    }

    std::string Err() const { return ReadFileBytes(dir + "/.err.txt"); }
    // How many times stderr has named `frame` as the one shown.
    int Shown(long frame) const
    {
        const std::string line = "tesmar-author: frame " + std::to_string(frame) + " (";
        const std::string err = Err();
        int count = 0;
        for (size_t at = err.find(line); at != std::string::npos; at = err.find(line, at + 1))
            ++count;
        return count;
    }
    // Waits until stderr has said it shows `frame` `times` times.
    bool WaitShown(long frame, int times, int timeoutMs = 30000) const
    {
        return WaitUntil([&] { return Shown(frame) >= times; }, timeoutMs);
    }

    int Stop()
    {
        Key("Escape");
        int status = WaitChild(pid, 30000);
        pid = -1;
        return status;
    }

private:
    std::string dir;
    int width, height;
    pid_t pid = -1;
    unsigned long window = 0;
};

// The command line: a bad one is refused with the usage before anything
// opens; -C names the production's folder.
TEST(Author, CommandLine)
{
    TempDir dir("author-args");
    const std::string tool = "'" + ToolPath("tesmar-author") + "'";
    std::string err, out;
    EXPECT_EQ(RunCommand(tool + " --help", dir.Path(), &err, &out), 0);
    EXPECT_EQ(out.rfind("usage: tesmar-author", 0), 0u) << out;
    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"--start", "--start needs a time in seconds"},
        {"--start soon", "\"soon\" is not a time"},
        {"--start -1", "\"-1\" is not a time"},
        {"--start nan", "\"nan\" is not a time"},
        {"--loop", "unknown option \"--loop\""},
        {"-C", "-C needs a folder"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunCommand(tool + " " + c.args, dir.Path(), &err), 2) << c.args;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.args << ": " << err;
        EXPECT_NE(err.find("usage: tesmar-author"), std::string::npos) << c.args;
    }
    // No preconfig.txt in the folder -C names: the player's own status for it.
    dir.Write("sub/readme.txt", "");
    EXPECT_EQ(RunCommand(tool + " -C sub", dir.Path(), &err), 3) << err;
}

// Seeks while paused land exactly on frames: from 0, Right is 1 s, Up 10 s.
TEST(Author, SeeksShowTheCapturedFrameForwardAndBack)
{
    SampleCopy sample;
    // 6 s and 8 s: blur off; 9 s: the frame in which FX_STOP fires, where a
    // seek past the end lands.
    const Picture at6 = CaptureFrame(sample.dir.Path(), "6");
    const Picture at8 = CaptureFrame(sample.dir.Path(), "8");
    const Picture atStop = CaptureFrame(sample.dir.Path(), "9");
    ASSERT_NE(MaxDifference(at6, at8), 0);
    ASSERT_NE(MaxDifference(at8, atStop), 0);

    AuthorRun run(sample.dir.Path(), {"--paused"});
    ASSERT_TRUE(run.Open()) << run.Err();
    for (int i = 0; i < 6; ++i)
        run.Key("Right");
    EXPECT_EQ(MaxDifference(run.WaitFor(at6, 0), at6), 0) << "forward to 6 s";
    run.Key("Up");  // 16 s
    EXPECT_EQ(MaxDifference(run.WaitFor(atStop, 0), atStop), 0) << "past the end: the stop frame";
    run.Key("Left");  // 8 s, back from later
    EXPECT_EQ(MaxDifference(run.WaitFor(at8, 0), at8), 0) << "back to 8 s";
    EXPECT_EQ(run.Stop(), 0);
}

// The blur's trail comes from the pictures before: within 2 levels. At 4.25 s
// the blur has been on for 15 frames after being off since 3.5 s, so the
// picture still holds something of every frame of the run before.
TEST(Author, StartAndSeekWithTheBlurOnMatchTheCapture)
{
    SampleCopy sample;
    const Picture at4_25 = CaptureFrame(sample.dir.Path(), "4.25");
    const Picture at3 = CaptureFrame(sample.dir.Path(), "3");

    AuthorRun run(sample.dir.Path(), {"--start", "4.25", "--paused"});
    ASSERT_TRUE(run.Open()) << run.Err();
    const Picture started = run.WaitFor(at4_25, 2);
    int d = MaxDifference(started, at4_25);
    EXPECT_TRUE(d >= 0 && d <= 2) << "--start 4.25: " << d;
    run.Key("Up");    // 14.25: the stop frame at 9
    run.Key("Down");  // back to 0
    run.Key("Home");
    run.Key("Right");
    run.Key("Right");
    run.Key("Right");
    d = MaxDifference(run.WaitFor(at3, 2), at3);
    EXPECT_TRUE(d >= 0 && d <= 2) << "3 s: " << d;
    EXPECT_EQ(run.Stop(), 0);

    // A seek to 4.25 s shows what --start 4.25 showed.
    AuthorRun again(sample.dir.Path(), {"--start", "3.25", "--paused"});
    ASSERT_TRUE(again.Open()) << again.Err();
    again.Key("Right");
    const Picture sought = again.WaitFor(started, 0);
    EXPECT_EQ(MaxDifference(sought, started), 0);
    EXPECT_EQ(again.Stop(), 0);
}

// Saving the script while paused shows the edit; a line with a warning is
// reported by file and line, on stderr and in the time display, and the
// script is taken all the same.
TEST(Author, ASavedScriptShowsAtOnceAndOneWithAWarningIsTaken)
{
    SampleCopy sample;
    const std::string original = sample.script;
    const std::string edited = original + "6.0 SCENE plaza FX_HIDE\n";
    sample.dir.Write("data/script.txt", edited);
    const Picture hidden = CaptureFrame(sample.dir.Path(), "6.5");
    sample.dir.Write("data/script.txt", original);
    const Picture shown = CaptureFrame(sample.dir.Path(), "6.5");
    ASSERT_GT(MaxDifference(hidden, shown), 0);

    AuthorRun run(sample.dir.Path(), {"--start", "6.5", "--paused"});
    ASSERT_TRUE(run.Open()) << run.Err();
    ASSERT_EQ(MaxDifference(run.WaitFor(shown, 0), shown), 0);
    const auto saved = std::chrono::steady_clock::now();
    sample.dir.Write("data/script.txt", edited);  // written in place
    EXPECT_EQ(MaxDifference(run.WaitFor(hidden, 0, 20000), hidden), 0) << "the edit shows";
    RecordProperty("edit_shown_ms", int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - saved)
                                            .count()));

    run.Key("h");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Picture withDisplay = run.Settled();
    // Line 3 names an effect that does not exist (a warning: the player
    // ignores the line); without the FX_HIDE the scene shows again.
    std::string broken = original;
    size_t third = broken.find('\n', broken.find('\n') + 1) + 1;
    broken.insert(third, "4.0 SCENE plaza FX_NOPE\n");
    sample.dir.Write("data/script.new", broken);
    fs::rename(sample.dir.File("data/script.new"), sample.Script());  // as editors save
    EXPECT_TRUE(WaitUntil([&] { return run.Err().find("data/script.txt:3: ") != std::string::npos; }, 20000))
        << run.Err();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Picture withError = run.Settled();
    // The display grows a line: the pixels under its first three lines change.
    EXPECT_GT(DifferingPixels(withDisplay, withError, 0, 60, 400, 20), 20);
    run.Key("h");
    EXPECT_EQ(MaxDifference(run.WaitFor(shown, 0), shown), 0) << "the script with a warning is taken";
    EXPECT_EQ(run.Stop(), 0);
}

// H shows the display in the top left corner and the strip along the
// bottom, and hides them again; nothing between them changes.
TEST(Author, HShowsAndHidesTheTimeDisplay)
{
    SampleCopy sample;
    const Picture plain = CaptureFrame(sample.dir.Path(), "6");
    AuthorRun run(sample.dir.Path(), {"--start", "6", "--paused"});
    ASSERT_TRUE(run.Open()) << run.Err();
    ASSERT_EQ(MaxDifference(run.WaitFor(plain, 0), plain), 0);
    run.Key("h");
    Picture shown;
    ASSERT_TRUE(WaitUntil([&] { return MaxDifference(shown = run.Read(), plain) > 0; }, 20000));
    shown = run.Settled();
    EXPECT_GT(DifferingPixels(plain, shown, 0, 0, 400, 60), 500) << "text in the corner";
    EXPECT_EQ(DifferingPixels(plain, shown, 0, 100, kWidth, kHeight - 100 - STRIP_HEIGHT), 0) << "nothing below it";
    EXPECT_GT(DifferingPixels(plain, shown, 0, kHeight - STRIP_HEIGHT, kWidth, STRIP_HEIGHT),
              kWidth * STRIP_HEIGHT * 9 / 10)
        << "the strip";
    run.Key("h");
    EXPECT_EQ(MaxDifference(run.WaitFor(plain, 0), plain), 0);
    EXPECT_EQ(run.Stop(), 0);
}

// Pausing holds the picture, and the music where it was: the sound device
// (SDL's disk driver, writing what it plays to a file) goes silent, and on
// resuming the music goes on from the sample it stopped at, not from where
// the time spent paused would have taken it.
TEST(Author, PauseHoldsThePictureAndTheMusic)
{
    TempDir dir("author-music");
    ProductionFiles files;
    files.sound = "data/musica/rampa.wav";
    files.script = "0.0 SCENE quad FX_SHOW\n0.0 SCENE quad FX_ROTATE_OBJ 0 3 0 1 0\n";
    WriteProduction(dir, files);
    // Sample i of the music says where it is: left i % 32768, right i / 32768 + 1.
    const long frames = 44100 * 8;
    std::vector<int16_t> pcm(size_t(frames) * 2);
    for (long i = 0; i < frames; ++i) {
        pcm[size_t(i) * 2] = int16_t(i % 32768);
        pcm[size_t(i) * 2 + 1] = int16_t(i / 32768 + 1);
    }
    ASSERT_TRUE(WritePcm16(dir.File(files.sound), 44100, 2, pcm));
    const std::string raw = dir.File("heard.raw");

    AuthorRun run(dir.Path(), {"--start", "2", "--paused"},
                  {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw, "SDL_DISKAUDIODELAY=20"}, int(files.width),
                  int(files.height));
    ASSERT_TRUE(run.Open()) << run.Err();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    run.Key("space");  // plays from 2 s
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    run.Key("space");  // paused
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Picture held = run.Settled();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(MaxDifference(run.Read(), held), 0) << "the picture holds";
    run.Key("space");  // plays on
    EXPECT_TRUE(WaitUntil([&] { return MaxDifference(run.Read(), held) > 0; }, 20000)) << "the quad spins on";
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(run.Stop(), 0);

    // The runs of music in what the device played, as positions in the file.
    const std::string bytes = ReadFileBytes(raw);
    std::vector<int16_t> heard(bytes.size() / 2);
    memcpy(heard.data(), bytes.data(), heard.size() * 2);
    struct Run {
        long first, last;
    };
    std::vector<Run> runs;
    for (size_t f = 0; f + 1 < heard.size(); f += 2) {
        if (heard[f] == 0 && heard[f + 1] == 0)
            continue;  // silence
        long at = long(heard[f + 1] - 1) * 32768 + heard[f];
        if (!runs.empty() && at == runs.back().last + 1)
            runs.back().last = at;
        else
            runs.push_back({at, at});
    }
    std::string found;
    for (const Run& r : runs)
        found += " " + std::to_string(r.first) + ".." + std::to_string(r.last);
    ASSERT_EQ(runs.size(), 2u) << "one run before the pause and one after:" << found;
    EXPECT_EQ(runs[0].first, 2 * 44100) << "the music starts at the time jumped to";
    EXPECT_GT(runs[0].last - runs[0].first, 44100 / 2);
    // What the device had been handed but not yet sounded plays again: at
    // most two of its buffers of 1024 frames.
    EXPECT_LE(runs[1].first, runs[0].last + 1);
    EXPECT_GE(runs[1].first, runs[0].last + 1 - 2048) << "paused for 1.8 s, the music went on from where it was";
}

// The timeline strip of the sample copy: it ends at its FX_STOP at 9 s,
// before the music does, so column x of the 800 stands for x / 800 * 9 s,
// and a jump there lands on the frame nearest to it at 60 a second.
const double kStripEnd = 9.0;
const int kStripRow = kHeight - STRIP_HEIGHT / 2;  // a window row (from the top) in the strip's middle

double ColumnSeconds(int x) { return x / double(kWidth) * kStripEnd; }
long FrameAt(double seconds) { return std::lround(seconds * 60.0); }
int StripColumn(double seconds) { return std::min(kWidth - 1, int(std::floor(seconds / kStripEnd * kWidth))); }
std::string FrameSeconds(long frame)
{
    char text[32];
    snprintf(text, sizeof text, "%.6f", double(frame) / 60.0);
    return text;
}

// The colour of the window's pixel at column x, `row` rows up from its bottom.
StripColour PixelAt(const Picture& p, int x, int row)
{
    const size_t at = (size_t(row) * kWidth + size_t(x)) * 3;
    return {p[at], p[at + 1], p[at + 2]};
}

// A click on the shown strip jumps to its column's time, and so does a drag,
// to where the pointer is let go (even off the strip); a click anywhere else,
// or on the strip while the display is hidden, does nothing.
TEST(Author, TheStripJumpsToTheTimeOfTheColumnClickedOrDraggedTo)
{
    SampleCopy sample;
    const int clicked = 600, dragged = 480;
    const long clickFrame = FrameAt(ColumnSeconds(clicked)), dragFrame = FrameAt(ColumnSeconds(dragged));
    const Picture at6 = CaptureFrame(sample.dir.Path(), "6");
    const Picture atClick = CaptureFrame(sample.dir.Path(), FrameSeconds(clickFrame));
    const Picture atDrag = CaptureFrame(sample.dir.Path(), FrameSeconds(dragFrame));
    ASSERT_GT(MaxDifference(at6, atClick), 0);
    ASSERT_GT(MaxDifference(atDrag, atClick), 0);

    AuthorRun run(sample.dir.Path(), {"--start", "6", "--paused"});
    ASSERT_TRUE(run.Open()) << run.Err();
    ASSERT_TRUE(run.WaitShown(360, 1)) << run.Err();
    ASSERT_EQ(MaxDifference(run.WaitFor(at6, 0), at6), 0);
    run.Click(clicked, kStripRow);  // the display is hidden
    run.Key("h");
    run.Click(clicked, kHeight - STRIP_HEIGHT - 1);  // just above the strip
    run.Click(clicked, 300);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    run.Key("h");
    EXPECT_EQ(MaxDifference(run.WaitFor(at6, 0), at6), 0) << "clicks off the shown strip do nothing";
    EXPECT_EQ(run.Shown(clickFrame), 0) << run.Err();
    run.Key("h");
    run.Click(clicked, kStripRow);
    EXPECT_TRUE(run.WaitShown(clickFrame, 1)) << run.Err();
    run.Key("h");
    EXPECT_EQ(MaxDifference(run.WaitFor(atClick, 0), atClick), 0) << "column " << clicked;

    run.Key("h");
    run.Mouse(X11Mouse::Press, 100, kHeight - 1);
    run.Mouse(X11Mouse::Move, 300, kStripRow);
    run.Mouse(X11Mouse::Move, dragged, 200);  // off the strip, the drag goes on
    EXPECT_TRUE(run.WaitShown(dragFrame, 1)) << run.Err();
    run.Mouse(X11Mouse::Release, dragged, 200);
    run.Mouse(X11Mouse::Move, 700, kStripRow);  // the button is up: no drag
    run.Key("h");
    EXPECT_EQ(MaxDifference(run.WaitFor(atDrag, 0), atDrag), 0) << "dragged to column " << dragged;
    EXPECT_EQ(run.Shown(360), 1) << run.Err();
    EXPECT_EQ(run.Shown(FrameAt(ColumnSeconds(700))), 0) << run.Err();
    EXPECT_EQ(run.Stop(), 0);
}

// The strip with the display shown: the playhead's column white, an event's
// tick in its target kind's colour at its time's column, the loop's ends and
// inside, the waveform; nothing above it changes, and with the display
// hidden again the window is the captured frame.
TEST(Author, TheStripShowsThePlayheadTheEventsAndTheLoop)
{
    SampleCopy sample;
    const Picture atStop = CaptureFrame(sample.dir.Path(), "9");
    AuthorRun run(sample.dir.Path(), {"--start", "6", "--paused"});
    ASSERT_TRUE(run.Open()) << run.Err();
    run.Key("bracketleft");  // 6 s
    run.Key("Right");
    run.Key("bracketright");  // 7 s
    run.Key("Up");            // past the end: the stop frame, at 9 s
    ASSERT_TRUE(run.WaitShown(540, 1)) << run.Err();
    ASSERT_EQ(MaxDifference(run.WaitFor(atStop, 0), atStop), 0);
    run.Key("h");
    ASSERT_TRUE(WaitUntil([&] { return DifferingPixels(run.Read(), atStop, 0, kHeight - STRIP_HEIGHT, kWidth,
                                                       STRIP_HEIGHT) > kWidth * STRIP_HEIGHT / 2; },
                          20000));
    // The waveform comes from a thread: wait for its last column.
    const int lastWave = kWidth - 2;  // the last column is the playhead's
    Picture shown;
    EXPECT_TRUE(WaitUntil([&] { return PixelAt(shown = run.Read(), lastWave, kStripWaveMiddle) == kStripWave; },
                          20000));
    shown = run.Settled();
    for (int row = 0; row < STRIP_HEIGHT; ++row)
        EXPECT_EQ(PixelAt(shown, kWidth - 1, row), kStripPlayhead) << "the playhead at 9 s, row " << row;
    // The first blur switch (2 s) and the title's first show (0.5 s) have
    // their columns to themselves.
    struct Tick {
        double seconds;
        int32_t kind;
    } ticks[] = {{2.0, TARGET_DEMO}, {0.5, TARGET_LAYER}, {3.5, TARGET_DEMO}};
    for (const Tick& t : ticks) {
        const int x = StripColumn(t.seconds);
        for (int row = kStripTickBottom; row < STRIP_HEIGHT; ++row)
            EXPECT_EQ(PixelAt(shown, x, row), TickColour(t.kind)) << t.seconds << " s, row " << row;
        EXPECT_FALSE(PixelAt(shown, x, kStripTickBottom - 1) == TickColour(t.kind)) << t.seconds << " s";
    }
    EXPECT_FALSE(TickColour(TARGET_DEMO) == TickColour(TARGET_LAYER));
    const int loopStart = StripColumn(6.0), loopEnd = StripColumn(7.0);
    for (int row : {0, STRIP_HEIGHT - 1}) {
        EXPECT_EQ(PixelAt(shown, loopStart, row), kStripLoopEdge) << row;
        EXPECT_EQ(PixelAt(shown, loopEnd, row), kStripLoopEdge) << row;
    }
    // Row 0 lies below the waveform's reach.
    EXPECT_EQ(PixelAt(shown, loopStart + 1, 0), kStripLoopInside);
    EXPECT_EQ(PixelAt(shown, loopEnd - 1, 0), kStripLoopInside);
    EXPECT_EQ(PixelAt(shown, loopEnd + 1, 0), kStripBackground);
    EXPECT_EQ(PixelAt(shown, loopStart - 1, 0), kStripBackground);

    run.Key("BackSpace");  // the loop goes
    EXPECT_TRUE(WaitUntil([&] { return PixelAt(run.Read(), loopStart + 1, 0) == kStripBackground; }, 20000));
    shown = run.Read();
    EXPECT_EQ(PixelAt(shown, loopStart, 0), kStripBackground);
    EXPECT_EQ(PixelAt(shown, loopEnd, 0), kStripBackground);
    run.Key("h");
    EXPECT_EQ(MaxDifference(run.WaitFor(atStop, 0), atStop), 0) << "the display never leaks into the picture";
    EXPECT_EQ(run.Stop(), 0);
}

// , and . step a frame back and forward and pause; [ and ] make a loop, and
// playing past its end jumps back to its start, again and again.
TEST(Author, FramesStepAndALoopPlaysOverAndOver)
{
    SampleCopy sample;
    const Picture next = CaptureFrame(sample.dir.Path(), FrameSeconds(361));
    const Picture before = CaptureFrame(sample.dir.Path(), FrameSeconds(359));
    ASSERT_GT(MaxDifference(next, before), 0);

    AuthorRun run(sample.dir.Path(), {"--start", "6", "--paused"});
    ASSERT_TRUE(run.Open()) << run.Err();
    run.Key("period");
    EXPECT_TRUE(run.WaitShown(361, 1)) << run.Err();
    EXPECT_EQ(MaxDifference(run.WaitFor(next, 0), next), 0) << "a frame forward";
    run.Key("comma");
    run.Key("comma");
    EXPECT_TRUE(run.WaitShown(359, 1)) << run.Err();
    EXPECT_EQ(MaxDifference(run.WaitFor(before, 0), before), 0) << "two frames back";

    // Loop from frame 359 to 419, playing from its end.
    run.Key("bracketleft");
    run.Key("Right");
    run.Key("bracketright");
    ASSERT_TRUE(run.WaitShown(419, 1)) << run.Err();
    run.Key("h");  // played with the display shown
    run.Key("space");
    EXPECT_TRUE(run.WaitShown(359, 3, 60000)) << "back to the start twice: " << run.Err();
    EXPECT_EQ(run.Shown(419), 1) << run.Err();

    // Paused on a frame drawn in play, the display hidden: the strip's
    // colours are gone from the bottom rows (the picture kept for the pause
    // was taken before the display was drawn).
    run.Key("space");
    run.Key("h");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Picture paused = run.Settled();
    int stripColoured = 0;
    for (int row = 0; row < STRIP_HEIGHT; ++row)
        for (int x = 0; x < kWidth; ++x) {
            const StripColour c = PixelAt(paused, x, row);
            stripColoured += c == kStripBackground || c == kStripLoopInside || c == kStripWave;
        }
    EXPECT_LT(stripColoured, kWidth * STRIP_HEIGHT / 20);

    // A step while playing pauses on the next frame; the picture holds.
    run.Key("space");
    run.Key("period");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Picture held = run.Settled();
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(MaxDifference(run.Read(), held), 0);
    EXPECT_EQ(run.Stop(), 0);
}

// A small production that reads a file of every kind: an ASE scene (its
// images), a BIN scene, a particle system, a layer, the music and the
// script, all taken from the sample. Both scenes show; the ASE one is drawn
// over the BIN one.
struct LiveProduction {
    TempDir dir{"author-live"};
    LiveProduction()
    {
        const std::string sample = SourcePath("sample/data/");
        fs::create_directories(dir.File("data"));
        fs::copy(sample + "texturas", dir.File("data/texturas"), fs::copy_options::recursive);
        for (const char* f : {"escenas/plaza.ase", "escenas/tunel.ase", "escenas/tunel.bin", "particulas/halo.bin",
                              "capas/banda.jpg", "capas/titulo.jpg", "musica/tema.ogg"}) {
            fs::create_directories(fs::path(dir.File(std::string("data/") + f)).parent_path());
            fs::copy_file(sample + f, dir.File(std::string("data/") + f));
        }
        dir.Write("preconfig.txt", kConfiguration);
        dir.Write("data/script.txt", kScript);
    }
    static constexpr const char* kConfiguration = "LOAD DISPLAY 320 240 32 NO\n"
                                                  "LOAD SOUND data\\musica\\tema.ogg\n"
                                                  "LOAD ESCENA_BIN data\\escenas\\tunel.bin tunel\n"
                                                  "LOAD ESCENA_ASE data\\escenas\\plaza.ase plaza\n"
                                                  "SET ESCENA plaza CLEAR NO\n"
                                                  "LOAD PARTICULAS data\\particulas\\halo.bin halo\n"
                                                  "SET PARTICULAS halo ESCENA plaza\n"
                                                  "LOAD LAYER2D data\\capas\\banda.jpg BOARD banda\n"
                                                  "LOAD SCRIPT data\\script.txt\n";
    static constexpr const char* kScript = "0.0 SCENE tunel FX_SHOW\n"
                                           "0.0 SCENE plaza FX_SHOW\n"
                                           "0.0 PARTICLE halo FX_SHOW\n"
                                           "0.0 LAYER banda FX_SHOW\n";
    std::string Run(const std::string& command) const
    {
        std::string err;
        EXPECT_EQ(RunCommand(command, dir.Path(), &err), 0) << command << ": " << err;
        return err;
    }
};

// A file of the production saved as an editor or a tool saves it.
// InTwoWrites: written in place in two writes 20 ms apart, each closing the
// file, as some editors save a large file.
enum class SaveBy { InPlace, InTwoWrites, RenameOver, CopyOver, Tool };

struct LiveEdit {
    const char* kind;
    const char* file;  // under the production's folder
    SaveBy by;
    // The file's new bytes (for a tool: the command that writes it).
    std::function<std::string(const std::string& old)> edit;
};

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

void Save(const LiveProduction& p, const LiveEdit& e, const std::string& bytes)
{
    const std::string path = p.dir.File(e.file);
    switch (e.by) {
    case SaveBy::InPlace:
        p.dir.Write(e.file, bytes);
        break;
    case SaveBy::InTwoWrites: {
        p.dir.Write(e.file, bytes.substr(0, bytes.size() / 2));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ofstream(path, std::ios::binary | std::ios::app) << bytes.substr(bytes.size() / 2);
        break;
    }
    case SaveBy::RenameOver:
        p.dir.Write(std::string(e.file) + ".new", bytes);
        fs::rename(path + ".new", path);
        break;
    case SaveBy::CopyOver:
        p.dir.Write(".copy", bytes);
        fs::copy_file(p.dir.File(".copy"), path, fs::copy_options::overwrite_existing);
        break;
    case SaveBy::Tool:
        p.Run(bytes);
        break;
    }
}

// The frame the last "frame N" line on stderr names, and how many there are.
struct FrameLines {
    int count = 0;
    long last = -1;
};
FrameLines FramesNamed(const std::string& err)
{
    FrameLines lines;
    const std::string mark = "tesmar-author: frame ";
    for (size_t at = err.find(mark); at != std::string::npos; at = err.find(mark, at + 1)) {
        ++lines.count;
        lines.last = atol(err.c_str() + at + mark.size());
    }
    return lines;
}

// Every kind of file saved while the tool runs, paused and then playing:
// the window shows the capture of the production as edited, at the frame
// the tool names on stderr. Each edit is saved paused at 1 s and undone
// while playing; the tool is then paused and sent back to 1 s.
TEST(Author, EveryFileSavedShowsAsACaptureOfTheEditedProduction)
{
    LiveProduction p;
    const std::string convert = "'" + ToolPath("tesmar-convert") + "' ";
    const std::string particles = "'" + ToolPath("tesmar-particles") + "' ";
    const LiveEdit edits[] = {
        // A warning is taken, and the edit with it.
        {"script", "data/script.txt", SaveBy::RenameOver,
         [](const std::string& old) { return old + "1.0 DEMO demo FX_SATURATE 1\n0.5 SCENE tunel FX_HIDE\n"; }},
        {"preconfig", "preconfig.txt", SaveBy::RenameOver,
         [](const std::string& old) { return old + "SET LAYER2D banda MOVE 0 20\n"; }},
        {"ASE scene", "data/escenas/plaza.ase", SaveBy::InTwoWrites,
         [](const std::string& old) { return Replaced(old, "BITMAP \"DATA\\texturas\\cuadros", "BITMAP \"DATA\\texturas\\rosa"); }},
        {"BIN scene", "data/escenas/tunel.bin", SaveBy::Tool,
         [&](const std::string&) {
             p.dir.Write("tunel2.ase", Replaced(ReadFileBytes(p.dir.File("data/escenas/tunel.ase")),
                                                "BITMAP \"DATA\\texturas\\paneles", "BITMAP \"DATA\\texturas\\rejilla"));
             return convert + "tunel2.ase data/escenas/tunel.bin";
         }},
        {"image", "data/texturas/cuadros.jpg", SaveBy::CopyOver,
         [&](const std::string&) { return ReadFileBytes(p.dir.File("data/texturas/marmol.jpg")); }},
        {"layer image", "data/capas/banda.jpg", SaveBy::CopyOver,
         [&](const std::string&) { return ReadFileBytes(p.dir.File("data/capas/titulo.jpg")); }},
        {"particle file", "data/particulas/halo.bin", SaveBy::Tool,
         [&](const std::string&) {
             return particles + "'" + SourcePath("sample/src/particulas/helice.txt") + "' data/particulas/halo.bin";
         }},
        // Nothing of the music shows in the picture: it is reopened, and
        // the picture stays the one the production makes.
        {"music", "data/musica/tema.ogg", SaveBy::InPlace,
         [&](const std::string&) {
             std::vector<int16_t> pcm(44100 * 3 * 2, 1000);
             EXPECT_TRUE(WritePcm16(p.dir.File(".tone.wav"), 44100, 2, pcm));
             return ReadFileBytes(p.dir.File(".tone.wav"));
         }},
    };
    // Every capture first: the tool's window must not share the display
    // with the capture's.
    const Picture original = CaptureFrame(p.dir.Path(), "1", 320);
    std::vector<std::string> before, after;
    std::vector<Picture> expected;
    for (const LiveEdit& e : edits) {
        before.push_back(ReadFileBytes(p.dir.File(e.file)));
        Save(p, e, e.edit(before.back()));
        after.push_back(ReadFileBytes(p.dir.File(e.file)));
        expected.push_back(CaptureFrame(p.dir.Path(), "1", 320));
        if (e.by != SaveBy::Tool) {
            EXPECT_NE(before.back(), after.back()) << e.kind;
        }
        if (std::string(e.kind) != "music") {
            EXPECT_GT(MaxDifference(expected.back(), original), 0) << e.kind << ": the edit shows";
        }
        p.dir.Write(e.file, before.back());
    }

    AuthorRun run(p.dir.Path(), {"--start", "1", "--paused"}, {}, 320, 240);
    ASSERT_TRUE(run.Open()) << run.Err();
    ASSERT_EQ(MaxDifference(run.WaitFor(original, 0), original), 0);
    auto waitForLines = [&](int count) {
        EXPECT_TRUE(WaitUntil([&] { return FramesNamed(run.Err()).count >= count; }, 30000)) << run.Err();
        return FramesNamed(run.Err());
    };
    for (size_t i = 0; i < std::size(edits); ++i) {
        const LiveEdit& e = edits[i];
        int lines = FramesNamed(run.Err()).count;
        const auto saved = std::chrono::steady_clock::now();
        Save(p, e, e.edit(before[i]));
        EXPECT_EQ(ReadFileBytes(p.dir.File(e.file)), after[i]) << e.kind << ": the edit captured";
        EXPECT_EQ(waitForLines(lines + 1).last, 60) << e.kind << ": paused, it stays at 1 s";
        EXPECT_EQ(MaxDifference(run.WaitFor(expected[i], 0, 5000), expected[i]), 0) << e.kind << " saved while paused";
        RecordProperty(std::string(e.kind) + "_shown_ms",
                       int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                 saved)
                               .count()));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(FramesNamed(run.Err()).count, lines + 1) << e.kind << ": one save, one reload";

        run.Key("space");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        lines = FramesNamed(run.Err()).count;
        Save(p, {e.kind, e.file, e.by == SaveBy::Tool ? SaveBy::InPlace : e.by, nullptr}, before[i]);  // undone
        waitForLines(lines + 1);
        run.Key("space");
        run.Key("Home");
        run.Key("Right");
        EXPECT_EQ(waitForLines(lines + 3).last, 60) << e.kind;
        EXPECT_EQ(MaxDifference(run.WaitFor(original, 0, 5000), original), 0) << e.kind << " undone while playing";
    }
    const std::string err = run.Err();
    EXPECT_NE(err.find("data/script.txt:5: FX_SATURATE"), std::string::npos) << "the warning is named:\n" << err;
    EXPECT_EQ(run.Stop(), 0);
}

// An edit of the script later than the frame shown leaves that frame as it
// is (the tool names it again) and shows once the production gets there.
TEST(Author, AScriptEditAheadOfTheFrameShownShowsWhenReached)
{
    LiveProduction p;
    const Picture original = CaptureFrame(p.dir.Path(), "1", 320);
    const std::string edited = std::string(LiveProduction::kScript) + "1.5 SCENE tunel FX_HIDE\n";
    p.dir.Write("data/script.txt", edited);
    const Picture hiddenAt2 = CaptureFrame(p.dir.Path(), "2", 320);
    p.dir.Write("data/script.txt", LiveProduction::kScript);
    ASSERT_GT(MaxDifference(CaptureFrame(p.dir.Path(), "2", 320), hiddenAt2), 0);

    AuthorRun run(p.dir.Path(), {"--start", "1", "--paused"}, {}, 320, 240);
    ASSERT_TRUE(run.Open()) << run.Err();
    ASSERT_EQ(MaxDifference(run.WaitFor(original, 0), original), 0);
    const int lines = FramesNamed(run.Err()).count;
    p.dir.Write("data/script.txt", edited);
    EXPECT_TRUE(WaitUntil([&] { return FramesNamed(run.Err()).count > lines; }, 20000)) << run.Err();
    EXPECT_EQ(FramesNamed(run.Err()).last, 60);
    EXPECT_EQ(MaxDifference(run.Read(), original), 0);
    // The top right corner shows the tunnel until it hides, then the black
    // the frame is cleared to.
    auto cornerDark = [](const Picture& picture) {
        int dark = 0;
        for (int y = 0; y < 15; ++y)
            for (int x = 290; x < 320; ++x) {
                const unsigned char* rgb = &picture[(size_t(239 - y) * 320 + size_t(x)) * 3];
                dark += std::max({rgb[0], rgb[1], rgb[2]}) <= 8;
            }
        return dark;
    };
    ASSERT_LT(cornerDark(original), 15 * 30);
    ASSERT_EQ(cornerDark(hiddenAt2), 15 * 30);
    run.Key("space");  // plays past 1.5 s: the new event fires
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    run.Key("space");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(cornerDark(run.Settled()), 15 * 30) << "played into the edit";
    run.Key("Home");
    run.Key("Right");
    run.Key("Right");
    EXPECT_TRUE(WaitUntil([&] { return FramesNamed(run.Err()).count >= lines + 3; }, 20000)) << run.Err();
    EXPECT_EQ(FramesNamed(run.Err()).last, 120);
    EXPECT_EQ(MaxDifference(run.WaitFor(hiddenAt2, 0), hiddenAt2), 0);
    EXPECT_EQ(run.Stop(), 0);
}

// A file with an error is refused: the production stays as it was, and the
// finding goes to stderr and into the display. A new window size is named
// and the rest of the configuration taken.
TEST(Author, AFileWithAnErrorIsRefusedAndTheOldStateKept)
{
    LiveProduction p;
    const std::string moved = std::string(LiveProduction::kConfiguration) + "SET LAYER2D banda MOVE 0 20\n";
    p.dir.Write("preconfig.txt", moved);
    const Picture withMove = CaptureFrame(p.dir.Path(), "1", 320);
    p.dir.Write("preconfig.txt", LiveProduction::kConfiguration);
    const Picture original = CaptureFrame(p.dir.Path(), "1", 320);
    ASSERT_GT(MaxDifference(withMove, original), 0);

    AuthorRun run(p.dir.Path(), {"--start", "1", "--paused"}, {}, 320, 240);
    ASSERT_TRUE(run.Open()) << run.Err();
    ASSERT_EQ(MaxDifference(run.WaitFor(original, 0), original), 0);
    run.Key("h");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Picture withDisplay = run.Settled();

    // Line 4 names a scene that is not there (the player stops at it); the
    // layer's move would show if the file were taken.
    const int lines = FramesNamed(run.Err()).count;
    p.dir.Write("preconfig.txt", Replaced(moved, "plaza.ase", "plazas.ase"));
    EXPECT_TRUE(WaitUntil([&] { return run.Err().find("preconfig.txt:4: ") != std::string::npos; }, 20000))
        << run.Err();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Picture withError = run.Settled();
    EXPECT_GT(DifferingPixels(withDisplay, withError, 0, 60, 300, 20, 320, 240), 20) << "the display names it";
    EXPECT_EQ(FramesNamed(run.Err()).count, lines) << "nothing reloaded";
    run.Key("h");
    EXPECT_EQ(MaxDifference(run.WaitFor(original, 0), original), 0) << "the previous state stays in force";

    // An image that no longer decodes: its texture keeps the picture.
    const std::string image = ReadFileBytes(p.dir.File("data/texturas/cuadros.jpg"));
    p.dir.Write("data/texturas/cuadros.jpg", "not an image\n");
    EXPECT_TRUE(WaitUntil(
        [&] { return run.Err().find("data/texturas/cuadros.jpg:0: cannot be read as an image") != std::string::npos; },
        20000))
        << run.Err();
    EXPECT_EQ(FramesNamed(run.Err()).count, lines) << "nothing reloaded";
    EXPECT_EQ(MaxDifference(run.Settled(), original), 0) << "the image as it was";
    p.dir.Write("data/texturas/cuadros.jpg", image);
    EXPECT_TRUE(WaitUntil([&] { return FramesNamed(run.Err()).count > lines; }, 20000)) << run.Err();
    const int reloads = FramesNamed(run.Err()).count;

    // Another window size: named, the window kept, the rest taken.
    p.dir.Write("preconfig.txt", Replaced(moved, "320 240", "640 480"));
    EXPECT_TRUE(WaitUntil([&] { return FramesNamed(run.Err()).count > reloads; }, 20000)) << run.Err();
    EXPECT_NE(run.Err().find("preconfig.txt:1: restart to change the display"), std::string::npos) << run.Err();
    EXPECT_EQ(MaxDifference(run.WaitFor(withMove, 0), withMove), 0) << "the move is taken";
    EXPECT_EQ(run.Stop(), 0);
}

// The strip's waveform follows the music: a silent file shows none, and the
// same file saved loud (renamed over) shows its peaks once it is taken.
TEST(Author, TheWaveformIsReadAgainWhenTheMusicIsSaved)
{
    TempDir dir("author-wave");
    ProductionFiles files;
    files.sound = "data/musica/ola.wav";
    files.script = "0.0 SCENE quad FX_SHOW\n";
    WriteProduction(dir, files);
    const int w = int(files.width), h = int(files.height);
    const int rate = 8000;
    std::vector<int16_t> pcm(size_t(rate) * 4 * 2, 0);  // 4 s of silence
    ASSERT_TRUE(WritePcm16(dir.File(files.sound), rate, 2, pcm));
    // A window row (from the top) that a peak of any size colours.
    const int middle = h - 1 - kStripWaveMiddle;
    auto waveAt = [&](const Picture& p, int x) {
        const size_t at = (size_t(h - 1 - middle) * size_t(w) + size_t(x)) * 3;
        return StripColour{p[at], p[at + 1], p[at + 2]} == kStripWave;
    };
    AuthorRun run(dir.Path(), {"--start", "1", "--paused"}, {}, w, h);
    ASSERT_TRUE(run.Open()) << run.Err();
    ASSERT_TRUE(run.WaitShown(60, 1)) << run.Err();
    run.Key("h");
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    Picture shown = run.Settled();
    ASSERT_FALSE(shown.empty());
    for (int x : {1, w / 2, w - 2})
        EXPECT_FALSE(waveAt(shown, x)) << "silence at column " << x;

    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(i % 4 < 2 ? 20000 : -20000);
    ASSERT_TRUE(WritePcm16(dir.File("loud.wav"), rate, 2, pcm));
    fs::rename(dir.File("loud.wav"), dir.File(files.sound));
    EXPECT_TRUE(WaitUntil([&] { return waveAt(shown = run.Read(), w / 2); }, 20000)) << run.Err();
    for (int x : {1, w / 2, w - 2})
        EXPECT_TRUE(waveAt(shown, x)) << "loud at column " << x;
    EXPECT_EQ(run.Stop(), 0);
}

}  // namespace
