#pragma once
// The configured state of a whole production: everything that changes while
// it plays, saved right after start-up and put back to replay it from 0.
// Nothing is read from disk again. Scenes, layers and particle systems are
// kept as whole records; the Demo's own fields, the display's and the
// script's are named one by one where they are saved, every one of them, so
// that a field added to any of these does not build until it is placed.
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

// The Demo's own fields that change while it plays.
struct DemoFlags {
    uint8_t blurEnabled = 0;
    uint8_t saturationEnabled = 0;
    Timer timer;
};

struct DemoState {
    std::vector<SceneState> scenes;  // in registry order
    LayerState layers;
    ParticleState particles;
    TimelineState timeline;
    DemoFlags demo;
    float fieldOfView = 0.0f;  // the display's, which the scenes' cameras set
};

void SaveDemoState(const Demo& demo, DemoState* state);
// Also makes the blur's kept picture black again, as the buffer was made.
void RestoreDemoState(Demo& demo, const DemoState& state);
// The timeline alone: after a new script was loaded, its first place.
void SaveTimelineState(const Demo& demo, TimelineState* state);
// The bytes the state holds.
size_t DemoStateBytes(const DemoState& state);
