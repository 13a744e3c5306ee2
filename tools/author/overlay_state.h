#pragma once
// The tool draws over the production's frames: everything it changes in the
// GL state is put back when an OverlayState goes out of scope, so the next
// frame draws as it would have.
#include <cstdint>

class OverlayState {
public:
    OverlayState();
    ~OverlayState();
    OverlayState(const OverlayState&) = delete;
    OverlayState& operator=(const OverlayState&) = delete;
};

// Window pixels (origin bottom left), no depth, light, fog, blending, culling
// or second texture unit; texture unit 0 active and untextured.
void SetOverlayDrawing(uint32_t width, uint32_t height);
