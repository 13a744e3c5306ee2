// The blur pass seen in captured frames. While blur is on, the middle of the
// frame is drawn into the off-screen buffer, the previous picture is laid
// over it with alpha 0.8 (blend: one, one minus source alpha), and the result
// is added onto the window:
//     T(n) = 0.8 T(n-1) + 0.2 P(n),   window = background + T(n),
// where P is what the scenes and main-pass layers draw and T starts black.
#include "support/png_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const int kFps = 10;

// The time of an event that shows from frame `frame` on: events fire after
// the frame drawn at or past their time.
std::string From(int frame)
{
    char text[32];
    snprintf(text, sizeof text, "%.3f", frame <= 1 ? 0.0 : (frame - 1.5) / kFps);
    return text;
}

struct BlurProduction {
    TempDir dir{"blur"};

    BlurProduction(int width, int height, const std::string& layers, const std::string& script)
    {
        EXPECT_TRUE(WriteSolidPng(dir.File("data/blanco.png"), 64, 64, 255, 255, 255));
        EXPECT_TRUE(WriteSolidPng(dir.File("data/gris.png"), 64, 64, 60, 60, 60));
        dir.Write("preconfig.txt", "LOAD DISPLAY " + std::to_string(width) + " " + std::to_string(height) +
                                       " 32 NO\n" + layers + "LOAD SCRIPT data\\script.txt\n");
        dir.Write("data/script.txt", script);
    }

    // Captures into `out` (a folder under the production); true when the tool succeeded.
    bool Capture(const std::string& out) const
    {
        std::string err;
        int status = RunCommand("'" + ToolPath("tesmar-capture") + "' --fps " + std::to_string(kFps) + " --out " + out,
                                dir.Path(), &err, nullptr, 120);
        EXPECT_EQ(status, 0) << err;
        return status == 0;
    }

    PngFrame Frame(const std::string& out, int n) const
    {
        char name[32];
        snprintf(name, sizeof name, "/%06d.png", n);
        PngFrame f = ReadPngFile(dir.File(out) + name);
        EXPECT_GT(f.width, 0) << "frame " << n;
        return f;
    }
};

// One step of the mix in 8 bits: the buffer and the texture hold bytes, so
// each frame rounds, and the blending may round either way.
double Mix(double previous, double drawn) { return 0.8 * previous + 0.2 * drawn; }

// A white 64 x 64 board moving 32 pixels to the right at each frame along a
// row band, over a grey background (60), with an overlay band over the left
// 128 pixels of the same row shown for two frames, and the blur switched off
// for two frames and on again.
const int kGrey = 60;
const int kBandY = 280;  // the middle row of the band (rows 248 to 311)
const char* const kMovingLayers =
    "LOAD LAYER2D data\\gris.png BACKGROUND fondo\n"
    "LOAD LAYER2D data\\blanco.png BOARD objeto\n"
    "SET LAYER2D objeto SIZE 64 64\n"
    "SET LAYER2D objeto MOVE 0 200\n"
    "SET LAYER2D objeto MOVE_ANIMATION 384 200 12\n"
    "LOAD LAYER2D data\\blanco.png OVERLAY marco\n"
    "SET LAYER2D marco SIZE 128 64\n"
    "SET LAYER2D marco MOVE 0 200\n";
const int kOverlayFrom = 4, kOverlayUntil = 5;
const int kBlurOffFrom = 9, kBlurOffUntil = 10;
const int kLastFrame = 16;

std::string MovingScript()
{
    return From(1) + " LAYER fondo FX_SHOW\n" + From(1) + " LAYER objeto FX_SHOW\n" + From(1) +
           " DEMO demo FX_BLUR 1\n" + From(kOverlayFrom) + " LAYER marco FX_SHOW\n" + From(kOverlayUntil + 1) +
           " LAYER marco FX_HIDE\n" + From(kBlurOffFrom) + " DEMO demo FX_BLUR 0\n" + From(kBlurOffUntil + 1) +
           " DEMO demo FX_BLUR 1\n" + From(kLastFrame + 1) + " DEMO demo FX_STOP\n";
}

// Column j is x from 32 j to 32 j + 31. The board is first drawn at frame 1,
// one 32-pixel step along (its animation steps once per draw), so at frame n
// (1 to 12) it covers columns n and n + 1; from frame 13 its animation is over
// and it is no longer drawn.
bool BoardCovers(int frame, int column) { return frame <= 12 && (column == frame || column == frame + 1); }
bool OverlayCovers(int frame, int column)
{
    return frame >= kOverlayFrom && frame <= kOverlayUntil && column < 4;
}
bool BlurOn(int frame) { return frame < kBlurOffFrom || frame > kBlurOffUntil; }

}  // namespace

