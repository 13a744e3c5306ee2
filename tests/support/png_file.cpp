#include "support/png_file.h"

#include <FreeImage.h>

#include <filesystem>

Pixel PngFrame::At(int x, int y) const
{
    const unsigned char* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    return {p[0], p[1], p[2], 255};
}

PngFrame ReadPngFile(const std::string& path)
{
    PngFrame frame;
    FIBITMAP* bitmap = FreeImage_Load(FIF_PNG, path.c_str(), PNG_DEFAULT);
    if (!bitmap)
        return frame;
    FIBITMAP* rgb = FreeImage_ConvertTo24Bits(bitmap);
    FreeImage_Unload(bitmap);
    if (!rgb)
        return frame;
    frame.width = int(FreeImage_GetWidth(rgb));
    frame.height = int(FreeImage_GetHeight(rgb));
    frame.rgb.resize(size_t(frame.width) * size_t(frame.height) * 3);
    for (int y = 0; y < frame.height; ++y) {
        const BYTE* line = FreeImage_GetScanLine(rgb, y);
        for (int x = 0; x < frame.width; ++x) {
            unsigned char* out = &frame.rgb[(size_t(y) * size_t(frame.width) + size_t(x)) * 3];
            out[0] = line[x * 3 + FI_RGBA_RED];
            out[1] = line[x * 3 + FI_RGBA_GREEN];
            out[2] = line[x * 3 + FI_RGBA_BLUE];
        }
    }
    FreeImage_Unload(rgb);
    return frame;
}

bool WriteSolidPng(const std::string& path, int width, int height, int r, int g, int b)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FIBITMAP* bitmap = FreeImage_Allocate(width, height, 24);
    if (!bitmap)
        return false;
    for (int y = 0; y < height; ++y) {
        BYTE* line = FreeImage_GetScanLine(bitmap, y);
        for (int x = 0; x < width; ++x) {
            line[x * 3 + FI_RGBA_RED] = BYTE(r);
            line[x * 3 + FI_RGBA_GREEN] = BYTE(g);
            line[x * 3 + FI_RGBA_BLUE] = BYTE(b);
        }
    }
    bool ok = FreeImage_Save(FIF_PNG, bitmap, path.c_str(), 0);
    FreeImage_Unload(bitmap);
    return ok;
}
