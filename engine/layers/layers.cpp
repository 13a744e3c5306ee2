// The layers' side of the hubs: creation, events, the
// loading screen, the layer passes and the release.
#include "layers/layers.h"

#include "layers/layer2d.h"
#include "platform/display.h"
#include "timeline/script_event.h"

// Makes layers, applies timeline events to them and draws them one pass at a time. A new layer
// starts hidden, and DrawLayers picks from the caller's array by visible flag and alpha function.
// Drawing also steps the animations, so a hidden layer's keys stand still until it is shown.
Layer2D* CreateLayer(const Display& display, const char* fileName, int32_t kind, const char* name)
{
    Layer2D* layer = new Layer2D();
    layer->SetName(name);
    layer->ApplyPreset(kind, fileName, display);
    return layer;
}

bool FireLayerEvent(Layer2D& layer, const ScriptEvent& e)
{
    switch (e.fxCode) {
    case FX_SHOW:
        layer.SetVisible(true);
        return true;
    case FX_HIDE:
        layer.SetVisible(false);
        return true;
    case FX_RESIZE:
        // The parameters are factors about the layer's centre, not pixels: 1 and 1 give the
        // unscaled rectangle.
        layer.SetScale(e.params[0], e.params[1]);
        return true;
    case FX_RESET_ANIM:
        // Keys rewind but the rectangle does not, so a move replays from where the layer now
        // stands.
        layer.ResetAnimations();
        return true;
    default:
        return false;
    }
}

void ShowLoadingScreen(const Layer2D& layer, Display& display)
{
    display.Ortho2D();
    layer.Draw();
    Display::SwapBuffers();
}

LayerPass PassOfAlphaFunc(int8_t alphaFunc)
{
    return alphaFunc == ALPHA_FUNC_BACKGROUND ? LayerPass::Background
           : alphaFunc == ALPHA_FUNC_OVERLAY  ? LayerPass::Overlay
                                              : LayerPass::Main;
}

static bool InPass(int8_t alphaFunc, LayerPass pass) { return PassOfAlphaFunc(alphaFunc) == pass; }

// The visible layers of one pass in registry order.
template <typename Visit>
static void ForEachInPass(Layer2D* const* layers, uint32_t count, LayerPass pass, Visit visit)
{
    for (uint32_t i = 0; i < count; ++i) {
        Layer2D* layer = layers[i];
        if (layer->visible && InPass(layer->alphaFunc, pass))
            visit(*layer);
    }
}

void DrawLayers(Layer2D* const* layers, uint32_t count, LayerPass pass, PassMode mode)
{
    ForEachInPass(layers, count, pass, [mode](Layer2D& layer) {
        // IsAnimated stays true after the last key. Testing IsAnimating here would send a finished
        // layer to Draw and make it reappear.
        if (layer.IsAnimated())
            layer.DrawAnimated(mode);
        else if (Draws(mode))
            layer.Draw();
    });
}

void DestroyLayer(Layer2D* layer) { delete layer; }
