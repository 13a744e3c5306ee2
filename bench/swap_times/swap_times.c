/* Loaded into the player with LD_PRELOAD by bench_frame_times: times every
   SDL_GL_SwapBuffers of the real process (CLOCK_MONOTONIC, after the swap
   returns) into a fixed array, and writes them, one number of seconds a
   line, to the file named by TESMAR_SWAP_TIMES when the process ends. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

enum { MAX_SWAPS = 1 << 20 };
static double swaps[MAX_SWAPS];
static size_t swapCount;

void SDL_GL_SwapBuffers(void)
{
    static void (*real)(void);
    if (!real)
        real = (void (*)(void))dlsym(RTLD_NEXT, "SDL_GL_SwapBuffers");
    real();
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (swapCount < MAX_SWAPS)
        swaps[swapCount++] = (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

__attribute__((destructor)) static void WriteSwapTimes(void)
{
    const char* path = getenv("TESMAR_SWAP_TIMES");
    FILE* out = path ? fopen(path, "w") : NULL;
    if (!out)
        return;
    for (size_t i = 0; i < swapCount; ++i)
        fprintf(out, "%.9f\n", swaps[i]);
    fclose(out);
}
