#pragma once
// What changes in the layers while they play (visibility, place, scale,
// alpha and alpha function, key cursors and remaining steps, the step timer,
// the scroll), kept aside and put back: the configured state a replay starts
// from. A layer is a value record, so it is kept whole.
#include "layers/layer2d.h"

#include <cstddef>
#include <vector>

struct LayerState {
    std::vector<Layer2D> layers;  // in registry order
};

void SaveLayerState(Layer2D* const* layers, uint32_t count, LayerState* state);
// Layers added since the save are left as they are.
void RestoreLayerState(Layer2D* const* layers, uint32_t count, const LayerState& state);
size_t LayerStateBytes(const LayerState& state);
