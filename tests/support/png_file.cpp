/*
 * Fills a 24-bit FreeImage bitmap with one colour in memory and saves it as a PNG, after making
 * the parent folders.
 */
#include "support/png_file.h"

#include <FreeImage.h>

#include <filesystem>

bool WriteSolidPng(const std::string& path, int width, int height, int r, int g, int b)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FIBITMAP* bitmap = FreeImage_Allocate(width, height, 24);
    if (!bitmap)
        return false;
    for (int y = 0; y < height; ++y) {
        BYTE* line = FreeImage_GetScanLine(bitmap, y);
        for (int x = 0; x < width; ++x) {
            // The FI_RGBA constants give each channel's place within the pixel's three bytes,
            // which depends on the platform.
            line[x * 3 + FI_RGBA_RED] = BYTE(r);
            line[x * 3 + FI_RGBA_GREEN] = BYTE(g);
            line[x * 3 + FI_RGBA_BLUE] = BYTE(b);
        }
    }
    bool ok = FreeImage_Save(FIF_PNG, bitmap, path.c_str(), 0);
    FreeImage_Unload(bitmap);
    return ok;
}
