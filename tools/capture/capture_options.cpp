/*
 * Turns the command line of the capture tool into CaptureOptions and works out which frames those
 * options select. ParseCaptureOptions reads the arguments one by one, hands each value to a small
 * parser that checks its form and range, and then refuses combinations that contradict each other.
 * CaptureFrameRange turns the times into an inclusive range of frame numbers, and the parser
 * itself uses it to refuse an empty range. SegmentFrames then cuts a finite range into nearly
 * equal runs.
 */
#include "capture_options.h"

#include "render/output_size.h"
#include "support/tool_support.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

// The limits and defaults are typed out in this text, so a change to a bound in the parsers below
// or to a default in CaptureOptions needs the same change here.
const char* const kCaptureUsage =
    "usage: tesmar-capture [-C DIR] [--fps N] [--from S] [--to S] [--frame T] [--out DIR]\n"
    "                      [--video FILE [--quality Q] [--preset NAME]] [--scale F] [--discard]\n"
    "                      [--segment K/N]\n"
    "Runs the production in the working directory on a frame clock and writes\n"
    "every frame as DIR/NNNNNN.png (frame n is drawn at n / N seconds) and the\n"
    "music heard over those frames as DIR/music.wav.\n"
    "  --fps N     frames per second, a whole number from 1 to 1000 (default 60)\n"
    "  --from S    write only the frames at S seconds and later (default 0)\n"
    "  --to S      write only the frames up to S seconds (default: until the\n"
    "              production stops itself with FX_STOP for DEMO)\n"
    "  --frame T   write the single frame nearest to T seconds\n"
    "  --out DIR   where the files go (default capture)\n"
    "  -C DIR      run the production in DIR (the paths above are then in DIR)\n"
    "  --video FILE  make FILE (say out.mp4) with ffmpeg instead: H.264 at N frames\n"
    "              a second with the music as AAC; with --out the PNGs and the\n"
    "              WAV are written too\n"
    "  --quality Q  the video's constant rate factor, 0 (lossless) to 51 (worst)\n"
    "              (default 23)\n"
    "  --preset NAME  libx264's preset, from ultrafast (the fastest, largest files)\n"
    "              to placebo (default medium)\n"
    "  --scale F   frames F times the window's size each way, F from 0.25 to 8\n"
    "              (default 1); 2D keeps its place in the window\n"
    "  --discard   draw the same frames but read nothing back and write nothing\n"
    "              (drawing alone, to measure what a capture adds)\n"
    "  --segment K/N  write only the K-th of N equal runs of those frames (named\n"
    "              as in the whole capture), then a file \"done\" beside them\n";

// Leaves *value alone on failure and names the option in the message, as --from, --to and --frame
// share it.
static bool ParseSeconds(const char* name, const char* text, double* value, std::string* error)
{
    errno = 0;
    char* end = nullptr;
    double v = strtod(text, &end);
    // strtod stops at the first character it cannot use, so "1.5s" is caught by *end and an empty
    // text by its first character. It also accepts "inf" and "nan" without setting errno, hence
    // the isfinite test.
    if (*text == '\0' || *end != '\0' || errno == ERANGE || !std::isfinite(v)) {
        *error = std::string(name) + ": \"" + text + "\" is not a number of seconds";
        return false;
    }
    if (v < 0.0) {
        *error = std::string(name) + ": " + text + " is negative";
        return false;
    }
    if (v > kMaxCaptureSeconds) {
        *error = std::string(name) + ": " + text + " is too large (at most 10000000 seconds)";
        return false;
    }
    *value = v;
    return true;
}

// "K/N" with 1 <= K <= N.
static bool ParseSegment(const std::string& text, uint32_t* k, uint32_t* n, std::string* error)
{
    // Splits at the first slash; in "1/2/3" the second part is "2/3", which is refused for its
    // slash.
    size_t slash = text.find('/');
    auto whole = [](const std::string& t, uint32_t* v) {
        if (t.empty() || t.size() > 6 || strspn(t.c_str(), "0123456789") != t.size())
            return false;
        *v = uint32_t(strtoul(t.c_str(), nullptr, 10));
        return true;
    };
    // The slash test must come first, since the substr calls rely on a valid position. Requiring 1
    // <= K <= N also keeps N from being 0, by which SegmentFrames divides.
    if (slash == std::string::npos || !whole(text.substr(0, slash), k) || !whole(text.substr(slash + 1), n) ||
        *k < 1 || *k > *n) {
        *error = "--segment: \"" + text + "\" is not K/N with whole numbers 1 <= K <= N (at most 999999)";
        return false;
    }
    return true;
}

