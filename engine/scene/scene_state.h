#pragma once
// What a scene holds while it plays, kept aside and put back: the configured
// state a replay starts from. Every record is kept whole (the scene's own
// fields, its objects, materials, cameras and lights), so a field added to
// any of them is kept with the rest. The meshes' shapes need no copy here:
// the saved vertices (GeomObject::savedVertices) are the configured shape.
#include "scene/scene.h"

#include <cstddef>
#include <vector>

struct SceneState {
    SceneRecord scene;
    std::vector<GeomObject> objects;
    std::vector<Material> materials;
    std::vector<Camera> cameras;
    std::vector<Light> lights;
};

void SaveSceneState(const Scene& scene, SceneState* state);
// Puts the state back, with every mesh back in its saved shape. A scene whose
// arrays were made again since the save is left as it is (false).
bool RestoreSceneState(Scene& scene, const SceneState& state);
// The bytes the state holds, for the memory it costs.
size_t SceneStateBytes(const SceneState& state);
