/*
 * Copies the changing fields of a Scene into a SceneState and back, with the same two templates
 * serving both directions, so a field listed there is both saved and restored. Cameras, lights and
 * objects are matched by array index alone. Mesh shapes bypass the state: restoring takes them
 * from each object's own saved vertices.
 */
#include "scene/scene_state.h"

#include "scene/corner_arrays.h"

#include <algorithm>

namespace {

// The fields a state record and its object share, by name, either way.
template <typename To, typename From>
void CopyObjectMotion(To& to, const From& from)
{
    std::copy_n(from.spinAxis, 3, to.spinAxis);
    to.spinAngle = from.spinAngle;
    to.spinSpeed = from.spinSpeed;
    to.deformFlags = from.deformFlags;
    to.deformFrequency = from.deformFrequency;
    to.deformAmplitude = from.deformAmplitude;
    to.deformOffset = from.deformOffset;
    to.deformStep = from.deformStep;
    to.deformPhase = from.deformPhase;
}

template <typename To, typename From>
void CopySceneTime(To& to, const From& from)
{
    to.visible = from.visible;
    to.clockStarted = from.clockStarted;
    to.pbufferActive = from.pbufferActive;
    to.currentCamera = from.currentCamera;
    to.currentFrame = from.currentFrame;
    to.frameTimeMs = from.frameTimeMs;
    to.clock = from.clock;
}

}  // namespace

void SaveSceneState(const Scene& scene, SceneState* state)
{
    CopySceneTime(*state, scene);
    // clear() keeps the capacity, so saving again into the same state reuses its storage.
    state->cameraRolls.clear();
    for (uint32_t i = 0; i < scene.cameraCount && scene.cameras; ++i)
        state->cameraRolls.push_back(scene.cameras[i].roll);
    state->lightKeys.clear();
    for (uint32_t i = 0; i < scene.lightCount && scene.lights; ++i)
        state->lightKeys.push_back(scene.lights[i].key);
    // Without an object array the size is 0, so the loop below never reads through the null
    // pointer.
    state->objects.assign(scene.objects ? scene.objectCount : 0, ObjectState());
    for (uint32_t i = 0; i < state->objects.size(); ++i)
        CopyObjectMotion(state->objects[i], scene.objects[i]);
}

void RestoreSceneState(Scene& scene, const SceneState& state)
{
    CopySceneTime(scene, state);
    // The shorter side sets the limit: with 3 cameras and 2 saved rolls, camera 2 keeps its
    // present roll.
    for (uint32_t i = 0; i < scene.cameraCount && scene.cameras && i < state.cameraRolls.size(); ++i)
        scene.cameras[i].roll = state.cameraRolls[i];
    for (uint32_t i = 0; i < scene.lightCount && scene.lights && i < state.lightKeys.size(); ++i)
        scene.lights[i].key = state.lightKeys[i];
    for (uint32_t i = 0; i < scene.objectCount && scene.objects && i < state.objects.size(); ++i) {
        GeomObject& o = scene.objects[i];
        CopyObjectMotion(o, state.objects[i]);
        // A deformation leaves its last shape in the vertices (normals
        // included); the face normals it recomputes are recomputed again
        // before any use.
        if (o.verticesSaved && o.savedVertices && o.vertices) {
            // Whole records are copied, faceNormals pointers included; the saved copy shares those
            // lists with the live vertices, so none is lost or duplicated.
            std::copy_n(o.savedVertices, o.vertexCount, o.vertices);
            MarkShapeChanged(o.cornerArrays);
        }
    }
}

size_t SceneStateBytes(const SceneState& state)
{
    // Capacity, not size, is counted, because cleared vectors still hold their memory.
    return sizeof state + state.cameraRolls.capacity() * sizeof(float) +
           state.lightKeys.capacity() * sizeof(LightKey) + state.objects.capacity() * sizeof(ObjectState);
}
