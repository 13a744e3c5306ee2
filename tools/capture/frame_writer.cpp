#include "frame_writer.h"

#include <FreeImage.h>
#include <GL/gl.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

std::string FramePath(const std::string& dir, uint64_t frame)
{
    char name[32];
    snprintf(name, sizeof name, "%06" PRIu64 ".png", frame);
    return dir + "/" + name;
}

bool WriteBackBufferPng(uint32_t width, uint32_t height, const std::string& path, std::string* error)
{
    if (width == 0 || height == 0) {
        *error = "the window has no pixels to read";
        return false;
    }
    // Rows come bottom-up from GL, which is FreeImage's own row order; BGR is
    // its byte order on little-endian machines.
    std::vector<unsigned char> pixels(size_t(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), FI_RGBA_RED == 2 ? GL_BGR : GL_RGB, GL_UNSIGNED_BYTE,
                 pixels.data());

    FIBITMAP* bitmap = FreeImage_Allocate(int(width), int(height), 24);
    if (!bitmap) {
        *error = "out of memory for a " + std::to_string(width) + "x" + std::to_string(height) + " image";
        return false;
    }
    for (uint32_t y = 0; y < height; ++y)
        memcpy(FreeImage_GetScanLine(bitmap, int(y)), pixels.data() + size_t(y) * width * 3, size_t(width) * 3);
    // A fresh bitmap carries no metadata, and FreeImage writes no time chunk:
    // the same picture always gives the same bytes. The fastest deflate level
    // halves the time per frame for a quarter more bytes; the frames are
    // an intermediate for the video encoder.
    bool ok = FreeImage_Save(FIF_PNG, bitmap, path.c_str(), PNG_Z_BEST_SPEED) != 0;
    FreeImage_Unload(bitmap);
    if (!ok) {
        *error = "cannot write \"" + path + "\"";
        return false;
    }
    return true;
}
