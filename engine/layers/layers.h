#pragma once
// The layers' verbs for the hubs: creating a layer for the registry, the
// LAYER events of the timeline, the loading screen, the layer passes of a
// frame and the release at shutdown.
#include "platform/pass_mode.h"

#include <cstdint>

class Display;
class Layer2D;
struct ScriptEvent;

// CreateLayer: a new layer named `name` with the preset of `kind` (1 BOARD,
// 2 BACKGROUND, 3 OVERLAY, 4 PBUFFER; any other kind applies none). Kinds 1
// to 3 load the image `fileName`.
Layer2D* CreateLayer(const Display& display, const char* fileName, int32_t kind, const char* name);

// FX_SHOW, FX_HIDE, FX_RESIZE and FX_RESET_ANIM on one layer; other codes do
// nothing.
bool FireLayerEvent(Layer2D& layer, const ScriptEvent& e);  // false: nothing changed

// The loading screen: the layer drawn once in the 2D projection, whatever its
// visible flag, over what the window holds, and swapped onto the window.
void ShowLoadingScreen(const Layer2D& layer, Display& display);

// Which layers a pass draws, by alpha function: 99 before the scenes, 7
// after everything, any other value in the main pass.
enum class LayerPass { Background, Main, Overlay };
LayerPass PassOfAlphaFunc(int8_t alphaFunc);

// The visible layers of one pass in registry order: DrawAnimated for an
// animated layer, Draw otherwise. The caller sets the 2D projection. Undrawn,
// the animated layers take their steps and nothing reaches the GL.
void DrawLayers(Layer2D* const* layers, uint32_t count, LayerPass pass, PassMode mode = PassMode::Drawn);

// Destroys a layer (no GL texture is released); null is harmless.
void DestroyLayer(Layer2D* layer);
