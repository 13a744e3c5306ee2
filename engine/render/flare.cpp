// Lens flares: a white square, textured with the flare image, drawn facing
// the viewer at a light's position over the finished scene.
#include <GL/glew.h>

#include "platform/fixed_name.h"
#include "platform/message_box.h"
#include "platform/texture.h"
#include "scene/scene.h"

#include <cstring>

namespace {

const float FLARE_HALF_SIDE = 60.0f;  // eye-space units: the flare shrinks with distance

}  // namespace

void Light::SetFlareFile(const char* name)
{
    CopyName(flareFile, name);
}

void Light::LoadFlare()
{
    if (flareFile[0] == 0) {
        ShowMessageBox("Error!", "Nombre de textura de FLARE nulo.");
        return;
    }
    flareTexture = TextureLoader().LoadTexture(flareFile, 0);
}

// Scene::Draw sets texturing on, lighting off, additive blending and no
// culling before the flares, and restores culling and depth writes after.
void Light::DrawFlare(float&) const
{
    if (!hasFlare)
        return;
    glPushMatrix();
    // The light in eye space; the square is then drawn in the eye's plane.
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    glLoadIdentity();
    const float* p = key.position;
    glTranslatef(m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12], m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
                 m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]);

    // Hidden by what lies in front of the light, hiding nothing itself.
    glDepthMask(GL_FALSE);
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glBindTexture(GL_TEXTURE_2D, flareTexture);  // 0 when the image did not load: a white square
    glColor4f(1, 1, 1, 1);

    const float h = FLARE_HALF_SIDE;
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(-h, -h, 0);
    glTexCoord2f(0, 1);
    glVertex3f(-h, h, 0);
    glTexCoord2f(1, 1);
    glVertex3f(h, h, 0);
    glTexCoord2f(1, 0);
    glVertex3f(h, -h, 0);
    glEnd();

    glPopMatrix();
    glDepthMask(GL_TRUE);
}
