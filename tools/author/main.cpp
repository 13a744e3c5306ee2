// tesmar-author: plays the production in the working directory as the player
// does, with its sound, and lets its author jump about in it (pause, seek,
// back to 0), reloads every file it reads when one is saved, and shows a time
// display. Every jump replays the production from its configured state on
// the capture tool's frame clock, so the picture after it is the one the
// capture tool makes of that frame.
#include "author_clock.h"
#include "author_options.h"
#include "held_picture.h"
#include "live_files.h"
#include "reload.h"
#include "time_display.h"

#include "audio/music.h"
#include "config/config.h"
#include "core/demo.h"
#include "core/demo_state.h"
#include "core/dispatch.h"
#include "core/replay.h"
#include "layers/font.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/exit.h"
#include "platform/frame_clock.h"
#include "platform/paths.h"
#include "platform/stop_signals.h"
#include "timeline/event_script.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// The capture tool's default rate: a jump lands on its frames.
const uint32_t kFramesPerSecond = 60;
// How long the display shows the first finding in a file that was taken.
const int kNoticeSeconds = 5;

Demo demo;

class Author {
public:
    explicit Author(Demo& d) : demo(d) {}

    void Start(double seconds, bool startPaused);
    // One pass of the loop; false when the tool must end.
    bool RunOnce();

private:
    Demo& demo;
    DemoState configured;
    ReplayCache cache;
    HeldPicture held;
    LiveFiles files;
    bool paused = false;
    bool stopped = false;         // FX_STOP for DEMO fired at the frame shown
    bool framePending = false;    // the frame shown is drawn; its dispatch has not run
    bool showDisplay = false;
    std::string error;  // the last refused file's finding, until a reload is taken
    std::string notice;  // the first finding of the last file taken, shown for a while
    std::chrono::steady_clock::time_point noticeUntil;
    // Frames per second over the last second of real time.
    std::chrono::steady_clock::time_point fpsSince = std::chrono::steady_clock::now();
    uint32_t framesSince = 0;
    double framesPerSecond = 0.0;

    void Seek(double seconds);
    // The one stderr line after each jump or reload, naming the frame shown.
    void SayFrame(uint64_t frame);
    void SetPaused(bool on);
    void Reload(const std::vector<std::string>& saved);
    bool HandleKeys();
    void CountFrame();
    uint32_t Width() const { return demo.display->Width(); }
    uint32_t Height() const { return demo.display->Height(); }
};

void Author::Start(double seconds, bool startPaused)
{
    paused = startPaused;
    SaveDemoState(demo, &configured);
    Font::UseBuiltInGlyphs(*demo.display);
    files.WatchResolved();
    Seek(seconds);
}

void Author::Seek(double seconds)
{
    if (!(seconds > 0.0))
        seconds = 0.0;
    const uint64_t frame = uint64_t(std::llround(seconds * kFramesPerSecond));
    if (demo.music)
        demo.music->Pause();
    ReplayResult result = ReplayToFrame(demo, configured, frame, kFramesPerSecond, &cache);
    held.Capture(Width(), Height());
    framePending = true;
    stopped = false;
    // Every Timer goes on from the counter the replay left it at.
    const int64_t counter = FrameClockCounterAt(result.frame, kFramesPerSecond);
    FrameClockStop();
    AuthorClockInstall(counter, paused);
    if (demo.music && !paused)
        demo.music->Resume();
    SayFrame(result.frame);
}

void Author::SayFrame(uint64_t frame)
{
    fprintf(stderr, "tesmar-author: frame %llu (%s)\n", (unsigned long long)frame,
            ClockText(double(frame) / kFramesPerSecond).c_str());
    fflush(stderr);
}

void Author::SetPaused(bool on)
{
    if (on == paused)
        return;
    paused = on;
    AuthorClockSetPaused(on);
    if (demo.music) {
        if (on)
            demo.music->Pause();
        else
            demo.music->Resume();
    }
}

