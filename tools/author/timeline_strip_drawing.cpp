/*
 * Puts the pixels made by PaintStrip on the back buffer, and touches no GL state when there are
 * none.
 */
#include "timeline_strip.h"

#include "overlay_state.h"

#include <GL/gl.h>

void DrawStrip(const StripView& view)
{
    std::vector<uint8_t> rgb;
    PaintStrip(view, &rgb);
    if (rgb.empty())
        return;
    OverlayState keep;
    SetOverlayDrawing(uint32_t(view.geometry.width), uint32_t(view.geometry.height));
    // Pixel for pixel: rows as they are in memory, no zoom.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A row length of 0 means rows exactly as wide as the image drawn, which is how PaintStrip
    // packs them.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelZoom(1.0f, 1.0f);
    glRasterPos2i(0, 0);
    glDrawPixels(GLsizei(view.geometry.width), STRIP_HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
}
