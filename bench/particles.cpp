// Cost of the particle systems per frame: ParticleSystem::Update for each
// emitter kind and ParticleSystem::Draw, on 100 000 particles, in
// nanoseconds per particle. Draw is timed up to glFinish, so it includes the
// GL implementation's work (on a software rasteriser, its vertex and
// fragment work too); the quads are small so that filling them is not what
// is measured. Needs an X display (scripts/with-display.sh provides one).
#include "particles/particle_system.h"
#include "platform/display.h"
#include "platform/gl_extensions.h"
#include "render/gl_context.h"

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

const uint32_t kParticles = 100000;

// Best of `batches` runs of `calls` calls, in ns per particle per call.
double Best(int batches, int calls, const std::function<void()>& call)
{
    call();  // warm-up
    double best = 1e30;
    for (int b = 0; b < batches; ++b) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i)
            call();
        std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / calls / kParticles);
    }
    return best;
}

// A cloud of particles in front of the default view, each with its own
// phase and speed, as a particle file would give them.
void Fill(ParticleSystem& system, uint32_t kind, float size)
{
    system.Allocate(kParticles, 1.0f, 40.0f);
    system.kind = kind;
    uint32_t seed = 1;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / 16777216.0f;
    };
    for (uint32_t i = 0; i < kParticles; ++i) {
        Particle& p = system.particles[i];
        for (int k = 0; k < 3; ++k)
            p.base[k] = p.start[k] = p.position[k] = next() * 40 - 20;
        p.position[2] -= 60;
        p.size = size;
        p.brightness = 0.5f;
        p.phase = next() * 40;
        p.speed = 0.1f + next();
    }
}

}  // namespace

int main()
{
    Display display;
    display.Open(320, 240, 32, false);
    if (!InitGLExtensions()) {
        fprintf(stderr, "bench_particles: missing GL extensions: %s\n", MissingGLExtensions());
        return 1;
    }
    SetWindowInitialState(display);

    printf("ParticleSystem on %u particles: ns per particle per call\n", kParticles);
    printf("%-34s %10s\n", "call", "ns");
    const struct {
        uint32_t kind;
        const char* what;
    } kinds[] = {
        {EMITTER_HELIX, "Update, kind 1 (helix)"},
        {EMITTER_RING, "Update, kind 2 (ring)"},
        {EMITTER_COLUMN, "Update, kind 3 (column)"},
        {EMITTER_FALL, "Update, kind 4 (fall)"},
        {0, "Update, kind 0 (still)"},
    };
    float check = 0;
    for (const auto& row : kinds) {
        ParticleSystem system;
        Fill(system, row.kind, 0.05f);
        double ns = Best(7, 50, [&] { system.Update(); });
        check += system.particles[777].position[1];
        printf("%-34s %10.2f\n", row.what, ns);
        system.Release();
    }

    // One texture, as a loaded image would give.
    GLuint texture = 0;
    const unsigned char pixels[4 * 4 * 3] = {255, 200, 120};
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    const struct {
        uint8_t billboard;
        float size;
        const char* what;
    } draws[] = {
        {1, 0.05f, "Draw, billboards, ~0.2 px quads"},
        {0, 0.05f, "Draw, world quads, ~0.2 px quads"},
        {1, 0.5f, "Draw, billboards, ~2 px quads"},
    };
    for (const auto& row : draws) {
        ParticleSystem system;
        Fill(system, 0, row.size);
        system.billboard = row.billboard;
        system.blendMode = 1;
        system.textures[0] = texture;
        system.textureCount = 1;
        display.Perspective();
        glLoadIdentity();
        double ns = Best(5, 3, [&] {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            system.Draw();
            glFinish();
        });
        printf("%-34s %10.2f\n", row.what, ns);
        system.Release();
    }
    printf("(checksum %g)\n", double(check));
    Display::Quit();
    return 0;
}