void Author::Reload(const std::vector<std::string>& saved)
{
    ReloadResult result = ReloadSavedFiles(demo, &configured, saved, kFramesPerSecond);
    files.WatchResolved();  // what the files taken name now
    if (!result.refused.empty()) {
        for (const std::string& e : result.refused)
            fprintf(stderr, "%s\n", e.c_str());
        ToolError("not reloaded; the previous state stays in force");
        fflush(stderr);
        error = result.refused.front();
        if (result.refused.size() > 1)
            error += " (and " + std::to_string(result.refused.size() - 1) + " more)";
    }
    if (!result.taken)
        return;
    if (result.refused.empty())
        error.clear();
    notice = result.finding;
    noticeUntil = std::chrono::steady_clock::now() + std::chrono::seconds(kNoticeSeconds);
    if (!notice.empty()) {
        fprintf(stderr, "%s\n", notice.c_str());
        fflush(stderr);
    }
    cache.ForgetFrom(result.unchangedUntil, kFramesPerSecond);
    // The frame shown and the next dispatch (a frame on when playing) fire
    // nothing that changed: the picture stays the capture's.
    const double now = AuthorClockSeconds();
    if (now + 2.0 / kFramesPerSecond < result.unchangedUntil) {
        SayFrame(uint64_t(std::llround(now * kFramesPerSecond)));
        return;
    }
    Seek(now);
}

// The keys pressed since the last pass. False on Escape or a closed window.
bool Author::HandleKeys()
{
    DisplayKey keys[32];
    bool closed = false;
    uint32_t count = Display::PollKeys(keys, 32, &closed);
    if (closed)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const double now = AuthorClockSeconds();
        switch (keys[i]) {
        case DisplayKey::Escape:
            return false;
        case DisplayKey::Space:
            SetPaused(!paused);
            break;
        case DisplayKey::Left:
            Seek(now - 1.0);
            break;
        case DisplayKey::Right:
            Seek(now + 1.0);
            break;
        case DisplayKey::Down:
            Seek(now - 10.0);
            break;
        case DisplayKey::Up:
            Seek(now + 10.0);
            break;
        case DisplayKey::Home:
            Seek(0.0);
            break;
        case DisplayKey::R:
            if (demo.eventScript && demo.scriptPath[0])
                Reload({ResolvePath(demo.scriptPath)});
            break;
        case DisplayKey::H:
            showDisplay = !showDisplay;
            break;
        case DisplayKey::Other:
            break;
        }
    }
    return true;
}

void Author::CountFrame()
{
    ++framesSince;
    const auto now = std::chrono::steady_clock::now();
    const double elapsed = std::chrono::duration<double>(now - fpsSince).count();
    if (elapsed >= 1.0) {
        framesPerSecond = framesSince / elapsed;
        framesSince = 0;
        fpsSince = now;
    }
}

bool Author::RunOnce()
{
    if (!paused) {
        if (framePending) {
            held.Draw();  // the frame a jump drew
        } else {
            demo.DrawFrame();
            held.Capture(Width(), Height());
        }
        framePending = false;
        if (DispatchEvents(demo) == -1) {
            // The demo ends here: it holds its last frame, and a jump back
            // plays it again.
            stopped = true;
            framePending = true;
            SetPaused(true);
        }
    } else {
        held.Draw();
    }
    if (showDisplay) {
        TimeDisplayText text;
        text.seconds = AuthorClockSeconds();
        text.framesPerSecond = framesPerSecond;
        text.paused = paused;
        text.stopped = stopped;
        text.error = !error.empty() || std::chrono::steady_clock::now() >= noticeUntil ? error : notice;
        DescribeEvents(demo, &text);
        DrawTimeDisplay(*demo.display, text);
    }
    Display::SwapBuffers();
    CountFrame();
    if (!HandleKeys())
        return false;
    const std::vector<std::string> saved = files.TakeSaved();
    if (!saved.empty())
        Reload(saved);
    if (paused)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // nothing moves: no need to spin
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    StartTool("tesmar-author");
    InstallStopSignals();
    AuthorOptions options;
    std::string problem;
    if (!ParseAuthorOptions(argc, argv, &options, &problem))
        return UsageError(problem, kAuthorUsage);
    if (options.common.help) {
        fputs(kAuthorUsage, stdout);
        return TOOL_EXIT_OK;
    }
    if (!EnterDirectory(options.common))
        return TOOL_EXIT_USAGE;
    if (!FindConfiguration(options.common.directory))
        return EXIT_CONFIG_ERROR;  // as the player
    // Start-up runs on the frame clock at frame 0, as the capture tool's
    // does: the configured state's timers then read the same counters.
    FrameClockStart(kFramesPerSecond);
    RecordResolvedPaths();  // the files to watch
    Demo::active = &demo;
    StartDemo(demo, true);  // the first jump puts the music in place and starts it
    if (!demo.display) {
        ToolError("the production opened no display");
        return TOOL_EXIT_FAILED;
    }
    Author author(demo);
    author.Start(options.start, options.paused);
    while (author.RunOnce()) {
    }
    demo.Shutdown();
    SetTimeSource(nullptr);
    return StatusAfterStop(0);
}
