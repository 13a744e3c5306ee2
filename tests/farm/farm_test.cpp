// tesmar-capture --segment and tesmar-farm local and join: the segments'
// files, joined, are byte for byte the whole capture's.
#include "farm_production.h"

#include "support/png_frame.h"
#include "support/sound_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Name(uint64_t frame)
{
    char name[32];
    snprintf(name, sizeof name, "%06llu.png", (unsigned long long)frame);
    return name;
}

// The whole capture, on one GL thread.
std::map<std::string, std::string> WholeCapture(const FarmProduction& p, const std::string& extra = "")
{
    std::string err;
    EXPECT_EQ(p.Run("tesmar-capture", "--out whole " + extra, &err, "LP_NUM_THREADS=1"), 0) << err;
    return FolderFiles(p.dir.File("whole"));
}

}  // namespace

TEST(Segments, FourSegmentsOnOtherThreadsAreTheWholeCaptureByteForByte)
{
    FarmProduction p;
    const auto whole = WholeCapture(p);
    ASSERT_EQ(whole.size(), kFarmFrames + 1);  // frames 0 to 20 and music.wav
    // The blur leaves a trail: a blurred frame is not the one before it.
    ASSERT_NE(whole.at(Name(10)), whole.at(Name(11)));

    std::vector<short> joined;
    for (unsigned k = 1; k <= 4; ++k) {
        const std::string folder = "seg" + std::to_string(k);
        std::string err;
        ASSERT_EQ(p.Run("tesmar-capture", "--segment " + std::to_string(k) + "/4 --out " + folder, &err,
                        "LP_NUM_THREADS=3"),
                  0)
            << err;
        auto files = FolderFiles(p.dir.File(folder));
        std::vector<std::string> expected = SegmentFrameNames(0, kFarmFrames, k, 4);
        for (const std::string& name : expected) {
            ASSERT_TRUE(files.count(name)) << folder << " lacks " << name;
            EXPECT_TRUE(files[name] == whole.at(name)) << folder << "/" << name << " differs";
            files.erase(name);
        }
        EXPECT_TRUE(files.count("music.wav") && files.count("done")) << folder;
        EXPECT_EQ(files.size(), 2u) << folder << " holds more than its frames, music.wav and done";
        const WavSamples wav = ReadWavSamples(p.dir.File(folder + "/music.wav"));
        joined.insert(joined.end(), wav.samples.begin(), wav.samples.end());
    }
    const WavSamples wholeWav = ReadWavSamples(p.dir.File("whole/music.wav"));
    EXPECT_EQ(wholeWav.samples.size(), size_t(kFarmFrames) * 44100 / kFarmFps * 2);
    EXPECT_TRUE(joined == wholeWav.samples) << "the segments' music is not the whole capture's";

    // --from reaches its first frame the same way, a blurred one included.
    std::string err;
    ASSERT_EQ(p.Run("tesmar-capture", "--from 0.6 --out from", &err, "LP_NUM_THREADS=2"), 0) << err;
    for (uint64_t f = 12; f < kFarmFrames; ++f)
        EXPECT_TRUE(ReadFileBytes(p.dir.File("from/" + Name(f))) == whole.at(Name(f))) << Name(f);
}

TEST(Segments, AReplayKeepsTheMusicClockOfTheWholeCaptureAtARateThatSplitsASample)
{
    // At 24 frames a second a frame lasts 1837.5 samples: frame 1 starts at
    // 0.0416667 s, half a sample before 0.04167 s, so the show fires in the
    // dispatch of frame 2, and the spin and the camera's clock start there.
    // A replay that put the music on a whole sample at each frame would fire
    // it a frame early.
    FarmProduction p;
    p.fps = 24;
    p.dir.Write("data/script.txt", "0.04167 SCENE placa FX_SHOW\n0.04167 SCENE placa FX_ROTATE_OBJ 0 9 0 1 0\n");
    std::string err;
    ASSERT_EQ(p.Run("tesmar-capture", "--to 0.2 --out whole", &err), 0) << err;
    ASSERT_EQ(p.Run("tesmar-capture", "--to 0.2 --segment 2/2 --out late", &err), 0) << err;
    const auto whole = FolderFiles(p.dir.File("whole"));
    ASSERT_EQ(whole.size(), 6u);  // frames 0 to 4 and music.wav
    // Nothing shown up to frame 2 (the frames are alike); the scene from frame 3.
    EXPECT_TRUE(whole.at(Name(2)) == whole.at(Name(0)));
    EXPECT_FALSE(whole.at(Name(3)) == whole.at(Name(2)));
    for (uint64_t f = 2; f <= 4; ++f)
        EXPECT_TRUE(ReadFileBytes(p.dir.File("late/" + Name(f))) == whole.at(Name(f))) << Name(f);
}

