// tesmar-capture: runs the production in the working directory as the player
// does, but on a frame clock (frame n at n / fps seconds), and writes every
// frame as a PNG and the music heard over them as a WAV.
#include "capture_options.h"
#include "frame_writer.h"
#include "music_writer.h"
#include "production_scan.h"
#include "segment_record.h"
#include "stop_frame.h"
#include "video_writer.h"

#include "support/tool_support.h"

#include "audio/music.h"
#include "config/config.h"
#include "core/demo.h"
#include "core/demo_state.h"
#include "core/replay.h"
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

#include <algorithm>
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
    bool failed = false;
    std::string error;
};

static void WriteFrame(Demo& d, void* user)
{
    FrameContext& ctx = *static_cast<FrameContext*>(user);
    if (!d.display)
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

// A segment's folder: where its frames go, or its video without them.
static std::string SegmentFolder(const CaptureOptions& options, bool writePngs)
{
    if (writePngs)
        return options.outDir;
    const fs::path parent = fs::path(options.videoPath).parent_path();
    return parent.empty() ? "." : parent.string();
}

// The marker that a segment is complete, written after all its files.
static bool WriteSegmentDone(const std::string& folder, const CaptureOptions& options, const FrameRange* frames,
                             std::string* error)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    SegmentRecord record;
    record.segment = options.segment;
    record.segments = options.segments;
    record.hasFrames = frames != nullptr;
    if (frames) {
        record.first = frames->first;
        record.last = frames->last;
    }
    record.fps = options.fps;
    record.music = demo.music && demo.music->HasStream() ? demo.music->FilePath() : "";
    return WriteSegmentRecord(folder, record, error);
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
    if (makeVideo && options.segment) {
        std::error_code ec;  // a segment's folder is made for it
        fs::create_directories(SegmentFolder(options, false), ec);
    }
    if (makeVideo) {
        std::string ffmpeg = FindFfmpeg(&error);
        if (ffmpeg.empty() || !video.Prepare(ffmpeg, options.videoPath, options.encoding, &error)) {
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

    // The whole capture's frames are known before the first is drawn: a
    // segment of them, or the first of --from, is reached by replay.
    FrameRange range = CaptureFrameRange(options);
    const StopFrame stop = FindStopFrame(demo, options.fps, &error);
    const bool hasMusic = demo.music && demo.music->HasStream();
    if (range.last == kNoLastFrame && !stop.hasStop)
        return Fail("the production has no FX_STOP event for DEMO, so it never ends by itself: give --to S "
                    "(or --frame T)");
    if (range.last == kNoLastFrame && !stop.fires)
        return Fail(error);
    if (stop.fires)
        range.last = std::min(range.last, stop.frame);
    if (range.last < range.first) {
        char message[256];
        snprintf(message, sizeof message,
                 "the production stopped at frame %" PRIu64 " (%.3f s), before the first frame asked for", stop.frame,
                 double(stop.frame) / options.fps);
        return Fail(message);
    }
    FrameRange wanted = range;
    if (options.segment && !SegmentFrames(range, options.segment, options.segments, &wanted)) {
        // An empty segment: nothing to draw, only the marker that it is done.
        if (!options.discard && !WriteSegmentDone(SegmentFolder(options, writePngs), options, nullptr, &error))
            return Fail(error);
        fprintf(stderr, "tesmar-capture: segment %u/%u of %" PRIu64 " frames holds none; nothing to write\n",
                options.segment, options.segments, range.last - range.first + 1);
        demo.Shutdown();
        FrameClockStop();
        return 0;
    }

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
    uint64_t frame = wanted.first;
    if (frame > 0) {
        DemoState configured;
        SaveDemoState(demo, &configured);
        ReplayCache cache;
        ReplayToFrame(demo, configured, frame, options.fps, &cache);
    }
    for (;; ++frame) {
        bool quit = false;
        if (frame == wanted.first && frame > 0) {
            quit = demo.FinishFrame(WriteFrame, &ctx);  // the replay drew it
        } else {
            FrameClockSetFrame(frame);
            quit = demo.RunFrame(WriteFrame, &ctx);
        }
        if (ctx.failed) {
            writer.Finish();  // the encoders read the GL's buffers: done before it shuts down
            return Fail(ctx.error);
        }
        if (written == 0)
            firstWritten = frame;
        lastWritten = frame;
        ++written;
        Progress(realClock, frame, options.fps, frame - wanted.first + 1, options.discard ? 0 : written, false);
        if (quit) {
            // FX_STOP stays the current event when it fires.
            interrupted = !(IsDemoStop(demo.currentEvent) && TimelineNow(demo) >= demo.currentEvent.time);
            break;
        }
        if (frame == wanted.last)
            break;
    }
    if (!writer.Finish())
        return Fail(writer.Error());
    Progress(realClock, frame, options.fps, frame - wanted.first + 1, options.discard ? 0 : written, true);

    // An interrupted capture keeps what it wrote (whole PNGs and the music
    // over them) but makes no video: the video's partial files go with the
    // VideoWriter.
    interrupted = interrupted || StopSignal() != 0;
    const std::string wavPath = writePngs ? options.outDir + "/music.wav" : video.ScratchPath("-music.wav");
    // A segment's video is the frames alone: the join adds the whole music once.
    const bool videoMusic = hasMusic && !options.segment;
    if (hasMusic && !options.discard && (writePngs || (videoMusic && !interrupted))) {
        if (!WriteMusicWav(demo.music->FilePath(), firstWritten, lastWritten, options.fps, wavPath, &error))
            return Fail(error);
    }
    if (makeVideo && interrupted) {
        fprintf(stderr, "tesmar-capture: no video is made of an interrupted capture (%" PRIu64 " frame%s captured)\n",
                written, written == 1 ? "" : "s");
    } else if (makeVideo) {
        bool made = video.Finish(videoMusic ? wavPath : "", &error);
        if (!writePngs && videoMusic)
            unlink(wavPath.c_str());
        if (!made)
            return Fail(error);
        fprintf(stderr, "tesmar-capture: wrote %s (%" PRIu64 " frame%s at %u frames a second%s)\n",
                options.videoPath.c_str(), written, written == 1 ? "" : "s", options.fps,
                videoMusic ? ", with the music" : "");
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

    if (options.segment && !options.discard && !interrupted) {
        const FrameRange done = {firstWritten, lastWritten};
        if (!WriteSegmentDone(SegmentFolder(options, writePngs), options, &done, &error))
            return Fail(error);
    }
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
