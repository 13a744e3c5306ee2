#pragma once
// The particle systems' verbs for the hubs: the PARTICLE events of the
// timeline, the per-frame motion, the particle pass of a frame and release.
#include <cstdint>

class ParticleSystem;
struct ScriptEvent;

// FX_SHOW and FX_HIDE on one system; other codes do nothing.
bool FireParticleEvent(ParticleSystem& system, const ScriptEvent& e);  // false: nothing changed

// Moves the active systems once, in registry order.
void UpdateParticleSystems(ParticleSystem* const* systems, uint32_t count);

// Draws the active systems in registry order, each through its scene's
// camera or, without one, through the view in force (the last scene's).
void DrawParticleSystems(ParticleSystem* const* systems, uint32_t count);

// What DrawParticleSystems changes (the scenes' cameras it applies), without
// drawing.
void AdvanceParticleSystems(ParticleSystem* const* systems, uint32_t count);

// Releases and destroys a system; null is harmless.
void ReleaseParticleSystem(ParticleSystem* system);
