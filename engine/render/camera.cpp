// A camera's view and field of view at a frame position of its track.
#include "render/frame_wrap.h"
#include "scene/scene.h"

#include <GL/gl.h>
#include <GL/glu.h>

static bool HasTrack(const Camera& camera) { return camera.samples && camera.sampleCount > 0; }

// The two samples a frame position lies between and how far past the first.
struct TrackPoint {
    uint32_t index, next;
    float t;
};

// Finds a frame position on the track, wrapping a copy of it: on a position
// the state step has wrapped, the same place.
static TrackPoint Locate(float frame, uint32_t count)
{
    WrapFrame(frame, count);
    uint32_t index = SampleIndex(frame, count);
    return {index, NextSample(index, count), frame - float(index)};
}

void Camera::WrapOnTrack(float& frame) const
{
    if (HasTrack(*this))
        WrapFrame(frame, sampleCount);
}

float Camera::FieldOfViewAt(float frame) const
{
    if (!HasTrack(*this))
        return key.fieldOfView;
    TrackPoint at = Locate(frame, sampleCount);
    float a = samples[at.index].fieldOfView;
    float b = samples[at.next].fieldOfView;
    return a + at.t * (b - a);  // no threshold: the angle always follows the position between samples
}

CameraKey Camera::ViewAt(float frame) const
{
    CameraKey view = key;
    if (HasTrack(*this)) {
        TrackPoint at = Locate(frame, sampleCount);
        view = samples[at.index];
        // Within a tenth of a frame past a sample the camera sits on it.
        if (at.t > 0.1f) {
            const CameraKey& next = samples[at.next];
            for (int k = 0; k < 3; ++k) {
                view.position[k] += at.t * (next.position[k] - view.position[k]);
                view.target[k] += at.t * (next.target[k] - view.target[k]);
            }
        }
    }
    return view;
}

void Camera::Apply(float frame) const
{
    CameraKey view = ViewAt(frame);
    glLoadIdentity();
    glRotatef(roll, 0.0f, 0.0f, 1.0f);
    gluLookAt(view.position[0], view.position[1], view.position[2], view.target[0], view.target[1], view.target[2],
              0.0, 1.0, 0.0);
}