TEST(Segments, EachSegmentHoldsItsShareAndAnEmptyOneWritesNoFrame)
{
    // Frames 0 to 2 (T = 3) in four segments: none, frame 0, frame 1, frame 2.
    FarmProduction p;
    for (unsigned k = 1; k <= 4; ++k) {
        const std::string folder = "s" + std::to_string(k);
        std::string err;
        ASSERT_EQ(p.Run("tesmar-capture", "--to 0.1 --segment " + std::to_string(k) + "/4 --out " + folder, &err), 0)
            << err;
        auto files = FolderFiles(p.dir.File(folder));
        const std::vector<std::string> frames = SegmentFrameNames(0, 3, k, 4);
        EXPECT_EQ(frames.size(), k == 1 ? 0u : 1u);
        for (const std::string& name : frames)
            EXPECT_TRUE(files.count(name)) << folder << " lacks " << name;
        // The empty one: its marker alone.
        EXPECT_EQ(files.size(), frames.empty() ? 1u : 3u) << folder;
        EXPECT_TRUE(files.count("done")) << folder;
    }
}

TEST(Segments, BadSegmentRequestsAreRefusedAsACommandLineError)
{
    FarmProduction p;
    for (const char* args : {"--segment 0/4", "--segment 5/4", "--segment 4", "--segment a/b", "--segment 1/",
                             "--segment=1/2/3", "--frame 0.5 --segment 1/2"}) {
        std::string err;
        EXPECT_EQ(p.Run("tesmar-capture", args, &err), 2) << args << ": " << err;
        EXPECT_NE(err.find("--segment"), std::string::npos) << args << ": " << err;
    }
    EXPECT_FALSE(fs::exists(p.dir.File("capture")));
}

TEST(Farm, LocalSegmentsJoinIntoTheWholeCaptureAndTheStagingGoes)
{
    FarmProduction p;
    const auto whole = WholeCapture(p);
    std::string err;
    ASSERT_EQ(p.Run("tesmar-farm", "local --segments 4 --out out", &err, "LP_NUM_THREADS=4"), 0) << err;
    EXPECT_TRUE(FolderFiles(p.dir.File("out")) == whole) << err;
    EXPECT_FALSE(fs::exists(p.dir.File("out.segments")));
    EXPECT_NE(err.find("4/4 segments done, 21 frames in"), std::string::npos) << err;
    EXPECT_NE(err.find(" frames/s)"), std::string::npos) << err;
}

// A capture that fails for segment 3 of 4 (`always`, or its first attempt
// only) and is the real one otherwise.
void WriteFailingCapture(const FarmProduction& p, bool always)
{
    p.dir.Write("fail.sh", std::string("#!/bin/sh\n"
                                       "case \" $* \" in *\" --segment 3/4 \"*)\n") +
                               (always ? "" : "  [ -e failed-once ] && exec '" + ToolPath("tesmar-capture") +
                                                  "' \"$@\"\n  touch failed-once\n") +
                               "  echo \"deliberate failure of segment 3\" >&2; exit 1;;\nesac\n"
                               "exec '" + ToolPath("tesmar-capture") + "' \"$@\"\n");
    fs::permissions(p.dir.File("fail.sh"), fs::perms::owner_all);
}

