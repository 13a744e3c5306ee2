// tesmar-capture: runs the production in the working directory as the player
// does, but on a frame clock (frame n at n / fps seconds), and writes every
// frame as a PNG and the music heard over them as a WAV.
#include "capture_options.h"
#include "frame_writer.h"
#include "music_writer.h"
#include "production_scan.h"
#include "video_writer.h"

#include "support/tool_support.h"

#include "audio/music.h"
#include "config/config.h"
#include "core/demo.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/exit.h"
#include "platform/frame_clock.h"
#include "platform/message_box.h"
#include "platform/private_x_server.h"
#include "platform/stop_signals.h"
#include "render/output_size.h"
#include "core/dispatch.h"
#include "timeline/event_script.h"

#include <cinttypes>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

static Demo demo;

// The first FX_STOP for DEMO in firing order, if the script has one.
static bool FindStopTime(const Demo& d, float* time)
{
    if (!d.eventScript)
        return false;
    for (uint32_t i = 0; i < d.eventScript->count; ++i)
        if (IsDemoStop(d.eventScript->events[i])) {
            *time = d.eventScript->events[i].time;
            return true;
        }
    return false;
}

// The real clock, kept from before the frame clock replaced it; only the
// progress line reads it.
struct RealClock {
    TimeSource source;
    int64_t frequency = 0;
    int64_t start = 0;
    double Seconds() const { return frequency > 0 ? double(source.queryCounter() - start) / double(frequency) : 0.0; }
};

struct FrameContext {
    std::string outDir;
    bool pngs = true;               // frames go to outDir as PNGs
    FrameWriter* writer = nullptr;  // which encodes them
    VideoWriter* video = nullptr;   // and/or to the video
    uint32_t fps = 0;
    bool write = false;
    bool failed = false;
    std::string error;
};

static void WriteFrame(Demo& d, void* user)
{
    FrameContext& ctx = *static_cast<FrameContext*>(user);
    if (!ctx.write || !d.display)
        return;
    const OutputSize& frame = Output();
    if (ctx.pngs && !ctx.writer->Queue(frame.width, frame.height, FramePath(ctx.outDir, FrameClockFrame()))) {
        ctx.failed = true;
        ctx.error = ctx.writer->Error();
    }
    if (ctx.video && !ctx.failed && !ctx.video->AddBackBuffer(frame.width, frame.height, ctx.fps, &ctx.error))
        ctx.failed = true;
}

static void Progress(const RealClock& clock, uint64_t frame, uint32_t fps, uint64_t framesRun, uint64_t written,
                     bool final)
{
    static double lastShown = -1.0;
    static const bool terminal = isatty(2) != 0;
    double now = clock.Seconds();
    // A terminal gets one line rewritten a few times a second, a log one line a second.
    if (!final && lastShown >= 0.0 && now - lastShown < (terminal ? 0.25 : 1.0))
        return;
    lastShown = now;
    double rate = now > 0.0 ? double(framesRun) / now : 0.0;
    fprintf(stderr, "%sframe %06" PRIu64 "  t = %.3f s  %.1f frames/s  %" PRIu64 " written%s", terminal ? "\r" : "",
            frame, double(frame) / fps, rate, written, terminal && !final ? "   " : "\n");
    fflush(stderr);
}

// A capture a signal stopped ends with 128 + its number, whatever else failed.
static int Fail(const std::string& message)
{
    fprintf(stderr, "tesmar-capture: %s\n", message.c_str());
    fflush(stderr);
    demo.Shutdown();
    FrameClockStop();
    return StatusAfterStop(CAPTURE_EXIT_FAILED);
}

static bool PrepareOutDir(const std::string& dir, std::string* error)
{
    std::error_code ec;
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
        *error = "--out: \"" + dir + "\" exists and is not a folder";
        return false;
    }
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        *error = "cannot create the folder \"" + dir + "\": " + ec.message();
        return false;
    }
    if (access(dir.c_str(), W_OK) != 0) {
        *error = "cannot write into the folder \"" + dir + "\"";
        return false;
    }
    return true;
}

