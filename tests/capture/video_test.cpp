// tesmar-capture --video: the capture handed to ffmpeg, checked with ffprobe
// and by decoding frames back.
#include "support/production.h"
#include "support/sound_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

// Runs the built capture tool on a small generated production and judges the resulting file from
// outside. Probe reads stream properties through ffprobe, DecodedFrame and At fetch single pixels,
// and EncoderSettings reads the text the encoder embeds. Each test builds its own VideoProduction
// in a temporary folder, so no output carries over between tests. The event times in this script,
// show at 1.5 s and stop at 2.0 s, fix the frame numbers expected below.
const char* const kScript =
    "1.5 SCENE placa FX_SHOW\n"
    "2.0 DEMO demo FX_STOP\n";

// ffmpeg and ffprobe, installed from the Debian package when missing and the
// test may (it runs as root).
bool HaveFfmpeg(std::string* why)
{
    // Both programs must be found; ffprobe missing alone also leads to the installation.
    if (RunCommand("sh -c 'command -v ffmpeg && command -v ffprobe'", ".") == 0)
        return true;
    if (geteuid() != 0) {
        *why = "ffmpeg is missing and only root can install it: run scripts/install-deps.sh";
        return false;
    }
    std::string err;
    // The package lists are refreshed only when the first install fails, which saves the download
    // where they are already usable.
    int rc = RunCommand("env DEBIAN_FRONTEND=noninteractive sh -c 'apt-get install -y -qq --no-install-recommends "
                        "ffmpeg || (apt-get update -qq && apt-get install -y -qq --no-install-recommends ffmpeg)'",
                        ".", &err, nullptr, 900);
    if (rc != 0 || RunCommand("sh -c 'command -v ffprobe'", ".") != 0) {
        *why = "installing ffmpeg failed: " + err;
        return false;
    }
    return true;
}

// A production folder holding the script and a 3 s tone. The tone outlasts the stop at 2 s, so a
// correct duration shows that the music was cut to the length of the video.
struct VideoProduction {
    TempDir dir{"video"};
    explicit VideoProduction(unsigned width = 160, unsigned height = 120)
    {
        ProductionFiles files;
        files.width = width;
        files.height = height;
        files.sceneName = "placa";
        files.script = kScript;
        files.sound = "data/musica/tema.wav";
        EXPECT_TRUE(WriteToneWav(dir.File(files.sound), 44100, 2, 3.0, 440.0, 0.5));
        WriteProduction(dir, files);
    }
    int Capture(const std::string& args, std::string* err, const std::string& env = "",
                const std::string& prefix = "") const
    {
        // The prefix comes before env, so taskset applies to the tool as well. Assignments in env
        // reach only the tool: a PATH set there does not affect how env itself is found. The
        // working directory is the production folder, so relative output names land in it.
        return RunCommand(prefix + "env " + env + " '" + ToolPath("tesmar-capture") + "' " + args, dir.Path(), err,
                          nullptr, 180);
    }
};

