// tesmar-capture --scale F: 2D is placed in the window's own units, so
// layers come out F times larger, at the same place in the frame, with the
// blur's buffer or without it.
#include "scale_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <string>

namespace {

const int kW = 560, kH = 300;
const Rgb kBlack = {0, 0, 0};
const Rgb kGreen = {0, 200, 0}, kRed = {200, 0, 0}, kBlue = {0, 0, 200};

// A layer's edges in window units, y counted bottom up as the frame's rows.
struct UnitRect {
    double x0, y0, x1, y1;
};
// "tablero": the BOARD preset, 512 x 128 from x = 20, its top 150 below the
// window's top. "caja": moved to (300, 20) from the top left and sized 100 x
// 60. "medio": moved to (440.25, 30.75), 50 x 40, off the pixel grid.
const UnitRect kBoard = {20, kH - 278, 532, kH - 150};
const UnitRect kBox = {300, kH - 80, 400, kH - 20};
const UnitRect kOffGrid = {440.25, kH - 70.75, 490.25, kH - 30.75};

std::string Config()
{
    return "LOAD DISPLAY " + std::to_string(kW) + " " + std::to_string(kH) +
           " 32 NO\n"
           "LOAD LAYER2D data\\texturas\\verde.ppm BOARD tablero\n"
           "LOAD LAYER2D data\\texturas\\rojo.ppm BOARD caja\n"
           "SET LAYER2D caja MOVE 300 20\n"
           "SET LAYER2D caja SIZE 100 60\n"
           "LOAD LAYER2D data\\texturas\\azul.ppm BOARD medio\n"
           "SET LAYER2D medio MOVE 440.25 30.75\n"
           "SET LAYER2D medio SIZE 50 40\n"
           "LOAD SCRIPT data\\script.txt\n";
}

struct LayersProduction : ScaleProduction {
    explicit LayersProduction(bool blur)
    {
        dir.Write("preconfig.txt", Config());
        WriteUniformPicture(dir, "data/texturas/verde.ppm", 8, 8, kGreen);
        WriteUniformPicture(dir, "data/texturas/rojo.ppm", 8, 8, kRed);
        WriteUniformPicture(dir, "data/texturas/azul.ppm", 8, 8, kBlue);
        dir.Write("data/script.txt", std::string(blur ? "0.0 DEMO demo FX_BLUR 1\n" : "") +
                                         "0.0 LAYER tablero FX_SHOW\n0.0 LAYER caja FX_SHOW\n"
                                         "0.0 LAYER medio FX_SHOW\n2.0 DEMO demo FX_STOP\n");
    }
};

PixelRect Scaled(UnitRect r, double f)
{
    return {int(std::lround(r.x0 * f)), int(std::lround(r.y0 * f)), int(std::lround(r.x1 * f)),
            int(std::lround(r.y1 * f))};
}

// The element's extent along its middle row and middle column lies within
// one pixel of its edges in units times the scale.
void ExpectWithinOnePixel(const Image& image, UnitRect r, double f, Rgb colour, const char* what)
{
    Span row = RowSpan(image, int((r.y0 + r.y1) / 2 * f), colour);
    Span column = ColumnSpan(image, int((r.x0 + r.x1) / 2 * f), colour);
    EXPECT_NEAR(row.begin, r.x0 * f, 1.0) << what;
    EXPECT_NEAR(row.end, r.x1 * f, 1.0) << what;
    EXPECT_NEAR(column.begin, r.y0 * f, 1.0) << what;
    EXPECT_NEAR(column.end, r.y1 * f, 1.0) << what;
}

class ScaledLayers : public ::testing::TestWithParam<double> {};

std::string ScaleArgument(double scale)
{
    char text[32];
    snprintf(text, sizeof text, "%g", scale);
    return text;
}

// Frame 20 at 20 frames a second: the layers have been shown for 20 frames.
Image CaptureFrame20(const LayersProduction& p, double scale, const std::string& out)
{
    std::string err;
    EXPECT_EQ(p.Capture("--fps 20 --frame 1 --out " + out + " --scale " + ScaleArgument(scale), &err), 0) << err;
    Image frame = p.Frame(out, 20);
    EXPECT_EQ(frame.width, int(std::floor(kW * scale + 0.5)));
    EXPECT_EQ(frame.height, int(std::floor(kH * scale + 0.5)));
    return frame;
}

}  // namespace

TEST_P(ScaledLayers, KeepTheirPlaceInTheWindow)
{
    const double f = GetParam();
    LayersProduction p(false);
    Image frame = CaptureFrame20(p, f, "capture");
    ASSERT_FALSE(frame.rgb.empty());
    // Flat colours on whole pixels: every pixel of each edge exactly.
    EXPECT_TRUE(HasExactRect(frame, Scaled(kBoard, f), kGreen, kBlack));
    EXPECT_TRUE(HasExactRect(frame, Scaled(kBox, f), kRed, kBlack));
    ExpectWithinOnePixel(frame, kOffGrid, f, kBlue, "medio");
}

INSTANTIATE_TEST_SUITE_P(Scale, ScaledLayers, ::testing::Values(1.0, 2.0, 0.5));

