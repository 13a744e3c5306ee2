#pragma once
// The last frame's picture kept in a texture, so a paused production shows it
// again without drawing (and advancing) anything.
#include <cstdint>

class HeldPicture {
public:
    // Copies the window's back buffer (width x height from the lower left).
    void Capture(uint32_t width, uint32_t height);
    // Draws the copy back over the whole back buffer, pixel for pixel.
    void Draw() const;
    bool Empty() const { return texture == 0; }

private:
    uint32_t texture = 0;
    uint32_t width = 0, height = 0;
};
