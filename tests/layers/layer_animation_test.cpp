// Layer animations as captured on the frame clock: alpha keys, move keys,
// the texture scroll and restarting a finished layer. Every layer is shown
// at 0 s, so the frame composition draws it from frame 1 on; its first
// animated draw starts its step timer.
#include "layer_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace {

const Rgb kBlack = {0, 0, 0};
const Rgb kC = {200, 120, 40};
const int kW = 160, kH = 120;

// A board of colour kC over black (additive: it shows at alpha x kC), at
// x 20..120 and y 20..100, with `lines` set on it.
std::string AnimatedBoard(const std::string& lines)
{
    return "LOAD LAYER2D data\\texturas\\c.bmp BOARD capa\n"
           "SET LAYER2D capa MOVE 20 20\n"
           "SET LAYER2D capa SIZE 100 80\n" +
           lines;
}

LayerProduction* BoardProduction(const std::string& lines, const std::string& script = "")
{
    auto* p = new LayerProduction(kW, kH, AnimatedBoard(lines), "0.0 LAYER capa FX_SHOW\n" + script);
    WriteUniformImage(p->dir.File("data/texturas/c.bmp"), kC);
    return p;
}

// The board's colour in each frame first..last against the alpha the rules
// give that frame (nullopt: the layer is not drawn).
void ExpectAlphaPerFrame(LayerProduction& p, int first, int last,
                         const std::function<std::optional<double>(int frame)>& alphaAt)
{
    ASSERT_TRUE(p.Capture(first, last));
    for (int n = first; n <= last; ++n) {
        CapturedFrame f = p.Frame(n);
        ASSERT_FALSE(f.Empty());
        std::optional<double> a = alphaAt(n);
        Rgb expected = a ? Scale(kC, *a) : kBlack;
        EXPECT_TRUE(Near(f.At(70, 60), expected)) << "frame " << n << " alpha " << (a ? *a : -1.0);
    }
}

}  // namespace

// 0 to 1 over 50 steps at least 20 ms apart. At 50 frames a second (20 ms a
// frame) or 32 (31.25 ms) a step comes in every frame after the first
// animated draw, which only starts the timer; at 60 (16.7 ms) in every other
// frame, at 128 (7.8125 ms) in every third. The 51st step ends the key and
// the layer is no longer drawn.
TEST(LayerAnimation, AlphaKeyOnTheFrameClock)
{
    struct Case {
        int fps;
        int framesPerStep;
    };
    for (Case c : {Case{50, 1}, Case{32, 1}, Case{60, 2}, Case{128, 3}}) {
        SCOPED_TRACE("fps " + std::to_string(c.fps));
        std::unique_ptr<LayerProduction> p(
            BoardProduction("SET LAYER2D capa ALPHA_ANIMATION 0 1 50\nSET LAYER2D capa FPS 20\n"));
        p->fps = c.fps;
        const int lastStep = 1 + 51 * c.framesPerStep;  // the frame of the 51st step
        ExpectAlphaPerFrame(*p, 0, lastStep + 2, [&](int n) -> std::optional<double> {
            if (n == 0)
                return std::nullopt;  // shown by the events after frame 0
            int steps = (n - 1) / c.framesPerStep;
            if (steps > 50)
                return std::nullopt;
            return 0.02 * steps;
        });
        // The 50th step reaches 1.0.
        CapturedFrame full = p->Frame(lastStep - c.framesPerStep);
        EXPECT_TRUE(Near(full.At(70, 60), kC, 1));
    }
}

// The same capture twice: byte for byte the same frames.
TEST(LayerAnimation, CapturesAreTheSameFromRunToRun)
{
    std::unique_ptr<LayerProduction> p(BoardProduction(
        "SET LAYER2D capa ALPHA_ANIMATION 0 1 30\nSET LAYER2D capa FPS 20\nSET LAYER2D capa MOVE_ANIMATION 40 "
        "10 30\n"));
    p->fps = 60;
    ASSERT_TRUE(p->Capture(0, 40));
    std::vector<std::string> first;
    for (int n = 0; n <= 40; ++n)
        first.push_back(ReadFileBytes(p->FramePath(n)));
    ASSERT_TRUE(p->Capture(0, 40));
    for (int n = 0; n <= 40; ++n) {
        ASSERT_FALSE(first[size_t(n)].empty());
        EXPECT_EQ(ReadFileBytes(p->FramePath(n)), first[size_t(n)]) << "frame " << n;
    }
    // And the animation ran: the layer changed between frames.
    EXPECT_NE(first[5], first[30]);
}

