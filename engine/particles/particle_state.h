#pragma once
// What the particle systems hold while they play, kept aside and put back:
// the configured state a replay starts from. Each system is kept whole (its
// record and every particle), so a field added to either is kept with the
// rest.
#include "particles/particle_system.h"

#include <cstddef>
#include <vector>

struct ParticleSystemState {
    ParticleSystemRecord system;
    std::vector<Particle> particles;
};

struct ParticleState {
    std::vector<ParticleSystemState> systems;  // in registry order
};

void SaveParticleState(ParticleSystem* const* systems, uint32_t count, ParticleState* state);
// A system whose particles were made again since the save is left as it is.
void RestoreParticleState(ParticleSystem* const* systems, uint32_t count, const ParticleState& state);
size_t ParticleStateBytes(const ParticleState& state);
