// tesmar: plays the production in the working directory. Takes no options.
#include "config/config.h"
#include "core/demo.h"

static Demo demo;

int main(int, char**)
{
    Demo::active = &demo;
    StartDemo(demo);
    demo.RunFrameLoop();
    demo.Shutdown();
    return 0;
}
