/*
 * Keeps a copy of the back buffer in one texture and paints it back as a window-sized quad.
 * Capture creates the texture on first use and gives it new storage only when the size changes;
 * Draw uses the size stored then. Both work inside an OverlayState, so the production's bindings
 * and modes survive.
 */
#include "held_picture.h"

#include "overlay_state.h"

#include <GL/gl.h>

void HeldPicture::Capture(uint32_t w, uint32_t h)
{
    OverlayState keep;
    if (texture == 0 || w != width || h != height) {
        if (texture == 0)
            glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // The default minifying filter expects mipmaps, and this texture has only level 0.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // The null pointer allocates storage without filling it; the copy below supplies the
        // pixels.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, GLsizei(w), GLsizei(h), 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        width = w;
        height = h;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    glReadBuffer(GL_BACK);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, GLsizei(w), GLsizei(h));
}

void HeldPicture::Draw() const
{
    if (texture == 0)
        return;
    OverlayState keep;
    SetOverlayDrawing(width, height);
    // Must follow SetOverlayDrawing, which switches texturing off.
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glColor4f(1, 1, 1, 1);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 0);
    glVertex2f(float(width), 0);
    glTexCoord2f(1, 1);
    glVertex2f(float(width), float(height));
    glTexCoord2f(0, 1);
    glVertex2f(0, float(height));
    glEnd();
}
