/*
 * Brackets the tool's own drawing: the constructor pushes the GL attributes and matrices, the
 * destructor pops them, and SetOverlayDrawing sets up a flat pixel-space state in between.
 * SetOverlayDrawing saves nothing itself, so it belongs inside the lifetime of an OverlayState.
 */
#include "overlay_state.h"

#include <GL/glew.h>

OverlayState::OverlayState()
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    // The attribute stack holds the matrix mode but not the matrices, so each one is pushed on its
    // own stack.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}

OverlayState::~OverlayState()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();  // the matrix mode too
}

void SetOverlayDrawing(uint32_t width, uint32_t height)
{
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    // Unit 0 comes second so that it stays active for the calls below and for the caller's
    // drawing.
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    glDepthMask(GL_FALSE);
    glViewport(0, 0, GLsizei(width), GLsizei(height));
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel, with y growing upwards from the bottom edge.
    glOrtho(0, double(width), 0, double(height), -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
