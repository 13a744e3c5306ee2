// The warm-up after loading: one frame composed with everything shown and
// the blur on, and the font printed, all drawn into a scissor box of nothing
// in each context they use, then the production and the GL state put back.
// The GL prepares what each pass's state needs (the programs of every
// combination, the blur buffer's context, its copy) here, while loading,
// instead of in the first frame that meets it during playback.
#include "core/demo.h"

#include "core/demo_state.h"
#include "layers/font.h"
#include "layers/layer2d.h"
#include "layers/layers.h"
#include "particles/particles.h"
#include "platform/pbuffer.h"
#include "render/gl_context.h"
#include "render/render.h"

namespace {

// FX_SHOW on every scene, layer and particle system, through their own events.
void ShowEverything(Demo& demo)
{
    ScriptEvent show;
    show.fieldsSet = EVENT_HAS_KIND | EVENT_HAS_NAME | EVENT_HAS_FX;
    show.fxCode = FX_SHOW;
    for (Scene* scene : demo.scenes)
        FireSceneEvent(*scene, show);
    for (Layer2D* layer : demo.layers)
        FireLayerEvent(*layer, show);
    for (ParticleSystem* system : demo.particleSystems)
        FireParticleEvent(*system, show);
}

// Runs `draw` with the state of the window's context and of the blur
// buffer's held unseen; the window is current before and after.
template <typename Draw>
void DrawUnseen(PBuffer* blur, Draw draw)
{
    if (blur) {
        blur->MakeCurrent();
        HoldStateUnseen();
        blur->window.MakeCurrent();
    }
    HoldStateUnseen();
    draw();
    ReleaseHeldState();
    if (blur) {
        blur->MakeCurrent();
        ReleaseHeldState();
        blur->window.MakeCurrent();
    }
}

}  // namespace

void Demo::WarmUpPasses()
{
    if (!display)
        return;
    DemoState configured;
    SaveDemoState(*this, &configured);
    ShowEverything(*this);
    blurEnabled = 1;
    DrawUnseen(FindPBuffer(BLUR_BUFFER_NAME), [this] {
        ComposeFrame(FrameMode::Drawn);
        Font::Print(*display, 0, 0, "0", 0, 1.0f);
    });
    RestoreDemoState(*this, configured);  // the blur's picture black again too
}
