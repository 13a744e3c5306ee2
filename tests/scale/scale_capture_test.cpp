// tesmar-capture --scale F end to end: the 3D picture at the higher
// resolution, scale 1 as without the option, --from, --frame and --video at
// a scale, and the refusals.
#include "scale_fixtures.h"
#include "support/production.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

// The quad scene, shown from 1.5 s; frame 96 is 1.6 s at 60 frames a second.
struct QuadProduction : ScaleProduction {
    explicit QuadProduction(unsigned width = 160, unsigned height = 120, const std::string& extraConfig = "")
    {
        ProductionFiles files;
        files.width = width;
        files.height = height;
        files.sceneName = "placa";
        files.script = "1.5 SCENE placa FX_SHOW\n2.0 DEMO demo FX_STOP\n";
        WriteProduction(dir, files);
        if (!extraConfig.empty()) {
            // Right after the LOAD DISPLAY line.
            std::string config = ReadFileBytes(dir.File("preconfig.txt"));
            size_t display = config.find("LOAD DISPLAY");
            config.insert(config.find('\n', display) + 1, extraConfig);
            dir.Write("preconfig.txt", config);
        }
    }
};

int Channel(const Image& image, int x, int y, int c) { return image.rgb[(size_t(y) * image.width + x) * 3 + c]; }

}  // namespace

// One production captured four ways: without the option, at --scale 1 and
// at --scale 2 over --from .. --to, and --frame at --scale 2.
TEST(ScaledCapture, ThreeDAtTwiceTheResolutionAndScaleOneAsWithout)
{
    QuadProduction p;
    std::string err;
    ASSERT_EQ(p.Capture("--from 1.55 --to 1.6 --out plain", &err), 0) << err;
    ASSERT_EQ(p.Capture("--from 1.55 --to 1.6 --out one --scale 1", &err), 0) << err;
    ASSERT_EQ(p.Capture("--from 1.55 --to 1.6 --out two --scale=2", &err), 0) << err;
    ASSERT_EQ(p.Capture("--frame 1.6 --out still --scale 2", &err), 0) << err;

    // Scale 1 is the capture without the option, byte for byte.
    for (uint64_t n = 93; n <= 96; ++n) {
        std::string plain = ReadFileBytes(p.FramePath("plain", n));
        ASSERT_FALSE(plain.empty()) << n;
        EXPECT_EQ(ReadFileBytes(p.FramePath("one", n)), plain) << "frame " << n;
        Image two = p.Frame("two", n);
        EXPECT_EQ(two.width, 320) << n;
        EXPECT_EQ(two.height, 240) << n;
    }
    // --frame reaches its frame as --from does.
    EXPECT_EQ(ReadFileBytes(p.FramePath("still", 96)), ReadFileBytes(p.FramePath("two", 96)));

    Image one = p.Frame("plain", 96);
    Image two = p.Frame("still", 96);
    ASSERT_EQ(one.width, 160);
    ASSERT_EQ(two.width, 320);
    // The scene fills the whole larger frame: its clear colour in the corners.
    for (int corner = 0; corner < 4; ++corner)
        EXPECT_TRUE(IsSceneBackground(two.At(corner % 2 ? 319 : 0, corner / 2 ? 239 : 0))) << corner;
    // Each 2 x 2 block of the scale-2 frame, averaged, against its pixel at
    // scale 1. The picture is flat colours (the clear colour, the self-lit
    // red quad): where a pixel's 3 x 3 neighbours at scale 1 are all alike,
    // the block is the same colour, and its mean is within 1 of the pixel
    // (rounding). Along an edge a pixel at scale 1 takes the colour under its
    // centre while the block mixes both sides; there the mean lies between
    // the neighbourhood's least and greatest values (within 1).
    int edges = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = Channel(two, 2 * x, 2 * y, c) + Channel(two, 2 * x + 1, 2 * y, c) +
                          Channel(two, 2 * x, 2 * y + 1, c) + Channel(two, 2 * x + 1, 2 * y + 1, c);
                double mean = sum / 4.0;
                int low = 255, high = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = std::clamp(x + dx, 0, 159), ny = std::clamp(y + dy, 0, 119);
                        low = std::min(low, Channel(one, nx, ny, c));
                        high = std::max(high, Channel(one, nx, ny, c));
                    }
                if (high - low <= 2) {
                    ASSERT_NEAR(mean, Channel(one, x, y, c), 1.0) << "(" << x << ", " << y << ") channel " << c;
                } else {
                    ++edges;
                    ASSERT_GE(mean, low - 1.0) << "(" << x << ", " << y << ") channel " << c;
                    ASSERT_LE(mean, high + 1.0) << "(" << x << ", " << y << ") channel " << c;
                }
            }
    // The quad is in view: its edges were met, and they are a small part.
    EXPECT_GT(edges, 0);
    EXPECT_LT(edges, 160 * 120 * 3 / 10);
}

