#pragma once
#include <cstdint>

// The window with its OpenGL context and the two projections used in drawing.
class Display {
public:
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerPixel = 0;
    float fieldOfView = 70.0f;
    float nearPlane = 1.0f;
    float farPlane = 30000.0f;
    uint8_t fullscreen = 0;
    int32_t fontListBase = 0;
    uint32_t fontTexture = 0;

    // Opens the SDL window; ends the process with status 1 or 2 on failure.
    void Open(uint32_t width, uint32_t height, uint32_t bitsPerPixel, bool fullscreen);
    void InitGL();
    void Perspective();
    void Ortho2D();
    void SetFieldOfView(float degrees);
    uint32_t Width() const { return width; }
    uint32_t Height() const { return height; }
};
