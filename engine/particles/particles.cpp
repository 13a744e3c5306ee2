/*
 * Switches particle systems on and off by event, and steps, draws and releases them. The active
 * flag links these: an event sets it, and the update and draw loops pass over null or inactive
 * entries.
 */
#include "particles/particles.h"

#include "particles/particle_system.h"
#include "timeline/script_event.h"

bool FireParticleEvent(ParticleSystem& system, const ScriptEvent& e)
{
    // Hiding stops the motion where it is; showing again goes on from there.
    if (e.fxCode == FX_SHOW)
        system.active = 1;
    else if (e.fxCode == FX_HIDE)
        system.active = 0;
    else
        return false;
    // Reports a recognised code, even when the flag already had that value.
    return true;
}

void UpdateParticleSystems(ParticleSystem* const* systems, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (systems[i] && systems[i]->active)
            systems[i]->Update();
}

void DrawParticleSystems(ParticleSystem* const* systems, uint32_t count, PassMode mode)
{
    for (uint32_t i = 0; i < count; ++i)
        if (systems[i] && systems[i]->active)
            systems[i]->Draw(mode);
}

void ReleaseParticleSystem(ParticleSystem* system)
{
    if (!system)
        return;
    system->Release();
    delete system;
}
