// LOAD LAYER2D, LOAD LOAD_SCREEN and the SET LAYER2D rows.
#include "config/commands.h"
#include "config/config_line.h"
#include "core/demo.h"

void RunLoadLayer(Demo& demo, const ConfigLine& cl)
{
    // The last slot is kept for the blur layer "LPBUFFER".
    if (RegistryFull(demo.layerCount, MAX_LAYERS - 1, "layers", cl.object))
        return;
    // Recognised; takes effect when the layers land.
}

void RunSetLayer(Demo& demo, const ConfigLine& cl)
{
    // Recognised; takes effect when the layers land.
}
