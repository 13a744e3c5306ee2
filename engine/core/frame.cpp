// One complete frame: background layers, scenes, particle systems, layers and
// overlays, with the blur pass around the middle of the frame. Each pass is
// one call into the subsystem that draws it, in the frame's mode: the same
// sequence whether the frame is drawn, drawn into the blur buffer alone or
// not drawn, so a frame replayed unseen changes what a drawn one changes.
#include "core/demo.h"
#include "layers/layer2d.h"
#include "layers/layers.h"
#include "particles/particles.h"
#include "platform/display.h"
#include "platform/pbuffer.h"
#include "render/render.h"

#include <GL/gl.h>

namespace {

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

// Where the frame goes: the window, or an off-screen frame.
void MakeTargetCurrent(const BlurPass& blur, const PBuffer* target)
{
    if (target)
        target->MakeCurrent();
    else
        blur.buffer->window.MakeCurrent();
}

// Lays the previous blurred picture over the buffer, copies the buffer into
// the texture of "LPBUFFER", makes the target current again and draws the
// layer over the whole of it. The texture carries the picture on to the next
// blurred frame. `inBuffer` is the mode of the passes drawn into the buffer,
// `onTarget` that of the passes drawn onto the target.
void FinishBlurPass(Demo& demo, BlurPass& blur, PassMode inBuffer, PassMode onTarget, const PBuffer* target)
{
    SetBlurTrail(*blur.layer);
    if (Draws(inBuffer)) {
        demo.display->Ortho2D();
        blur.layer->Draw();
        blur.buffer->CopyToTexture(BLUR_LAYER_NAME);
        MakeTargetCurrent(blur, target);
    }
    SetBlurOntoWindow(*blur.layer);
    if (Draws(onTarget)) {
        demo.display->Ortho2D();
        blur.layer->Draw();
    }
}

}  // namespace

void Demo::DrawFrame() { ComposeFrame(FrameMode::Drawn); }

void Demo::ComposeFrame(FrameMode mode, const PBuffer* target)
{
    if (!display)
        return;  // nothing is open to draw into
    BlurPass blur = FindBlurPass(*this);
    // The passes drawn onto the target (the background, the blurred picture,
    // the overlays) and those the blur sends through its buffer.
    const PassMode onTarget = mode == FrameMode::Drawn ? PassMode::Drawn : PassMode::Undrawn;
    const PassMode middle = blur.Active() && mode == FrameMode::BlurOnly ? PassMode::Drawn : onTarget;

    if (Draws(onTarget)) {
        if (target)
            target->MakeCurrent();
        ClearTarget();
        display->Ortho2D();
    }
    DrawLayers(layers.entries, layers.count, LayerPass::Background, onTarget);

    if (Draws(onTarget))
        display->Perspective();
    if (blur.Active() && Draws(middle)) {
        blur.buffer->MakeCurrent();
        ClearTarget();
        display->Perspective();  // for the buffer's context
    }

    // The last visible scene's camera stays in force for the particle systems.
    DrawScenes(scenes.entries, scenes.count, middle);

    if (Draws(middle))
        display->Perspective();
    DrawParticleSystems(particleSystems.entries, particleSystems.count, middle);

    if (Draws(middle))
        display->Ortho2D();
    DrawLayers(layers.entries, layers.count, LayerPass::Main, middle);

    if (blur.Active())
        FinishBlurPass(*this, blur, middle, onTarget, target);

    if (Draws(onTarget))
        display->Ortho2D();
    DrawLayers(layers.entries, layers.count, LayerPass::Overlay, onTarget);
}

bool Demo::BlurPassActive() { return FindBlurPass(*this).Active(); }
