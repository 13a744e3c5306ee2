#include "platform/display.h"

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

    // sdl12-compat would otherwise draw through a framebuffer object of its
    // own; the engine reads back and switches contexts on the real window.
    setenv("SDL12COMPAT_OPENGL_SCALING", "0", 1);

    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        fprintf(stderr, "Error inicializando SDL: %s\n", SDL_GetError());
        exit(1);
    }
    char driver[64] = "";
    if (!SDL_VideoDriverName(driver, sizeof driver) || IsHeadlessDriver(driver)) {
        fprintf(stderr, "Error inicializando SDL: %s\n",
                "no display available (no X server could be reached)");
        SDL_Quit();
        exit(1);
    }
    if (!SDL_SetVideoMode(int(width), int(height), int(bitsPerPixel), flags)) {
        fprintf(stderr, "No se pudo crear la pantalla OpenGL: %s\n", SDL_GetError());
        SDL_Quit();
        exit(2);
    }
    SDL_WM_SetCaption("Tesmar Engine", nullptr);
    SDL_ShowCursor(SDL_DISABLE);
    InitGL();
}

void Display::InitGL()
{
    glViewport(0, 0, GLsizei(width), GLsizei(height));
    glEnable(GL_TEXTURE_2D);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    Perspective();
}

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
