// One scene into the current render target: clear, fog, camera, lights, then
// the objects in array order (opaque before translucent), then the flares.
#include <GL/glew.h>
#include <GL/glu.h>

#include "platform/display.h"
#include "render/material_defaults.h"
#include "scene/scene.h"

void Scene::ApplyFog() const
{
    if (!info.fogEnabled) {
        glDisable(GL_FOG);
        return;
    }
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogfv(GL_FOG_COLOR, info.fogColour);
    glFogf(GL_FOG_DENSITY, info.fogDensity);  // unused by linear fog
    glFogf(GL_FOG_START, info.fogStart);
    glFogf(GL_FOG_END, info.fogEnd);
    glEnable(GL_FOG);
}

const Camera* Scene::CurrentCamera() const
{
    if (cameraCount == 0 || !cameras)
        return nullptr;
    return &cameras[currentCamera < cameraCount ? currentCamera : 0];
}

void Scene::StepCamera()
{
    if (cameraCount == 0 || !cameras)
        return;  // the default view; the field of view stays as the display has it
    if (currentCamera >= cameraCount)
        currentCamera = 0;
    const Camera& camera = cameras[currentCamera];
    camera.WrapOnTrack(currentFrame);
    if (display)
        display->fieldOfView = camera.FieldOfViewAt(currentFrame);
}

void Scene::SubmitCamera() const
{
    const Camera* camera = CurrentCamera();
    if (!camera) {
        glLoadIdentity();
        gluLookAt(0, 50, 80, 0, 0, 0, 0, 1, 0);
        return;
    }
    if (display)
        display->Perspective();  // with the field of view the step set
    camera->Apply(currentFrame);
}

void Scene::ApplyCamera(PassMode mode)
{
    StepCamera();
    if (Draws(mode))
        SubmitCamera();
}

void Scene::StepLights()
{
    // Each track the frame position runs past sends it back to 0, the
    // camera's first, then the lights' in order.
    for (uint32_t i = 0; i < lightCount && lights; ++i)
        lights[i].Sample(currentFrame);
}

void Scene::SubmitLights() const
{
    glEnable(GL_LIGHTING);
    for (int n = 0; n < 7; ++n)
        glDisable(GLenum(GL_LIGHT1 + n));
    if (lightCount == 0 || !lights) {
        glEnable(GL_LIGHT0);  // GL's default light
        return;
    }
    glDisable(GL_LIGHT0);
    for (uint32_t i = 0; i < lightCount; ++i)
        lights[i].Submit();
}

void Scene::StepShapes()
{
    for (uint32_t i = 0; i < objectCount && objects; ++i)
        objects[i].StepShape();
}

// Material keys of one draw: an index into materials, or one of these.
enum : int64_t {
    NOTHING_APPLIED = -2,
    NO_MATERIAL = -1,  // the object has no usable material
};

void Scene::SubmitObjects()
{
    // Consecutive objects with the same material share one application. An
    // object without a usable material gets the neutral one, so it never
    // inherits the blending or culling of the object before it.
    int64_t applied = NOTHING_APPLIED;
    for (uint32_t i = 0; i < objectCount && objects; ++i) {
        GeomObject& object = objects[i];
        int64_t want = NO_MATERIAL;
        if (materials && object.materialRef >= 0 && uint32_t(object.materialRef) < materialCount)
            want = object.materialRef;
        if (want != applied) {
            (want == NO_MATERIAL ? NeutralMaterial() : materials[want]).Apply();
            applied = want;
        }
        glPushMatrix();
        glTranslatef(object.center[0], object.center[1], object.center[2]);
        if (object.spinSpeed > 0.0f)
            glRotatef(object.spinAngle, object.spinAxis[0], object.spinAxis[1], object.spinAxis[2]);
        object.Submit();
        glPopMatrix();
    }
}

void Scene::SubmitFlares() const
{
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDisable(GL_CULL_FACE);
    float frame = currentFrame;  // a copy: a submission changes nothing
    for (uint32_t i = 0; i < lightCount && lights; ++i)
        lights[i].DrawFlare(frame);

    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}

static void SubmitClear(const Scene& scene)
{
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    if (scene.clearBackground) {
        const float* c = scene.info.background;
        glClearColor(c[0], c[1], c[2], 1.0f);
        glClearDepth(1000000.0);  // clamped to 1 by GL
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        glClear(GL_DEPTH_BUFFER_BIT);  // keeps what was drawn before
    }
}

int Scene::Draw(PassMode mode)
{
    // The camera is given to GL before the lights' tracks may wrap the frame
    // position again, so each submission follows its own step.
    const bool drawn = Draws(mode);
    if (drawn) {
        SubmitClear(*this);
        ApplyFog();
    }
    ApplyCamera(mode);
    StepLights();
    if (drawn)
        SubmitLights();
    StepShapes();
    if (drawn) {
        SubmitObjects();
        SubmitFlares();
    }
    return 1;
}
