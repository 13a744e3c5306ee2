// Moves the timeline forward once per frame: fires the due events on their
// targets, then runs the per-frame updates. One call per subsystem for its
// events and one for its updates.
#include "core/dispatch.h"

#include "audio/music.h"
#include "core/demo.h"
#include "layers/layers.h"
#include "particles/particles.h"
#include "render/render.h"
#include "scene/scene.h"
#include "timeline/event_script.h"

namespace {

void FireOnDemo(Demo& demo, const ScriptEvent& e)
{
    switch (e.fxCode) {
    case FX_BLUR:
        if (e.HasParams(1))
            demo.blurEnabled = FlagFromParam(e.params[0]);
        break;
    case FX_SATURATE:
        if (e.HasParams(1))
            demo.saturationEnabled = FlagFromParam(e.params[0]);
        break;
    default:
        break;
    }
}

// Fires one event on its target. True when it is the demo's FX_STOP.
bool Fire(Demo& demo, const ScriptEvent& e)
{
    if (!e.Has(EVENT_HAS_KIND | EVENT_HAS_FX))
        return false;
    if (e.targetKind == TARGET_DEMO) {
        if (IsDemoStop(e))
            return true;
        FireOnDemo(demo, e);
        return false;
    }
    if (!e.Has(EVENT_HAS_NAME))
        return false;
    switch (e.targetKind) {
    case TARGET_SCENE:
        if (Scene* scene = demo.FindScene(e.targetName))
            FireSceneEvent(*scene, e);
        break;
    case TARGET_LAYER:
        if (Layer2D* layer = demo.FindLayer(e.targetName))
            FireLayerEvent(*layer, e);
        break;
    case TARGET_PARTICLE:
        if (ParticleSystem* system = demo.FindParticleSystem(e.targetName))
            FireParticleEvent(*system, e);
        break;
    default:
        break;
    }
    return false;
}

// The event after the current one, or the empty event once none is left.
void Advance(Demo& demo)
{
    if (!demo.eventScript->Next(&demo.currentEvent))
        demo.currentEvent = ScriptEvent();
}

}  // namespace

float TimelineNow(Demo& demo)
{
    // A Music whose file could not be decoded has no position to give: the
    // demo then runs on its timer, as without music.
    if (demo.music && demo.music->HasStream())
        return demo.music->GetPosition();
    return float(demo.timer.ElapsedMs() / 1000.0);
}

int DispatchEvents(Demo& demo)
{
    if (demo.eventScript) {
        for (;;) {
            float now = TimelineNow(demo);
            const ScriptEvent& e = demo.currentEvent;
            if (e.Empty())
                break;
            // An event without a time can never come due: drop it at once
            // rather than let it hold up the ones after it.
            if (!e.Has(EVENT_HAS_TIME)) {
                Advance(demo);
                continue;
            }
            if (now < e.time)
                break;
            // FX_STOP stays current; nothing after it fires, no update runs.
            if (Fire(demo, e))
                return -1;
            Advance(demo);
        }
    }

    UpdateScenes(demo.scenes.entries, demo.scenes.count);
    UpdateParticleSystems(demo.particleSystems.entries, demo.particleSystems.count);
    return 1;
}
