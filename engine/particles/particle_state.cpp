/*
 * Copies each system's record and particles into a snapshot and writes them back into the live
 * systems later. Slots are matched by index, so both calls need the systems in the same order.
 */
#include "particles/particle_state.h"

#include <algorithm>

void SaveParticleState(ParticleSystem* const* systems, uint32_t count, ParticleState* state)
{
    // Drops any earlier snapshot; a null system keeps its empty slot, so later indices stay
    // aligned.
    state->systems.assign(count, ParticleSystemState());
    for (uint32_t i = 0; i < count; ++i) {
        const ParticleSystem* system = systems[i];
        if (!system)
            continue;
        ParticleSystemState& s = state->systems[i];
        s.system = *system;
        if (system->particles)
            s.particles.assign(system->particles, system->particles + system->particleCount);
    }
}

void RestoreParticleState(ParticleSystem* const* systems, uint32_t count, const ParticleState& state)
{
    for (uint32_t i = 0; i < count && i < state.systems.size(); ++i) {
        ParticleSystem* system = systems[i];
        const ParticleSystemState& s = state.systems[i];
        // The saved pointer is only compared: a match with an equal count means the copies below
        // fit the array and leave the system's owning pointer unchanged.
        if (!system || system->particles != s.system.particles || system->particleCount != s.system.particleCount)
            continue;
        static_cast<ParticleSystemRecord&>(*system) = s.system;
        std::copy(s.particles.begin(), s.particles.end(), system->particles);
    }
}

size_t ParticleStateBytes(const ParticleState& state)
{
    size_t bytes = sizeof state + state.systems.capacity() * sizeof(ParticleSystemState);
    for (const ParticleSystemState& s : state.systems)
        bytes += s.particles.capacity() * sizeof(Particle);
    return bytes;
}
