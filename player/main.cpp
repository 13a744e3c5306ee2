// tesmar: plays the production in the working directory. Takes no options.
#include "core/demo.h"

static Demo demo;

int main(int, char**)
{
    Demo::active = &demo;
    demo.Startup();
    demo.RunFrameLoop();
    demo.Shutdown();
    return 0;
}
