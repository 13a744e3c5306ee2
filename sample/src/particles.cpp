#include "particles.h"

#include "city.h"
#include "random.h"

#include "particles/particle_system.h"
#include "particles/particle_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// What make-sample decides about a system; the file is written by the
// engine's particle writer.
struct System {
    uint32_t kind = 0;
    uint32_t blend = 0;
    float radius = 0;
    std::vector<std::string> textures;
    std::vector<Particle> particles;
};

bool Write(const std::string& path, const System& s)
{
    ParticleSystem system;
    system.Allocate(uint32_t(s.particles.size()), 1.0f, s.radius);
    system.kind = s.kind;
    system.blendMode = s.blend;
    system.billboard = 1;
    system.textureCount = uint32_t(s.textures.size());
    for (size_t i = 0; i < s.textures.size() && i < PARTICLE_MAX_TEXTURES; ++i)
        snprintf(system.textureFiles[i], PARTICLE_NAME_FIELD, "%s", s.textures[i].c_str());
    std::copy(s.particles.begin(), s.particles.end(), system.particles);
    std::string error;
    bool ok = WriteParticleFile(path.c_str(), system, &error);
    if (!ok)
        fprintf(stderr, "make-sample: cannot write %s: %s\n", path.c_str(), error.c_str());
    system.Release();
    return ok;
}

const float kDegrees = 3.1415f / 180.0f;

// Kind 1: sparks climbing a helix about the square (the path turns 6 degrees per
// unit of phase, so its radius sets both its height and its turns).
System Helix()
{
    System s;
    s.kind = 1;
    s.radius = 105;
    s.textures = {"data\\texturas\\chispa.jpg", "data\\texturas\\rosa.jpg"};
    Random r(1);
    for (int i = 0; i < 320; ++i) {
        Particle p{};
        p.phase = s.radius * float(i) / 320.0f;
        p.speed = r.Between(0.35f, 0.6f);
        p.offsetZ = -20;
        p.size = r.Between(2.0f, 4.0f);
        p.brightness = r.Between(0.6f, 1.0f);
        p.textureIndex = uint32_t(i % 2);
        float a = 6 * p.phase * kDegrees;
        p.position[0] = std::sin(a) * s.radius;
        p.position[1] = 2 * p.phase - s.radius;
        p.position[2] = std::cos(a) * s.radius + p.offsetZ;
        s.particles.push_back(p);
    }
    return s;
}

// Kind 2: a ring about `centre`, every particle at its own angle and speed.
System Ring(float cx, float cy, float cz, float radius, int count, const char* texture, uint32_t seed)
{
    System s;
    s.kind = 2;
    s.radius = radius;
    s.textures = {texture};
    Random r(seed);
    for (int i = 0; i < count; ++i) {
        Particle p{};
        p.base[0] = cx;
        p.base[1] = cy;
        p.base[2] = cz;
        p.phase = 360.0f * float(i) / float(count);
        p.speed = r.Between(0.8f, 1.6f);
        p.size = r.Between(2.0f, 5.0f);
        p.brightness = r.Between(0.4f, 0.9f);
        p.position[0] = std::sin(p.phase * kDegrees) * radius + cx;
        p.position[1] = cy;
        p.position[2] = std::cos(p.phase * kDegrees) * radius + cz;
        s.particles.push_back(p);
    }
    return s;
}

// Kind 3: columns of light rising from the roofs of the city's towers.
System Columns()
{
    System s;
    s.kind = 3;
    s.radius = 120;
    s.textures = {"data\\texturas\\punto.jpg"};
    Random r(3);
    std::vector<Tower> towers = CityTowers();
    for (size_t t = 0; t < towers.size(); t += 3) {
        const Tower& tower = towers[t];
        for (int i = 0; i < 10; ++i) {
            Particle p{};
            // Engine axes: the file's (x, y, z) is (x, z, -y).
            p.base[0] = p.position[0] = tower.x + r.Between(-3, 3);
            p.base[1] = tower.height;
            p.base[2] = p.position[2] = -tower.y + r.Between(-3, 3);
            p.phase = s.radius * float(i) / 10.0f;
            p.position[1] = p.base[1] + p.phase;
            p.speed = r.Between(0.5f, 0.9f);
            p.size = r.Between(2.0f, 3.5f);
            p.brightness = r.Between(0.4f, 0.8f);
            s.particles.push_back(p);
        }
    }
    return s;
}

// Kind 4: snow over the city, each flake starting again at its own height.
System Snow()
{
    System s;
    s.kind = 4;
    s.radius = 0;
    s.textures = {"data\\texturas\\punto.jpg"};
    Random r(4);
    for (int i = 0; i < 600; ++i) {
        Particle p{};
        p.position[0] = r.Between(-320, 320);
        p.position[2] = r.Between(-320, 320);
        p.phase = r.Between(260, 340);
        p.position[1] = r.Between(0, p.phase);
        p.speed = r.Between(0.4f, 1.0f);
        p.size = r.Between(1.0f, 2.2f);
        p.brightness = r.Between(0.5f, 0.9f);
        s.particles.push_back(p);
    }
    return s;
}

}  // namespace

bool WriteParticles(const std::string& root)
{
    const std::string dir = root + "/data/particulas/";
    return Write(dir + "helice.bin", Helix()) &&
           Write(dir + "halo.bin", Ring(0, 30, -40, 34, 60, "data\\texturas\\punto.jpg", 2)) &&
           Write(dir + "corona.bin", Ring(0, 230, 0, 78, 140, "data\\texturas\\chispa.jpg", 5)) &&
           Write(dir + "columnas.bin", Columns()) && Write(dir + "nieve.bin", Snow());
}
