// Moves the timeline forward once per frame: fires the due events on their
// targets, then runs the per-frame updates. One call per subsystem for its
// events and one for its updates.
#include "core/dispatch.h"

#include "audio/music.h"
#include "core/demo.h"
#include "core/fx_language.h"
#include "layers/layers.h"
#include "particles/particles.h"
#include "render/render.h"
#include "scene/scene.h"
#include "timeline/event_script.h"

namespace {

bool FireOnDemo(Demo& demo, const ScriptEvent& e)
{
    switch (e.fxCode) {
    case FX_BLUR:
        demo.blurEnabled = FlagFromParam(e.params[0]);
        return true;
    case FX_SATURATE:
        demo.saturationEnabled = FlagFromParam(e.params[0]);
        return true;
    default:
        return false;
    }
}

FireOutcome Acted(bool acted) { return acted ? FireOutcome::Acted : FireOutcome::NoEffect; }

}  // namespace

FireOutcome FireEvent(Demo& demo, const ScriptEvent& e)
{
    // Only what the event table lets a code do on a kind, and only with
    // every parameter it reads.
    if (!e.Has(EVENT_HAS_KIND | EVENT_HAS_FX) || !FxActsOn(e.fxCode, e.targetKind) ||
        !e.HasParams(FxParamCount(e.fxCode)))
        return FireOutcome::NoEffect;
    if (e.targetKind == TARGET_DEMO)
        return IsDemoStop(e) ? FireOutcome::Stop : Acted(FireOnDemo(demo, e));
    if (!e.Has(EVENT_HAS_NAME))
        return FireOutcome::NoEffect;
    switch (e.targetKind) {
    case TARGET_SCENE:
        if (Scene* scene = demo.FindScene(e.targetName))
            return Acted(FireSceneEvent(*scene, e));
        break;
    case TARGET_LAYER:
        if (Layer2D* layer = demo.FindLayer(e.targetName))
            return Acted(FireLayerEvent(*layer, e));
        break;
    case TARGET_PARTICLE:
        if (ParticleSystem* system = demo.FindParticleSystem(e.targetName))
            return Acted(FireParticleEvent(*system, e));
        break;
    default:
        break;
    }
    return FireOutcome::NoEffect;
}

namespace {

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
            if (FireEvent(demo, e) == FireOutcome::Stop)
                return -1;
            Advance(demo);
        }
    }

    UpdateScenes(demo.scenes.entries, demo.scenes.count);
    UpdateParticleSystems(demo.particleSystems.entries, demo.particleSystems.count);
    return 1;
}
