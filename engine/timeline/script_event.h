#pragma once
#include <cstdint>

enum TargetKind : int32_t { TARGET_DEMO = 0, TARGET_SCENE = 1, TARGET_LAYER = 2, TARGET_PARTICLE = 3 };

// One timeline event. Holds no pointers; copied whole.
struct ScriptEvent {
    float time;
    int32_t targetKind;
    char targetName[256];
    int32_t fxCode;
    float params[20];

    // Which fields the script line supplied (a line may stop early or carry
    // words that are not numbers or keywords); see the EVENT_HAS_* bits.
    uint32_t fieldsSet;
    uint32_t paramsSet;  // bit i: params[i] was read

    ScriptEvent() : time(0), targetKind(0), targetName{}, fxCode(0), params{}, fieldsSet(0), paramsSet(0) {}
    bool Empty() const { return fieldsSet == 0; }
};

enum : uint32_t {
    EVENT_HAS_TIME = 1u << 0,
    EVENT_HAS_KIND = 1u << 1,
    EVENT_HAS_NAME = 1u << 2,
    EVENT_HAS_FX = 1u << 3,
};
