#include "frame_writer.h"

#include <FreeImage.h>
#include <GL/gl.h>

#include <cinttypes>
#include <cstdio>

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
    FIBITMAP* bitmap = FreeImage_Allocate(int(width), int(height), 24);
    if (!bitmap) {
        *error = "out of memory for a " + std::to_string(width) + "x" + std::to_string(height) + " image";
        return false;
    }
    // Straight into the bitmap: GL's rows come bottom-up, FreeImage's own row
    // order, its rows are padded to 4 bytes like GL's at the default pack
    // alignment, and BGR is its byte order on little-endian machines.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), FI_RGBA_RED == 2 ? GL_BGR : GL_RGB, GL_UNSIGNED_BYTE,
                 FreeImage_GetBits(bitmap));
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
