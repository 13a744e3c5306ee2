// Drawing one layer: a single immediate-mode textured quad. Blending, the
// blend function, the bound texture, the colour and the layer's translation
// and scale are left as the draw sets them; later drawing reads them.
#include "layers/layer2d.h"

#include "render/blend_table.h"

#include <GL/glew.h>

namespace {

void ApplyLayerBlending(int8_t alphaFunc)
{
    // Below 90: blending on, with the table's pair for 0..13 and the blend
    // function in force for the other values; 90 and above: blending off.
    if (alphaFunc < ALPHA_FUNC_NO_BLENDING) {
        glEnable(GL_BLEND);
        ApplyBlendEntry(alphaFunc, LAYER_BLEND_MODES);
    } else {
        glDisable(GL_BLEND);
    }
}

}  // namespace

void Layer2D::Draw() const
{
    // Only texture unit 0 textures the quad.
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    // A record not marked loaded binds nothing: the quad shows whatever is bound.
    texture.Bind();
    ApplyLayerBlending(alphaFunc);

    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_LIGHTING);
    glDepthMask(GL_FALSE);
    glLoadIdentity();
    // The quad is centred on the origin of the translated system, so the
    // scale works about the layer's centre.
    glTranslatef(centreX, centreY, 0.0f);
    glScalef(scaleX, scaleY, 1.0f);
    // Alpha in all four components: it dims the colour as well.
    glColor4f(alpha, alpha, alpha, alpha);

    const LayerTexCoord* t = texCoords;
    glBegin(GL_QUADS);
    glTexCoord2f(t[CORNER_X1_Y1].u, t[CORNER_X1_Y1].v);
    glVertex2f(x1 - centreX, y1 - centreY);
    glTexCoord2f(t[CORNER_X1_Y2].u, t[CORNER_X1_Y2].v);
    glVertex2f(x1 - centreX, y2 - centreY);
    glTexCoord2f(t[CORNER_X2_Y2].u, t[CORNER_X2_Y2].v);
    glVertex2f(x2 - centreX, y2 - centreY);
    glTexCoord2f(t[CORNER_X2_Y1].u, t[CORNER_X2_Y1].v);
    glVertex2f(x2 - centreX, y1 - centreY);
    glEnd();

    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

void Layer2D::DrawAnimated(PassMode mode)
{
    Advance();
    // Once its last key has played (and it does not scroll) the layer is no
    // longer drawn, though it stays visible.
    if (Draws(mode) && IsAnimating())
        Draw();
}
