#include "scenes.h"

#include "ase_writer.h"
#include "random.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>

namespace {

const float kTwoPi = 6.2831853f;

// One sample per frame of the loop, from a function of the loop's phase (0..1).
std::vector<Vec3> Track(const std::function<Vec3(float)>& at)
{
    std::vector<Vec3> samples;
    for (int i = 0; i < kSceneFrames; ++i)
        samples.push_back(at(float(i) / float(kSceneFrames)));
    return samples;
}

// One field of view (radians) per frame of the loop.
std::vector<float> FovTrack(const std::function<float(float)>& at)
{
    std::vector<float> samples;
    for (int i = 0; i < kSceneFrames; ++i)
        samples.push_back(at(float(i) / float(kSceneFrames)));
    return samples;
}

// Turns a mesh built along z so that it runs along +y (a proper rotation, so the
// faces keep their winding).
Mesh AlongY(Mesh m)
{
    for (Vec3& p : m.positions)
        p = {p[0], p[2], -p[1]};
    for (Vec3& n : m.normals)
        n = {n[0], n[2], -n[1]};
    return m;
}

Mesh Moved(Mesh m, Vec3 offset)
{
    for (Vec3& p : m.positions)
        p = p + offset;
    return m;
}

MaterialDef Textured(const char* name, const char* file, float tiling, Vec3 colour = {1, 1, 1})
{
    MaterialDef m;
    m.name = name;
    m.ambient = colour * 0.8f;
    m.diffuse = colour;
    m.bitmap = file;
    m.tiling = tiling;
    return m;
}

MaterialDef Plain(const char* name, Vec3 colour)
{
    MaterialDef m;
    m.name = name;
    m.ambient = colour * 0.7f;
    m.diffuse = colour;
    return m;
}

MaterialDef Chrome(const char* name, Vec3 tint = {1, 1, 1})
{
    MaterialDef m = Textured(name, "DATA\\texturas\\cromo.jpg", 1, tint);
    m.sphereMap = true;
    m.ambient = tint;
    return m;
}

MaterialDef Glow(const char* name, Vec3 colour)
{
    MaterialDef m = Plain(name, colour);
    m.selfIllum = 1;
    return m;
}

MaterialDef Glass(const char* name, Vec3 colour)
{
    MaterialDef m = Plain(name, colour);
    m.ambient = colour * 0.5f;
    m.transparency = 0.5f;
    m.twoSided = true;
    return m;
}

// A scene whose tracks all last kSceneFrames frames.
SceneDef Looping(Vec3 background, Vec3 ambient)
{
    SceneDef s;
    s.lastFrame = kSceneFrames - 1;
    s.background = background;
    s.ambient = ambient;
    return s;
}

// The square: a chequered floor, a chrome torus, a marble cube, a plasma ball,
// four columns, a pair of wings and a glass ring, seen by three cameras.
SceneDef Plaza()
{
    SceneDef s = Looping({0.02f, 0.02f, 0.08f}, {0.1f, 0.1f, 0.1f});
    s.materials = {Textured("Cuadros", "DATA\\texturas\\cuadros.jpg", 6), Chrome("Cromo"),
                   Textured("Marmol", "DATA\\texturas\\marmol.jpg", 1), Plain("Plasma", {0.95f, 0.25f, 0.6f}),
                   Glass("Cristal", {0.3f, 0.8f, 1.0f}), Plain("Alas", {1.0f, 0.8f, 0.3f})};
    s.materials[5].twoSided = true;
    s.objects.push_back({"Suelo", Plane(200, 16, 0, 1), 0});
    s.objects.push_back({"Toro", Moved(Torus(26, 9, 48, 20), {-65, 10, 38}), 1});
    s.objects.push_back({"Cubo", Box({48, -12, 4}, {72, 12, 52}, 8), 2});
    s.objects.push_back({"Plasma", Moved(Sphere(20, 48, 24), {0, 40, 30}), 3});
    Mesh columns;
    for (float x : {-140.0f, 140.0f})
        for (float y : {-140.0f, 140.0f})
            columns.Append(Box({x - 8, y - 8, 0}, {x + 8, y + 8, 110}, 1));
    s.objects.push_back({"Columnas", columns, 2});
    // The wings: a flat sheet hovering over the plasma ball, narrow in the middle and
    // broad towards the tips, flapped by the timeline.
    Mesh wings = Plane(1, 16, 0, 1);
    for (Vec3& p : wings.positions) {
        float x = p[0], half = 2.5f + 9.0f * std::sin(3.1415926f * 0.92f * std::fabs(x));
        p = {x * 30, p[1] * half + 40 - 4 * std::fabs(x), 68};
    }
    s.objects.push_back({"Alas", wings, 5});
    s.objects.push_back({"Anillo", Moved(Torus(120, 3, 96, 8), {0, 0, 60}), 4});

    CameraDef orbit{"Orbita", Track([](float t) {
                         float a = kTwoPi * t - kTwoPi / 4;
                         return Vec3{175 * std::cos(a), 175 * std::sin(a), 75 + 25 * std::sin(2 * a)};
                     }),
                     Track([](float) { return Vec3{0, 0, 30}; }), 0.9f, {}};
    CameraDef low{"Baja", Track([](float t) {
                       float a = kTwoPi * t;
                       return Vec3{150 * std::sin(a), -110 + 25 * std::cos(a), 14 + 6 * std::sin(2 * a)};
                   }),
                   Track([](float t) {
                       float a = kTwoPi * t;
                       return Vec3{40 * std::sin(a + 0.6f), 10, 34};
                   }),
                   1.05f, {}};
    CameraDef top{"Cenital", Track([](float t) {
                       float a = kTwoPi * t;
                       return Vec3{70 * std::cos(a), 70 * std::sin(a), 240 - 40 * std::sin(a)};
                   }),
                   Track([](float) { return Vec3{0, 0, 20}; }), 0.8f, {}};
    // The orbit zooms in as it passes behind the square and out again.
    orbit.fovTrack = FovTrack([](float t) { return 0.85f + 0.15f * std::cos(kTwoPi * t); });
    s.cameras = {orbit, low, top};
    s.lights.push_back({"Sol", {1.0f, 0.92f, 0.8f}, {{80, -120, 180}}, false});
    s.lights.push_back({"Luna", {0.45f, 0.6f, 1.0f}, Track([](float t) {
                            float a = -2 * kTwoPi * t;
                            return Vec3{100 * std::cos(a), 100 * std::sin(a), 70 + 15 * std::sin(3 * a)};
                        }),
                        true});
    return s;
}

// The tunnel: a long tube of panels with hexagonal rings every 100 units and
// glowing rails, flown through by two cameras, lit by a flare that leads them.
SceneDef Tunnel()
{
    SceneDef s = Looping({0.0f, 0.0f, 0.0f}, {0.05f, 0.05f, 0.05f});
    s.materials = {Textured("Paneles", "DATA\\texturas\\paneles.jpg", 1), Glow("Neon", {0.2f, 0.9f, 1.0f}),
                   Glow("Ambar", {1.0f, 0.5f, 0.1f}), Chrome("Cromo", {0.9f, 0.8f, 1.0f})};
    const float length = 1400;
    s.objects.push_back({"Tubo", AlongY(Cylinder(48, 0, length, 24, 70, true, 4, 28)), 0});
    Mesh rings;
    for (int i = 1; i < 14; ++i)
        rings.Append(AlongY(Moved(Torus(44, 4, 6, 4), {0, 0, float(i) * 100})));
    s.objects.push_back({"Anillos", rings, 1});
    Mesh rails;
    for (int k = 0; k < 4; ++k) {
        float a = kTwoPi * (k + 0.5f) / 4;
        Vec3 at{40 * std::cos(a), 0, 40 * std::sin(a)};
        rails.Append(Box({at[0] - 1.2f, 0, at[2] - 1.2f}, {at[0] + 1.2f, length, at[2] + 1.2f}));
    }
    s.objects.push_back({"Rieles", rails, 2});
    Mesh shards;
    Random random(7);
    for (int i = 0; i < 18; ++i) {
        float a = random.Next() * kTwoPi, y = 60 + random.Next() * 1200, r = 18 + random.Next() * 14;
        float size = 3 + random.Next() * 4;
        Vec3 c{r * std::cos(a), y, r * std::sin(a)};
        shards.Append(Box(c - Vec3{size, size, size}, c + Vec3{size, size, size}));
    }
    s.objects.push_back({"Cristales", shards, 3});
    // Both flights cover 600 units a loop: the tube repeats every 100, so the loop's
    // jump back is not seen, and the fog hides the far end.
    CameraDef flight{"Vuelo", Track([](float t) {
                          float a = kTwoPi * t;
                          return Vec3{8 * std::sin(2 * a), 600 * t, 6 * std::sin(3 * a)};
                      }),
                      Track([](float t) {
                          float a = kTwoPi * t;
                          return Vec3{14 * std::sin(2 * a + 0.5f), 600 * t + 150, 8 * std::sin(3 * a + 0.5f)};
                      }),
                      1.1f, {}};
    CameraDef spiral{"Espiral", Track([](float t) {
                          float a = 4 * kTwoPi * t;
                          return Vec3{26 * std::cos(a), 600 * t, 26 * std::sin(a)};
                      }),
                      Track([](float t) { return Vec3{0, 600 * t + 120, 0}; }), 1.25f, {}};
    // The flight breathes: its view widens and narrows twice a loop.
    flight.fovTrack = FovTrack([](float t) { return 1.15f + 0.2f * std::sin(2 * kTwoPi * t); });
    s.cameras = {flight, spiral};
    s.lights.push_back({"Guia", {1.0f, 0.8f, 0.6f}, Track([](float t) {
                            float a = kTwoPi * t;
                            return Vec3{12 * std::cos(3 * a), 600 * t + 230, 12 * std::sin(3 * a)};
                        }),
                        true});
    s.lights.push_back({"Relleno", {0.3f, 0.5f, 0.9f}, Track([](float t) { return Vec3{0, 600 * t + 40, 30}; }), false});
    return s;
}

// The city at night: towers on a neon grid around a twisting spire under a
// spinning chrome ring; drawn over the sky layer, so it does not clear.
SceneDef City()
{
    SceneDef s = Looping({0, 0, 0}, {0.1f, 0.1f, 0.1f});
    s.materials = {Textured("Rejilla", "DATA\\texturas\\rejilla.jpg", 10), Textured("Torres", "DATA\\texturas\\paneles.jpg", 1, {0.7f, 0.75f, 0.9f}),
                   Textured("Aguja", "DATA\\texturas\\marmol.jpg", 1, {1.0f, 0.9f, 1.0f}), Chrome("Cromo", {1.0f, 0.85f, 0.6f})};
    s.objects.push_back({"Suelo", Plane(400, 20, 0, 1), 0});
    Mesh towers;
    Random random(99);
    for (int i = -4; i <= 4; ++i)
        for (int j = -4; j <= 4; ++j) {
            if (std::abs(i) <= 1 && std::abs(j) <= 1)
                continue;  // the square about the spire stays open
            float h = 30 + random.Next() * random.Next() * 160, w = 12 + random.Next() * 8;
            float x = float(i) * 70 + (random.Next() - 0.5f) * 14, y = float(j) * 70 + (random.Next() - 0.5f) * 14;
            towers.Append(Box({x - w, y - w, 0}, {x + w, y + w, h}, 1));
        }
    s.objects.push_back({"Torres", towers, 1});
    s.objects.push_back({"Aguja", Box({-14, -14, 0}, {14, 14, 190}, 12), 2});
    s.objects.push_back({"Anillo", Moved(Torus(60, 6, 64, 16), {0, 0, 230}), 3});
    CameraDef crane{"Grua", Track([](float t) {
                         float a = kTwoPi * t + 0.6f;
                         return Vec3{300 * std::cos(a), 300 * std::sin(a), 160 + 90 * std::sin(a * 2)};
                     }),
                     Track([](float t) { return Vec3{0, 0, 120 + 40 * std::sin(kTwoPi * t)}; }), 0.95f, {}};
    CameraDef street{"Calle", Track([](float t) {
                          float a = kTwoPi * t;
                          return Vec3{105 * std::cos(a), 105 * std::sin(a), 22 + 10 * std::sin(3 * a)};
                      }),
                      Track([](float t) {
                          float a = kTwoPi * t + 0.7f;  // ahead and out, at the towers past the square
                          return Vec3{230 * std::cos(a), 230 * std::sin(a), 60};
                      }),
                      1.2f, {}};
    s.cameras = {crane, street};
    s.lights.push_back({"Faro", {1.0f, 0.7f, 0.4f}, Track([](float t) {
                            float a = kTwoPi * t;
                            return Vec3{150 * std::cos(a), 150 * std::sin(a), 260};
                        }),
                        true});
    s.lights.push_back({"Baliza", {0.4f, 0.6f, 1.0f}, Track([](float t) {
                            float a = -kTwoPi * t + 2;
                            return Vec3{200 * std::cos(a), 200 * std::sin(a), 140};
                        }),
                        true});
    s.lights.push_back({"Luz", {0.8f, 0.8f, 0.9f}, {{-150, -250, 300}}, false});
    return s;
}

}  // namespace

bool WriteScenes(const std::string& root)
{
    const std::string dir = root + "/data/escenas/";
    return WriteAse(dir + "plaza.ase", Plaza()) && WriteAse(dir + "tunel.ase", Tunnel()) && WriteAse(dir + "ciudad.ase", City());
}
