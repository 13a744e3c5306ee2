// Cost of the layer passes: a full registry of 199 visible layers drawn by
// the main layer pass, each one immediate-mode quad with its own state
// changes, in an 800 x 600 window. Rows: tiny (1 x 1 pixel) layers, where the
// per-layer GL calls dominate; animated tiny layers (an alpha key each, so
// every draw also runs the animation step); 512 x 128 boards, where filling
// dominates. Best of 7 batches of 20 frames, glFinish included.
#include "core/demo.h"
#include "layers/layer2d.h"
#include "layers/layers.h"
#include "platform/display.h"
#include "platform/gl_extensions.h"

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// The player's layer registry, as the configuration fills it (199 layers at most).
const uint32_t kLayers = LayerRegistry::CONFIG_ROOM;

struct Layers : LayerRegistry {
    Layers() : LayerRegistry("layers") {}
    ~Layers() { ReleaseAll(DestroyLayer); }
};

// Milliseconds per frame of the main pass over the registry.
double TimePass(Display& display, Layers& r)
{
    auto frame = [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        display.Ortho2D();
        DrawLayers(r.entries, r.count, LayerPass::Main);
        glFinish();
    };
    for (int i = 0; i < 5; ++i)
        frame();
    double best = 1e30;
    for (int batch = 0; batch < 7; ++batch) {
        const int frames = 20;
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i)
            frame();
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / frames);
    }
    return best;
}

void Fill(Display& display, Layers& r, uint32_t n, float w, float h, bool animated)
{
    r.ReleaseAll(DestroyLayer);
    for (uint32_t i = 0; i < n; ++i) {
        Layer2D* l = r.Add("LAYER2D", [&] { return CreateLayer(display, "-", 0, "capa"); });
        l->MoveTo(float(i % 20) * 14.0f, float(display.Height()) - float(i / 20) * 40.0f);
        l->SetSize(w, h);
        l->SetAlpha(0.02f);
        l->SetVisible(true);
        if (animated)
            l->AddAlphaKey(0, 1, 1e7f);  // never ends within the run
    }
}

}  // namespace

int main()
{
    Display display;
    display.Open(800, 600, 32, false);
    if (!InitGLExtensions()) {
        fprintf(stderr, "missing GL extensions: %s\n", MissingGLExtensions());
        return 1;
    }
    glClearColor(0, 0, 0, 1);
    printf("GL renderer: %s\n\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    Layers r;
    struct Row {
        const char* what;
        uint32_t n;
        float w, h;
        bool animated;
    };
    const Row rows[] = {
        {"none (the clear and glFinish alone)", 0, 0, 0, false},
        {"1 x 1 layers", kLayers, 1, 1, false},
        {"1 x 1 layers, animated", kLayers, 1, 1, true},
        {"512 x 128 boards", kLayers, 512, 128, false},
    };
    printf("| layers | what | ms / frame | us / layer above the clear |\n|---|---|---|---|\n");
    double clearMs = 0.0;
    for (const Row& row : rows) {
        Fill(display, r, row.n, row.w, row.h, row.animated);
        double ms = TimePass(display, r);
        if (row.n == 0) {
            clearMs = ms;
            printf("| 0 | %s | %.3f | |\n", row.what, ms);
        } else {
            printf("| %u | %s | %.3f | %.2f |\n", row.n, row.what, ms, (ms - clearMs) * 1000.0 / row.n);
        }
    }
    Display::Quit();
    return 0;
}
