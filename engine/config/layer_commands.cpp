// LOAD LAYER2D, LOAD LOAD_SCREEN and the SET LAYER2D rows. Positions come top
// down from the window's top edge and are turned into the layers' bottom-up
// coordinates with the display's height.
#include "config/commands.h"
#include "config/config_line.h"
#include "core/demo.h"
#include "layers/layer2d.h"
#include "layers/layers.h"
#include "platform/display.h"

#include <climits>
#include <cfloat>
#include <cmath>
#include <cstdlib>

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

// atoi with the out-of-range cases defined: clamped to the int range.
int IntArg(const char* text)
{
    long v = strtol(text, nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return int(v);
}

// atof as a float; a value beyond the float range becomes an infinity
// (a plain conversion of it would be undefined).
float FloatOf(const char* text)
{
    double v = atof(text);
    if (v > FLT_MAX)
        return INFINITY;
    if (v < -FLT_MAX)
        return -INFINITY;
    return float(v);
}

// Arguments first .. first + count - 1 as floats. False, with a message, when
// one is not a finite float (nan, inf, 1e39): it would reach the GL as a
// coordinate or a colour.
bool FloatArgs(const ConfigLine& cl, int first, int count, float* out)
{
    for (int i = 0; i < count; ++i) {
        out[i] = FloatOf(cl.Arg(first + i));
        if (!std::isfinite(out[i])) {
            ConfigError("not a finite number, line ignored", cl.Arg(first + i));
            return false;
        }
    }
    return true;
}

// Creates a layer into the registry, which keeps its last slot for the
// blur layer "LPBUFFER". Null, with a message, when there is no room.
Layer2D* CreateConfigLayer(Demo& demo, const ConfigLine& cl, const char* file, int32_t kind, const char* name)
{
    return demo.layers.Add(cl.object, [&] { return CreateLayer(*demo.display, file, kind, name); });
}

void RefuseKey(const ConfigLine& cl)
{
    ConfigError("no room for more keys of this kind (at most 30 a layer), line ignored", cl.Arg(1));
}

}  // namespace

void RunLoadLayer(Demo& demo, const ConfigLine& cl)
{
    if (IsKeyword(cl.object, "LOAD_SCREEN")) {
        // Drawn and swapped before the next line is read: all later loading
        // happens behind it. The layer stays registered, hidden.
        if (Layer2D* layer = CreateConfigLayer(demo, cl, cl.Arg(1), LAYER_BACKGROUND, "LOADSCREEN"))
            ShowLoadingScreen(*layer, *demo.display);
        return;
    }
    CreateConfigLayer(demo, cl, cl.Arg(1), LayerKindOf(cl.Arg(2)), cl.Arg(3));
}

void RunSetLayer(Demo& demo, const ConfigLine& cl)
{
    Layer2D* layer = demo.FindLayer(cl.Arg(1));
    if (!layer)
        return;
    const char* attribute = cl.Arg(2);
    const float h = demo.display ? float(demo.display->Height()) : 0.0f;
    float v[3];
    if (IsKeyword(attribute, "ALPHA_FUNC")) {
        // Its integer part kept in 8 bits, however large.
        if (FloatArgs(cl, 3, 1, v))
            layer->SetAlphaFunc(v[0]);
    } else if (IsKeyword(attribute, "ALPHA")) {
        if (FloatArgs(cl, 3, 1, v))
            layer->SetAlpha(v[0]);
    } else if (IsKeyword(attribute, "ALPHA_ANIMATION")) {
        if (FloatArgs(cl, 3, 2, v) && !layer->AddAlphaKey(v[0], v[1], float(IntArg(cl.Arg(5)))))
            RefuseKey(cl);
    } else if (IsKeyword(attribute, "MOVE_ANIMATION")) {
        float x = float(IntArg(cl.Arg(3))), y = h - float(IntArg(cl.Arg(4)));
        if (!layer->AddMoveKey(x, y, float(IntArg(cl.Arg(5)))))
            RefuseKey(cl);
    } else if (IsKeyword(attribute, "SIZE")) {
        layer->SetSize(float(IntArg(cl.Arg(3))), float(IntArg(cl.Arg(4))));
    } else if (IsKeyword(attribute, "MOVE")) {
        if (FloatArgs(cl, 3, 2, v))
            layer->MoveTo(v[0], h - v[1]);
    } else if (IsKeyword(attribute, "FPS")) {
        if (FloatArgs(cl, 3, 1, v))
            layer->SetStepInterval(v[0]);
    } else if (IsKeyword(attribute, "MAP_ROTATION")) {
        if (FloatArgs(cl, 3, 1, v))
            layer->SetScrollSpeed(v[0]);
    } else if (IsKeyword(attribute, "PBUFFER")) {
        // The buffer's own textures are not consulted: the layer binds name 0.
        if (demo.FindPBuffer(cl.Arg(3)))
            layer->UsePBufferTexture(0);
    }
}
