#pragma once
// What the scale tests share: pictures of known colours written where a
// production names them, a production run by tesmar-capture, and the
// geometry of 2D elements found in a captured frame.
#include "support/png_frame.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// A binary PPM at `name` in `dir` whose column x has colour(x).
void WriteColumnsPicture(const TempDir& dir, const std::string& name, int width, int height, const std::function<Rgb(int x)>& colour);

// A uniform binary PPM at `name` in `dir` (the loader reads the format from
// the contents, so any name will do).
void WriteUniformPicture(const TempDir& dir, const std::string& name, int width, int height, Rgb colour);

inline Rgb ColourAt(const Image& image, int x, int y)
{
    Pixel p = image.At(x, y);
    return {p.r, p.g, p.b};
}

// A rectangle of frame pixels, [x0, x1) x [y0, y1), rows counted bottom up.
struct PixelRect {
    int x0, y0, x1, y1;
};

// Every pixel inside `rect` is `inside`, and every pixel of the one-pixel
// ring around it is `outside`: the rectangle's edges are exactly there.
::testing::AssertionResult HasExactRect(const Image& image, PixelRect rect, Rgb inside, Rgb outside);

// Along row y (or column x), the first and one-past-last pixel whose red,
// green or blue reaches half of `colour`'s: where a soft-edged element
// begins and ends. {-1, -1} when none does.
struct Span {
    int begin = -1, end = -1;
};
Span RowSpan(const Image& image, int y, Rgb colour);
Span ColumnSpan(const Image& image, int x, Rgb colour);

// The smallest rectangle holding every pixel that reaches half of
// `colour` in one of its channels; all -1 when none does.
PixelRect HalfColourBox(const Image& image, Rgb colour);

// A production folder and the tool run on it.
struct ScaleProduction {
    TempDir dir{"scale"};

    // Status of `tesmar-capture ARGS` run in the folder; its stderr in `err`.
    int Capture(const std::string& args, std::string* err = nullptr) const;
    // Frame n of the folder `out` (relative to the production).
    Image Frame(const std::string& out, uint64_t n) const;
    std::string FramePath(const std::string& out, uint64_t n) const;
};
