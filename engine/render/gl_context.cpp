// GL context state: the window's initial state and the environment maps.
#include "render/gl_context.h"

#include "platform/display.h"
#include "render/output_size.h"
#include "render/pass_state.h"
#include "scene/scene.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <initializer_list>

void SetWindowInitialState(Display& display)
{
    // The frame may be larger than the window (render/output_size.h); the
    // projections stay in the window's units.
    BindOutputFrame(display.Width(), display.Height());
    glViewport(0, 0, GLsizei(Output().width), GLsizei(Output().height));
    glEnable(GL_TEXTURE_2D);
    // A huge clear depth is clamped to 1 by GL.
    glClearColor(0, 0, 0, 1);
    glClearDepth(1000000.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    display.Perspective();
}

void SetPBufferInitialState(int width, int height)
{
    glClearColor(0, 0, 0, 0.5f);
    glClearDepth(1000000.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Divided as doubles: 256 x 512 gives 0.5, where integers would give 0. The height must not be
    // 0.
    gluPerspective(70.0, double(width) / double(height), 1.0, 5000.0);
    // Modelview is left current, so later transforms do not alter the projection.
    glMatrixMode(GL_MODELVIEW);
    glViewport(0, 0, width, height);
}

namespace {

// One step on each matrix stack a pass may change (the projection, the
// model-view, the texture matrix of each unit the passes use), leaving the
// matrix mode and the active unit as they were.
void ForEachMatrixStack(void (*step)())
{
    GLint mode = GL_MODELVIEW, unit = GL_TEXTURE0_ARB;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &unit);
    for (GLenum stack : {GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(stack);
        step();
    }
    glMatrixMode(GL_TEXTURE);
    for (int each = 0; each < GLS_TEXTURE_UNITS; ++each) {
        glActiveTextureARB(GLenum(GL_TEXTURE0_ARB + each));
        step();
    }
    glActiveTextureARB(GLenum(unit));
    glMatrixMode(GLenum(mode));
}

}  // namespace

void HoldStateUnseen()
{
    ForEachMatrixStack([] { glPushMatrix(); });
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 0, 0);
}

void ReleaseHeldState()
{
    glPopClientAttrib();
    glPopAttrib();
    ForEachMatrixStack([] { glPopMatrix(); });
}

void SetupEnvironmentMaps(Scene* const* scenes, uint32_t sceneCount)
{
    for (uint32_t s = 0; s < sceneCount; ++s) {
        Scene* scene = scenes[s];
        for (uint32_t m = 0; m < scene->materialCount; ++m) {
            const Material& material = scene->materials[m];
            uint32_t maps = material.MapCount();
            for (uint32_t t = 0; t < maps; ++t) {
                const Texture& texture = material.maps[t];
                if (!texture.sphereMap)
                    continue;
                glActiveTextureARB(GL_TEXTURE0_ARB);
                texture.Bind();
                // Sets only the mode; Material::Apply switches generation on or off for each map.
                // The mode belongs to the texture unit, not to the bound texture, so it also holds
                // for textures bound later.
                glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
                glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
                // Unit 1 needs the same mode because a material's second map is drawn there. It
                // stays the active unit after the last marked map.
                glActiveTextureARB(GL_TEXTURE1_ARB);
                texture.Bind();
                glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
                glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
            }
        }
    }
}
