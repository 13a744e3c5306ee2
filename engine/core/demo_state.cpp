#include "core/demo_state.h"

#include "core/demo.h"
#include "platform/display.h"
#include "platform/pbuffer.h"
#include "timeline/event_script.h"

namespace {

// Every field of the Demo, of its display and of its script, by name: a
// field added to one of them stops this from building until it is placed
// among those a replay puts back or those loaded once and never changed.
// The references to the changing ones are given to `visit`.
template <typename D, typename Visit>
void VisitDemoFields(D& demo, Visit visit)
{
    auto& [scenes, pbuffers, layers, particleSystems, display, blurEnabled, saturationEnabled, eventScript,
           scriptPath, currentEvent, music, timer, readBudget] = demo;
    // Loaded once: the registries, the display, the script and its path, the
    // music, and what their files took of the budget (a replay reads nothing).
    (void)scenes, (void)pbuffers, (void)layers, (void)particleSystems, (void)display, (void)eventScript;
    (void)scriptPath, (void)music, (void)readBudget;
    visit(blurEnabled, saturationEnabled, timer, currentEvent);
}

// The display's field of view follows the scenes' cameras; the rest is the
// window's as it opened, and the font's.
template <typename D>
auto& FieldOfView(D& display)
{
    auto& [width, height, bitsPerPixel, fieldOfView, nearPlane, farPlane, fullscreen, fontListBase, fontTexture] =
        display;
    (void)width, (void)height, (void)bitsPerPixel, (void)nearPlane, (void)farPlane, (void)fullscreen;
    (void)fontListBase, (void)fontTexture;
    return fieldOfView;
}

// The script's events are loaded once; its cursor moves.
template <typename S>
auto& Cursor(S& script)
{
    auto& [events, capacity, count, recordedCount, cursor] = script;
    (void)events, (void)capacity, (void)count, (void)recordedCount;
    return cursor;
}

}  // namespace

void SaveTimelineState(const Demo& demo, TimelineState* state)
{
    state->cursor = demo.eventScript ? Cursor(*demo.eventScript) : 0;
    VisitDemoFields(demo, [&](auto&, auto&, auto&, auto& currentEvent) { state->currentEvent = currentEvent; });
}

void SaveDemoState(const Demo& demo, DemoState* state)
{
    state->scenes.assign(demo.scenes.count, SceneState());
    for (uint32_t i = 0; i < demo.scenes.count; ++i)
        SaveSceneState(*demo.scenes[i], &state->scenes[i]);
    SaveLayerState(demo.layers.entries, demo.layers.count, &state->layers);
    SaveParticleState(demo.particleSystems.entries, demo.particleSystems.count, &state->particles);
    SaveTimelineState(demo, &state->timeline);
    VisitDemoFields(demo, [&](auto& blurEnabled, auto& saturationEnabled, auto& timer, auto&) {
        state->demo.blurEnabled = blurEnabled;
        state->demo.saturationEnabled = saturationEnabled;
        state->demo.timer = timer;
    });
    state->fieldOfView = demo.display ? FieldOfView(*demo.display) : 0.0f;
}

void RestoreDemoState(Demo& demo, const DemoState& state)
{
    for (uint32_t i = 0; i < demo.scenes.count && i < state.scenes.size(); ++i)
        RestoreSceneState(*demo.scenes[i], state.scenes[i]);
    RestoreLayerState(demo.layers.entries, demo.layers.count, state.layers);
    RestoreParticleState(demo.particleSystems.entries, demo.particleSystems.count, state.particles);
    if (demo.eventScript)
        Cursor(*demo.eventScript) = state.timeline.cursor;
    VisitDemoFields(demo, [&](auto& blurEnabled, auto& saturationEnabled, auto& timer, auto& currentEvent) {
        blurEnabled = state.demo.blurEnabled;
        saturationEnabled = state.demo.saturationEnabled;
        timer = state.demo.timer;
        currentEvent = state.timeline.currentEvent;
    });
    if (demo.display)
        FieldOfView(*demo.display) = state.fieldOfView;
    // The blur's last picture, which the next blurred frame lays over its
    // own, is black as the buffer was made.
    if (PBuffer* blur = demo.FindPBuffer(BLUR_BUFFER_NAME))
        blur->ClearTexture(BLUR_LAYER_NAME);
}

size_t DemoStateBytes(const DemoState& state)
{
    // Counts capacity, as spare elements take memory too. The elements' own size is now included,
    // so the loop adds just the excess: at 100 bytes per element, a scene reporting 150 adds 50.
    size_t bytes = sizeof state + state.scenes.capacity() * sizeof(SceneState);
    for (const SceneState& s : state.scenes)
        bytes += SceneStateBytes(s) - sizeof s;
    // Both members already lie inside sizeof state, hence the subtractions.
    return bytes + LayerStateBytes(state.layers) - sizeof state.layers + ParticleStateBytes(state.particles) -
           sizeof state.particles;
}
