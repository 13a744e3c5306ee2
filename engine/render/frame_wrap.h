#pragma once
// The frame position of a scene, folded into one animation track. Cameras
// and lights share it, and write the folded value back to the scene's
// currentFrame: the first track the position runs past sends the whole scene
// back to frame 0.
#include <cstdint>

// count > 0. Past the end (or not a number) becomes 0; below 0 becomes the
// last sample.
void WrapFrame(float& frame, uint32_t count);

// The sample a folded position lies on: its integer part, kept inside the
// track even where a float rounds up to the count.
uint32_t SampleIndex(float frame, uint32_t count);

// The sample after `index`; the last one is followed by sample 0.
inline uint32_t NextSample(uint32_t index, uint32_t count) { return index + 1 >= count ? 0 : index + 1; }
