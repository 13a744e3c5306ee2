// Moves the timeline forward once per frame: fires the due events on their
// targets, then runs the per-frame updates.
#include "timeline/dispatch.h"

#include "audio/music.h"
#include "core/demo.h"
#include "platform/frame_clock.h"
#include "scene/scene.h"
#include "timeline/event_script.h"

#include <cmath>

namespace {

// Flags set from a parameter are on only for exactly 1.
bool FlagFrom(float value) { return value == 1.0f; }

// Drops the fraction (toward zero). False when the value has no int32
// (NaN, infinities, huge numbers), which callers treat as out of range.
bool Truncate(float value, int32_t* out)
{
    if (!(value >= -2147483648.0f && value < 2147483648.0f))
        return false;
    *out = int32_t(value);
    return true;
}

// The object an FX_ROTATE_OBJ or FX_DINAMIC_OBJ names by its P0, or null.
GeomObject* ObjectAt(Scene& scene, float index)
{
    int32_t i;
    if (!Truncate(index, &i) || i < 0 || uint32_t(i) >= scene.objectCount || !scene.objects)
        return nullptr;
    return &scene.objects[i];
}

void FireOnDemo(Demo& demo, const ScriptEvent& e)
{
    switch (e.fxCode) {
    case FX_BLUR:
        if (e.HasParams(1))
            demo.blurEnabled = FlagFrom(e.params[0]);
        break;
    case FX_SATURATE:
        if (e.HasParams(1))
            demo.saturationEnabled = FlagFrom(e.params[0]);
        break;
    default:
        break;
    }
}

void FireOnScene(Scene& scene, const ScriptEvent& e)
{
    const float* p = e.params;
    switch (e.fxCode) {
    case FX_SHOW:
        scene.SetVisible(true);
        break;
    case FX_HIDE:
        scene.SetVisible(false);
        break;
    case FX_CHANGE_CAM: {
        if (!e.HasParams(1))
            break;
        int32_t c;
        if (!Truncate(p[0], &c) || c < 0 || uint32_t(c) >= scene.cameraCount)
            c = 0;
        scene.SetCurrentCamera(uint32_t(c));
        break;
    }
    case FX_ROLL_CAM:
        if (e.HasParams(1) && scene.cameras && scene.currentCamera < scene.cameraCount)
            scene.cameras[scene.currentCamera].roll = p[0];
        break;
    case FX_ROTATE_OBJ:
        if (!e.HasParams(5))
            break;
        if (GeomObject* object = ObjectAt(scene, p[0])) {
            object->spinSpeed = p[1];
            object->spinAxis[0] = p[2];
            object->spinAxis[1] = p[3];
            object->spinAxis[2] = p[4];
        }
        break;
    case FX_DINAMIC_OBJ: {
        if (!e.HasParams(6))
            break;
        int32_t flags;
        GeomObject* object = ObjectAt(scene, p[0]);
        if (!object || !Truncate(p[1], &flags))
            break;
        object->deformFlags = uint32_t(flags);
        object->deformFrequency = p[2];
        object->deformAmplitude = p[3];
        object->deformOffset = p[4];
        object->deformStep = p[5];
        break;
    }
    case FX_PB_ACTIVE:
        if (e.HasParams(1))
            scene.SetPBufferActive(FlagFrom(p[0]));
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
        if (e.fxCode == FX_STOP)
            return true;
        FireOnDemo(demo, e);
        return false;
    }
    if (!e.Has(EVENT_HAS_NAME))
        return false;
    switch (e.targetKind) {
    case TARGET_SCENE:
        if (Scene* scene = demo.FindScene(e.targetName))
            FireOnScene(*scene, e);
        break;
    case TARGET_LAYER:
        // FX_SHOW, FX_HIDE, FX_RESIZE and FX_RESET_ANIM act on the layer that
        // Demo::FindLayer finds, through Layer2D's SetVisible, SetScale and
        // ResetAnimations, once 2D layers are part of the engine.
        break;
    case TARGET_PARTICLE:
        // FX_SHOW and FX_HIDE set the active flag of the particle system that
        // Demo::FindParticleSystem finds, once particle systems are part of
        // the engine.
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
    const Music* music = demo.music;
    // A Music whose file could not be decoded has no position to give: the
    // demo then runs on its timer, as without music.
    bool streamed = music && music->HasStream();
    if (FrameClockActive()) {
        float seconds = FrameClockSeconds();
        if (streamed) {
            // The music loops: so does its position.
            float length = music->GetLength();
            if (length > 0.0f && std::isfinite(length))
                seconds = float(std::fmod(double(seconds), double(length)));
        }
        return seconds;
    }
    if (streamed)
        return music->GetPosition();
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

    for (uint32_t i = 0; i < demo.sceneCount; ++i)
        if (demo.scenes[i]->visible)
            demo.scenes[i]->Update();

    // The active particle systems move here, in registry order, once
    // particle systems are part of the engine.

    return 1;
}
