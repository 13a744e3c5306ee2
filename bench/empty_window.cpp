// The least a production's start-up can cost: an SDL window of the sample's
// size with a GL context, one cleared frame shown, then quit. The start-up
// comparison of scripts/bench.sh times it against the first frame of the
// sample production, both as whole processes.
#include <SDL/SDL.h>
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

int main()
{
    setenv("SDL12COMPAT_OPENGL_SCALING", "0", 1);  // as the player opens its window
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "bench_empty_window: %s\n", SDL_GetError());
        return 1;
    }
    if (!SDL_SetVideoMode(800, 600, 32, SDL_OPENGL)) {
        fprintf(stderr, "bench_empty_window: %s\n", SDL_GetError());
        SDL_Quit();
        return 2;
    }
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapBuffers();
    glFinish();
    SDL_Quit();
    return 0;
}
