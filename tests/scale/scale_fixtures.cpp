/*
 * Writes small test pictures, runs the capture tool in a production's folder and measures where a
 * colour lies in the frames that come back. Frames are judged in two ways: HasExactRect demands
 * equal pixels, while the spans and the box share a half-strength threshold that tolerates soft
 * edges. Capture has to run before Frame, which decodes a picture the tool wrote.
 */
#include "scale_fixtures.h"

#include <algorithm>
#include <cstdio>

void WriteColumnsPicture(const TempDir& dir, const std::string& name, int width, int height, const std::function<Rgb(int x)>& colour)
{
    // A binary PPM: a text header, then three raw bytes a pixel with no separators, so components
    // have to lie in 0 to 255.
    std::string bytes = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Rgb c = colour(x);
            bytes += char(c.r);
            bytes += char(c.g);
            bytes += char(c.b);
        }
    dir.Write(name, bytes);
}

void WriteUniformPicture(const TempDir& dir, const std::string& name, int width, int height, Rgb colour)
{
    WriteColumnsPicture(dir, name, width, height, [colour](int) { return colour; });
}

static std::string Describe(Rgb c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

::testing::AssertionResult HasExactRect(const Image& image, PixelRect rect, Rgb inside, Rgb outside)
{
    // x1 and y1 are exclusive, so running up to them, and from one before x0 and y0, also checks a
    // ring one pixel wide.
    for (int y = rect.y0 - 1; y <= rect.y1; ++y)
        for (int x = rect.x0 - 1; x <= rect.x1; ++x) {
            bool in = x >= rect.x0 && x < rect.x1 && y >= rect.y0 && y < rect.y1;
            Rgb want = in ? inside : outside;
            Rgb got = ColourAt(image, x, y);
            if (x < 0 || y < 0 || x >= image.width || y >= image.height)
                continue;  // the ring may lie outside the frame
            if (!(got == want))
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << Describe(got) << ", expected " << Describe(want)
                       << (in ? " inside" : " outside") << " [" << rect.x0 << ", " << rect.x1 << ") x [" << rect.y0
                       << ", " << rect.y1 << ")";
        }
    return ::testing::AssertionSuccess();
}

static bool ReachesHalf(Rgb got, Rgb colour)
{
    // Zero components are left out, as 0 >= 0 would match every pixel. One channel is enough: for
    // (0, 200, 0) a green of 100 counts, whatever red and blue are; black matches nothing.
    return (colour.r > 0 && 2 * got.r >= colour.r) || (colour.g > 0 && 2 * got.g >= colour.g) ||
           (colour.b > 0 && 2 * got.b >= colour.b);
}

PixelRect HalfColourBox(const Image& image, Rgb colour)
{
    // -1 means no match yet, and all four stay -1 when none is found.
    PixelRect box = {-1, -1, -1, -1};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (ReachesHalf(ColourAt(image, x, y), colour)) {
                box.x0 = box.x0 < 0 ? x : std::min(box.x0, x);
                box.y0 = box.y0 < 0 ? y : std::min(box.y0, y);
                box.x1 = std::max(box.x1, x + 1);
                box.y1 = std::max(box.y1, y + 1);
            }
    return box;
}

template <typename At>
static Span FindSpan(int length, At at, Rgb colour)
{
    Span run;
    for (int i = 0; i < length; ++i)
        if (ReachesHalf(at(i), colour)) {
            if (run.begin < 0)
                run.begin = i;
            // Gaps are not noticed: matches at 3, 4 and 7 give begin 3 and end 8.
            run.end = i + 1;
        }
    return run;
}

Span RowSpan(const Image& image, int y, Rgb colour)
{
    return FindSpan(image.width, [&](int x) { return ColourAt(image, x, y); }, colour);
}

Span ColumnSpan(const Image& image, int x, Rgb colour)
{
    return FindSpan(image.height, [&](int y) { return ColourAt(image, x, y); }, colour);
}

int ScaleProduction::Capture(const std::string& args, std::string* err) const
{
    return RunCommand("env LP_NUM_THREADS=2 '" + ToolPath("tesmar-capture") + "' " + args, dir.Path(), err, nullptr,
                      240);
}

std::string ScaleProduction::FramePath(const std::string& out, uint64_t n) const
{
    char name[32];
    // Six digits are a minimum: 96 gives /000096.png, and a longer number is not cut.
    snprintf(name, sizeof name, "/%06llu.png", (unsigned long long)n);
    return dir.File(out) + name;
}

Image ScaleProduction::Frame(const std::string& out, uint64_t n) const { return LoadPng(FramePath(out, n)); }