TEST(Farm, ASegmentThatFailsOnceIsTriedAgain)
{
    FarmProduction p;
    const auto whole = WholeCapture(p);
    WriteFailingCapture(p, false);
    std::string err;
    ASSERT_EQ(p.Run("tesmar-farm", "local --segments 4 --out out", &err, "TESMAR_CAPTURE=./fail.sh"), 0) << err;
    EXPECT_NE(err.find("segment 3/4 failed (exit status 1); trying it once more"), std::string::npos) << err;
    EXPECT_TRUE(FolderFiles(p.dir.File("out")) == whole);
}

TEST(Farm, ASegmentThatFailsTwiceIsReportedWithItsLogAndARunAgainSkipsTheOthers)
{
    FarmProduction p;
    const auto whole = WholeCapture(p);
    WriteFailingCapture(p, true);
    std::string err;
    EXPECT_EQ(p.Run("tesmar-farm", "local --segments 4 --out out", &err, "TESMAR_CAPTURE=./fail.sh"), 1) << err;
    EXPECT_NE(err.find("segment 3/4 failed twice (exit status 1); the end of its log out.segments/3-of-4.log:"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("  | deliberate failure of segment 3"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(p.dir.File("out"))) << "nothing takes the output's name before the whole is complete";
    const std::string log1 = ReadFileBytes(p.dir.File("out.segments/1-of-4.log"));

    ASSERT_EQ(p.Run("tesmar-farm", "local --segments 4 --out out", &err), 0) << err;
    for (unsigned k : {1, 2, 4})
        EXPECT_NE(err.find("segment " + std::to_string(k) + "/4 is already complete; skipped"), std::string::npos)
            << err;
    EXPECT_NE(err.find("capturing 1 segment of 4"), std::string::npos) << err;
    EXPECT_TRUE(FolderFiles(p.dir.File("out")) == whole);
    EXPECT_FALSE(log1.empty());
}

TEST(Farm, CaptureOptionsGoToEverySegmentAsGiven)
{
    // Options the farm does not know (another version's) are passed on as
    // they stand, with the value they have; the capture judges them.
    FarmProduction p;
    p.dir.Write("record.sh", "#!/bin/sh\necho \"$*\" >>args.txt\nexit 1\n");
    fs::permissions(p.dir.File("record.sh"), fs::perms::owner_all);
    std::string err;
    EXPECT_EQ(p.Run("tesmar-farm", "local --segments 2 --jobs 1 --quality 7 --from 0.5 --preset=slow --out o", &err,
                    "TESMAR_CAPTURE=./record.sh"),
              1)
        << err;
    const std::string args = ReadFileBytes(p.dir.File("args.txt"));
    // Each segment twice (tried once more), in order.
    for (const char* k : {"1/2", "2/2"})
        EXPECT_NE(args.find(std::string("--quality 7 --from 0.5 --preset=slow --fps 20 --segment ") + k +
                            " --out o.segments/" + k[0] + "-of-2\n"),
                  std::string::npos)
            << args;
    EXPECT_EQ(std::count(args.begin(), args.end(), '\n'), 4);
}

TEST(Farm, AnExistingOutputIsNeverOverwritten)
{
    FarmProduction p;
    p.dir.Write("out/keep.txt", "mine");
    p.dir.Write("film.mp4", "mine too");
    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"local --segments 2 --out out", "\"out\" exists and is not an empty folder; it is not overwritten"},
        {"local --segments 2 --video film.mp4", "--video: \"film.mp4\" exists"},
        {"join --out out", "\"out\" exists and is not an empty folder"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_EQ(p.Run("tesmar-farm", c.args, &err), 1) << c.args << ": " << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.args << ": " << err;
    }
    EXPECT_EQ(ReadFileBytes(p.dir.File("out/keep.txt")), "mine");
    EXPECT_EQ(ReadFileBytes(p.dir.File("film.mp4")), "mine too");
    EXPECT_FALSE(fs::exists(p.dir.File("out.segments")));
}

TEST(Farm, BadCommandLinesAreRefused)
{
    FarmProduction p;
    for (const char* args : {"", "render --segments 2", "local", "local --segments 0", "local --segments 2 --frame 1",
                             "local --segments 2 --segment 1/2", "join --segments 2", "task 3 --segments 2",
                             "slurm --segments 2 --jobs 2", "local --segments 2 --sbatch --time=5"}) {
        std::string err;
        EXPECT_EQ(p.Run("tesmar-farm", args, &err), 2) << args << ": " << err;
        EXPECT_NE(err.find("usage: tesmar-farm"), std::string::npos) << args;
    }
    std::string out;
    EXPECT_EQ(p.Run("tesmar-farm", "--help", nullptr, "", &out), 0);
    EXPECT_NE(out.find("tesmar-farm local"), std::string::npos) << out;
}

TEST(Farm, AVideoHasTheWholeCapturesFramesAndDurationAndEveryFrameCloseToItsPng)
{
    // At 30 frames a second no frame lasts a whole number of milliseconds,
    // as Matroska counts them: the joins must not drift. The stop at 1 s
    // fires in frame 30.
    FarmProduction p;
    if (RunCommand("sh -c 'command -v ffmpeg && command -v ffprobe'", p.dir.Path()) != 0)
        GTEST_SKIP() << "ffmpeg is not installed (scripts/install-deps.sh installs it)";
    p.fps = 30;
    const uint64_t frames = 31;
    WholeCapture(p, "--video whole.mp4");
    std::string err;
    // A name with a quote, as the list of the segments' videos quotes it.
    ASSERT_EQ(p.Run("tesmar-farm", "local --segments 4 --video \"farm's.mp4\"", &err), 0) << err;
    EXPECT_FALSE(fs::exists(p.dir.File("farm's.mp4.segments")));
    fs::rename(p.dir.File("farm's.mp4"), p.dir.File("farm.mp4"));
    // The video stream's frame count, rate and length, and the file's length.
    struct Probe {
        unsigned frames = 0, rate = 0, per = 0;
        double length = 0, fileLength = 0;
    };
    auto probe = [&](const std::string& file) {
        std::string out;
        RunCommand("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                   "stream=nb_read_frames,r_frame_rate,duration:format=duration -of csv=p=0 " + file,
                   p.dir.Path(), nullptr, &out);
        Probe r;
        EXPECT_EQ(sscanf(out.c_str(), "%u/%u,%lf,%u %lf", &r.rate, &r.per, &r.length, &r.frames, &r.fileLength), 5)
            << file << ": " << out;
        return r;
    };
    const Probe whole = probe("whole.mp4"), farm = probe("farm.mp4");
    EXPECT_EQ(whole.frames, frames);
    EXPECT_EQ(farm.frames, frames);
    EXPECT_EQ(farm.rate, 30u);
    EXPECT_EQ(farm.per, 1u);
    EXPECT_EQ(farm.fileLength, whole.fileLength);
    // Matroska counts time in whole milliseconds and x264 orders each
    // segment's frames afresh, so the streams' own lengths (in the MP4's
    // 1/16000 s) may differ by a part of a millisecond; a join that lost
    // the rounding at each of its three boundaries would be a millisecond
    // or more out.
    EXPECT_NEAR(farm.length, whole.length, 0.0005);

    // Every decoded frame against the PNG of its frame: at least 40 dB.
    ASSERT_EQ(RunCommand("ffmpeg -v error -i farm.mp4 -f rawvideo -pix_fmt rgb24 farm.rgb", p.dir.Path(), &err), 0)
        << err;
    const std::string rgb = ReadFileBytes(p.dir.File("farm.rgb"));
    const int w = kFarmWidth, h = kFarmHeight;
    ASSERT_EQ(rgb.size(), size_t(w) * h * 3 * frames);
    for (uint64_t f = 0; f < frames; ++f) {
        const Image png = LoadPng(p.dir.File("whole/" + Name(f)));
        ASSERT_EQ(png.width, w);
        double squares = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w * 3; ++x) {
                // The video's rows run top-down, the Image's bottom-up.
                const double d = double((unsigned char)rgb[(f * h + y) * w * 3 + x]) -
                                 double(png.rgb[size_t(h - 1 - y) * w * 3 + x]);
                squares += d * d;
            }
        const double mse = squares / (double(w) * h * 3);
        const double psnr = mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
        EXPECT_GE(psnr, 40.0) << "frame " << f;
    }
}
