// The emitters: one closed path per kind, stepped once per update (per frame,
// not per unit of time). The position comes from the phase before the phase
// advances; a phase that reached its bound restarts at 0 without its step.
#include "particles/particle_system.h"

#include <cmath>

namespace {

// Degrees become radians by 3.1415 / 180 (3.1415, not pi: the effects were
// tuned with it), multiplied in left to right as written.
const double kNearPi = 3.1415;

void UpdateHelix(Particle* particles, uint32_t count, float radius)
{
    for (uint32_t i = 0; i < count; ++i) {
        Particle& p = particles[i];
        double a = double(6.0f * p.phase) * kNearPi / 180;
        p.position[0] = float(std::sin(a) * radius);
        p.position[1] = 2 * p.phase - radius;
        p.position[2] = float(std::cos(a) * radius + p.offsetZ);
        if (p.phase >= radius)
            p.phase = 0;
        else
            p.phase += p.speed;
    }
}

void UpdateRing(Particle* particles, uint32_t count, float radius)
{
    if (count == 0)
        return;
    const float centre[3] = {particles[0].base[0], particles[0].base[1], particles[0].base[2]};
    for (uint32_t i = 0; i < count; ++i) {
        Particle& p = particles[i];
        double a = p.phase * kNearPi / 180;
        p.position[0] = float(std::sin(a) * radius + centre[0]);
        p.position[1] = centre[1];
        p.position[2] = float(std::cos(a) * radius + centre[2]);
        if (p.phase >= 360.0f)
            p.phase = 0;
        else
            p.phase += p.speed;
    }
}

void UpdateColumn(Particle* particles, uint32_t count, float radius)
{
    for (uint32_t i = 0; i < count; ++i) {
        Particle& p = particles[i];
        p.position[1] = p.base[1] + p.phase;
        if (p.phase >= radius)
            p.phase = 0;
        else
            p.phase += p.speed;
    }
}

void UpdateFall(Particle* particles, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        Particle& p = particles[i];
        if (p.position[1] > 0)
            p.position[1] -= p.speed;
        else
            p.position[1] = p.phase;  // the restart height
    }
}

}  // namespace

void ParticleSystem::Update()
{
    if (!particles)
        return;
    switch (kind) {
    case EMITTER_HELIX:
        UpdateHelix(particles, particleCount, radius);
        break;
    case EMITTER_RING:
        UpdateRing(particles, particleCount, radius);
        break;
    case EMITTER_COLUMN:
        UpdateColumn(particles, particleCount, radius);
        break;
    case EMITTER_FALL:
        UpdateFall(particles, particleCount);
        break;
    default:
        break;  // still
    }
}
