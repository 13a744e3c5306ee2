// The bundled sample production, played end to end through the capture tool:
// it stops itself on its music's clock, every frame after the first shows
// something, and the music heard covers every frame.
#include "support/png_frame.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

const int kFps = 2;
const int kLastFrame = 132;  // FX_STOP for DEMO at 66 s, frame 66 * 2

std::string FrameFile(const TempDir& out, int frame)
{
    char name[32];
    snprintf(name, sizeof name, "%06d.png", frame);
    return out.File(name);
}

// How many of the image's pixels are not black.
long LitPixels(const Image& image)
{
    long lit = 0;
    for (size_t i = 0; i < image.rgb.size(); i += 3)
        if (image.rgb[i] | image.rgb[i + 1] | image.rgb[i + 2])
            ++lit;
    return lit;
}

}  // namespace

TEST(SampleProduction, PlaysToItsStopWithEveryFrameDrawn)
{
    TempDir out("sample_run");
    std::string err;
    int status = RunCommand("'" + ToolPath("tesmar-capture") + "' -C '" +
                                SourcePath("sample") + "' --fps " + std::to_string(kFps) + " --out '" + out.Path() + "'",
                            out.Path(), &err, nullptr, 600);
    ASSERT_EQ(status, 0) << err;

    // The first frame is drawn before any event fires: nothing is shown yet.
    Image first = LoadPng(FrameFile(out, 0));
    ASSERT_EQ(first.width, 800);
    ASSERT_EQ(first.height, 600);
    EXPECT_EQ(LitPixels(first), 0);
    // From then on a scene fills the window until the stop, which ends the run.
    for (int frame = 1; frame <= kLastFrame; ++frame) {
        Image image = LoadPng(FrameFile(out, frame));
        ASSERT_EQ(image.width, 800) << "frame " << frame;
        EXPECT_GT(LitPixels(image), 800 * 600 / 2) << "frame " << frame;
    }
    EXPECT_TRUE(ReadFileBytes(FrameFile(out, kLastFrame + 1)).empty());

    // 16-bit stereo at 44100 Hz from the first frame's start to the last one's end.
    std::string wav = ReadFileBytes(out.File("music.wav"));
    const size_t expected = size_t(kLastFrame + 1) * 44100 / kFps * 4;
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav.size() - 44, expected);
}
