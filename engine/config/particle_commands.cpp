// LOAD PARTICULAS and SET PARTICULAS.
#include "config/commands.h"
#include "config/config_line.h"
#include "core/demo.h"

void RunLoadParticles(Demo& demo, const ConfigLine& cl)
{
    if (RegistryFull(demo.particleSystemCount, MAX_PARTICLE_SYSTEMS, "particle systems", cl.object))
        return;
    // Recognised; takes effect when the particle systems land.
}

void RunSetParticles(Demo& demo, const ConfigLine& cl)
{
    // Recognised; takes effect when the particle systems land.
}
