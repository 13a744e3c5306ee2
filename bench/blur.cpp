// Frame cost of the blur pass: the same frame of a production composed with
// the blur off and on, in milliseconds per frame (Demo::DrawFrame followed by
// glFinish, so the GL's work is counted; no swap, no events). Batches of the
// two alternate so that a change in the machine's load hits both alike.
//
//     scripts/private-x.sh build/bench/bench_blur [frames per batch=30] [production folder=sample]
#include "audio/music.h"
#include "config/config.h"
#include "core/demo.h"
#include "platform/display.h"
#include "scene/scene.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

Demo demo;

// Milliseconds per frame over `frames` frames.
double TimeFrames(int frames, bool blur)
{
    demo.blurEnabled = blur ? 1 : 0;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        demo.DrawFrame();
        glFinish();
    }
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    return took.count() / frames;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    const std::string folder = argc > 2 ? argv[2] : std::string(TESMAR_SOURCE_DIR) + "/sample";
    if (chdir(folder.c_str()) != 0) {
        fprintf(stderr, "bench_blur: cannot enter %s\n", folder.c_str());
        return 1;
    }
    Music::SetOutputDisabled(true);
    Demo::active = &demo;
    StartDemo(demo);
    // Every scene shown, still: each batch draws the same picture.
    for (uint32_t i = 0; i < demo.scenes.count; ++i)
        demo.scenes[i]->SetVisible(true);

    TimeFrames(frames, false);  // warm-up: first uses of textures and lists
    TimeFrames(frames, true);
    std::vector<double> off, on;
    for (int batch = 0; batch < 9; ++batch) {
        off.push_back(TimeFrames(frames, false));
        on.push_back(TimeFrames(frames, true));
    }
    const double bestOff = *std::min_element(off.begin(), off.end());
    const double bestOn = *std::min_element(on.begin(), on.end());
    printf("production %s, window %u x %u, blur buffer 512 x 512, %d frames a batch, 9 batches\n", folder.c_str(),
           demo.display->Width(), demo.display->Height(), frames);
    printf("%-9s %10s %10s\n", "", "best ms", "median ms");
    printf("%-9s %10.3f %10.3f\n", "blur off", bestOff, Median(off));
    printf("%-9s %10.3f %10.3f\n", "blur on", bestOn, Median(on));
    printf("blur pass adds %.3f ms a frame (best against best), %.3f ms (median against median)\n", bestOn - bestOff,
           Median(on) - Median(off));
    demo.Shutdown();
    return 0;
}