int main(int argc, char** argv)
{
    StartTool("tesmar-capture");
    InstallStopSignals();
    CaptureOptions options;
    std::string error;
    if (!ParseCaptureOptions(argc, argv, &options, &error)) {
        fprintf(stderr, "tesmar-capture: %s\n%s", error.c_str(), kCaptureUsage);
        return CAPTURE_EXIT_USAGE;
    }
    if (options.help) {
        fputs(kCaptureUsage, stdout);
        return 0;
    }
    while (options.outDir.size() > 1 && options.outDir.back() == '/')
        options.outDir.pop_back();
    if (!options.directory.empty()) {
        if (chdir(options.directory.c_str()) != 0) {
            fprintf(stderr, "tesmar-capture: -C %s: %s\n", options.directory.c_str(), strerror(errno));
            return CAPTURE_EXIT_USAGE;
        }
    }
    // With --video alone the frames are streamed to ffmpeg, not written.
    VideoWriter video;
    const bool makeVideo = !options.videoPath.empty();
    const bool writePngs = !options.discard && (!makeVideo || options.hasOut);
    if (makeVideo) {
        std::string ffmpeg = FindFfmpeg(&error);
        if (ffmpeg.empty() || !video.Prepare(ffmpeg, options.videoPath, &error)) {
            fprintf(stderr, "tesmar-capture: %s\n", error.c_str());
            return CAPTURE_EXIT_FAILED;
        }
    }

    // Without preconfig.txt nothing runs, and no folder is made for a
    // capture that cannot run.
    if (!FindConfiguration(options.directory))
        return EXIT_CONFIG_ERROR;  // as the player
    ProductionScan scan = ScanProduction("preconfig.txt");
    const char* display = getenv("DISPLAY");
    if (!display || !*display) {
        if (!StartPrivateXServer(scan.maxWidth, scan.maxHeight, &error)) {
            fprintf(stderr, "tesmar-capture: no X display is set, and %s\n", error.c_str());
            return CAPTURE_EXIT_FAILED;
        }
        fprintf(stderr, "tesmar-capture: no X display is set; drawing on a private Xvfb at %s\n",
                PrivateXDisplay().c_str());
    }
    if (writePngs && !PrepareOutDir(options.outDir, &error)) {
        fprintf(stderr, "tesmar-capture: %s\n", error.c_str());
        return CAPTURE_EXIT_FAILED;
    }

    // Nothing may wait for a user: boxes go to stderr only. No sound device:
    // the music is decoded into the WAV instead.
    SetMessageBoxStderrOnly(true);
    Music::SetOutputDisabled(true);

    RealClock realClock;
    realClock.source = CurrentTimeSource();
    if (!realClock.source.queryFrequency(&realClock.frequency))
        realClock.frequency = 0;

    FrameClockStart(options.fps);
    SetOutputScale(options.scale);
    Demo::active = &demo;
    StartDemo(demo);
    realClock.start = realClock.source.queryCounter();  // the rate counts the frames only

    const FrameRange range = CaptureFrameRange(options);
    float stopTime = 0.0f;
    const bool hasStop = FindStopTime(demo, &stopTime);
    const bool hasMusic = demo.music && demo.music->HasStream();
    const double musicLength = hasMusic ? double(demo.music->GetLength()) : 0.0;
    if (range.last == kNoLastFrame) {
        if (!hasStop)
            return Fail("the production has no FX_STOP event for DEMO, so it never ends by itself: give --to S "
                        "(or --frame T)");
        if (musicLength > 0.0 && double(stopTime) >= musicLength) {
            char message[256];
            snprintf(message, sizeof message,
                     "the FX_STOP event for DEMO at %.3f s lies beyond the end of the looping music (%.3f s), "
                     "so it never fires: give --to S",
                     double(stopTime), musicLength);
            return Fail(message);
        }
    }
    // Without --to the stop fires at its time or never: a capture that has
    // run a loop of the music and a second past it gives up.
    const double giveUpSeconds = hasStop ? double(stopTime) + musicLength + 1.0 : 0.0;

    FrameWriter writer;  // encodes on every core while the main thread draws
    FrameContext ctx;
    ctx.outDir = options.outDir;
    ctx.pngs = writePngs;
    ctx.writer = &writer;
    ctx.video = makeVideo ? &video : nullptr;
    ctx.fps = options.fps;
    uint64_t written = 0;
    uint64_t firstWritten = 0;
    uint64_t lastWritten = 0;
    bool interrupted = false;
    uint64_t frame = 0;
    for (;; ++frame) {
        FrameClockSetFrame(frame);
        ctx.write = frame >= range.first && frame <= range.last;
        bool quit = demo.RunFrame(WriteFrame, &ctx);
        if (ctx.failed)
            return Fail(ctx.error);
        if (ctx.write) {
            if (written == 0)
                firstWritten = frame;
            lastWritten = frame;
            ++written;
        }
        Progress(realClock, frame, options.fps, frame + 1, options.discard ? 0 : written, false);
        if (quit) {
            // FX_STOP stays the current event when it fires.
            interrupted = !(IsDemoStop(demo.currentEvent) && TimelineNow(demo) >= demo.currentEvent.time);
            break;
        }
        if (frame == range.last)
            break;
        if (range.last == kNoLastFrame && double(frame) / options.fps > giveUpSeconds) {
            char message[256];
            snprintf(message, sizeof message,
                     "the FX_STOP event for DEMO at %.3f s had not fired by %.3f s: give --to S", double(stopTime),
                     double(frame) / options.fps);
            return Fail(message);
        }
    }
    if (!writer.Finish())
        return Fail(writer.Error());
    Progress(realClock, frame, options.fps, frame + 1, options.discard ? 0 : written, true);

    if (written == 0) {
        char message[256];
        snprintf(message, sizeof message,
                 "the production stopped at frame %" PRIu64 " (%.3f s), before the first frame asked for", frame,
                 double(frame) / options.fps);
        return Fail(message);
    }

    // An interrupted capture keeps what it wrote (whole PNGs and the music
    // over them) but makes no video: the video's partial files go with the
    // VideoWriter.
    interrupted = interrupted || StopSignal() != 0;
    const std::string wavPath = writePngs ? options.outDir + "/music.wav" : video.ScratchPath("-music.wav");
    if (hasMusic && !options.discard && (writePngs || !interrupted)) {
        if (!WriteMusicWav(demo.music->FilePath(), firstWritten, lastWritten, options.fps, wavPath, &error))
            return Fail(error);
    }
    if (makeVideo && interrupted) {
        fprintf(stderr, "tesmar-capture: no video is made of an interrupted capture (%" PRIu64 " frame%s captured)\n",
                written, written == 1 ? "" : "s");
    } else if (makeVideo) {
        bool made = video.Finish(hasMusic ? wavPath : "", &error);
        if (!writePngs)
            unlink(wavPath.c_str());
        if (!made)
            return Fail(error);
        fprintf(stderr, "tesmar-capture: wrote %s (%" PRIu64 " frame%s at %u frames a second%s)\n",
                options.videoPath.c_str(), written, written == 1 ? "" : "s", options.fps,
                hasMusic ? ", with the music" : "");
    }

    if (options.discard)
        fprintf(stderr, "tesmar-capture: drew %" PRIu64 " frame%s (%" PRIu64 " to %" PRIu64 "), nothing written\n",
                written, written == 1 ? "" : "s", firstWritten, lastWritten);

    std::error_code ec;
    if (writePngs && fs::exists(FramePath(options.outDir, lastWritten + 1), ec))
        fprintf(stderr,
                "tesmar-capture: warning: %s is left from an earlier capture; a video made from this folder would "
                "take it in\n",
                FramePath(options.outDir, lastWritten + 1).c_str());
    if (writePngs && !hasMusic && fs::exists(wavPath, ec))
        fprintf(stderr, "tesmar-capture: warning: %s is left from an earlier capture (this production has no music)\n",
                wavPath.c_str());

    if (writePngs && written == 1)
        fprintf(stderr, "tesmar-capture: wrote 1 frame (%s)%s\n", FramePath(options.outDir, firstWritten).c_str(),
                hasMusic ? (" and " + wavPath).c_str() : "");
    else if (writePngs)
        fprintf(stderr, "tesmar-capture: wrote %" PRIu64 " frames (%s to %s)%s\n", written,
                FramePath(options.outDir, firstWritten).c_str(), FramePath(options.outDir, lastWritten).c_str(),
                hasMusic ? (" and " + wavPath).c_str() : "");
    if (writePngs && !makeVideo && written > 1)
        fprintf(stderr, "tesmar-capture: make a video with: ffmpeg -framerate %u -start_number %" PRIu64
                        " -i %s/%%06d.png%s -pix_fmt yuv420p out.mp4\n",
                options.fps, firstWritten, options.outDir.c_str(),
                hasMusic ? (" -i " + wavPath).c_str() : "");

    demo.Shutdown();
    FrameClockStop();
    if (StopSignal() != 0) {
        fprintf(stderr, "tesmar-capture: the capture was stopped by %s at frame %" PRIu64 "\n",
                StopSignalName(StopSignal()), frame);
        return StatusAfterStop(CAPTURE_EXIT_FAILED);
    }
    if (interrupted) {
        fprintf(stderr, "tesmar-capture: the capture was interrupted (window closed or Escape) at frame %" PRIu64
                        "\n", frame);
        return CAPTURE_EXIT_FAILED;
    }
    return 0;
}
