// LOAD PBUFFER.
#include "config/commands.h"
#include "config/config_language.h"
#include "core/demo.h"
#include "platform/pbuffer.h"

LineOutcome RunLoadPBuffer(Demo& demo, const ConfigArgs& a)
{
    // Refused, with a message, when the registry has no room (its last slot
    // is the blur buffer's).
    if (!demo.AddPBuffer(a.integer[2], a.integer[3], PBUFFER_DEPTH, a.Text(1)))
        return LineOutcome::Refused;
    return LineOutcome::Ran;
}