static bool ParseQuality(const char* text, double* quality, std::string* error)
{
    char* end = nullptr;
    double v = strtod(text, &end);
    // The range is tested as a negated "inside", so NaN, which fails both comparisons, is refused
    // too.
    if (*text == '\0' || *end != '\0' || !(v >= kVideoMinQuality && v <= kVideoMaxQuality)) {
        *error = std::string("--quality: \"") + text + "\" is not a constant rate factor from 0 to 51";
        return false;
    }
    *quality = v;
    return true;
}

static bool ParseScale(const char* text, double* scale, std::string* error)
{
    errno = 0;
    char* end = nullptr;
    double v = strtod(text, &end);
    if (*text == '\0' || *end != '\0' || errno == ERANGE || !(v >= kMinOutputScale && v <= kMaxOutputScale)) {
        *error = std::string("--scale: \"") + text + "\" is not a number from 0.25 to 8";
        return false;
    }
    *scale = v;
    return true;
}

static bool ParseFps(const char* text, uint32_t* fps, std::string* error)
{
    bool digits = *text != '\0' && strspn(text, "0123456789") == strlen(text);
    // More than four digits are not converted but leave v at 0, which the range test refuses;
    // "01000" is therefore refused although its value is in range.
    unsigned long v = digits && strlen(text) <= 4 ? strtoul(text, nullptr, 10) : 0;
    if (!digits || v < 1 || v > 1000) {
        *error = std::string("--fps: \"") + text + "\" is not a whole number of frames per second from 1 to 1000";
        return false;
    }
    *fps = uint32_t(v);
    return true;
}

// Fills a local copy and assigns *options only on success, so a refused command line leaves the
// caller's options as they were. When an option is repeated, the last value holds.
bool ParseCaptureOptions(int argc, char** argv, CaptureOptions* options, std::string* error)
{
    CaptureOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (TakeCommonOption(argc, argv, &i, &o.help, &o.directory, error))
            continue;
        // TakeCommonOption returns false both for an argument that is not its own and for a bad
        // one; only the message tells them apart, so `error` must be empty when this function is
        // called.
        if (!error->empty())
            return false;
        // Compared with the whole argument, as it takes no value: "--discard=1" goes on to be
        // refused as an unknown option.
        if (arg == "--discard") {
            o.discard = true;
            continue;
        }
        if (arg.rfind("--", 0) != 0) {
            *error = "unexpected argument \"" + arg + "\" (the production is the working directory)";
            return false;
        }
        // --name value or --name=value
        std::string name = arg;
        std::string value;
        bool hasValue = false;
        // Only the first "=" separates, so "--out=a=b" names the folder "a=b".
        size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        // Names are checked before a value is fetched, so an unknown option at the end is reported
        // as unknown and not as lacking a value. A new option must be added here as well as to the
        // chain below, whose last branch takes whatever is left as --out.
        if (name != "--fps" && name != "--from" && name != "--to" && name != "--frame" && name != "--out" &&
            name != "--video" && name != "--quality" && name != "--preset" && name != "--segment" &&
            name != "--scale") {
            *error = "unknown option \"" + name + "\"";
            return false;
        }
        if (!hasValue) {
            if (i + 1 >= argc) {
                *error = name + " needs a value";
                return false;
            }
            // Steps i past the value so that the loop does not read it as an argument of its own.
            value = argv[++i];
        }
        const char* v = value.c_str();
        if (name == "--fps") {
            if (!ParseFps(v, &o.fps, error))
                return false;
        } else if (name == "--from") {
            if (!ParseSeconds("--from", v, &o.from, error))
                return false;
            o.hasFrom = true;
        } else if (name == "--to") {
            if (!ParseSeconds("--to", v, &o.to, error))
                return false;
            o.hasTo = true;
        } else if (name == "--frame") {
            if (!ParseSeconds("--frame", v, &o.frameTime, error))
                return false;
            o.hasFrame = true;
        } else if (name == "--segment") {
            if (!ParseSegment(value, &o.segment, &o.segments, error))
                return false;
        } else if (name == "--quality") {
            if (!ParseQuality(v, &o.encoding.quality, error))
                return false;
            o.hasEncoding = true;
        } else if (name == "--preset") {
            if (!IsVideoPreset(value)) {
                *error = "--preset: \"" + value + "\" is not one of libx264's presets:";
                for (const char* const* p = kVideoPresets; *p; ++p)
                    *error += std::string(" ") + *p;
                return false;
            }
            o.encoding.preset = value;
            o.hasEncoding = true;
        } else if (name == "--scale") {
            if (!ParseScale(v, &o.scale, error))
                return false;
        } else if (name == "--video") {
            if (value.empty()) {
                *error = "--video: the file name is empty";
                return false;
            }
            o.videoPath = value;
        } else {
            if (value.empty()) {
                *error = "--out: the folder name is empty";
                return false;
            }
            o.outDir = value;
            o.hasOut = true;
        }
    }
    // Help is granted before the combinations are checked, so it works beside options that
    // contradict each other.
    if (o.help) {
        *options = o;
        return true;
    }
    // The combinations are checked after the loop because the options may come in any order.
    if (o.discard && (o.hasOut || !o.videoPath.empty())) {
        *error = "--discard writes nothing and cannot be combined with --out or --video";
        return false;
    }
    if (o.hasEncoding && o.videoPath.empty()) {
        *error = "--quality and --preset say how --video encodes: give --video FILE too";
        return false;
    }
    if (o.hasFrame && (o.hasFrom || o.hasTo)) {
        *error = "--frame writes one still image and cannot be combined with --from or --to";
        return false;
    }
    // ParseSegment accepts no K below 1, so a segment of 0 means that the option was not given.
    if (o.hasFrame && o.segment) {
        *error = "--frame writes one still image and cannot be combined with --segment";
        return false;
    }
    if (o.hasFrom && o.hasTo && o.from > o.to) {
        *error = "--from is later than --to: no frame lies between them";
        return false;
    }
    // Times in the right order can still fall between two frames: at 60 fps, 0.01 to 0.015 s is
    // 0.6 to 0.9 frames, giving first 1 and last 0. This needs the final fps, which may follow
    // --to on the command line.
    if (o.hasTo && CaptureFrameRange(o).last < CaptureFrameRange(o).first) {
        *error = "no frame lies between --from and --to at this frame rate";
        return false;
    }
    *options = o;
    return true;
}

