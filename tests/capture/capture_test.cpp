// tesmar-capture end to end: a small production (one scene with a camera
// track and a spinning object, a generated WAV, a script) captured to files.
#include "capture/png_encoder.h"
#include "support/png_frame.h"
#include "support/production.h"
#include "support/sound_files.h"
#include "support/test_support.h"

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const int kWidth = 160;
const int kHeight = 120;
const int kRate = 44100;

// A sample pattern with no period near any frame length, so that an offset
// anywhere shows.
short MusicSample(long i, int channel) { return short(((i * 7919 + channel * 3001) % 65536) - 32768); }

// `frames` of that pattern, stereo.
std::vector<int16_t> MusicPcm(long frames)
{
    std::vector<int16_t> pcm(size_t(frames) * 2);
    for (long i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c)
            pcm[size_t(i) * 2 + size_t(c)] = MusicSample(i, c);
    return pcm;
}

// The tool, with extra settings for its environment.
std::string CaptureCommand(const std::string& env = "")
{
    return "env " + env + " '" + ToolPath("tesmar-capture") + "'";
}

// A production in a temporary folder; `musicSeconds` 0 means no SOUND line.
struct Production {
    TempDir dir{"capture"};
    ProductionFiles files;

    Production(double musicSeconds, const std::string& script)
    {
        files.width = kWidth;
        files.height = kHeight;
        files.sceneName = "placa";
        files.script = script;
        if (musicSeconds > 0) {
            files.sound = "data/musica/tema.wav";
            EXPECT_TRUE(WritePcm16(dir.File(files.sound), kRate, 2, MusicPcm(long(musicSeconds * kRate))));
        }
        WriteProduction(dir, files);
    }

    int Capture(const std::string& args, std::string* err = nullptr, const std::string& env = "") const
    {
        return RunCommand(CaptureCommand(env) + " " + args, dir.Path(), err, nullptr, 120);
    }
};

// Shown at 1.5 s, the quad starts spinning with it; the demo stops at 2 s.
const char* const kScript =
    "1.5 SCENE placa FX_SHOW\n"
    "1.5 SCENE placa FX_ROTATE_OBJ 0 7 0 1 0\n"
    "2.0 DEMO demo FX_STOP\n";