// yuv420p needs even sides: an odd side at the scale gets one black row or
// column. 161 x 121 at scale 3 is 483 x 363, the video 484 x 364.
TEST(ScaledCapture, VideoOfOddSides)
{
    if (RunCommand("sh -c 'command -v ffmpeg && command -v ffprobe'", ".") != 0)
        GTEST_SKIP() << "ffmpeg and ffprobe are needed (scripts/install-deps.sh)";
    QuadProduction p(161, 121);
    std::string err, out;
    ASSERT_EQ(p.Capture("--from 1.6 --to 1.62 --scale 3 --video v.mkv", &err), 0) << err;
    ASSERT_EQ(RunCommand("ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 v.mkv",
                         p.dir.Path(), &err, &out),
              0)
        << err;
    EXPECT_EQ(out, "484,364\n");
    // The brightness alone: the colour of a 2 x 2 block is shared in
    // yuv420p, so the padding's colour takes some of its neighbour's.
    ASSERT_EQ(RunCommand("ffmpeg -v error -i v.mkv -frames:v 1 -f rawvideo -pix_fmt gray -y first.y", p.dir.Path(),
                         &err),
              0)
        << err;
    std::string luma = ReadFileBytes(p.dir.File("first.y"));
    ASSERT_EQ(luma.size(), size_t(484) * 364);
    // Rows top down: the padded column is the last, the padded row the last.
    auto at = [&](int x, int y) { return int(static_cast<unsigned char>(luma[size_t(y) * 484 + x])); };
    for (int y : {10, 180, 350}) {
        EXPECT_LE(at(483, y), 8) << y;   // black
        EXPECT_GE(at(478, y), 60) << y;  // the scene's clear colour, about 98
    }
    for (int x : {10, 240, 470}) {
        EXPECT_LE(at(x, 363), 8) << x;
        EXPECT_GE(at(x, 358), 60) << x;
    }
}

// Bad values are a bad command line (status 2 with the usage); the bounds
// are taken, with frames of floor(F * side + 0.5) pixels.
TEST(ScaledCapture, ValuesAndBounds)
{
    QuadProduction p;
    struct Case {
        const char* value;
        int status;
        int width, height;  // of the frame written, when taken
    };
    const Case cases[] = {
        {"0.2", 2, 0, 0},  {"8.5", 2, 0, 0},   {"abc", 2, 0, 0},      {"''", 2, 0, 0},
        {"nan", 2, 0, 0},  {"2x", 2, 0, 0},    {"-1", 2, 0, 0},       {"inf", 2, 0, 0},
        {"0.25", 0, 40, 30}, {"1.3", 0, 208, 156}, {"0.33", 0, 53, 40}, {"8", 0, 1280, 960},
    };
    for (const Case& c : cases) {
        std::string err;
        std::string out = std::string("out-") + (c.value[0] == '\'' ? "empty" : c.value);
        EXPECT_EQ(p.Capture("--frame 1.6 --out " + out + " --scale " + c.value, &err), c.status) << c.value << err;
        if (c.status == 2) {
            EXPECT_NE(err.find("--scale"), std::string::npos) << c.value << err;
            EXPECT_NE(err.find("usage: tesmar-capture"), std::string::npos) << c.value << err;
            continue;
        }
        Image frame = p.Frame(out, 96);
        EXPECT_EQ(frame.width, c.width) << c.value;
        EXPECT_EQ(frame.height, c.height) << c.value;
    }
}

// A frame larger than the GL draws is refused with its limit; an
// off-screen buffer larger than it makes is capped, with one line.
TEST(ScaledCapture, BeyondTheGLsLimits)
{
    // 2100 x 8 at scale 8 is 16800 pixels wide, beyond llvmpipe's 16384.
    QuadProduction wide(2100, 8);
    std::string err;
    EXPECT_EQ(wide.Capture("--frame 1.6 --scale 8", &err), 1) << err;
    EXPECT_TRUE(std::regex_search(err, std::regex("tesmar-capture: a frame of 16800 x 64 pixels \\(scale 8\\) is larger "
                                                  "than this GL draws \\(at most [0-9]+ x [0-9]+\\)\n")))
        << err;
    EXPECT_FALSE(std::ifstream(wide.FramePath("capture", 96)).good());

    // 2148 units at scale 8 would be 17184 pixels, beyond any of its limits.
    QuadProduction p(40, 30, "LOAD PBUFFER ancho 2148 10\n");
    ASSERT_EQ(p.Capture("--frame 1.6 --scale 8", &err), 0) << err;
    std::smatch m;
    std::regex capped("tesmar-capture: the off-screen buffer \"ancho\" would be 17184 x 80 pixels at scale 8; capped "
                      "to ([0-9]+) x 80, the largest this GL makes\n");
    ASSERT_TRUE(std::regex_search(err, m, capped)) << err;
    EXPECT_LT(std::stoi(m[1]), 17184);
    size_t lines = 0;
    for (size_t at = err.find("capped"); at != std::string::npos; at = err.find("capped", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << err;
    EXPECT_EQ(p.Frame("capture", 96).width, 320);
}
