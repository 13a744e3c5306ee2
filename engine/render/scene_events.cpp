// The timeline's SCENE events and the per-frame scene updates.
#include "render/render.h"

#include "scene/scene.h"
#include "timeline/script_event.h"

namespace {

// The object an FX_ROTATE_OBJ or FX_DINAMIC_OBJ names by its P0, or null.
GeomObject* ObjectAt(Scene& scene, float index)
{
    // The index must convert, be at least 0 and lie below objectCount, and the array must exist;
    // otherwise the caller gets null and refuses the event.
    int32_t i;
    if (!TruncateParam(index, &i) || i < 0 || uint32_t(i) >= scene.objectCount || !scene.objects)
        return nullptr;
    return &scene.objects[i];
}

}  // namespace

// Returns true when the event was applied, false when its code is not handled here or the object
// or camera it needs does not exist.
bool FireSceneEvent(Scene& scene, const ScriptEvent& e)
{
    const float* p = e.params;
    switch (e.fxCode) {
    case FX_SHOW:
        scene.SetVisible(true);
        return true;
    case FX_HIDE:
        scene.SetVisible(false);
        return true;
    case FX_CHANGE_CAM: {
        int32_t c;
        // A bad camera number falls back to camera 0 instead of refusing the event: with 3
        // cameras, P0 = 3 selects camera 0.
        if (!TruncateParam(p[0], &c) || c < 0 || uint32_t(c) >= scene.cameraCount)
            c = 0;
        scene.SetCurrentCamera(uint32_t(c));
        return true;
    }
    case FX_ROLL_CAM:
        if (!scene.cameras || scene.currentCamera >= scene.cameraCount)
            return false;
        scene.cameras[scene.currentCamera].roll = p[0];
        return true;
    case FX_ROTATE_OBJ: {
        GeomObject* object = ObjectAt(scene, p[0]);
        if (!object)
            return false;
        // spinAngle is left alone, so the object turns on from the angle Scene::Update has
        // accumulated.
        object->spinSpeed = p[1];
        object->spinAxis[0] = p[2];
        object->spinAxis[1] = p[3];
        object->spinAxis[2] = p[4];
        return true;
    }
    case FX_DINAMIC_OBJ: {
        int32_t flags;
        GeomObject* object = ObjectAt(scene, p[0]);
        // Both parameters are checked before the first field is written, so a refused event leaves
        // the object as it was.
        if (!object || !TruncateParam(p[1], &flags))
            return false;
        object->deformFlags = uint32_t(flags);
        object->deformFrequency = p[2];
        object->deformAmplitude = p[3];
        object->deformOffset = p[4];
        object->deformStep = p[5];
        return true;
    }
    case FX_PB_ACTIVE:
        scene.SetPBufferActive(FlagFromParam(p[0]));
        return true;
    default:
        return false;
    }
}

void UpdateScenes(Scene* const* scenes, uint32_t count)
{
    // A hidden scene gets no Update, so its frame and its object spins stand still meanwhile.
    for (uint32_t i = 0; i < count; ++i)
        if (scenes[i]->visible)
            scenes[i]->Update();
}

// The visible scenes in registry order.
template <typename Visit>
static void ForEachVisible(Scene* const* scenes, uint32_t count, Visit visit)
{
    for (uint32_t i = 0; i < count; ++i)
        if (scenes[i] && scenes[i]->visible)
            visit(*scenes[i]);
}

void DrawScenes(Scene* const* scenes, uint32_t count, PassMode mode)
{
    ForEachVisible(scenes, count, [mode](Scene& scene) {
        scene.Draw(mode);
        scene.ApplyCamera(mode);
    });
}
