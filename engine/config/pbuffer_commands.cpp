// LOAD PBUFFER.
#include "config/commands.h"
#include "config/config_language.h"
#include "core/demo.h"
#include "platform/pbuffer.h"

LineOutcome RunLoadPBuffer(Demo& demo, const ConfigArgs& a)
{
    // The last slot is kept for the blur buffer "PBUFFER".
    if (RegistryFull(demo.pbufferCount, MAX_PBUFFERS - 1, "off-screen buffers", a.line->object))
        return LineOutcome::Refused;
    demo.AddPBuffer(a.integer[2], a.integer[3], PBUFFER_DEPTH, a.Text(1));
    return LineOutcome::Ran;
}