// Through the blur the layers are drawn into the blur buffer and laid back
// over the whole window, each frame's trail over the last one's a little
// larger (the blur layer reaches one unit past the window): soft edges that
// grow outwards, the same in the window's units at any scale. So each edge at
// scale 2 lies where twice its place at scale 1 does, within 2 pixels: half a
// pixel of rounding at scale 2, and half a pixel at scale 1 doubled, plus the
// half a pixel by which the buffer's texels, 1.09 window pixels wide, may
// shift a threshold crossing.
TEST(ScaledBlur, LooksAsInTheWindow)
{
    LayersProduction p(true);
    Image one = CaptureFrame20(p, 1.0, "one");
    Image two = CaptureFrame20(p, 2.0, "two");
    ASSERT_FALSE(one.rgb.empty());
    ASSERT_FALSE(two.rgb.empty());
    struct Element {
        const char* name;
        UnitRect r;
        Rgb colour;
    };
    for (const Element& e : {Element{"tablero", kBoard, kGreen}, Element{"caja", kBox, kRed},
                             Element{"medio", kOffGrid, kBlue}}) {
        Span row1 = RowSpan(one, int((e.r.y0 + e.r.y1) / 2), e.colour);
        Span column1 = ColumnSpan(one, int((e.r.x0 + e.r.x1) / 2), e.colour);
        Span row2 = RowSpan(two, int((e.r.y0 + e.r.y1)), e.colour);
        Span column2 = ColumnSpan(two, int((e.r.x0 + e.r.x1)), e.colour);
        EXPECT_NEAR(row2.begin, 2 * row1.begin, 2) << e.name;
        EXPECT_NEAR(row2.end, 2 * row1.end, 2) << e.name;
        EXPECT_NEAR(column2.begin, 2 * column1.begin, 2) << e.name;
        EXPECT_NEAR(column2.end, 2 * column1.end, 2) << e.name;
        // Still for 20 frames, the middle is within 2 % of the colour at both scales.
        int x = int((e.r.x0 + e.r.x1) / 2), y = int((e.r.y0 + e.r.y1) / 2);
        for (Rgb got : {ColourAt(one, x, y), ColourAt(two, 2 * x, 2 * y)}) {
            EXPECT_NEAR(got.r, e.colour.r, 5) << e.name;
            EXPECT_NEAR(got.g, e.colour.g, 5) << e.name;
            EXPECT_NEAR(got.b, e.colour.b, 5) << e.name;
        }
    }
}

// A layer half way through a move key and a layer whose picture scrolls:
// where they are at a frame is a matter of the production's clock, the same
// at every scale, so each edge at scale 2 lies where twice its place at
// scale 1 does, within 2 pixels (half a pixel of rounding at scale 2, half
// a pixel at scale 1 doubled).
TEST(ScaledAnimation, KeysAndScrollsKeepTheirPlace)
{
    ScaleProduction p;
    p.dir.Write("preconfig.txt", "LOAD DISPLAY " + std::to_string(kW) + " " + std::to_string(kH) +
                                     " 32 NO\n"
                                     "LOAD LAYER2D data\\texturas\\verde.ppm BOARD movil\n"
                                     "SET LAYER2D movil SIZE 100 40\n"
                                     "SET LAYER2D movil FPS 30\n"
                                     "SET LAYER2D movil MOVE_ANIMATION 400 200 37\n"
                                     "LOAD LAYER2D data\\texturas\\franjas.ppm BOARD rueda\n"
                                     "SET LAYER2D rueda MOVE 40 20\n"
                                     "SET LAYER2D rueda SIZE 200 60\n"
                                     "SET LAYER2D rueda FPS 30\n"
                                     "SET LAYER2D rueda MAP_ROTATION 0.037\n"
                                     "LOAD SCRIPT data\\script.txt\n");
    WriteUniformPicture(p.dir, "data/texturas/verde.ppm", 8, 8, kGreen);
    // One red band, texels 2 and 3 of 8, on black.
    WriteColumnsPicture(p.dir, "data/texturas/franjas.ppm", 8, 2,
                        [](int x) { return x == 2 || x == 3 ? kRed : kBlack; });
    p.dir.Write("data/script.txt", "0.0 LAYER movil FX_SHOW\n0.0 LAYER rueda FX_SHOW\n2.0 DEMO demo FX_STOP\n");

    std::string err;
    ASSERT_EQ(p.Capture("--fps 20 --frame 0.5 --out one", &err), 0) << err;
    ASSERT_EQ(p.Capture("--fps 20 --frame 0.5 --out two --scale 2", &err), 0) << err;
    Image one = p.Frame("one", 10), two = p.Frame("two", 10);
    ASSERT_EQ(two.width, 2 * kW);

    PixelRect moving1 = HalfColourBox(one, kGreen), moving2 = HalfColourBox(two, kGreen);
    // Under way: past its start (x from 20) and short of its end (x to 400).
    EXPECT_GT(moving1.x0, 30);
    EXPECT_LT(moving1.x0, 390);
    PixelRect band1 = HalfColourBox(one, kRed), band2 = HalfColourBox(two, kRed);
    ASSERT_GE(band1.x0, 0);
    // Scrolled: unmoved, texel k would span 40 + 25k to 40 + 25(k + 1), and
    // the band (texels 2 and 3, filtered) reach half red from 90 to 140.
    EXPECT_GT(std::abs(band1.x0 - 90), 10);
    for (auto [r1, r2] : {std::pair{moving1, moving2}, std::pair{band1, band2}}) {
        EXPECT_NEAR(r2.x0, 2 * r1.x0, 2);
        EXPECT_NEAR(r2.x1, 2 * r1.x1, 2);
        EXPECT_NEAR(r2.y0, 2 * r1.y0, 2);
        EXPECT_NEAR(r2.y1, 2 * r1.y1, 2);
    }
}
