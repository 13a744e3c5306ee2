#pragma once
// The configured state of a whole production: everything that changes while
// it plays, saved right after start-up and put back to replay it from 0.
// Nothing is read from disk again.
#include "layers/layer_state.h"
#include "particles/particle_state.h"
#include "platform/timer.h"
#include "scene/scene_state.h"
#include "timeline/script_event.h"

#include <cstddef>
#include <vector>

class Demo;

// The timeline's place: the script cursor and the current event.
struct TimelineState {
    uint32_t cursor = 0;
    ScriptEvent currentEvent;
};

struct DemoState {
    std::vector<SceneState> scenes;  // in registry order
    LayerState layers;
    ParticleState particles;
    TimelineState timeline;
    uint8_t blurEnabled = 0;
    uint8_t saturationEnabled = 0;
    float fieldOfView = 0.0f;
    Timer timer;
};

void SaveDemoState(const Demo& demo, DemoState* state);
// Also makes the blur's kept picture black again, as the buffer was made.
void RestoreDemoState(Demo& demo, const DemoState& state);
// The timeline alone: after a new script was loaded, its first place.
void SaveTimelineState(const Demo& demo, TimelineState* state);
// The bytes the state holds.
size_t DemoStateBytes(const DemoState& state);
