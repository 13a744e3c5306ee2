// tesmar: plays the production in the working directory. Takes no options.
#include "config/config.h"
#include "core/demo.h"
#include "platform/stop_signals.h"

static Demo demo;

int main(int, char**)
{
    InstallStopSignals();
    Demo::active = &demo;
    StartDemo(demo);
    demo.RunFrameLoop();
    demo.Shutdown();
    return StatusAfterStop(0);
}