TEST(Blur, MovingBoardLeavesADecayingTrailOverlaysStaySharpAndBlurResumes)
{
    BlurProduction production(512, 512, kMovingLayers, MovingScript());
    ASSERT_TRUE(production.Capture("frames"));

    const int kColumns = 15;
    // The texture's picture at each column, as last seen through the window
    // (the background added to it). It starts black.
    std::vector<double> texture(kColumns, 0.0);
    std::vector<double> beforeOff(kColumns, 0.0);
    for (int n = 1; n <= kLastFrame; ++n) {
        PngFrame f = production.Frame("frames", n);
        if (f.width == 0)
            return;
        for (int j = 0; j < kColumns; ++j) {
            SCOPED_TRACE("frame " + std::to_string(n) + ", column " + std::to_string(j));
            const int drawn = BoardCovers(n, j) ? 255 : 0;
            Pixel p = f.At(32 * j + 16, kBandY);
            EXPECT_EQ(p.r, p.g);
            EXPECT_EQ(p.g, p.b);
            int seen = p.r;
            bool overlay = OverlayCovers(n, j);
            if (!BlurOn(n)) {
                // Drawn straight onto the window: no trail at all, and the
                // texture keeps the last blurred picture.
                EXPECT_EQ(seen, std::min(255, kGrey + drawn));
                continue;
            }
            double expected = Mix(texture[j], drawn);
            // The overlay pass multiplies what lies under it by twice its
            // white: it is drawn on the window after the blur, so it never
            // reaches the texture.
            double onWindow = overlay ? std::min(255.0, 2.0 * (kGrey + expected)) : kGrey + expected;
            EXPECT_NEAR(seen, onWindow, overlay ? 2.5 : 1.01);
            // Where the overlay saturates, the model's value stands in for the unseen one.
            double observed = !overlay ? seen - kGrey : seen < 255 ? seen / 2.0 - kGrey : expected;
            if (n == kBlurOffUntil + 1 && beforeOff[j] > 8) {
                // Resumed from the last picture copied before the blur went off.
                EXPECT_GT(observed, 0.5 * beforeOff[j]);
            }
            texture[j] = observed;
            if (n == kBlurOffFrom - 1)
                beforeOff[j] = observed;
        }
    }

    // The trail at column 2 decays frame by frame once the board has passed.
    std::vector<int> trail;
    for (int n = 4; n <= 8; ++n)
        trail.push_back(production.Frame("frames", n).At(80, kBandY).r - kGrey);
    for (size_t i = 1; i < trail.size(); ++i)
        EXPECT_LT(trail[i], trail[i - 1]) << "frame " << 4 + i;
    EXPECT_GT(trail.back(), 0);
}

// The same production captured twice gives the same bytes, blur on.
TEST(Blur, CapturesAreByteIdenticalFromRunToRun)
{
    BlurProduction production(512, 512, kMovingLayers, MovingScript());
    ASSERT_TRUE(production.Capture("uno"));
    ASSERT_TRUE(production.Capture("dos"));
    for (int n = 0; n <= kLastFrame; ++n) {
        char name[32];
        snprintf(name, sizeof name, "/%06d.png", n);
        std::string a = ReadFileBytes(production.dir.File("uno") + name);
        std::string b = ReadFileBytes(production.dir.File("dos") + name);
        ASSERT_FALSE(a.empty()) << name;
        EXPECT_TRUE(a == b) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(production.dir.File("uno") + "/000017.png"));
}

// On a window smaller than the buffer the texture is shown shrunk. It must be
// shown from the picture copied into it, not from smaller versions made when
// it was still black: a still board brightens frame by frame towards white.
TEST(Blur, SmallWindowShowsTheCopiedPicture)
{
    const char* layers =
        "LOAD LAYER2D data\\blanco.png BOARD quieto\n"
        "SET LAYER2D quieto SIZE 200 120\n"
        "SET LAYER2D quieto MOVE 60 60\n";
    const std::string script = From(1) + " LAYER quieto FX_SHOW\n" + From(1) + " DEMO demo FX_BLUR 1\n" +
                               From(13) + " DEMO demo FX_STOP\n";
    BlurProduction production(320, 240, layers, script);
    ASSERT_TRUE(production.Capture("frames"));
    double texture = 0.0;
    for (int n = 1; n <= 12; ++n) {
        PngFrame f = production.Frame("frames", n);
        if (f.width == 0)
            return;
        ASSERT_EQ(f.width, 320);
        double expected = Mix(texture, 255);
        for (Pixel p : {f.At(160, 120), f.At(80, 80), f.At(240, 160)})
            EXPECT_NEAR(p.r, expected, 1.01) << "frame " << n;
        // Outside the board: black.
        EXPECT_EQ(f.At(20, 20).r, 0) << "frame " << n;
        texture = f.At(160, 120).r;
    }
    // 255 (1 - 0.8^12) = 237 after twelve frames, up to the rounding of each.
    EXPECT_NEAR(texture, 255 * (1 - 0.068719476736), 6);
}
