/*
 * Implements a float picture in which light is summed freely and limited to 0..1 only when it is
 * turned into bytes for saving. Drawing goes through a clipped add, while loading and saving pass
 * through 24-bit FreeImage bitmaps, whose rows are turned over to suit the top-first order used
 * here. The noise functions at the end keep no state: the same coordinates, period and seed give
 * the same value.
 */
#include "image.h"

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>

Rgb Mix(Rgb a, Rgb b, float t) { return a * (1.0f - t) + b * t; }

// Both sizes are widened before multiplying, so a large picture does not overflow int.
Image::Image(int width, int height, Rgb fill)
    : width_(width), height_(height), pixels_(size_t(width) * size_t(height), fill) {}

void Image::Add(int x, int y, Rgb c)
{
    // At does no bounds check, so this clipping is what lets shapes and letters hang over the
    // edges.
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    Rgb& p = At(x, y);
    p = p + c;
}

void Image::AddDisc(float cx, float cy, float r, Rgb c)
{
    int x0 = int(std::floor(cx - r - 1)), x1 = int(std::ceil(cx + r + 1));
    int y0 = int(std::floor(cy - r - 1)), y1 = int(std::ceil(cy + r + 1));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // The rim is a ramp one pixel wide: for r = 5, a pixel centre at distance 4.5 gets 1,
            // at 5 a half, at 5.5 nothing.
            float cover = std::clamp(r + 0.5f - d, 0.0f, 1.0f);
            if (cover > 0)
                Add(x, y, c * cover);
        }
}

void Image::AddGlow(float cx, float cy, float r, Rgb c)
{
    // At 3 r the glow has fallen to exp(-9), about 0.0001, so the cut does not show. r must be
    // above 0, as it divides below.
    int reach = int(std::ceil(3 * r));
    for (int y = int(cy) - reach; y <= int(cy) + reach; ++y)
        for (int x = int(cx) - reach; x <= int(cx) + reach; ++x) {
            float dx = (x + 0.5f - cx) / r, dy = (y + 0.5f - cy) / r;
            Add(x, y, c * std::exp(-(dx * dx + dy * dy)));
        }
}

Image Image::Blurred(int radius) const
{
    // The two copies take turns, rows from a into b and columns back into a; blurring in place
    // would read pixels already averaged.
    Image a = *this, b = *this;
    float k = 1.0f / float(2 * radius + 1);
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                Rgb s;
                // Clamping repeats the border pixel, so 2 * radius + 1 samples are always summed
                // and the edges do not darken.
                for (int i = -radius; i <= radius; ++i)
                    s = s + a.At(std::clamp(x + i, 0, width_ - 1), y);
                b.At(x, y) = s * k;
            }
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                Rgb s;
                for (int i = -radius; i <= radius; ++i)
                    s = s + b.At(x, std::clamp(y + i, 0, height_ - 1));
                a.At(x, y) = s * k;
            }
    }
    return a;
}

void Image::AddImage(const Image& other, float k)
{
    for (int y = 0; y < std::min(height_, other.height_); ++y)
        for (int x = 0; x < std::min(width_, other.width_); ++x)
            Add(x, y, other.At(x, y) * k);
}

void Image::FlipVertical()
{
    for (int y = 0; y < height_ / 2; ++y)
        for (int x = 0; x < width_; ++x)
            std::swap(At(x, y), At(x, height_ - 1 - y));
}

bool Image::Load(const std::string& path, Image* image)
{
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
    FIBITMAP* decoded = format == FIF_UNKNOWN ? nullptr : FreeImage_Load(format, path.c_str(), 0);
    // Whatever depth the file has, this yields three bytes per pixel, as the loop below expects.
    // It is a new bitmap, so the decoded one is released separately.
    FIBITMAP* rgb = decoded ? FreeImage_ConvertTo24Bits(decoded) : nullptr;
    if (decoded)
        FreeImage_Unload(decoded);
    // The caller's picture is still untouched here; it is replaced only once decoding has
    // succeeded.
    if (!rgb) {
        fprintf(stderr, "cannot read the picture %s\n", path.c_str());
        return false;
    }
    int w = int(FreeImage_GetWidth(rgb)), h = int(FreeImage_GetHeight(rgb));
    *image = Image(w, h);
    for (int y = 0; y < h; ++y) {
        const BYTE* row = FreeImage_GetScanLine(rgb, h - 1 - y);
        for (int x = 0; x < w; ++x)
            image->At(x, y) = {row[3 * x + FI_RGBA_RED] / 255.0f, row[3 * x + FI_RGBA_GREEN] / 255.0f,
                               row[3 * x + FI_RGBA_BLUE] / 255.0f};
    }
    FreeImage_Unload(rgb);
    return true;
}

