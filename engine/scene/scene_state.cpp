#include "scene/scene_state.h"

#include "scene/corner_arrays.h"

#include <algorithm>

namespace {

template <typename T>
void Keep(const T* array, uint32_t count, std::vector<T>* kept)
{
    if (array)
        kept->assign(array, array + count);
    else
        kept->clear();
}

// The arrays the record points to are the scene's own as they were saved.
bool SameArrays(const SceneRecord& a, const SceneRecord& b)
{
    return a.objects == b.objects && a.objectCount == b.objectCount && a.materials == b.materials &&
           a.materialCount == b.materialCount && a.cameras == b.cameras && a.cameraCount == b.cameraCount &&
           a.lights == b.lights && a.lightCount == b.lightCount;
}

}  // namespace

void SaveSceneState(const Scene& scene, SceneState* state)
{
    state->scene = scene;
    Keep(scene.objects, scene.objectCount, &state->objects);
    Keep(scene.materials, scene.materialCount, &state->materials);
    Keep(scene.cameras, scene.cameraCount, &state->cameras);
    Keep(scene.lights, scene.lightCount, &state->lights);
}

bool RestoreSceneState(Scene& scene, const SceneState& state)
{
    if (!SameArrays(scene, state.scene))
        return false;
    static_cast<SceneRecord&>(scene) = state.scene;
    std::copy(state.materials.begin(), state.materials.end(), scene.materials);
    std::copy(state.cameras.begin(), state.cameras.end(), scene.cameras);
    std::copy(state.lights.begin(), state.lights.end(), scene.lights);
    for (uint32_t i = 0; i < state.objects.size(); ++i) {
        GeomObject& o = scene.objects[i];
        // The renderer's vertex arrays are a cache of the shape, not state:
        // the live ones stay.
        CornerArrays* arrays = o.cornerArrays;
        o = state.objects[i];
        o.cornerArrays = arrays;
        // A deformation leaves its last shape in the vertices (normals
        // included); the face normals it recomputes are recomputed again
        // before any use.
        if (o.verticesSaved && o.savedVertices && o.vertices) {
            std::copy_n(o.savedVertices, o.vertexCount, o.vertices);
            MarkShapeChanged(o.cornerArrays);
        }
    }
    return true;
}

size_t SceneStateBytes(const SceneState& state)
{
    return sizeof state + state.objects.capacity() * sizeof(GeomObject) +
           state.materials.capacity() * sizeof(Material) + state.cameras.capacity() * sizeof(Camera) +
           state.lights.capacity() * sizeof(Light);
}
