#pragma once
// The deformation effects an object's deformFlags switch on (FX_DINAMIC_OBJ
// sets them), applied in a fixed order at every draw; other bits do nothing.
#include <cstdint>

enum : uint32_t {
    DEFORM_WAVE_BY_POSITION = 0x001,
    DEFORM_WAVE_RADIAL = 0x002,
    DEFORM_TWIST_X = 0x004,
    DEFORM_TWIST_Y = 0x008,
    DEFORM_TWIST_Z = 0x010,
    DEFORM_PUSH_X = 0x020,
    DEFORM_PUSH_Y = 0x040,
    DEFORM_PUSH_Z = 0x080,
    DEFORM_WAVE_BY_NORMAL = 0x100,
    DEFORM_FLAP = 0x200,
    // Every bit that deforms (kDeformEffects names each).
    DEFORM_ALL_BITS = DEFORM_WAVE_BY_POSITION | DEFORM_WAVE_RADIAL | DEFORM_TWIST_X | DEFORM_TWIST_Y | DEFORM_TWIST_Z |
                      DEFORM_PUSH_X | DEFORM_PUSH_Y | DEFORM_PUSH_Z | DEFORM_WAVE_BY_NORMAL | DEFORM_FLAP,
};

struct DeformEffect {
    uint32_t bit;
    const char* what;
};
// Each bit in the order the effects run, with what it does.
extern const DeformEffect kDeformEffects[10];
