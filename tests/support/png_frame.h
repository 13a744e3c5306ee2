#pragma once
// A captured frame read back from its PNG file (header only: FreeImage is
// what the engine decodes images with).
#include "support/test_support.h"

#include <FreeImage.h>

#include <string>
#include <vector>

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // bottom-up rows, as GL reads them

    // A pixel, or (-1, -1, -1, -1) outside the image.
    Pixel At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return {-1, -1, -1, -1};
        const unsigned char* p = &rgb[(size_t(y) * width + x) * 3];
        return {p[0], p[1], p[2], 255};
    }
};

// An empty Image (width 0) when the file cannot be read.
inline Image LoadPng(const std::string& path)
{
    Image image;
    FIBITMAP* bitmap = FreeImage_Load(FIF_PNG, path.c_str(), PNG_DEFAULT);
    if (!bitmap)
        return image;
    FIBITMAP* rgb = FreeImage_ConvertTo24Bits(bitmap);
    FreeImage_Unload(bitmap);
    if (!rgb)
        return image;
    image.width = int(FreeImage_GetWidth(rgb));
    image.height = int(FreeImage_GetHeight(rgb));
    image.rgb.resize(size_t(image.width) * image.height * 3);
    for (int y = 0; y < image.height; ++y) {
        const BYTE* line = FreeImage_GetScanLine(rgb, y);
        for (int x = 0; x < image.width; ++x) {
            unsigned char* out = &image.rgb[(size_t(y) * image.width + x) * 3];
            out[0] = line[x * 3 + FI_RGBA_RED];
            out[1] = line[x * 3 + FI_RGBA_GREEN];
            out[2] = line[x * 3 + FI_RGBA_BLUE];
        }
    }
    FreeImage_Unload(rgb);
    return image;
}