// "key=value" lines of ffprobe for the video stream, the audio stream and the file.
std::map<std::string, std::string> Probe(const std::string& file, const char* stream)
{
    std::string out;
    // -count_frames makes ffprobe decode the stream, so nb_read_frames is a real count and not a
    // figure taken from the container.
    std::string entries = std::string(stream) == "format" ? "-show_entries format=duration"
                                                          : std::string("-count_frames -select_streams ") + stream +
                                                                " -show_entries stream=codec_name,pix_fmt,width,height,"
                                                                "nb_read_frames,r_frame_rate,duration";
    // The exit code is not looked at: a failed probe leaves keys out of the map, and operator[]
    // then yields an empty string that the comparisons reject.
    RunCommand("ffprobe -v error " + entries + " -of default=noprint_wrappers=1 '" + file + "'", ".", nullptr, &out);
    std::map<std::string, std::string> values;
    size_t start = 0;
    for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = out.substr(start, end - start);
        size_t eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

// Frame n of the video decoded to RGB, rows from the top.
std::string DecodedFrame(const std::string& file, int n)
{
    std::string out;
    // The comma inside eq() is escaped because ffmpeg would otherwise read it as the separator
    // between two filters. Frames count from 0, and the result is width * height * 3 bytes.
    RunCommand("ffmpeg -v error -nostdin -i '" + file + "' -vf 'select=eq(n\\," + std::to_string(n) +
                   ")' -vframes 1 -f rawvideo -pix_fmt rgb24 -",
               ".", nullptr, &out);
    return out;
}

Pixel At(const std::string& rgb, int width, int x, int yFromTop)
{
    // Three bytes a pixel, rows packed without padding: x 4, y 115 at width 160 starts at (115 *
    // 160 + 4) * 3 = 55212.
    size_t i = (size_t(yFromTop) * size_t(width) + size_t(x)) * 3;
    if (i + 2 >= rgb.size())
        return {-1, -1, -1, -1};
    return {(unsigned char)rgb[i], (unsigned char)rgb[i + 1], (unsigned char)rgb[i + 2], 255};
}

// Within the loss of the encoder.
bool Near(const Pixel& p, int r, int g, int b)
{
    return std::abs(p.r - r) <= 12 && std::abs(p.g - g) <= 12 && std::abs(p.b - b) <= 12;
}

std::vector<std::string> Entries(const std::string& dir)
{
    std::vector<std::string> names;
    for (auto& e : fs::recursive_directory_iterator(dir))
        names.push_back(fs::relative(e.path(), dir).string());
    // Directory iteration has no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

class Video : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so a missing ffmpeg fails each test
    // of this fixture instead of skipping it.
    void SetUp() override
    {
        std::string why;
        if (!HaveFfmpeg(&why))
            FAIL() << why;
    }
};

TEST_F(Video, FramesAndMusicBecomeOneH264Video)
{
    VideoProduction p;
    std::string err;
    ASSERT_EQ(p.Capture("--fps 30 --video demo.mp4", &err), 0) << err;
    const std::string file = p.dir.File("demo.mp4");
    // FX_STOP at 2 s fires after frame 60: frames 0 to 60, 61 / 30 seconds.
    std::map<std::string, std::string> v = Probe(file, "v:0");
    EXPECT_EQ(v["codec_name"], "h264");
    EXPECT_EQ(v["pix_fmt"], "yuv420p");
    EXPECT_EQ(v["width"], "160");
    EXPECT_EQ(v["height"], "120");
    EXPECT_EQ(v["r_frame_rate"], "30/1");
    EXPECT_EQ(v["nb_read_frames"], "61");
    std::map<std::string, std::string> a = Probe(file, "a:0");
    EXPECT_EQ(a["codec_name"], "aac");
    // AAC packs 1024 samples to a frame, about 23 ms at 44100 Hz, so the length cannot be expected
    // to match exactly.
    EXPECT_NEAR(atof(a["duration"].c_str()), 61.0 / 30.0, 0.05);
    EXPECT_NEAR(atof(Probe(file, "format")["duration"].c_str()), 61.0 / 30.0, 0.05);
    // Streamed: no PNG, no WAV and nothing partial is left beside the video.
    std::vector<std::string> left = Entries(p.dir.Path());
    EXPECT_TRUE(std::find(left.begin(), left.end(), "capture") == left.end());
    for (const std::string& name : left)
        EXPECT_EQ(name.find("partial"), std::string::npos) << name;
    EXPECT_NE(err.find("wrote demo.mp4 (61 frames at 30 frames a second, with the music)"), std::string::npos) << err;

    // The scene shows from frame 46 (after the event at 1.5 s): black before,
    // its background colour after, the right way up (the quad sits in the middle).
    std::string before = DecodedFrame(file, 45), after = DecodedFrame(file, 60);
    // The sizes must be asserted before the pixels: past the end At returns -1, which Near would
    // accept as black.
    ASSERT_EQ(before.size(), 160u * 120u * 3u);
    ASSERT_EQ(after.size(), 160u * 120u * 3u);
    EXPECT_TRUE(Near(At(before, 160, 4, 4), 0, 0, 0));
    EXPECT_TRUE(Near(At(after, 160, 4, 4), 51, 102, 204));
    EXPECT_TRUE(Near(At(after, 160, 4, 115), 51, 102, 204));
}

TEST_F(Video, WithOutTheFramesAndTheMusicAreWrittenToo)
{
    VideoProduction p;
    std::string err;
    // The end is inclusive: 0.5 s at 20 frames a second is frame 10, which makes 11 frames, 0 to
    // 10.
    ASSERT_EQ(p.Capture("--fps 20 --to 0.5 --video clip.mkv --out frames", &err), 0) << err;
    std::map<std::string, std::string> v = Probe(p.dir.File("clip.mkv"), "v:0");
    EXPECT_EQ(v["nb_read_frames"], "11");
    EXPECT_EQ(v["codec_name"], "h264");
    EXPECT_TRUE(fs::exists(p.dir.File("frames/000010.png")));
    EXPECT_FALSE(fs::exists(p.dir.File("frames/000011.png")));
    EXPECT_TRUE(fs::exists(p.dir.File("frames/music.wav")));
}

// The settings libx264 writes into its stream ("options: cabac=1 ref=3 ...").
std::string EncoderSettings(const std::string& file)
{
    std::string bytes = ReadFileBytes(file);
    size_t at = bytes.find("options: ");
    // The text ends at a NUL byte; without one, substr stops at the end of the file.
    return at == std::string::npos ? "" : bytes.substr(at, bytes.find('\0', at) - at);
}

TEST_F(Video, QualityAndPresetReachTheEncoderWhichTakesItsShareOfTheProcessors)
{
    // What libx264's presets set: subme and ref from ultrafast (0, 1) by
    // veryfast (2, 1) to medium (7, 3) and slow (8, 5); ultrafast turns off CABAC.
    struct Case {
        const char* prefix;
        const char* args;
        std::vector<const char*> settings;
    };
    // The spaces around each setting force a whole match: " threads=1 " cannot be satisfied by
    // lookahead_threads=1, nor " ref=1 " by ref=16.
    const Case cases[] = {
        {"", "--quality 30 --preset ultrafast", {" cabac=0 ", " ref=1 ", " subme=0 ", " crf=30.0 "}},
        {"", "--quality=12.5 --preset veryfast", {" cabac=1 ", " ref=1 ", " subme=2 ", " crf=12.5 "}},
        {"", "--preset slow", {" ref=5 ", " subme=8 ", " crf=23.0 "}},
        {"", "", {" ref=3 ", " subme=7 ", " crf=23.0 "}},
        // Half of the processors it may run on: the other half draws.
        {"taskset -c 0,1 ", "--preset ultrafast", {" threads=1 "}},
    };
    VideoProduction p;
    for (const Case& c : cases) {
        std::string err;
        // The cases share one folder, and the tool refuses to write over an existing video.
        fs::remove(p.dir.File("demo.mkv"));
        ASSERT_EQ(p.Capture("--fps 10 --to 0.5 --video demo.mkv " + std::string(c.args), &err, "", c.prefix), 0)
            << c.args << "\n" << err;
        const std::string settings = EncoderSettings(p.dir.File("demo.mkv"));
        for (const char* s : c.settings)
            EXPECT_NE(settings.find(s), std::string::npos) << c.args << ": " << s << " not in " << settings;
    }
}

TEST_F(Video, OddSidesArePaddedToEvenOnes)
{
    // yuv420p halves the colour planes in both directions, so both sides must be even.
    VideoProduction p(161, 121);
    std::string err;
    ASSERT_EQ(p.Capture("--fps 10 --to 0.3 --video odd.mp4", &err), 0) << err;
    std::map<std::string, std::string> v = Probe(p.dir.File("odd.mp4"), "v:0");
    EXPECT_EQ(v["width"], "162");
    EXPECT_EQ(v["height"], "122");
    EXPECT_EQ(v["nb_read_frames"], "4");
}

TEST_F(Video, AnExistingFileIsLeftAlone)
{
    VideoProduction p;
    p.dir.Write("demo.mp4", "mine");
    std::string err;
    EXPECT_EQ(p.Capture("--video demo.mp4", &err), 1);
    EXPECT_NE(err.find("\"demo.mp4\" exists"), std::string::npos) << err;
    EXPECT_EQ(ReadFileBytes(p.dir.File("demo.mp4")), "mine");
}

// Needs no fixture: the replaced PATH hides ffmpeg even where it is installed.
TEST(VideoWithoutFfmpeg, SaysHowToInstallItAndExitsOne)
{
    VideoProduction p;
    std::string err;
    EXPECT_EQ(p.Capture("--video demo.mp4", &err, "PATH=/nonexistent"), 1);
    EXPECT_NE(err.find("apt-get install ffmpeg"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(p.dir.File("demo.mp4")));
    EXPECT_FALSE(fs::exists(p.dir.File("capture")));
}

TEST(CaptureDirectory, DashCRunsTheProductionInThatFolder)
{
    VideoProduction p;
    std::string err;
    // Starting from the parent folder means the picture can only land in the production folder if
    // -C took effect.
    std::string parent = p.dir.Path().substr(0, p.dir.Path().rfind('/'));
    int rc = RunCommand("'" + ToolPath("tesmar-capture") + "' -C '" + p.dir.Path() + "' --frame 1.8 --out still",
                        parent, &err);
    EXPECT_EQ(rc, 0) << err;
    // 1.8 s * 60 frames a second = frame 108; no --fps is given here.
    EXPECT_TRUE(fs::exists(p.dir.File("still/000108.png"))) << err;
}

}  // namespace