std::vector<std::string> FilesIn(const std::string& dir)
{
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> FrameNames(uint64_t first, uint64_t last)
{
    std::vector<std::string> names;
    for (uint64_t n = first; n <= last; ++n) {
        char name[32];
        snprintf(name, sizeof name, "%06llu.png", (unsigned long long)n);
        names.push_back(name);
    }
    return names;
}

// An Image as the GL reads it back: bottom-up rows of blue, green, red and a
// fourth byte.
std::vector<unsigned char> ToBgra(const Image& image, unsigned char fourth = 0)
{
    std::vector<unsigned char> bgra(size_t(image.width) * image.height * 4);
    for (size_t i = 0; i < size_t(image.width) * image.height; ++i) {
        bgra[i * 4] = image.rgb[i * 3 + 2];
        bgra[i * 4 + 1] = image.rgb[i * 3 + 1];
        bgra[i * 4 + 2] = image.rgb[i * 3];
        bgra[i * 4 + 3] = fourth;
    }
    return bgra;
}


// Checks that the WAV holds the music's samples from absolute sample `begin`
// (the music looping every `musicFrames`) for `frames` sample frames.
void ExpectMusic(const WavSamples& wav, long begin, long frames, long musicFrames)
{
    ASSERT_EQ(wav.rate, kRate);
    ASSERT_EQ(wav.channels, 2);
    ASSERT_EQ(long(wav.samples.size()), frames * 2);
    for (long i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(wav.samples[size_t(i) * 2 + size_t(c)], MusicSample((begin + i) % musicFrames, c))
                << "sample frame " << i << " channel " << c;
}

// One capture of the standard production, shared by the tests that only read it.
class CaptureOfDemo : public ::testing::Test {
protected:
    static Production* production;
    static int status;
    static std::string err;

    static void SetUpTestSuite()
    {
        production = new Production(3.0, kScript);
        status = production->Capture("", &err);
    }
    static void TearDownTestSuite()
    {
        delete production;
        production = nullptr;
    }
    std::string Out(const std::string& name = "") const { return production->dir.File("capture/" + name); }
};
Production* CaptureOfDemo::production = nullptr;
int CaptureOfDemo::status = -1;
std::string CaptureOfDemo::err;

}  // namespace

TEST_F(CaptureOfDemo, WritesEveryFrameUntilTheStopAndTheMusic)
{
    ASSERT_EQ(status, 0) << err;
    // FX_STOP at 2 s fires in the dispatch of frame 120: the last one written.
    std::vector<std::string> expected = FrameNames(0, 120);
    expected.push_back("music.wav");
    EXPECT_EQ(FilesIn(Out()), expected);
    Image first = LoadPng(Out("000000.png"));
    EXPECT_EQ(first.width, kWidth);
    EXPECT_EQ(first.height, kHeight);
    // The progress line names frames, times and the rate.
    EXPECT_NE(err.find("frame 000120  t = 2.000 s"), std::string::npos) << err;
    EXPECT_NE(err.find("frames/s"), std::string::npos) << err;
    EXPECT_NE(err.find("ffmpeg -framerate 60 -start_number 0 -i capture/%06d.png -i capture/music.wav"),
              std::string::npos)
        << err;
    // The script file is left as it was.
    EXPECT_EQ(ReadFileBytes(production->dir.File("data/script.txt")), kScript);
}

TEST_F(CaptureOfDemo, EventsFireAfterTheFrameIsDrawn)
{
    ASSERT_EQ(status, 0) << err;
    // The event at 1.5 s fires in the dispatch after frame 90 (t = 1.5 s):
    // frame 90 is drawn without the scene, frame 91 with it.
    for (int n = 0; n <= 120; ++n) {
        char name[32];
        snprintf(name, sizeof name, "%06d.png", n);
        Image image = LoadPng(Out(name));
        ASSERT_EQ(image.width, kWidth) << name;
        Pixel corner = image.At(2, 2);
        if (n <= 90)
            EXPECT_TRUE(IsBlack(corner)) << name << " " << corner.r << "," << corner.g << "," << corner.b;
        else
            EXPECT_TRUE(IsSceneBackground(corner)) << name << " " << corner.r << "," << corner.g << "," << corner.b;
    }
    Image shown = LoadPng(Out("000091.png"));
    EXPECT_TRUE(IsRed(shown.At(kWidth / 2, kHeight / 2)));
}

TEST_F(CaptureOfDemo, WavHoldsTheMusicFromTheStartForTheWrittenFrames)
{
    ASSERT_EQ(status, 0) << err;
    // 121 frames of 735 samples (44100 / 60).
    ExpectMusic(ReadWavSamples(Out("music.wav")), 0, 121 * 735, 3 * kRate);
}

TEST_F(CaptureOfDemo, ASecondCaptureIsByteIdentical)
{
    ASSERT_EQ(status, 0) << err;
    // This one with SDL's disk audio driver, which would write what a sound
    // device played into device.raw: the capture opens none.
    std::string err2;
    ASSERT_EQ(production->Capture("--out again", &err2, "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=device.raw"), 0) << err2;
    EXPECT_FALSE(fs::exists(production->dir.File("device.raw")));
    std::vector<std::string> names = FilesIn(Out());
    ASSERT_EQ(FilesIn(production->dir.File("again")), names);
    // The camera moves and the quad spins from frame 91 on: the frames differ
    // from each other, and each matches its twin.
    EXPECT_NE(ReadFileBytes(Out("000095.png")), ReadFileBytes(Out("000096.png")));
    for (const std::string& name : names)
        EXPECT_TRUE(ReadFileBytes(Out(name)) == ReadFileBytes(production->dir.File("again/" + name))) << name;
}

TEST_F(CaptureOfDemo, EachFileIsOneEncodingOfItsPixelsNoLargerThanFreeImagesFastest)
{
    ASSERT_EQ(status, 0) << err;
    // The frames are encoded on several threads; each file must be what one
    // encoder writes for its pixels, and no larger than FreeImage's save at
    // its fastest deflate level (the files of earlier versions).
    PngEncoder encoder;
    for (const char* name : {"000000.png", "000091.png", "000105.png", "000120.png"}) {
        Image image = LoadPng(Out(name));
        ASSERT_EQ(image.width, kWidth) << name;
        std::vector<unsigned char> bgra = ToBgra(image);
        std::vector<unsigned char> png;
        ASSERT_TRUE(encoder.Encode(uint32_t(image.width), uint32_t(image.height), bgra.data(), &png));
        const std::string file = ReadFileBytes(Out(name));
        EXPECT_TRUE(file == std::string(png.begin(), png.end())) << name;

        FIBITMAP* fresh = FreeImage_Allocate(image.width, image.height, 24);
        ASSERT_NE(fresh, nullptr);
        for (int y = 0; y < image.height; ++y) {
            BYTE* line = FreeImage_GetScanLine(fresh, y);
            for (int x = 0; x < image.width; ++x) {
                Pixel p = image.At(x, y);
                line[x * 3 + FI_RGBA_RED] = BYTE(p.r);
                line[x * 3 + FI_RGBA_GREEN] = BYTE(p.g);
                line[x * 3 + FI_RGBA_BLUE] = BYTE(p.b);
            }
        }
        const std::string before = production->dir.File(std::string("freeimage-") + name);
        ASSERT_TRUE(FreeImage_Save(FIF_PNG, fresh, before.c_str(), PNG_Z_BEST_SPEED));
        FreeImage_Unload(fresh);
        EXPECT_LE(file.size(), ReadFileBytes(before).size()) << name;
    }
}

TEST(Capture, EveryFileDecodesToExactlyThePixelsDrawn)
{
    // The tool's test hook reads each frame back a second time, as RGB into
    // plain memory beside the pixel buffers and the encoders: every PNG, of
    // every frame of a moving picture, decodes to exactly those pixels.
    Production p(3.0, kScript);
    std::string err;
    ASSERT_EQ(p.Capture("--from 1.4 --out frames", &err, "TESMAR_CAPTURE_READBACK=1"), 0) << err;
    for (int n = 84; n <= 120; ++n) {
        const std::string png = p.dir.File("frames/" + FrameNames(n, n)[0]);
        SCOPED_TRACE(png);
        const std::string drawn = ReadFileBytes(png + ".rgb");
        ASSERT_EQ(drawn.size(), size_t(kWidth) * kHeight * 3);
        Image image = LoadPng(png);
        ASSERT_EQ(image.width, kWidth);
        ASSERT_EQ(image.height, kHeight);
        EXPECT_TRUE(std::string(image.rgb.begin(), image.rgb.end()) == drawn);
    }
    // The frames change: the same picture every time would prove little.
    EXPECT_NE(ReadFileBytes(p.dir.File("frames/000100.png.rgb")), ReadFileBytes(p.dir.File("frames/000110.png.rgb")));
    EXPECT_NE(ReadFileBytes(p.dir.File("frames/000090.png.rgb")), ReadFileBytes(p.dir.File("frames/000091.png.rgb")));
}

TEST(PngEncoder, EveryPictureDecodesToExactlyItsPixels)
{
    // Edges, gradients, noise and flat runs, whose Paeth predictions go every
    // way; widths of one and odd widths; the fourth byte never shows.
    struct Case {
        int width, height;
    };
    PngEncoder encoder;
    uint32_t seed = 12345;
    for (Case c : {Case{1, 1}, Case{1, 7}, Case{5, 1}, Case{161, 121}, Case{800, 600}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Image image;
        image.width = c.width;
        image.height = c.height;
        image.rgb.resize(size_t(c.width) * c.height * 3);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                unsigned char* p = &image.rgb[(size_t(y) * c.width + x) * 3];
                seed = seed * 1103515245u + 12345u;
                const int region = (x / 37 + y / 23) % 4;
                p[0] = region == 0 ? uint8_t(seed >> 24) : region == 1 ? uint8_t(x * 3) : region == 2 ? 255 : 0;
                p[1] = region == 0 ? uint8_t(seed >> 16) : uint8_t(y * 5 + x);
                p[2] = region == 3 ? uint8_t(seed >> 8) : uint8_t(255 - y);
                // Flat patches and whole flat rows between the noise: runs
                // of every length, most over the longest deflate can send.
                if ((x / 29 + y / 31) % 5 == 4 || y % 50 < 3) {
                    p[0] = 17;
                    p[1] = 99;
                    p[2] = 200;
                }
            }
        std::vector<unsigned char> png;
        ASSERT_TRUE(encoder.Encode(uint32_t(c.width), uint32_t(c.height), ToBgra(image, 0xA5).data(), &png));
        TempDir dir("png");
        const std::string path = dir.File("picture.png");
        dir.Write("picture.png", std::string(png.begin(), png.end()));
        Image decoded = LoadPng(path);
        ASSERT_EQ(decoded.width, c.width);
        ASSERT_EQ(decoded.height, c.height);
        EXPECT_TRUE(decoded.rgb == image.rgb);
    }
}

TEST(Capture, AFrameThatCannotBeWrittenEndsTheCaptureAfterTheFramesBeforeIt)
{
    Production p(0, kScript);
    // A folder where frame 30 should go: that file cannot be created.
    fs::create_directories(p.dir.File("capture/000030.png"));
    std::string err;
    EXPECT_EQ(p.Capture("", &err), 1);
    EXPECT_NE(err.find("tesmar-capture: cannot write \"capture/000030.png\""), std::string::npos) << err;
    // Frames 0 to 29 and nothing after the one that failed, though later
    // frames were already drawn and being encoded.
    EXPECT_EQ(FilesIn(p.dir.File("capture")), FrameNames(0, 30));
    EXPECT_TRUE(fs::is_directory(p.dir.File("capture/000030.png")));
    for (const std::string& name : FrameNames(0, 29))
        EXPECT_EQ(LoadPng(p.dir.File("capture/" + name)).width, kWidth) << name;
}

TEST(Capture, FromAndToWriteTheirFramesAndTheLoopingMusicOverThem)
{
    // Music of 1 s loops under a capture of 0.5 s to 1.5 s at 30 fps:
    // frames 15..45, samples 22050 to 46 * 1470 = 67620.
    Production p(1.0, "0.0 SCENE placa FX_SHOW\n0.0 SCENE placa FX_ROTATE_OBJ 0 7 0 1 0\n");
    std::string err;
    ASSERT_EQ(p.Capture("--fps 30 --from 0.5 --to=1.5 --out clip/", &err), 0) << err;
    std::vector<std::string> expected = FrameNames(15, 45);
    expected.push_back("music.wav");
    EXPECT_EQ(FilesIn(p.dir.File("clip")), expected);
    ExpectMusic(ReadWavSamples(p.dir.File("clip/music.wav")), 22050, 67620 - 22050, kRate);
    EXPECT_NE(err.find("-framerate 30 -start_number 15 -i clip/%06d.png"), std::string::npos) << err;
    // The frames before --from still ran: the spin (one step per frame) and
    // the camera (by time) are where a capture from 0 has them.
    ASSERT_EQ(p.Capture("--fps 30 --to 1.5 --out full", &err), 0) << err;
    EXPECT_TRUE(ReadFileBytes(p.dir.File("clip/000030.png")) == ReadFileBytes(p.dir.File("full/000030.png")));
    EXPECT_FALSE(ReadFileBytes(p.dir.File("full/000030.png")) == ReadFileBytes(p.dir.File("full/000031.png")));
}

TEST(Capture, DiscardDrawsTheFramesAndWritesNothing)
{
    Production p(3.0, kScript);
    auto tree = [&] {
        std::vector<std::string> paths;
        for (auto& e : fs::recursive_directory_iterator(p.dir.Path()))
            paths.push_back(e.path().string() + " " + (e.is_regular_file() ? std::to_string(e.file_size()) : "/"));
        std::sort(paths.begin(), paths.end());
        return paths;
    };
    const std::vector<std::string> before = tree();
    struct Case {
        const char* args;
        const char* message;
    };
    for (const Case& c : {Case{"--discard", "drew 121 frames (0 to 120), nothing written\n"},
                          Case{"--fps 30 --from 0.5 --to 1.5 --discard", "drew 31 frames (15 to 45), nothing written\n"},
                          Case{"--discard --frame 1", "drew 1 frame (60 to 60), nothing written\n"}}) {
        std::string err;
        ASSERT_EQ(p.Capture(c.args, &err), 0) << c.args << "\n" << err;
        EXPECT_NE(err.find(std::string("tesmar-capture: ") + c.message), std::string::npos) << c.args << "\n" << err;
        EXPECT_NE(err.find(" frames/s"), std::string::npos) << err;
        EXPECT_EQ(tree(), before) << c.args;
    }
}

TEST(Capture, FrameWritesOneStillAtTheNearestFrame)
{
    Production p(0, kScript);
    struct Case {
        const char* args;
        const char* file;
        bool shown;
    };
    // 1.51 s at 60 fps is frame 90.6, written as frame 91; at 30 fps 1.5 s is
    // frame 45, drawn before the event at 1.5 s fires.
    for (const Case& c : {Case{"--frame 1.51", "000091.png", true}, Case{"--fps 30 --frame 1.5", "000045.png", false}}) {
        std::string err;
        std::string out = std::string("still-") + c.file;
        ASSERT_EQ(p.Capture(std::string(c.args) + " --out " + out, &err), 0) << c.args << "\n" << err;
        EXPECT_EQ(FilesIn(p.dir.File(out)), std::vector<std::string>{c.file}) << c.args;
        EXPECT_NE(err.find("tesmar-capture: wrote 1 frame (" + out + "/" + c.file + ")\n"), std::string::npos) << err;
        Pixel corner = LoadPng(p.dir.File(out + "/" + c.file)).At(2, 2);
        EXPECT_EQ(IsSceneBackground(corner), c.shown) << c.args;
        EXPECT_EQ(IsBlack(corner), !c.shown) << c.args;
    }
}

TEST(Capture, RowsOfAnOddWidthStayInPlace)
{
    // 161 pixels of 3 bytes make rows padded to 4 bytes in the bitmap: a
    // row read at the wrong stride shears the picture and turns its colours.
    Production p(0, kScript);
    p.files.width = 161;
    p.files.height = 121;
    WriteProduction(p.dir, p.files);
    std::string err;
    ASSERT_EQ(p.Capture("--frame 1.6 --out odd", &err), 0) << err;
    Image image = LoadPng(p.dir.File("odd/000096.png"));
    ASSERT_EQ(image.width, 161);
    ASSERT_EQ(image.height, 121);
    for (int y : {0, 60, 120})
        for (int x : {0, 160}) {
            Pixel c = image.At(x, y);
            EXPECT_TRUE(IsSceneBackground(c)) << x << "," << y << ": " << c.r << "," << c.g << "," << c.b;
        }
    EXPECT_TRUE(IsRed(image.At(80, 60)));
}

TEST(Capture, BadRequestsFailWithAMessage)
{
    Production p(1.0, "0.0 SCENE placa FX_SHOW\n");
    p.dir.Write("a-file", "x");
    struct Case {
        const char* args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"--fps 0", 2, "--fps: \"0\" is not a whole number"},
        {"--fps 29.97", 2, "--fps: \"29.97\" is not a whole number"},
        {"--fps abc", 2, "--fps: \"abc\""},
        {"--fps", 2, "--fps needs a value"},
        {"--from -1", 2, "--from: -1 is negative"},
        {"--to soon", 2, "--to: \"soon\" is not a number of seconds"},
        {"--to 1e300", 2, "--to: 1e300 is too large"},
        {"--from 2 --to 1", 2, "--from is later than --to"},
        {"--from 1.505 --to 1.51", 2, "no frame lies between --from and --to"},
        {"--frame 1 --to 2", 2, "--frame writes one still image"},
        {"--discard --out o", 2, "--discard writes nothing and cannot be combined with --out or --video"},
        {"--video o.mp4 --discard", 2, "--discard writes nothing"},
        {"--video o.mp4 --quality 52", 2, "--quality: \"52\" is not a constant rate factor from 0 to 51"},
        {"--video o.mp4 --quality -1", 2, "--quality: \"-1\" is not a constant rate factor"},
        {"--video o.mp4 --quality=nan", 2, "--quality: \"nan\" is not a constant rate factor"},
        {"--video o.mp4 --quality", 2, "--quality needs a value"},
        {"--video o.mp4 --preset quick", 2, "--preset: \"quick\" is not one of libx264's presets: ultrafast"},
        {"--video o.mp4 --preset Medium", 2, "--preset: \"Medium\" is not one of"},
        {"--quality 20 --to 1", 2, "--quality and --preset say how --video encodes: give --video FILE too"},
        {"--preset fast --to 1", 2, "give --video FILE too"},
        {"--speed 2", 2, "unknown option \"--speed\""},
        {"other-folder", 2, "unexpected argument \"other-folder\""},
        {"--out a-file --to 1", 1, "\"a-file\" exists and is not a folder"},
        // No FX_STOP in the script: the end must be given.
        {"", 1, "no FX_STOP event for DEMO"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_EQ(p.Capture(c.args, &err), c.status) << c.args << "\n" << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.args << "\n" << err;
    }
    EXPECT_FALSE(fs::exists(p.dir.File("capture/000000.png")));
}

TEST(Capture, AStopBeyondTheLoopingMusicIsRefused)
{
    // The timeline loops with the 1 s music and never reaches 2 s.
    Production p(1.0, kScript);
    std::string err;
    EXPECT_EQ(p.Capture("", &err), 1) << err;
    EXPECT_NE(err.find("lies beyond the end of the looping music"), std::string::npos) << err;
    // Just short of the loop point, between the last two frames before it:
    // the wrapped clock jumps over 0.995 s on every loop.
    p.dir.Write("data/script.txt", "0.995 DEMO demo FX_STOP\n");
    EXPECT_EQ(p.Capture("--fps 10", &err), 1) << err;
    EXPECT_NE(err.find("the FX_STOP event for DEMO at 0.995 s had not fired by 3.000 s"), std::string::npos) << err;
}

TEST(Capture, WithoutMusicNoWavIsWritten)
{
    Production p(0, kScript);
    // Left from an earlier capture: the tool warns and removes nothing.
    p.dir.Write("capture/000021.png", "old");
    p.dir.Write("capture/music.wav", "old");
    std::string err;
    // --to beyond the stop: the frame in whose dispatch FX_STOP fires is the last.
    ASSERT_EQ(p.Capture("--fps 10 --to 5", &err), 0) << err;
    std::vector<std::string> expected = FrameNames(0, 21);
    expected.push_back("music.wav");
    EXPECT_EQ(FilesIn(p.dir.File("capture")), expected);
    EXPECT_EQ(ReadFileBytes(p.dir.File("capture/music.wav")), "old");
    EXPECT_NE(err.find("warning: capture/000021.png is left from an earlier capture"), std::string::npos) << err;
    EXPECT_NE(err.find("warning: capture/music.wav is left from an earlier capture"), std::string::npos) << err;
    EXPECT_NE(err.find("-i capture/%06d.png -pix_fmt"), std::string::npos) << err;
    // A still after the stop is never drawn.
    EXPECT_EQ(p.Capture("--frame 5 --out late", &err), 1) << err;
    EXPECT_NE(err.find("the production stopped at frame 120 (2.000 s)"), std::string::npos) << err;
}

TEST(Capture, AMusicThatCannotBeLoadedNeverBlocks)
{
    // The music's box goes to stderr only; the timeline runs on the frame
    // clock alone and no WAV is written.
    Production p(0, kScript);
    p.files.sound = "data/no-such.ogg";
    WriteProduction(p.dir, p.files);
    std::string err;
    ASSERT_EQ(p.Capture("--fps 10", &err), 0) << err;
    EXPECT_NE(err.find("No se pudo cargar el fichero de musica."), std::string::npos) << err;
    EXPECT_EQ(FilesIn(p.dir.File("capture")), FrameNames(0, 20));
    EXPECT_TRUE(IsSceneBackground(LoadPng(p.dir.File("capture/000016.png")).At(2, 2)));
}

TEST(Capture, EscapeInterruptsTheCapture)
{
    // No script: only --to would end it, long after Escape reaches the window.
    TempDir dir("capture-escape");
    dir.Write("preconfig.txt", "LOAD DISPLAY 64 48 32 NO\n");
    dir.Write("run.sh", CaptureCommand() + " --to 600 --out o &\n"
                        "pid=$!\n"
                        "w=$(xdotool search --sync --pid $pid | head -1)\n"
                        "xdotool keydown --window \"$w\" Escape\n"
                        "wait $pid; rc=$?\n"
                        // Released again, or the server keeps it down for the tests after this one.
                        "xdotool keyup Escape\n"
                        "exit $rc\n");
    std::string err;
    EXPECT_EQ(RunCommand("sh run.sh", dir.Path(), &err, nullptr, 60), 1) << err;
    EXPECT_NE(err.find("the capture was interrupted (window closed or Escape) at frame"), std::string::npos) << err;
    EXPECT_TRUE(fs::exists(dir.File("o/000000.png")));
    EXPECT_FALSE(fs::exists(dir.File("o/036000.png")));
}

TEST(Capture, AFolderWithoutAProductionFailsAtStartUp)
{
    TempDir empty("capture-empty");
    std::string err;
    EXPECT_EQ(RunCommand(CaptureCommand(), empty.Path(), &err), 3) << err;
    EXPECT_NE(err.find("preconfig.txt"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(empty.File("capture")));
}

TEST(Capture, RunsUnderItsOwnVirtualScreenWithoutADisplay)
{
    Production p(0, kScript);
    std::string err;
    ASSERT_EQ(p.Capture("--frame 1.6 --out still", &err, "-u DISPLAY"), 0) << err;
    EXPECT_NE(err.find("no X display is set; drawing on a private Xvfb at :"), std::string::npos) << err;
    EXPECT_EQ(FilesIn(p.dir.File("still")), std::vector<std::string>{"000096.png"});
    EXPECT_TRUE(IsSceneBackground(LoadPng(p.dir.File("still/000096.png")).At(2, 2)));
}
