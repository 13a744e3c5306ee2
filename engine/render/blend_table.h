#pragma once
// The one table of (source, destination) blend factors that materials,
// particle systems and layers choose from by number.
#include <cstdint>

struct BlendPair {
    uint32_t source;       // a GLenum, passed to glBlendFunc as it stands
    uint32_t destination;
};

enum : int32_t {
    BLEND_TABLE_SIZE = 14,
    MATERIAL_BLEND_MODES = 10,   // materials use entries 0..9
    PARTICLE_BLEND_MODES = 11,   // particle systems 0..10
    LAYER_BLEND_MODES = 14,      // layers 0..13
};

extern const BlendPair blendTable[BLEND_TABLE_SIZE];

// glBlendFunc with entry `number` when 0 <= number < usable (at most the
// table's size). Returns false, leaving the blend function as it was, for any
// other number; each user decides what its other numbers mean.
bool ApplyBlendEntry(int32_t number, int32_t usable);
