// Procedural vertex effects run at the start of every draw of an object whose
// deformFlags are set: each draw restores the saved shape and applies the
// active effects in a fixed order. Runs every frame: no allocation, and the
// recomputed normals go through the face-normal lists built at load time.
#include "render/deform.h"
#include "scene/scene.h"

#include <algorithm>
#include <cmath>

namespace {

const double kDegToRad = 0.0174532925;
// Flap dead zone, compared in single precision like the positions.
const float kFlapDeadZone = 0.07f;

struct Params {
    double phase, offset, frequency, amplitude;
};

// Wave displacement along the normal for a wave argument t.
inline double WaveDistance(const Params& p, double t)
{
    return p.amplitude * std::cos((t + p.phase + p.offset) * p.frequency * kDegToRad);
}

// Twist angle in radians for the coordinate t along the twist axis.
inline double TwistAngle(const Params& p, double t)
{
    return std::cos((t + p.phase + p.offset) * p.frequency * kDegToRad) * p.amplitude * kDegToRad;
}

inline void MoveAlongNormal(MeshVertex& v, double d)
{
    for (int a = 0; a < 3; ++a)
        v.position[a] = float(double(v.position[a]) + double(v.normal[a]) * d);
}

// Rotates the pair (position[i], position[j]) by the angle a.
inline void Rotate(MeshVertex& v, int i, int j, double a)
{
    double ci = v.position[i], cj = v.position[j];
    double cosA = std::cos(a), sinA = std::sin(a);
    v.position[i] = float(ci * cosA - cj * sinA);
    v.position[j] = float(ci * sinA + cj * cosA);
}

}  // namespace

const DeformEffect kDeformEffects[10] = {
    {DEFORM_WAVE_BY_POSITION, "a wave along the normals by position"},
    {DEFORM_WAVE_RADIAL, "a wave along the normals by distance from the centre"},
    {DEFORM_WAVE_BY_NORMAL, "a wave along the normals by the normal"},
    {DEFORM_TWIST_X, "a twist about x"},
    {DEFORM_TWIST_Y, "a twist about y"},
    {DEFORM_TWIST_Z, "a twist about z"},
    {DEFORM_PUSH_X, "a push along x"},
    {DEFORM_PUSH_Y, "a push along y"},
    {DEFORM_PUSH_Z, "a push along z"},
    {DEFORM_FLAP, "a flap"},
};

void GeomObject::Deform()
{
    if (!vertices)
        return;
    MeshVertex* begin = vertices;
    MeshVertex* end = vertices + vertexCount;
    if (verticesSaved && savedVertices)
        std::copy_n(savedVertices, vertexCount, vertices);

    const Params p = {double(deformPhase), deformOffset, deformFrequency, deformAmplitude};
    const uint32_t flags = deformFlags;

    if (flags & DEFORM_WAVE_BY_POSITION)
        for (MeshVertex* v = begin; v != end; ++v)
            MoveAlongNormal(*v, WaveDistance(p, double(v->position[0]) + v->position[1] + v->position[2]));
    if (flags & DEFORM_WAVE_RADIAL)
        for (MeshVertex* v = begin; v != end; ++v) {
            double x = v->position[0], y = v->position[1], z = v->position[2];
            MoveAlongNormal(*v, WaveDistance(p, std::sqrt(x * x + y * y + z * z)));
        }
    if (flags & DEFORM_WAVE_BY_NORMAL) {
        ComputeFaceNormals();
        AverageVertexNormals();
        for (MeshVertex* v = begin; v != end; ++v)
            MoveAlongNormal(*v, WaveDistance(p, double(v->normal[0]) + v->normal[1] + v->normal[2]));
    }
    if (flags & DEFORM_TWIST_X)
        for (MeshVertex* v = begin; v != end; ++v)
            Rotate(*v, 1, 2, TwistAngle(p, v->position[0]));
    if (flags & DEFORM_TWIST_Y)
        for (MeshVertex* v = begin; v != end; ++v)
            Rotate(*v, 0, 2, TwistAngle(p, v->position[1]));
    if (flags & DEFORM_TWIST_Z)
        for (MeshVertex* v = begin; v != end; ++v)
            Rotate(*v, 0, 1, TwistAngle(p, v->position[2]));
    for (int a = 0; a < 3; ++a) {
        if (!(flags & (DEFORM_PUSH_X << a)))
            continue;
        for (MeshVertex* v = begin; v != end; ++v)
            v->position[a] = float(double(v->position[a]) + double(v->normal[a]) * p.frequency);
    }
    if (flags & DEFORM_FLAP) {
        // The shared up-and-down term depends only on the phase; worked in
        // double like every other angle, so a large phase cannot overflow.
        const double phase = deformPhase;
        const double lift = (std::cos(phase * 8.0f * kDegToRad) + std::sin(phase * 4.0f * kDegToRad)) / 5.0;
        for (MeshVertex* v = begin; v != end; ++v) {
            float x = v->position[0];
            double a = 0.0;
            if (x > kFlapDeadZone)
                a = TwistAngle(p, x);
            else if (x < -kFlapDeadZone)
                a = -TwistAngle(p, x);
            Rotate(*v, 0, 1, a);
            v->position[1] = float(double(v->position[1]) + lift);
        }
    }

    deformPhase = float(double(deformPhase) + deformStep);
}
