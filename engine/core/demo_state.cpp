#include "core/demo_state.h"

#include "core/demo.h"
#include "platform/display.h"
#include "platform/pbuffer.h"
#include "timeline/event_script.h"

void SaveTimelineState(const Demo& demo, TimelineState* state)
{
    state->cursor = demo.eventScript ? demo.eventScript->cursor : 0;
    state->currentEvent = demo.currentEvent;
}

void SaveDemoState(const Demo& demo, DemoState* state)
{
    state->scenes.assign(demo.scenes.count, SceneState());
    for (uint32_t i = 0; i < demo.scenes.count; ++i)
        SaveSceneState(*demo.scenes[i], &state->scenes[i]);
    SaveLayerState(demo.layers.entries, demo.layers.count, &state->layers);
    SaveParticleState(demo.particleSystems.entries, demo.particleSystems.count, &state->particles);
    SaveTimelineState(demo, &state->timeline);
    state->blurEnabled = demo.blurEnabled;
    state->saturationEnabled = demo.saturationEnabled;
    state->fieldOfView = demo.display ? demo.display->fieldOfView : 0.0f;
    state->timer = demo.timer;
}

void RestoreDemoState(Demo& demo, const DemoState& state)
{
    for (uint32_t i = 0; i < demo.scenes.count && i < state.scenes.size(); ++i)
        RestoreSceneState(*demo.scenes[i], state.scenes[i]);
    RestoreLayerState(demo.layers.entries, demo.layers.count, state.layers);
    RestoreParticleState(demo.particleSystems.entries, demo.particleSystems.count, state.particles);
    if (demo.eventScript)
        demo.eventScript->cursor = state.timeline.cursor;
    demo.currentEvent = state.timeline.currentEvent;
    demo.blurEnabled = state.blurEnabled;
    demo.saturationEnabled = state.saturationEnabled;
    if (demo.display)
        demo.display->fieldOfView = state.fieldOfView;
    demo.timer = state.timer;
    // The blur's last picture, which the next blurred frame lays over its
    // own, is black as the buffer was made.
    if (PBuffer* blur = demo.FindPBuffer(BLUR_BUFFER_NAME))
        blur->ClearTexture(BLUR_LAYER_NAME);
}

size_t DemoStateBytes(const DemoState& state)
{
    size_t bytes = sizeof state + state.scenes.capacity() * sizeof(SceneState);
    for (const SceneState& s : state.scenes)
        bytes += SceneStateBytes(s) - sizeof s;
    return bytes + LayerStateBytes(state.layers) - sizeof state.layers + ParticleStateBytes(state.particles) -
           sizeof state.particles;
}
