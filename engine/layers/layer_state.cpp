/*
 * Layers are copied whole into a vector and assigned back by index into the existing objects, so
 * pointers held in the registry stay valid across a restore.
 */
#include "layers/layer_state.h"

void SaveLayerState(Layer2D* const* layers, uint32_t count, LayerState* state)
{
    state->layers.clear();
    for (uint32_t i = 0; i < count; ++i)
        state->layers.push_back(*layers[i]);
}

void RestoreLayerState(Layer2D* const* layers, uint32_t count, const LayerState& state)
{
    for (uint32_t i = 0; i < count && i < state.layers.size(); ++i)
        *layers[i] = state.layers[i];
}

size_t LayerStateBytes(const LayerState& state) { return sizeof state + state.layers.capacity() * sizeof(Layer2D); }
