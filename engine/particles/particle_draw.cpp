// Drawing a particle system: one square per particle, turned to the viewer
// when the system is a billboard, blended, depth-tested against the scene
// but writing no depth, so particles never hide each other.
#include "particles/particle_system.h"

#include "render/blend_table.h"
#include "scene/scene.h"

#include <GL/glew.h>

void ParticleSystem::Draw(PassMode mode)
{
    if (scene)
        scene->ApplyCamera(mode);
    if (Draws(mode))
        Submit();
}

void ParticleSystem::Submit() const
{
    // Read once: the eye-space centres are computed here, not by GL.
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);

    glDisable(GL_FOG);
    glEnable(GL_BLEND);
    ApplyBlendEntry(int32_t(blendMode), PARTICLE_BLEND_MODES);  // other numbers keep the function in force
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_LIGHTING);

    if (particleCount && particles) {
        // The texture units and the matrix are set once for the whole system,
        // not per quad: a state change between two quads makes GL draw each
        // one on its own, some twenty times slower (bench/particles.cpp).
        glActiveTextureARB(GL_TEXTURE1_ARB);
        glDisable(GL_TEXTURE_2D);
        glActiveTextureARB(GL_TEXTURE0_ARB);
        glEnable(GL_TEXTURE_2D);
        glPushMatrix();
        if (billboard)
            glLoadIdentity();  // the centres are in eye space: the quads lie in the screen plane
        const bool fullColour = blendMode == 8;  // a multiplying blend: the texture alone
        for (uint32_t i = 0; i < particleCount; ++i) {
            const Particle& p = particles[i];
            if (fullColour)
                glColor4f(1, 1, 1, 1);
            else
                glColor4f(p.brightness, p.brightness, p.brightness, p.brightness);
            const float x = p.position[0], y = p.position[1], z = p.position[2];
            if (billboard)
                DrawParticle(m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                             m[2] * x + m[6] * y + m[10] * z + m[14], p.size, p.textureIndex);
            else
                DrawParticle(x, y, z, p.size, p.textureIndex);
        }
        glPopMatrix();
    }

    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    // Fog stays off until a scene turns it on again.
}

void ParticleSystem::DrawParticle(float x, float y, float z, float halfSide, uint32_t textureIndex) const
{
    // Texture name 0 for an image that did not load or an index past the
    // images: the quad is drawn in its colour alone. Binding the texture
    // already bound changes nothing, so a run of quads with one image
    // reaches GL as one batch.
    glBindTexture(GL_TEXTURE_2D, TextureFor(textureIndex));
    // The corners about the centre here rather than by a translation: the
    // matrix stays as Draw set it.
    const float s = halfSide;
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(x - s, y - s, z);
    glTexCoord2f(0, 1);
    glVertex3f(x - s, y + s, z);
    glTexCoord2f(1, 1);
    glVertex3f(x + s, y + s, z);
    glTexCoord2f(1, 0);
    glVertex3f(x + s, y - s, z);
    glEnd();
}