// Frame n is written when from <= n / fps <= to. The products are nudged by a
// relative 1e-9 so that a time typed as a decimal (1.1 at 30 fps) still
// counts as its frame's exact time.
static uint64_t FirstFrameAtOrAfter(double seconds, uint32_t fps)
{
    double x = seconds * fps;
    // 0.07 * 100 comes out slightly above 7 in doubles, and without the nudge ceil would skip to
    // frame 8. The fmax keeps the nudge at 1e-9 or more for products near 0.
    return uint64_t(std::ceil(x - 1e-9 * std::fmax(1.0, x)));
}

static uint64_t LastFrameAtOrBefore(double seconds, uint32_t fps)
{
    double x = seconds * fps;
    // Nudged the other way: 0.29 * 100 comes out slightly below 29, and a plain floor would lose
    // frame 29.
    return uint64_t(std::floor(x + 1e-9 * std::fmax(1.0, x)));
}

FrameRange CaptureFrameRange(const CaptureOptions& o)
{
    FrameRange r;
    if (o.hasFrame) {
        // A time halfway between two frames takes the later one: 0.125 s at 60 fps is 7.5 and
        // gives frame 8.
        r.first = r.last = uint64_t(std::llround(o.frameTime * o.fps));
        return r;
    }
    r.first = o.hasFrom ? FirstFrameAtOrAfter(o.from, o.fps) : 0;
    r.last = o.hasTo ? LastFrameAtOrBefore(o.to, o.fps) : kNoLastFrame;
    return r;
}

// Each run ends right before the next begins, as both use the same rounded-down product, so the N
// runs cover the range without gap or overlap. Ten frames from 0 in three runs give 0 to 2, 3 to 5
// and 6 to 9.
bool SegmentFrames(const FrameRange& whole, uint32_t k, uint32_t n, FrameRange* segment)
{
    // 128 bits keep total * k from overflowing. `whole.last` must be a real frame: with
    // kNoLastFrame and a first frame of 0, the 64-bit sum would wrap to 0.
    const unsigned __int128 total = whole.last - whole.first + 1;
    const uint64_t begin = uint64_t(total * (k - 1) / n), end = uint64_t(total * k / n);
    segment->first = whole.first + begin;
    segment->last = whole.first + end - 1;  // not a frame when end == begin
    // With more runs than frames some are empty: for two frames in three runs, the first has begin
    // and end both 0.
    return end > begin;
}
