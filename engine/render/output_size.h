#pragma once
// The frame's size in pixels against the production's own units. Every
// projection and every 2D position is given in the window's W x H units
// (Display::Ortho2D, and Display::Perspective's aspect), so a frame drawn
// F times larger needs only a larger viewport and larger targets: the frame
// the window's context draws into, and the off-screen buffers. Both sizes
// come from here; the player and most tools keep the scale at 1, where the
// window itself is the frame.
#include <cstdint>

inline constexpr double kMinOutputScale = 0.25;
inline constexpr double kMaxOutputScale = 8.0;

struct OutputSize {
    double scale = 1.0;
    uint32_t width = 0;  // the frame's pixels, known once the window opens
    uint32_t height = 0;
    // At a scale other than 1 the frame is a framebuffer object of the
    // window's context (neither the X screen nor the window limits it);
    // 0: the window's own framebuffer.
    uint32_t framebuffer = 0;
    uint32_t colourBuffer = 0;
    uint32_t depthBuffer = 0;
};

// Set by a tool before the window opens; kMinOutputScale..kMaxOutputScale.
void SetOutputScale(double scale);
const OutputSize& Output();

// floor(scale * units + 0.5), at least 1 pixel (and at most INT32_MAX).
uint32_t ScaledSide(int64_t units);

// The GL buffer the frame is read back from: the window's back buffer, or
// the frame object's colour attachment.
uint32_t OutputReadBuffer();

// The window's context draws into the frame from here on: at scale 1 the
// window, else a framebuffer object of ScaledSide(W) x ScaledSide(H) with
// the window's colour and depth bits, bound, and the viewport over it. A
// frame larger than the GL draws ends the process with status 1 and the
// limit on stderr. The window's context must be current with its
// extensions resolved.
void BindOutputFrame(uint32_t unitsWidth, uint32_t unitsHeight);

// The size in pixels of an off-screen buffer the production asks for in
// width x height units, scaled; a side the GL cannot make (its largest
// buffer, texture or viewport) is capped to that limit with one line on
// stderr. The window's context must be current.
void ScaleBufferSize(int32_t* width, int32_t* height, uint32_t mode, const char* name);
