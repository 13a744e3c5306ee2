// LOAD PBUFFER.
#include "config/commands.h"
#include "config/config_line.h"
#include "core/demo.h"
#include "platform/pbuffer.h"

#include <cstdlib>

void RunLoadPBuffer(Demo& demo, const ConfigLine& cl)
{
    // The last slot is kept for the blur buffer "PBUFFER".
    if (RegistryFull(demo.pbufferCount, MAX_PBUFFERS - 1, "off-screen buffers", cl.object))
        return;
    if (const char* refused = demo.RefusedPixels(atoi(cl.Arg(2)), atoi(cl.Arg(3)), false)) {
        ConfigError(refused, cl.object);
        return;
    }
    demo.AddPBuffer(atoi(cl.Arg(2)), atoi(cl.Arg(3)), PBUFFER_DEPTH, cl.Arg(1));
}
