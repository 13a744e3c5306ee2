// tesmar-author: plays the production in the working directory as the player
// does, with its sound, and lets its author jump about in it (pause, seek,
// back to 0), reloads the event script when it is saved, and shows a time
// display. Every jump replays the production from its configured state on
// the capture tool's frame clock, so the picture after it is the one the
// capture tool makes of that frame.
#include "author_clock.h"
#include "author_options.h"
#include "held_picture.h"
#include "script_errors.h"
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
#include "platform/file_watch.h"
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
    FileWatch watch;
    std::string scriptFile;  // the event script as found on disk
    bool paused = false;
    bool stopped = false;         // FX_STOP for DEMO fired at the frame shown
    bool framePending = false;    // the frame shown is drawn; its dispatch has not run
    bool showDisplay = false;
    std::string error;
    // Frames per second over the last second of real time.
    std::chrono::steady_clock::time_point fpsSince = std::chrono::steady_clock::now();
    uint32_t framesSince = 0;
    double framesPerSecond = 0.0;

    void Seek(double seconds);
    void SetPaused(bool on);
    void Reload();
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
    if (demo.eventScript && demo.scriptPath[0]) {
        scriptFile = ResolvePath(demo.scriptPath);
        if (!watch.Start(scriptFile))
            ToolError("cannot watch " + scriptFile + " for changes; R reloads it");
    }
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

void Author::Reload()
{
    if (scriptFile.empty())
        return;
    std::vector<std::string> errors = EventScriptErrors(demo);
    if (!errors.empty()) {
        for (const std::string& e : errors)
            fprintf(stderr, "%s\n", e.c_str());
        ToolError("the script is not reloaded; the previous one stays in force");
        fflush(stderr);
        error = errors.front();
        if (errors.size() > 1)
            error += " (and " + std::to_string(errors.size() - 1) + " more)";
        return;
    }
    error.clear();
    // What earlier jumps learnt stays good up to the first event that changed.
    EventScript* fresh = new EventScript();
    fresh->Load(demo.scriptPath, &demo.readBudget);
    fresh->Sort();
    cache.ForgetFrom(ScriptsAgreeUntil(demo.eventScript, fresh), kFramesPerSecond);
    demo.ReplaceScript(fresh);
    demo.eventScript->Next(&demo.currentEvent);
    SaveTimelineState(demo, &configured.timeline);
    Seek(AuthorClockSeconds());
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
            Reload();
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
        text.error = error;
        DescribeEvents(demo, &text);
        DrawTimeDisplay(*demo.display, text);
    }
    Display::SwapBuffers();
    CountFrame();
    if (!HandleKeys())
        return false;
    if (watch.Changed())
        Reload();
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
