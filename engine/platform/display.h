#pragma once
#include <cstdint>

// The keys a tool can read from the window (PollInput).
enum class DisplayKey {
    Other,
    Escape,
    Space,
    Left,
    Right,
    Up,
    Down,
    Home,
    R,
    H,
    Comma,
    Period,
    LeftBracket,
    RightBracket,
    Backspace,
};

// What a tool reads from the window: a key pressed, or the left mouse button
// pressed, moved while held or released at a window pixel (x from the left,
// y from the top).
enum class DisplayInputKind { Key, Press, Drag, Release };
struct DisplayInput {
    DisplayInputKind kind = DisplayInputKind::Key;
    DisplayKey key = DisplayKey::Other;  // for Key
    int32_t x = 0, y = 0;                // for the others
};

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

    // Opens the SDL window with its GL context; ends the process with status
    // 1 or 2 on failure. The context's initial state is set by the caller
    // (render/gl_context.h), which knows what drawing needs.
    void Open(uint32_t width, uint32_t height, uint32_t bitsPerPixel, bool fullscreen);
    void Perspective();
    void Ortho2D();
    void SetFieldOfView(float degrees);
    uint32_t Width() const { return width; }
    uint32_t Height() const { return height; }

    // The frame loop's side of the window. They act on SDL's one video
    // surface, so they need no Display and are harmless before one opens.
    static void SwapBuffers();
    // Drains the event queue; true when the window was closed, Escape is down
    // or a stop signal came (platform/stop_signals.h).
    static bool PollQuit();
    // Drains the event queue into the input since the last call, in order
    // (at most `max`; input beyond it is dropped) and returns how many; the
    // moves of one drag in a row come as its last. `closed` is set when the
    // window was closed or a stop signal came. For tools driven by keys and
    // the mouse.
    static uint32_t PollInput(DisplayInput* inputs, uint32_t max, bool* closed);
    // The mouse pointer over the window, hidden as the player opens it.
    static void ShowPointer(bool shown);
    // Closes SDL (the shutdown sequence's last step).
    static void Quit();
};
