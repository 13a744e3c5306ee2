#include "scene/scene_state.h"

#include "scene/corner_arrays.h"

#include <algorithm>

void SaveSceneState(const Scene& scene, SceneState* state)
{
    state->visible = scene.visible;
    state->clockStarted = scene.clockStarted;
    state->pbufferActive = scene.pbufferActive;
    state->currentCamera = scene.currentCamera;
    state->currentFrame = scene.currentFrame;
    state->frameTimeMs = scene.frameTimeMs;
    state->clock = scene.clock;
    state->cameraRolls.clear();
    for (uint32_t i = 0; i < scene.cameraCount && scene.cameras; ++i)
        state->cameraRolls.push_back(scene.cameras[i].roll);
    state->lightKeys.clear();
    for (uint32_t i = 0; i < scene.lightCount && scene.lights; ++i)
        state->lightKeys.push_back(scene.lights[i].key);
    state->objects.clear();
    for (uint32_t i = 0; i < scene.objectCount && scene.objects; ++i) {
        const GeomObject& o = scene.objects[i];
        ObjectState s;
        std::copy_n(o.spinAxis, 3, s.spinAxis);
        s.spinAngle = o.spinAngle;
        s.spinSpeed = o.spinSpeed;
        s.deformFlags = o.deformFlags;
        s.deformFrequency = o.deformFrequency;
        s.deformAmplitude = o.deformAmplitude;
        s.deformOffset = o.deformOffset;
        s.deformStep = o.deformStep;
        s.deformPhase = o.deformPhase;
        state->objects.push_back(s);
    }
}

void RestoreSceneState(Scene& scene, const SceneState& state)
{
    scene.visible = state.visible;
    scene.clockStarted = state.clockStarted;
    scene.pbufferActive = state.pbufferActive;
    scene.currentCamera = state.currentCamera;
    scene.currentFrame = state.currentFrame;
    scene.frameTimeMs = state.frameTimeMs;
    scene.clock = state.clock;
    for (uint32_t i = 0; i < scene.cameraCount && scene.cameras && i < state.cameraRolls.size(); ++i)
        scene.cameras[i].roll = state.cameraRolls[i];
    for (uint32_t i = 0; i < scene.lightCount && scene.lights && i < state.lightKeys.size(); ++i)
        scene.lights[i].key = state.lightKeys[i];
    for (uint32_t i = 0; i < scene.objectCount && scene.objects && i < state.objects.size(); ++i) {
        GeomObject& o = scene.objects[i];
        const ObjectState& s = state.objects[i];
        std::copy_n(s.spinAxis, 3, o.spinAxis);
        o.spinAngle = s.spinAngle;
        o.spinSpeed = s.spinSpeed;
        o.deformFlags = s.deformFlags;
        o.deformFrequency = s.deformFrequency;
        o.deformAmplitude = s.deformAmplitude;
        o.deformOffset = s.deformOffset;
        o.deformStep = s.deformStep;
        o.deformPhase = s.deformPhase;
        // A deformation leaves its last shape in the vertices (normals
        // included); the face normals it recomputes are recomputed again
        // before any use.
        if (o.verticesSaved && o.savedVertices && o.vertices) {
            std::copy_n(o.savedVertices, o.vertexCount, o.vertices);
            MarkShapeChanged(o.cornerArrays);
        }
    }
}

size_t SceneStateBytes(const SceneState& state)
{
    return sizeof state + state.cameraRolls.capacity() * sizeof(float) +
           state.lightKeys.capacity() * sizeof(LightKey) + state.objects.capacity() * sizeof(ObjectState);
}
