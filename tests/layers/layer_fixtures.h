#pragma once
// What the layer tests share: images of known colours written where a
// production names them, productions captured with tesmar-capture, the
// captured frames read back, and the blend arithmetic the expected pixels are
// computed with.
#include "support/png_frame.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// A counter that moves only when the test says so (microsecond ticks),
// installed for every Timer while it lives.
class FakeTime {
public:
    FakeTime();
    ~FakeTime();
    void AdvanceMs(double ms);
};

struct Rgb {
    int r, g, b;
};

// Colour arithmetic on 0..255 channels, as the GL does it in 0..1 and
// clamps: a + b, c * k, and 2 * a * b (the overlay's destination-colour,
// source-colour blending).
Rgb Add(Rgb a, Rgb b);
Rgb Scale(Rgb c, double k);
Rgb Modulate2(Rgb a, Rgb b);

// The colour of the pixel (x, y) of an image, y counted from the image's top row.
using ImageColour = std::function<Rgb(int x, int y)>;

// A 24-bit BMP written to `path` (whatever its extension: the loader reads
// the format from the contents).
void WriteImage(const std::string& path, int width, int height, const ImageColour& colour);
void WriteUniformImage(const std::string& path, Rgb colour);

// A captured frame, its pixels as colours (rows bottom up, as the window's
// pixels are numbered; (-1, -1, -1) outside it, matching no colour).
struct CapturedFrame {
    Image image;
    bool Empty() const { return image.rgb.empty(); }
    Rgb At(int x, int y) const
    {
        Pixel p = image.At(x, y);
        return {p.r, p.g, p.b};
    }
};

// Within `tolerance` on every channel (the GL rounds products its own way).
::testing::AssertionResult Near(Rgb actual, Rgb expected, int tolerance = 2);

// A production in a temporary folder: preconfig.txt, data/script.txt and
// the images, run by tesmar-capture.
struct LayerProduction {
    TempDir dir{"layers"};
    int fps = 32;

    // `config` is everything after the LOAD DISPLAY line (which opens a
    // window of width x height) and before the LOAD SCRIPT line.
    LayerProduction(int width, int height, const std::string& config, const std::string& script);

    // Uniform images under data/texturas, by file name.
    void WriteUniformImages(std::initializer_list<std::pair<const char*, Rgb>> images) const;

    // Captures frames first..last; false (with a test failure) when the tool
    // fails.
    bool Capture(int first, int last);
    // Captures frame n alone and reads it (empty, with a test failure, when
    // the capture fails).
    CapturedFrame CaptureOne(int n);
    // Frame n of the last capture.
    CapturedFrame Frame(int n) const;
    std::string FramePath(int n) const;
    std::string Err() const { return err; }

private:
    std::string err;
};
