// LOAD PBUFFER.
#include "config/commands.h"
#include "config/config_line.h"
#include "core/demo.h"

void RunLoadPBuffer(Demo& demo, const ConfigLine& cl)
{
    // The last slot is kept for the blur buffer "PBUFFER".
    if (RegistryFull(demo.pbufferCount, MAX_PBUFFERS - 1, "off-screen buffers", cl.object))
        return;
    // Recognised; takes effect when the off-screen buffers land.
}
