// LOAD LAYER2D, LOAD LOAD_SCREEN and the SET LAYER2D rows. Positions come top
// down from the window's top edge and are turned into the layers' bottom-up
// coordinates with the display's height.
#include "config/commands.h"
#include "config/config_language.h"
#include "core/demo.h"
#include "layers/layer2d.h"
#include "layers/layers.h"
#include "platform/display.h"

namespace {

// The kind number of a kind word; 0 (no preset) for any other word.
int32_t LayerKindOf(const char* word)
{
    static const char* const kWords[] = {"BOARD", "BACKGROUND", "OVERLAY", "PBUFFER"};
    for (int32_t i = 0; i < 4; ++i)
        if (IsKeyword(word, kWords[i]))
            return LAYER_BOARD + i;
    return 0;
}

// Creates a layer into the registry, which keeps its last slot for the
// blur layer "LPBUFFER". Null, with a message, when there is no room.
Layer2D* CreateConfigLayer(Demo& demo, const ConfigLine& cl, const char* file, int32_t kind, const char* name)
{
    return demo.layers.Add(cl.object, [&] { return CreateLayer(*demo.display, file, kind, name); });
}

LineOutcome KeyAdded(bool added, const ConfigArgs& a)
{
    if (added)
        return LineOutcome::Ran;
    ConfigError(kRefusedKeysFull, a.Text(1));
    return LineOutcome::Refused;
}

float WindowHeight(const Demo& demo) { return demo.display ? float(demo.display->Height()) : 0.0f; }

}  // namespace

LineOutcome RunLoadLayer(Demo& demo, const ConfigArgs& a)
{
    if (!CreateConfigLayer(demo, *a.line, a.Text(1), LayerKindOf(a.Text(2)), a.Text(3)))
        return LineOutcome::Refused;
    return LineOutcome::Ran;
}

LineOutcome RunLoadScreen(Demo& demo, const ConfigArgs& a)
{
    // Drawn and swapped before the next line is read: all later loading
    // happens behind it. The layer stays registered, hidden.
    Layer2D* layer = CreateConfigLayer(demo, *a.line, a.Text(1), LAYER_BACKGROUND, "LOADSCREEN");
    if (!layer)
        return LineOutcome::Refused;
    ShowLoadingScreen(*layer, *demo.display);
    return LineOutcome::Ran;
}

LineOutcome RunSetLayerAlphaFunc(Demo&, const ConfigArgs& a)
{
    a.layer->SetAlphaFunc(a.number[3]);  // its integer part kept in 8 bits, however large
    return LineOutcome::Ran;
}

LineOutcome RunSetLayerAlpha(Demo&, const ConfigArgs& a)
{
    a.layer->SetAlpha(a.number[3]);
    return LineOutcome::Ran;
}

LineOutcome RunSetLayerAlphaAnimation(Demo&, const ConfigArgs& a)
{
    return KeyAdded(a.layer->AddAlphaKey(a.number[3], a.number[4], float(a.integer[5])), a);
}

LineOutcome RunSetLayerMoveAnimation(Demo& demo, const ConfigArgs& a)
{
    const float x = float(a.integer[3]), y = WindowHeight(demo) - float(a.integer[4]);
    return KeyAdded(a.layer->AddMoveKey(x, y, float(a.integer[5])), a);
}

LineOutcome RunSetLayerSize(Demo&, const ConfigArgs& a)
{
    a.layer->SetSize(float(a.integer[3]), float(a.integer[4]));
    return LineOutcome::Ran;
}

LineOutcome RunSetLayerMove(Demo& demo, const ConfigArgs& a)
{
    a.layer->MoveTo(a.number[3], WindowHeight(demo) - a.number[4]);
    return LineOutcome::Ran;
}

LineOutcome RunSetLayerFps(Demo&, const ConfigArgs& a)
{
    a.layer->SetStepInterval(a.number[3]);
    return LineOutcome::Ran;
}

LineOutcome RunSetLayerPBuffer(Demo& demo, const ConfigArgs& a)
{
    if (!demo.FindPBuffer(a.Text(3)))
        return LineOutcome::Ignored;
    // The buffer's own textures are not consulted: the layer binds name 0.
    a.layer->UsePBufferTexture(0);
    return LineOutcome::Ran;
}

LineOutcome RunSetLayerMapRotation(Demo&, const ConfigArgs& a)
{
    a.layer->SetScrollSpeed(a.number[3]);
    return LineOutcome::Ran;
}
