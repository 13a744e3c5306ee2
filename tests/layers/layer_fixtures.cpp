/*
 * Writes small productions into a folder, runs the capture tool there and reads the resulting
 * frames back as colours; it also supplies the expected-colour arithmetic and a clock the test
 * moves by hand. The constructor writes the text files, the test then adds its images, and only
 * after that does a capture have all it needs. A capture leaves numbered PNG files, which are
 * loaded one at a time by frame number. The clock stands apart: its counter is shared by the whole
 * file, so two FakeTime objects alive together would move the same time.
 */
#include "layer_fixtures.h"

#include "platform/clock.h"

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

int64_t fakeCounter = 0;
bool FakeFrequency(int64_t* f)
{
    *f = 1000000;
    return true;
}
int64_t FakeCounter() { return fakeCounter; }
uint32_t FakeTicks() { return uint32_t(fakeCounter / 1000); }
const TimeSource kFakeSource = {FakeFrequency, FakeCounter, FakeTicks};

int Clamp(double v) { return int(std::lround(std::min(255.0, std::max(0.0, v)))); }

}  // namespace

FakeTime::FakeTime()
{
    fakeCounter = 1000000;
    SetTimeSource(&kFakeSource);
}
FakeTime::~FakeTime() { SetTimeSource(nullptr); }
// At a million ticks a second, 19.5 ms adds 19500; a fraction of a tick is dropped.
void FakeTime::AdvanceMs(double ms) { fakeCounter += int64_t(ms * 1000.0); }

Rgb Add(Rgb a, Rgb b) { return {Clamp(a.r + b.r), Clamp(a.g + b.g), Clamp(a.b + b.b)}; }

Rgb Scale(Rgb c, double k) { return {Clamp(c.r * k), Clamp(c.g * k), Clamp(c.b * k)}; }

Rgb Modulate2(Rgb a, Rgb b)
{
    // White over 100 gives 2 * 255 * 100 / 255 = 200; 200 over 200 gives 313.7, clamped to 255.
    return {Clamp(2.0 * a.r * b.r / 255.0), Clamp(2.0 * a.g * b.g / 255.0), Clamp(2.0 * a.b * b.b / 255.0)};
}

void WriteImage(const std::string& path, int width, int height, const ImageColour& colour)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FIBITMAP* bitmap = FreeImage_Allocate(width, height, 24);
    // A fatal assertion returns from this function only, so the caller carries on without the
    // image.
    ASSERT_NE(bitmap, nullptr);
    for (int y = 0; y < height; ++y) {
        // FreeImage's scan line 0 is the bottom row.
        BYTE* line = FreeImage_GetScanLine(bitmap, height - 1 - y);
        for (int x = 0; x < width; ++x) {
            Rgb c = colour(x, y);
            line[x * 3 + FI_RGBA_RED] = BYTE(c.r);
            line[x * 3 + FI_RGBA_GREEN] = BYTE(c.g);
            line[x * 3 + FI_RGBA_BLUE] = BYTE(c.b);
        }
    }
    EXPECT_TRUE(FreeImage_Save(FIF_BMP, bitmap, path.c_str(), 0)) << path;
    FreeImage_Unload(bitmap);
}

void WriteUniformImage(const std::string& path, Rgb colour)
{
    WriteImage(path, 16, 16, [&](int, int) { return colour; });
}

::testing::AssertionResult Near(Rgb actual, Rgb expected, int tolerance)
{
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << actual.r << ", " << actual.g << ", " << actual.b
                                         << "), expected (" << expected.r << ", " << expected.g << ", "
                                         << expected.b << ")";
}

LayerProduction::LayerProduction(int width, int height, const std::string& config, const std::string& script)
{
    // `config` must be empty or end in a newline, or its last command would run into LOAD SCRIPT.
    dir.Write("preconfig.txt", "LOAD DISPLAY " + std::to_string(width) + " " + std::to_string(height) +
                                   " 32 NO\n" + config + "LOAD SCRIPT data\\script.txt\n");
    dir.Write("data/script.txt", script);
}

bool LayerProduction::Capture(int first, int last)
{
    char range[96];
    // Frame n is asked for by its time n / fps: frame 1 at 32 fps is 0.031250000.
    snprintf(range, sizeof range, " --fps %d --from %.9f --to %.9f", fps, double(first) / fps,
             double(last) / fps);
    // Frames of an earlier capture must go, or a later read could take a stale one for new.
    std::filesystem::remove_all(dir.File("capture"));
    int status = RunCommand("'" + ToolPath("tesmar-capture") + "'" + range, dir.Path(), &err, nullptr, 120);
    EXPECT_EQ(status, 0) << err;
    return status == 0;
}

void LayerProduction::WriteUniformImages(std::initializer_list<std::pair<const char*, Rgb>> images) const
{
    for (const auto& [name, colour] : images)
        WriteUniformImage(dir.File(std::string("data/texturas/") + name), colour);
}

// After a failed capture no file is looked for, so the failure isn't reported a second time as a
// missing frame.
CapturedFrame LayerProduction::CaptureOne(int n) { return Capture(n, n) ? Frame(n) : CapturedFrame(); }

std::string LayerProduction::FramePath(int n) const
{
    char name[32];
    snprintf(name, sizeof name, "capture/%06d.png", n);
    return dir.File(name);
}

CapturedFrame LayerProduction::Frame(int n) const
{
    CapturedFrame f{LoadPng(FramePath(n))};
    EXPECT_FALSE(f.Empty()) << "no frame " << n;
    return f;
}
