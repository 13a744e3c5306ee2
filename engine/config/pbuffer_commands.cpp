// LOAD PBUFFER.
#include "config/commands.h"
#include "config/config_line.h"
#include "core/demo.h"
#include "platform/pbuffer.h"

#include <cstdlib>

void RunLoadPBuffer(Demo& demo, const ConfigLine& cl)
{
    // Refused, with a message, when the registry has no room (its last slot
    // is the blur buffer's).
    demo.AddPBuffer(atoi(cl.Arg(2)), atoi(cl.Arg(3)), PBUFFER_DEPTH, cl.Arg(1));
}