Image Image::Shrunk(int width, int height) const
{
    Image out(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Each target pixel averages its own block: from 640 to 320 wide, x = 5 reads columns
            // 10 and 11. The max keeps a block from being empty when the source is smaller than
            // the target.
            int x0 = x * width_ / width, x1 = std::max(x0 + 1, (x + 1) * width_ / width);
            int y0 = y * height_ / height, y1 = std::max(y0 + 1, (y + 1) * height_ / height);
            Rgb sum;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    sum = sum + At(sx, sy);
            out.At(x, y) = sum * (1.0f / float((x1 - x0) * (y1 - y0)));
        }
    return out;
}

void Image::Paste(const Image& other, int x, int y)
{
    for (int sy = 0; sy < other.height_; ++sy)
        for (int sx = 0; sx < other.width_; ++sx)
            if (x + sx >= 0 && y + sy >= 0 && x + sx < width_ && y + sy < height_)
                At(x + sx, y + sy) = other.At(sx, sy);
}

// Clamps first, since a value outside 0..255 would not fit the byte, then rounds: 0.5 becomes 128.
static uint8_t Byte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

bool Image::Save(const std::string& path, int jpegQuality) const
{
    // The match is case-sensitive, and any other ending, or none, gives a TGA.
    std::string ext = path.substr(path.find_last_of('.') + 1);
    FREE_IMAGE_FORMAT format = ext == "jpg" ? FIF_JPEG : ext == "png" ? FIF_PNG : FIF_TARGA;
    FIBITMAP* bitmap = FreeImage_Allocate(width_, height_, 24);
    if (!bitmap) {
        fprintf(stderr, "cannot write %s: out of memory\n", path.c_str());
        return false;
    }
    for (int y = 0; y < height_; ++y) {
        // FreeImage keeps the bottom row first.
        BYTE* row = FreeImage_GetScanLine(bitmap, height_ - 1 - y);
        for (int x = 0; x < width_; ++x) {
            const Rgb& p = At(x, y);
            row[3 * x + FI_RGBA_RED] = Byte(p.r);
            row[3 * x + FI_RGBA_GREEN] = Byte(p.g);
            row[3 * x + FI_RGBA_BLUE] = Byte(p.b);
        }
    }
    int flags = format == FIF_JPEG ? jpegQuality : 0;
    // Saving under another name and renaming only on success keeps a half-written file from taking
    // the place of a good one.
    std::string temporary = path + ".part";
    bool ok = FreeImage_Save(format, bitmap, temporary.c_str(), flags) && std::rename(temporary.c_str(), path.c_str()) == 0;
    FreeImage_Unload(bitmap);
    if (!ok)
        fprintf(stderr, "cannot write %s\n", path.c_str());
    return ok;
}

static float Lattice(int x, int y, int period, unsigned seed)
{
    // The remainder of a negative number is negative in C++, so the period is added and reduced
    // again: -1 with period 8 becomes 7.
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // 24 bits are kept because a float holds them exactly.
    return float(h & 0xffffff) / float(0xffffff);
}

float TileNoise(float x, float y, int period, unsigned seed)
{
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    float fx = x - float(ix), fy = y - float(iy);
    // This easing is flat at 0 and 1, so neighbouring cells join without a crease; 0.25 becomes
    // about 0.156.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = Lattice(ix, iy, period, seed), b = Lattice(ix + 1, iy, period, seed);
    float c = Lattice(ix, iy + 1, period, seed), d = Lattice(ix + 1, iy + 1, period, seed);
    return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

float TileFractal(float x, float y, int period, int octaves, unsigned seed)
{
    float sum = 0, weight = 0, amplitude = 1;
    for (int i = 0; i < octaves; ++i) {
        // A seed of its own keeps each octave from being a shrunken copy of the first.
        sum += amplitude * TileNoise(x, y, period, seed + unsigned(i));
        weight += amplitude;
        amplitude *= 0.5f;
        x *= 2;
        y *= 2;
        // The period doubles with the coordinates, so every octave repeats over the same stretch
        // of the original x and y.
        period *= 2;
    }
    // Dividing by the weights, 1.75 for three octaves, keeps the result in 0..1; octaves must be
    // at least 1.
    return sum / weight;
}
