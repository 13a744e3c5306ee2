// LOAD PARTICULAS and SET PARTICULAS.
#include "config/commands.h"
#include "config/config_line.h"
#include "core/demo.h"
#include "particles/particle_system.h"

void RunLoadParticles(Demo& demo, const ConfigLine& cl)
{
    // A file that cannot be read whole still gives a registered system (with
    // what the file backs), so the events naming it stay harmless.
    demo.particleSystems.Add(cl.object, [&] { return ParticleSystem::Load(cl.Arg(1), cl.Arg(2)); });
}

void RunSetParticles(Demo& demo, const ConfigLine& cl)
{
    ParticleSystem* system = demo.FindParticleSystem(cl.Arg(1));
    if (!system)
        return;
    if (IsKeyword(cl.Arg(2), "ESCENA"))
        system->scene = demo.FindScene(cl.Arg(3));  // null when no scene has that name
}
