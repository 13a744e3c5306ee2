// LOAD ESCENA_ASE, LOAD ESCENA_BIN and the SET ESCENA rows.
#include "config/commands.h"
#include "config/config_line.h"
#include "core/demo.h"
#include "scene/scene.h"

#include <cstdlib>

void RunLoadScene(Demo& demo, const ConfigLine& cl)
{
    if (IsKeyword(cl.object, "ESCENA_ASE"))
        demo.LoadAseScene(cl.Arg(1), cl.Arg(2));
    else if (IsKeyword(cl.object, "ESCENA_BIN"))
        demo.LoadBinScene(cl.Arg(1), cl.Arg(2));
}

// The scene must already be registered by an earlier LOAD line, since an unknown name drops the
// row without a message.
void RunSetScene(Demo& demo, const ConfigLine& cl)
{
    Scene* scene = demo.FindScene(cl.Arg(1));
    if (!scene)
        return;
    const char* attribute = cl.Arg(2);
    if (IsKeyword(attribute, "FOG")) {
        // The present info is copied, edited and set back whole, so fields not named here, the
        // scene's name among them, keep their values.
        SceneInfo info = scene->GetInfo();
        info.fogEnabled = 1;
        info.fogStart = float(atof(cl.Arg(3)));
        info.fogEnd = float(atof(cl.Arg(4)));
        info.fogDensity = float(atof(cl.Arg(5)));
        info.fogColour[0] = float(atof(cl.Arg(6)));
        info.fogColour[1] = float(atof(cl.Arg(7)));
        info.fogColour[2] = float(atof(cl.Arg(8)));
        scene->SetInfo(info);
    } else if (IsKeyword(attribute, "PBUFFER")) {
        // Finds buffers registered by earlier lines; with no match, null is passed on to the
        // scene.
        scene->SetPBuffer(demo.FindPBuffer(cl.Arg(3)));
    } else if (IsKeyword(attribute, "CLEAR")) {
        // A word other than YES turns clearing off.
        scene->SetClearBackground(IsKeyword(cl.Arg(3), "YES"));
    }
}
