#pragma once
#include <cstdint>

enum TargetKind : int32_t { TARGET_DEMO = 0, TARGET_SCENE = 1, TARGET_LAYER = 2, TARGET_PARTICLE = 3 };

// The codes of the FX keywords of the event script.
enum FxCode : int32_t {
    FX_SHAKE = 101,
    FX_SATURATE = 102,
    FX_BLUR = 103,
    FX_ALPHA = 201,
    FX_MOVE = 202,
    FX_RESIZE = 203,
    FX_RESET_ANIM = 204,
    FX_EXPLODE = 301,
    FX_START = 1001,
    FX_STOP = 1002,
    FX_SHOW = 1003,
    FX_HIDE = 1004,
    FX_CHANGE_CAM = 1005,
    FX_PB_ACTIVE = 1006,
    FX_ROTATE_OBJ = 1007,
    FX_ROLL_CAM = 1008,
    FX_DINAMIC_OBJ = 1009,
};

// One timeline event. Holds no pointers; copied whole.
struct ScriptEvent {
    float time;
    int32_t targetKind;
    char targetName[256];
    int32_t fxCode;
    float params[20];

    // Which fields the script line supplied (a line may stop early or carry
    // words that are not numbers or keywords); see the EVENT_HAS_* bits.
    // Fields without their bit hold 0 and are never acted on.
    uint32_t fieldsSet;
    uint32_t paramsSet;  // bit i: params[i] was read

    // A default-constructed event is the empty one: "no event" (before the
    // first one is handed out, and once the script is exhausted). Every event
    // parsed from a line carries EVENT_FROM_LINE, so even a line with no
    // readable field is an event (which fires nothing), never the empty state.
    ScriptEvent() : time(0), targetKind(0), targetName{}, fxCode(0), params{}, fieldsSet(0), paramsSet(0) {}
    bool Empty() const { return fieldsSet == 0; }

    bool Has(uint32_t fieldBits) const { return (fieldsSet & fieldBits) == fieldBits; }
    // Parameters 0 .. n-1 were all read.
    bool HasParams(uint32_t n) const
    {
        uint32_t mask = n >= 32 ? ~0u : (1u << n) - 1u;
        return (paramsSet & mask) == mask;
    }
};

enum : uint32_t {
    EVENT_HAS_TIME = 1u << 0,
    EVENT_HAS_KIND = 1u << 1,
    EVENT_HAS_NAME = 1u << 2,
    EVENT_HAS_FX = 1u << 3,
    EVENT_FROM_LINE = 1u << 4,
    EVENT_TIME_NOT_FINITE = 1u << 5,   // the time token is nan, an infinity or beyond the float range
    EVENT_PARAM_NOT_FINITE = 1u << 6,  // so is a parameter its FX reads
};

// FX_STOP for DEMO: the event that ends the demo when it fires.
inline bool IsDemoStop(const ScriptEvent& e)
{
    return e.Has(EVENT_HAS_TIME | EVENT_HAS_KIND | EVENT_HAS_FX) && e.targetKind == TARGET_DEMO && e.fxCode == FX_STOP;
}

// Flags set from a parameter are on only for exactly 1.
inline bool FlagFromParam(float value) { return value == 1.0f; }

// Drops the fraction (toward zero). False when the value has no int32 (NaN,
// infinities, huge numbers), which callers treat as out of range.
inline bool TruncateParam(float value, int32_t* out)
{
    if (!(value >= -2147483648.0f && value < 2147483648.0f))
        return false;
    *out = int32_t(value);
    return true;
}
