// LOAD PARTICULAS and SET PARTICULAS.
#include "config/commands.h"
#include "config/config_language.h"
#include "core/demo.h"
#include "particles/particle_system.h"

LineOutcome RunLoadParticles(Demo& demo, const ConfigArgs& a)
{
    // A file that cannot be read whole still gives a registered system (with
    // what the file backs), so the events naming it stay harmless.
    if (!demo.particleSystems.Add(a.line->object, [&] { return ParticleSystem::Load(a.Text(1), a.Text(2), &demo.readBudget); }))
        return LineOutcome::Refused;
    return LineOutcome::Ran;
}

LineOutcome RunSetParticlesScene(Demo& demo, const ConfigArgs& a)
{
    a.particleSystem->scene = demo.FindScene(a.Text(3));  // null when no scene has that name
    return LineOutcome::Ran;
}
