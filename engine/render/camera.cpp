// A camera's view and field of view at a frame position of its track.
#include "render/frame_wrap.h"
#include "scene/scene.h"

#include <GL/gl.h>
#include <GL/glu.h>

static bool HasTrack(const Camera& camera) { return camera.samples && camera.sampleCount > 0; }

float Camera::FieldOfViewAt(float& frame) const
{
    if (!HasTrack(*this))
        return key.fieldOfView;
    WrapFrame(frame, sampleCount);
    uint32_t i0 = SampleIndex(frame, sampleCount);
    uint32_t i1 = NextSample(i0, sampleCount);
    float t = frame - float(i0);
    float a = samples[i0].fieldOfView;
    float b = samples[i1].fieldOfView;
    return a + t * (b - a);  // no threshold: the angle always follows the position between samples
}

void Camera::Apply(float& frame) const
{
    CameraKey view = key;
    if (HasTrack(*this)) {
        WrapFrame(frame, sampleCount);
        uint32_t i0 = SampleIndex(frame, sampleCount);
        uint32_t i1 = NextSample(i0, sampleCount);
        float t = frame - float(i0);
        view = samples[i0];
        // Within a tenth of a frame past a sample the camera sits on it.
        if (t > 0.1f) {
            const CameraKey& next = samples[i1];
            for (int k = 0; k < 3; ++k) {
                view.position[k] += t * (next.position[k] - view.position[k]);
                view.target[k] += t * (next.target[k] - view.target[k]);
            }
        }
    }
    glLoadIdentity();
    glRotatef(roll, 0.0f, 0.0f, 1.0f);
    gluLookAt(view.position[0], view.position[1], view.position[2], view.target[0], view.target[1], view.target[2],
              0.0, 1.0, 0.0);
}
