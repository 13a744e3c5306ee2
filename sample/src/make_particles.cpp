// Writes the sample production's particle systems (data/particulas/*.par)
// and their images (data/texturas/chispa.tga, gota.tga) with the engine's
// particle writer: one system of each emitter kind, placed around the
// objects of data/escenas/intro.ase. Run from sample/ (or give the folder as
// the argument); the outputs are committed, so this is only needed to change
// them. Only exact arithmetic is used, so every machine writes the same bytes.
#include "particles/particle_system.h"
#include "particles/particle_writer.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// A fixed sequence of numbers in [0, 1): the same files on every run.
struct Sequence {
    uint32_t state = 20061;
    float Next()
    {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / 16777216.0f;
    }
    float Between(float a, float b) { return a + (b - a) * Next(); }
};

// A square image that glows from its middle to black at its edge (the
// particles are drawn additively, so black adds nothing).
bool WriteGlow(const std::string& path, int red, int green, int blue)
{
    const int side = 32;
    std::string t(18, '\0');
    t[2] = 2;  // uncompressed true colour
    t[12] = char(side);
    t[14] = char(side);
    t[16] = 24;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            float dx = (x + 0.5f) / side * 2 - 1, dy = (y + 0.5f) / side * 2 - 1;
            float d2 = dx * dx + dy * dy;
            float glow = d2 >= 1 ? 0 : (1 - d2) * (1 - d2);
            t += char(int(blue * glow));
            t += char(int(green * glow));
            t += char(int(red * glow));
        }
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(t.data(), 1, t.size(), f) == t.size();
    return fclose(f) == 0 && ok;
}

struct Emitter {
    const char* file;
    uint32_t kind;
    uint32_t blendMode;
    uint8_t billboard;
    float radius;
    const char* image;
    uint32_t count;
    void (*place)(Particle& p, uint32_t i, uint32_t count, float radius, Sequence& random);
};

// A helix about the cube, rising out of the floor: phases spread over the
// whole climb.
void PlaceHelix(Particle& p, uint32_t i, uint32_t count, float radius, Sequence& random)
{
    p.phase = radius * float(i) / float(count);
    p.speed = 0.25f;
    p.size = 2.5f;
    p.brightness = random.Between(0.6f, 0.9f);
}

// A ring about the sphere (particle 0's base is its centre).
void PlaceRing(Particle& p, uint32_t i, uint32_t count, float radius, Sequence& random)
{
    p.base[0] = 55;
    p.base[1] = 25;
    p.base[2] = 0;
    p.phase = 360.0f * float(i) / float(count);
    p.speed = 1.5f;
    p.size = 2.0f;
    p.brightness = random.Between(0.7f, 1.0f);
}

// Smoke rising from the torus.
void PlaceColumn(Particle& p, uint32_t i, uint32_t count, float radius, Sequence& random)
{
    p.base[0] = random.Between(-75, -35);
    p.base[1] = 35;
    p.base[2] = random.Between(-12, 12);
    p.position[0] = p.base[0];
    p.position[2] = p.base[2];
    p.phase = random.Between(0, radius);
    p.speed = random.Between(0.2f, 0.5f);
    p.size = random.Between(3, 6);
    p.brightness = random.Between(0.2f, 0.4f);
}

// Rain over the floor, restarting at its phase's height: quads in the
// world's XY plane, which thin out as the camera turns.
void PlaceFall(Particle& p, uint32_t i, uint32_t count, float radius, Sequence& random)
{
    p.position[0] = random.Between(-110, 110);
    p.position[1] = random.Between(0, 160);
    p.position[2] = random.Between(-110, 110);
    p.phase = 160;
    p.speed = random.Between(1.5f, 2.5f);
    p.size = 1.2f;
    p.brightness = random.Between(0.4f, 0.7f);
}

const Emitter kEmitters[] = {
    {"espiral.par", EMITTER_HELIX, 1, 1, 45, "DATA\\texturas\\chispa.tga", 150, PlaceHelix},
    {"anillo.par", EMITTER_RING, 1, 1, 30, "DATA\\texturas\\chispa.tga", 120, PlaceRing},
    {"humo.par", EMITTER_COLUMN, 0, 1, 70, "DATA\\texturas\\gota.tga", 80, PlaceColumn},
    {"lluvia.par", EMITTER_FALL, 1, 0, 0, "DATA\\texturas\\gota.tga", 400, PlaceFall},
};

}  // namespace

int main(int argc, char** argv)
{
    const std::string root = argc > 1 ? argv[1] : ".";
    std::error_code ec;
    std::filesystem::create_directories(root + "/data/particulas", ec);
    std::filesystem::create_directories(root + "/data/texturas", ec);
    if (!WriteGlow(root + "/data/texturas/chispa.tga", 255, 200, 120) ||
        !WriteGlow(root + "/data/texturas/gota.tga", 140, 190, 255)) {
        fprintf(stderr, "make_particles: cannot write the images under %s/data/texturas\n", root.c_str());
        return 1;
    }
    Sequence random;
    for (const Emitter& e : kEmitters) {
        ParticleSystem system;
        system.Allocate(e.count, 1.0f, e.radius);
        system.kind = e.kind;
        system.blendMode = e.blendMode;
        system.billboard = e.billboard;
        system.textureCount = 1;
        snprintf(system.textureFiles[0], PARTICLE_NAME_FIELD, "%s", e.image);
        for (uint32_t i = 0; i < e.count; ++i) {
            Particle& p = system.particles[i];
            e.place(p, i, e.count, e.radius, random);
            for (int k = 0; k < 3; ++k)
                p.start[k] = p.position[k];
        }
        std::string path = root + "/data/particulas/" + e.file, error;
        bool ok = WriteParticleFile(path.c_str(), system, &error);
        system.Release();
        if (!ok) {
            fprintf(stderr, "make_particles: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
