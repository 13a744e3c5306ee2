#pragma once
// What changes in a scene while it plays, kept aside and put back: the
// configured state a replay starts from. The meshes' shapes need no copy
// here: the saved vertices (GeomObject::savedVertices) are the configured
// shape.
#include "scene/scene.h"

#include <cstddef>
#include <vector>

// The fields keep their GeomObject and Scene names.
struct ObjectState {
    float spinAxis[3] = {0, 0, 0};
    float spinAngle = 0;
    float spinSpeed = 0;
    uint32_t deformFlags = 0;
    double deformFrequency = 0, deformAmplitude = 0, deformOffset = 0, deformStep = 0;
    float deformPhase = 0;
};

struct SceneState {
    uint8_t visible = 0;
    uint8_t clockStarted = 0;
    uint8_t pbufferActive = 0;
    uint32_t currentCamera = 0;
    float currentFrame = 0.0f;
    float frameTimeMs = 0.0f;
    Timer clock;
    std::vector<float> cameraRolls;
    std::vector<LightKey> lightKeys;
    std::vector<ObjectState> objects;
};

void SaveSceneState(const Scene& scene, SceneState* state);
// Puts the state back, with every mesh back in its saved shape. A scene whose
// arrays changed size since the save keeps what does not match.
void RestoreSceneState(Scene& scene, const SceneState& state);
// The bytes the state holds, for the memory it costs.
size_t SceneStateBytes(const SceneState& state);
