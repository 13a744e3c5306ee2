#include "platform/display.h"

#include "platform/texture.h"

#include "platform/gl_driver_pin.h"

#include "platform/display_loss.h"
#include "platform/exit.h"
#include "platform/stop_signals.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// SDL drivers that draw to no screen: the player is a desktop program, so
// these count as SDL failing to start its video subsystem.
static bool IsHeadlessDriver(const char* name)
{
    return name && (strcmp(name, "offscreen") == 0 || strcmp(name, "dummy") == 0 ||
                    strcmp(name, "evdev") == 0);
}

void Display::Open(uint32_t w, uint32_t h, uint32_t bpp, bool fs)
{
    width = w;
    height = h;
    bitsPerPixel = bpp;
    fullscreen = fs ? 1 : 0;

    Uint32 flags = SDL_OPENGL;
    if (fullscreen)
        flags |= SDL_FULLSCREEN;

    // sdl12-compat's OpenGL scaling would draw the window through a
    // framebuffer object of its own, blitted to the window at each swap. The
    // program turns it off itself (the user's environment does not decide):
    // the window is exactly the size asked for, reading the back buffer reads
    // the window, and the off-screen buffers' context switches come back to
    // the window's own framebuffer 0, not to an object only SDL knows about.
    setenv("SDL12COMPAT_OPENGL_SCALING", "0", 1);

    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        fprintf(stderr, "Error inicializando SDL: %s\n", SDL_GetError());
        ExitDemo(1);
    }
    // SDL turns SIGINT and SIGTERM into a quit event when nobody handles them.
    RenewStopSignals();
    // Linked with Xlib, the program gets SDL's X11 driver, and SDL_Init fails
    // above when no X server answers. A driver chosen through SDL_VIDEODRIVER
    // may still be one that shows nothing: for a desktop program that is SDL
    // failing to start its video as well.
    char driver[64] = "";
    if (!SDL_VideoDriverName(driver, sizeof driver) || IsHeadlessDriver(driver)) {
        fprintf(stderr, "Error inicializando SDL: no display available (the %s video driver shows nothing on screen)\n",
                driver[0] ? driver : "current");
        SDL_Quit();
        ExitDemo(1);
    }
    SDL_Surface* screen = SDL_SetVideoMode(int(width), int(height), int(bitsPerPixel), flags);
    if (!screen) {
        fprintf(stderr, "No se pudo crear la pantalla OpenGL: %s\n", SDL_GetError());
        SDL_Quit();
        ExitDemo(2);
    }
    // From here on a lost X server ends the program instead of a shutdown
    // that would wait on the dead connection.
    WatchForLostDisplay();
    // SDL_Quit would unload the GL driver; leak checkers at exit must still see its globals.
    KeepGLDriverLoaded();
    ForgetLoadedTextures();  // a new context holds none of the textures made before
    // A size of 0 asks SDL for the desktop's size: keep the size it gave, or
    // the viewport and projections would cover nothing.
    if (width == 0 || height == 0) {
        width = uint32_t(screen->w);
        height = uint32_t(screen->h);
    }
    SDL_WM_SetCaption("Tesmar Engine", nullptr);
    SDL_ShowCursor(SDL_DISABLE);
}

void Display::SwapBuffers() { SDL_GL_SwapBuffers(); }

bool Display::PollQuit()
{
    bool quit = StopSignal() != 0;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (event.type == SDL_QUIT)
            quit = true;
    Uint8* keys = SDL_GetKeyState(nullptr);
    if (keys && keys[SDLK_ESCAPE] == 1)
        quit = true;
    return quit;
}

static DisplayKey KeyOf(SDLKey sym)
{
    switch (sym) {
    case SDLK_ESCAPE: return DisplayKey::Escape;
    case SDLK_SPACE: return DisplayKey::Space;
    case SDLK_LEFT: return DisplayKey::Left;
    case SDLK_RIGHT: return DisplayKey::Right;
    case SDLK_UP: return DisplayKey::Up;
    case SDLK_DOWN: return DisplayKey::Down;
    case SDLK_HOME: return DisplayKey::Home;
    case SDLK_r: return DisplayKey::R;
    case SDLK_h: return DisplayKey::H;
    case SDLK_COMMA: return DisplayKey::Comma;
    case SDLK_PERIOD: return DisplayKey::Period;
    case SDLK_LEFTBRACKET: return DisplayKey::LeftBracket;
    case SDLK_RIGHTBRACKET: return DisplayKey::RightBracket;
    case SDLK_BACKSPACE: return DisplayKey::Backspace;
    default: return DisplayKey::Other;
    }
}

// The input an SDL event stands for; false for the others.
static bool InputOf(const SDL_Event& event, DisplayInput* input)
{
    switch (event.type) {
    case SDL_KEYDOWN:
        input->kind = DisplayInputKind::Key;
        input->key = KeyOf(event.key.keysym.sym);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT)
            return false;
        input->kind = event.type == SDL_MOUSEBUTTONDOWN ? DisplayInputKind::Press : DisplayInputKind::Release;
        input->x = event.button.x;
        input->y = event.button.y;
        return true;
    case SDL_MOUSEMOTION:
        if (!(event.motion.state & SDL_BUTTON(SDL_BUTTON_LEFT)))
            return false;
        input->kind = DisplayInputKind::Drag;
        input->x = event.motion.x;
        input->y = event.motion.y;
        return true;
    default:
        return false;
    }
}

uint32_t Display::PollInput(DisplayInput* inputs, uint32_t max, bool* closed)
{
    uint32_t count = 0;
    if (StopSignal() != 0 && closed)
        *closed = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT && closed)
            *closed = true;
        DisplayInput input;
        if (!InputOf(event, &input))
            continue;
        if (input.kind == DisplayInputKind::Drag && count > 0 && inputs[count - 1].kind == DisplayInputKind::Drag)
            inputs[count - 1] = input;  // only where the drag has got to counts
        else if (count < max)
            inputs[count++] = input;
    }
    return count;
}

void Display::ShowPointer(bool shown) { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

void Display::Quit() { SDL_Quit(); }

void Display::Perspective()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    double aspect = height ? double(width) / double(height) : 1.0;
    gluPerspective(fieldOfView, aspect, nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
}

void Display::Ortho2D()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, double(width), 0, double(height));
    glMatrixMode(GL_MODELVIEW);
}

void Display::SetFieldOfView(float degrees)
{
    fieldOfView = degrees;
    Perspective();
}
