// LOAD ESCENA_ASE, LOAD ESCENA_BIN and the SET ESCENA rows.
#include "config/commands.h"
#include "config/config_language.h"
#include "core/demo.h"
#include "scene/scene.h"

LineOutcome RunLoadAseScene(Demo& demo, const ConfigArgs& a)
{
    // The returned scene count is dropped, so this row reports Ran whatever the load gives.
    demo.LoadAseScene(a.Text(1), a.Text(2));
    return LineOutcome::Ran;
}

LineOutcome RunLoadBinScene(Demo& demo, const ConfigArgs& a)
{
    demo.LoadBinScene(a.Text(1), a.Text(2));
    return LineOutcome::Ran;
}

LineOutcome RunSetSceneFog(Demo&, const ConfigArgs& a)
{
    // Edits a copy of the current info, so what is not fog keeps its value.
    SceneInfo info = a.scene->GetInfo();
    info.fogEnabled = 1;
    info.fogStart = a.number[3];
    info.fogEnd = a.number[4];
    info.fogDensity = a.number[5];
    info.fogColour[0] = a.number[6];
    info.fogColour[1] = a.number[7];
    info.fogColour[2] = a.number[8];
    a.scene->SetInfo(info);
    return LineOutcome::Ran;
}

LineOutcome RunSetScenePBuffer(Demo& demo, const ConfigArgs& a)
{
    // An unknown name passes null on and still counts as Ran, where the layer row returns Ignored.
    a.scene->SetPBuffer(demo.FindPBuffer(a.Text(3)));
    return LineOutcome::Ran;
}

LineOutcome RunSetSceneClear(Demo&, const ConfigArgs& a)
{
    // Any other word, NO included, passes false.
    a.scene->SetClearBackground(IsKeyword(a.Text(3), "YES"));
    return LineOutcome::Ran;
}
