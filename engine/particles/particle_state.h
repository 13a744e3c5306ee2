#pragma once
// What changes in the particle systems while they play (every particle's
// position and phase, the active flag), kept aside and put back: the
// configured state a replay starts from.
#include "particles/particle_system.h"

#include <cstddef>
#include <vector>

struct ParticleSystemState {
    uint8_t active = 0;
    std::vector<Particle> particles;  // whole records: the emitters write position and phase
};

struct ParticleState {
    std::vector<ParticleSystemState> systems;  // in registry order
};

void SaveParticleState(ParticleSystem* const* systems, uint32_t count, ParticleState* state);
// A system whose particle count changed since the save keeps its particles.
void RestoreParticleState(ParticleSystem* const* systems, uint32_t count, const ParticleState& state);
size_t ParticleStateBytes(const ParticleState& state);
