// A floating-point RGB picture with the few drawing helpers the sample's
// textures and layer images need, and its writer (JPEG, PNG or TGA by the
// file's extension, through FreeImage).
#pragma once

#include <string>
#include <vector>

struct Rgb {
    float r = 0, g = 0, b = 0;
};

inline Rgb operator*(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }
inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb Mix(Rgb a, Rgb b, float t);

class Image {
public:
    Image(int width, int height, Rgb fill = {});
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Row 0 is the top of the picture.
    Rgb& At(int x, int y) { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
    const Rgb& At(int x, int y) const { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
    void Add(int x, int y, Rgb c);
    // Adds c weighted by the coverage of a disc of radius r about (cx, cy), soft at its rim.
    void AddDisc(float cx, float cy, float r, Rgb c);
    // Adds a glow: c * exp(-(d / r)^2) around (cx, cy), out to 3 r.
    void AddGlow(float cx, float cy, float r, Rgb c);
    // Separable box blur, run three times (close to a Gaussian of that radius).
    Image Blurred(int radius) const;
    void AddImage(const Image& other, float k);
    void FlipVertical();
    // Reads any picture FreeImage knows into *image; false with a message on stderr.
    static bool Load(const std::string& path, Image* image);
    // A copy scaled to width x height by averaging (for shrinking).
    Image Shrunk(int width, int height) const;
    // Copies `other` with its top-left corner at (x, y), clipped to this picture.
    void Paste(const Image& other, int x, int y);
    // Writes 8-bit RGB (values clamped to 0..1); false with a message on stderr when it fails.
    bool Save(const std::string& path, int jpegQuality = 90) const;

private:
    int width_, height_;
    std::vector<Rgb> pixels_;
};

// Smooth value noise in [0, 1], tiling with the given period (in lattice cells).
float TileNoise(float x, float y, int period, unsigned seed);
// Sum of octaves of TileNoise, still tiling with `period` at the first octave.
float TileFractal(float x, float y, int period, int octaves, unsigned seed);
