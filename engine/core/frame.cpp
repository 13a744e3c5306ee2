// One complete frame: background layers, scenes, particle systems, layers and
// overlays, with the blur pass around the middle of the frame. Each pass is
// one call into the subsystem that draws it.
#include "core/demo.h"
#include "layers/layer2d.h"
#include "layers/layers.h"
#include "particles/particles.h"
#include "platform/display.h"
#include "platform/pbuffer.h"
#include "render/render.h"

#include <GL/gl.h>

namespace {

// The visible layers of one pass, in registry order (DrawAnimated when
// animated, else Draw).
void DrawLayerPass(Demo& demo, LayerPass pass) { DrawLayers(demo.layers.entries, demo.layers.count, pass); }

// The active particle systems in registry order.
void DrawParticlePass(Demo& demo) { DrawParticleSystems(demo.particleSystems.entries, demo.particleSystems.count); }

// The blur pass needs both the buffer "PBUFFER" and its layer "LPBUFFER"; a
// frame that finds either missing draws without blur.
struct BlurPass {
    PBuffer* buffer = nullptr;
    Layer2D* layer = nullptr;
    bool Active() const { return buffer && layer; }
};

BlurPass FindBlurPass(Demo& demo)
{
    BlurPass blur;
    if (!demo.blurEnabled)
        return blur;
    blur.buffer = demo.FindPBuffer(BLUR_BUFFER_NAME);
    blur.layer = demo.FindLayer(BLUR_LAYER_NAME);
    return blur;
}

void ClearTarget()
{
    glClearColor(0, 0, 0, 1);
    glClearDepth(1000000.0);  // clamped to 1 by GL
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Makes the blur buffer the render target.
void MakeBlurBufferCurrent(BlurPass& blur) { blur.buffer->MakeCurrent(); }

// The blur layer's two uses in a frame: the previous picture laid over the
// buffer (alpha function 6, alpha 0.8), then the buffer added onto the window
// (alpha function 0, alpha 1.0). The layer keeps the second setting.
void SetBlurTrail(Layer2D& layer)
{
    layer.SetAlphaFunc(6);
    layer.SetAlpha(0.8f);
}

void SetBlurOntoWindow(Layer2D& layer)
{
    layer.SetAlphaFunc(0);
    layer.SetAlpha(1.0f);
}

// Lays the previous blurred picture over the buffer, copies the buffer into
// the texture of "LPBUFFER", makes the window current again and draws the
// layer over the whole window. The texture carries the picture on to the next
// blurred frame.
void FinishBlurPass(Demo& demo, BlurPass& blur, bool toWindow)
{
    demo.display->Ortho2D();
    SetBlurTrail(*blur.layer);
    blur.layer->Draw();
    blur.buffer->CopyToTexture(BLUR_LAYER_NAME);
    blur.buffer->window.MakeCurrent();
    demo.display->Ortho2D();
    SetBlurOntoWindow(*blur.layer);
    if (toWindow)
        blur.layer->Draw();
}

}  // namespace

void Demo::DrawFrame() { ComposeFrame(true); }

void Demo::DrawBlurPicture()
{
    if (BlurPassActive())
        ComposeFrame(false);
    else
        AdvanceFrame();
}

void Demo::ComposeFrame(bool toWindow)
{
    if (!display)
        return;  // nothing is open to draw into
    // Only the blur's picture: what would be drawn onto the window changes
    // its state all the same.
    auto windowPass = [&](LayerPass pass) {
        if (toWindow)
            DrawLayerPass(*this, pass);
        else
            AdvanceLayers(layers.entries, layers.count, pass);
    };
    if (toWindow)
        ClearTarget();

    display->Ortho2D();
    windowPass(LayerPass::Background);

    display->Perspective();
    BlurPass blur = FindBlurPass(*this);
    if (blur.Active()) {
        MakeBlurBufferCurrent(blur);
        ClearTarget();
        display->Perspective();  // for the buffer's context
    }

    // The last visible scene's camera stays in force for the particle systems.
    DrawScenes(scenes.entries, scenes.count);

    display->Perspective();
    DrawParticlePass(*this);

    display->Ortho2D();
    DrawLayerPass(*this, LayerPass::Main);

    if (blur.Active())
        FinishBlurPass(*this, blur, toWindow);

    display->Ortho2D();
    windowPass(LayerPass::Overlay);
}

void Demo::AdvanceFrame()
{
    if (!display)
        return;
    AdvanceLayers(layers.entries, layers.count, LayerPass::Background);
    BlurPass blur = FindBlurPass(*this);
    AdvanceScenes(scenes.entries, scenes.count);
    AdvanceParticleSystems(particleSystems.entries, particleSystems.count);
    AdvanceLayers(layers.entries, layers.count, LayerPass::Main);
    if (blur.Active()) {
        SetBlurTrail(*blur.layer);
        SetBlurOntoWindow(*blur.layer);
    }
    AdvanceLayers(layers.entries, layers.count, LayerPass::Overlay);
}

bool Demo::BlurPassActive() { return FindBlurPass(*this).Active(); }
