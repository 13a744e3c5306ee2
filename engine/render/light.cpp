// A scene light: its place on the track and the GL light it drives.
#include "render/frame_wrap.h"
#include "scene/scene.h"

#include <GL/gl.h>

enum : int32_t { LAST_LIGHT_NUMBER = 6 };  // numbers 0..6 drive GL_LIGHT1..GL_LIGHT7

void Light::Sample(float& frame)
{
    if (samples && sampleCount > 0) {
        // Light tracks are not interpolated: the light jumps from sample to sample.
        WrapFrame(frame, sampleCount);
        const LightKey& sample = samples[SampleIndex(frame, sampleCount)];
        key.position[0] = sample.position[0];
        key.position[1] = sample.position[1];
        key.position[2] = sample.position[2];
    }
    key.position[3] = 1.0f;  // every light is positional
}

void Light::Submit() const
{
    if (key.lightNumber < 0 || key.lightNumber > LAST_LIGHT_NUMBER)
        return;
    GLenum light = GLenum(GL_LIGHT1 + key.lightNumber);
    // Given while the modelview holds the camera: positions are in scene coordinates.
    glLightfv(light, GL_POSITION, key.position);
    glLightfv(light, GL_DIFFUSE, key.colour);
    glEnable(light);
}

void Light::Apply(float& frame)
{
    Sample(frame);
    Submit();
}
