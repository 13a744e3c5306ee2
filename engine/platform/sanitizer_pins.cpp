// Sanitizer builds only. Mesa loads its DRI driver with dlopen and unloads it
// when the GL context goes away; leaks inside it are then reported against an
// "<unknown module>" that no suppression can name. Loading the driver once
// with RTLD_NODELETE keeps it mapped to the end, so its own leaks stay
// attributed to swrast_dri.so and are suppressed by scripts/lsan.supp.
#include "platform/sanitizer_pins.h"

#ifdef TESMAR_SANITIZE
#include <dlfcn.h>
#endif

void PinLibrariesForLeakReports()
{
#ifdef TESMAR_SANITIZE
    static bool pinned = false;
    if (pinned)
        return;
    pinned = true;
    {
        static const char* const paths[] = {
            "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
            "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so",
            "/usr/lib/dri/swrast_dri.so",
        };
        for (const char* p : paths)
            if (dlopen(p, RTLD_LAZY | RTLD_NODELETE))
                break;
    }
#endif
}
