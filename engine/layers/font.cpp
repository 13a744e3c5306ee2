// The bitmap font's display lists and text drawing.
#include "layers/font.h"

#include "platform/display.h"
#include "platform/texture.h"

#include <GL/glew.h>

#include <cstring>

namespace {

const int kGlyphs = 256;
const float kCell = 0.0625f;  // one of 16 cells along each side of the image

}  // namespace

void Font::Build(Display& display)
{
    TextureLoader loader;
    display.fontTexture = loader.LoadTexture(FONT_IMAGE, 0);
    display.fontListBase = int32_t(glGenLists(kGlyphs));
    glBindTexture(GL_TEXTURE_2D, display.fontTexture);
    for (int i = 0; i < kGlyphs; ++i) {
        // Rows are counted from the v = 1 edge of the image.
        float cx = float(i % 16) / 16.0f;
        float cy = float(i / 16) / 16.0f;
        glNewList(GLuint(display.fontListBase + i), GL_COMPILE);
        glBegin(GL_QUADS);
        glTexCoord2f(cx, 1.0f - cy - kCell);
        glVertex2i(0, 0);
        glTexCoord2f(cx + kCell, 1.0f - cy - kCell);
        glVertex2i(16, 0);
        glTexCoord2f(cx + kCell, 1.0f - cy);
        glVertex2i(16, 16);
        glTexCoord2f(cx, 1.0f - cy);
        glVertex2i(0, 16);
        glEnd();
        glTranslated(10, 0, 0);
        glEndList();
    }
}

void Font::Print(Display& display, int x, int y, const char* text, int set, float intensity)
{
    if (set > 1)
        set = 1;
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, display.fontTexture);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_LIGHTING);

    display.Ortho2D();
    glLoadIdentity();
    glTranslated(x, y, 0);
    // GL adds the list base and each byte as unsigned values: a base below
    // the font's range (a negative set, or bytes below 32) names lists that
    // hold nothing, which GL skips. Computed wide, so no set overflows.
    int64_t base = int64_t(display.fontListBase) - 32 + 128 * int64_t(set);
    glListBase(GLuint(uint64_t(base) & 0xffffffffu));
    glColor4f(intensity, intensity, intensity, 1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_LIGHTING);
    if (text)
        glCallLists(GLsizei(strlen(text)), GL_UNSIGNED_BYTE, text);

    glDisable(GL_BLEND);
    display.Perspective();
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
}

void Font::Delete(Display& display)
{
    // 0 is no list: a font never built owns no names to give back.
    if (display.fontListBase != 0)
        glDeleteLists(GLuint(display.fontListBase), kGlyphs);
    display.fontListBase = 0;
}
