#pragma once
// The particle systems' verbs for the hubs: the PARTICLE events of the
// timeline, the per-frame motion, the particle pass of a frame and release.
#include "platform/pass_mode.h"

#include <cstdint>

class ParticleSystem;
struct ScriptEvent;

// FX_SHOW and FX_HIDE on one system; other codes do nothing.
bool FireParticleEvent(ParticleSystem& system, const ScriptEvent& e);  // false: nothing changed

// Moves the active systems once, in registry order.
void UpdateParticleSystems(ParticleSystem* const* systems, uint32_t count);

// Draws the active systems in registry order, each through its scene's
// camera or, without one, through the view in force (the last scene's).
// Undrawn, the scenes' cameras take their steps and nothing reaches the GL.
void DrawParticleSystems(ParticleSystem* const* systems, uint32_t count, PassMode mode = PassMode::Drawn);

// Releases and destroys a system; null is harmless.
void ReleaseParticleSystem(ParticleSystem* system);