// 0 -> 1 and 1 -> 0 over 10 steps each, a step on every draw: one still
// step between the keys, in which alpha stays at 1.
TEST(LayerAnimation, TwoAlphaKeysWithOneStillStepBetween)
{
    std::unique_ptr<LayerProduction> p(
        BoardProduction("SET LAYER2D capa ALPHA_ANIMATION 0 1 10\nSET LAYER2D capa ALPHA_ANIMATION 1 0 10\n"));
    ExpectAlphaPerFrame(*p, 0, 24, [](int n) -> std::optional<double> {
        if (n == 0 || n >= 22)
            return std::nullopt;
        if (n <= 10)
            return 0.1 * n;
        if (n == 11)
            return 1.0;  // passes on to the second key
        return 1.0 - 0.1 * (n - 11);
    });
}

// MOVE puts the layer at x 40; the move key to x 120 in 10 steps is measured
// from there (8 pixels a step), not from the preset's x 20. The layer keeps
// the alpha it was given, having no alpha keys.
TEST(LayerAnimation, MoveKeyAfterMoveKeepsAlpha)
{
    std::unique_ptr<LayerProduction> p(BoardProduction(
        "SET LAYER2D capa MOVE 40 20\nSET LAYER2D capa SIZE 20 80\nSET LAYER2D capa ALPHA 0.5\n"
        "SET LAYER2D capa MOVE_ANIMATION 120 20 10\n"));
    ASSERT_TRUE(p->Capture(1, 12));
    const Rgb half = Scale(kC, 0.5);
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE("frame " + std::to_string(n));
        CapturedFrame f = p->Frame(n);
        ASSERT_FALSE(f.Empty());
        if (n >= 11) {  // the 11th step passes on from the last key: no longer drawn
            for (int x = 0; x < kW; x += 4)
                ASSERT_TRUE(Near(f.At(x, 60), kBlack, 1)) << "x " << x;
            continue;
        }
        int left = 40 + 8 * n;
        EXPECT_TRUE(Near(f.At(left - 1, 60), kBlack, 1));
        EXPECT_TRUE(Near(f.At(left, 60), half));
        EXPECT_TRUE(Near(f.At(left + 19, 60), half));
        EXPECT_TRUE(Near(f.At(left + 20, 60), kBlack, 1));
    }
}

// A texture scroll: the image (A on its left half, B on its right) moves by
// the speed in u at every step, here a quarter each frame, for ever. A
// negative speed scrolls nothing.
TEST(LayerAnimation, MapRotation)
{
    const Rgb A = {220, 40, 40}, Bc = {40, 40, 220};
    std::string config =
        "LOAD LAYER2D data\\texturas\\split.bmp BOARD gira\n"
        "SET LAYER2D gira MOVE 0 10\nSET LAYER2D gira SIZE 160 40\nSET LAYER2D gira MAP_ROTATION 0.25\n"
        "LOAD LAYER2D data\\texturas\\split.bmp BOARD quieta\n"
        "SET LAYER2D quieta MOVE 0 70\nSET LAYER2D quieta SIZE 160 40\nSET LAYER2D quieta MAP_ROTATION -0.5\n";
    LayerProduction p(kW, kH, config, "0.0 LAYER gira FX_SHOW\n0.0 LAYER quieta FX_SHOW\n");
    WriteImage(p.dir.File("data/texturas/split.bmp"), 64, 64, [&](int x, int) { return x < 32 ? A : Bc; });
    ASSERT_TRUE(p.Capture(1, 200));
    for (int n : {1, 2, 3, 4, 5, 6, 199, 200}) {
        SCOPED_TRACE("frame " + std::to_string(n));
        CapturedFrame f = p.Frame(n);
        ASSERT_FALSE(f.Empty());
        for (double fraction : {0.375, 0.875}) {
            int x = int(fraction * kW);
            // Screen fraction f shows u = f + 0.25 n (the image repeats).
            double u = std::fmod(fraction + 0.25 * n, 1.0);
            EXPECT_TRUE(Near(f.At(x, 90), u < 0.5 ? A : Bc)) << "scrolling, x " << x;
            EXPECT_TRUE(Near(f.At(x, 30), fraction < 0.5 ? A : Bc)) << "negative speed, x " << x;
        }
    }
}

// A finished layer is drawn again after FX_RESET_ANIM, from its first key's
// alpha: 0 -> 1 in 2 steps; the event at 0.15 s fires after frame 5.
TEST(LayerAnimation, ResetBringsAFinishedLayerBack)
{
    std::unique_ptr<LayerProduction> p(
        BoardProduction("SET LAYER2D capa ALPHA_ANIMATION 0 1 2\n", "0.15 LAYER capa FX_RESET_ANIM\n"));
    ExpectAlphaPerFrame(*p, 0, 9, [](int n) -> std::optional<double> {
        switch (n) {
        case 1:
        case 6:
            return 0.5;
        case 2:
        case 7:
            return 1.0;
        default:
            return std::nullopt;  // frames 3 to 5: finished; 8 on: finished again
        }
    });
}
