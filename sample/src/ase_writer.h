// Meshes built in code and written as ASE text scenes (Z up, as modelling
// programs export them; the player turns them Y up when it reads them).
#pragma once

#include <array>
#include <string>
#include <vector>

using Vec3 = std::array<float, 3>;

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Vec3 operator*(Vec3 a, float k) { return {a[0] * k, a[1] * k, a[2] * k}; }
Vec3 Normalised(Vec3 v);
Vec3 Cross(Vec3 a, Vec3 b);

struct Mesh {
    std::vector<Vec3> positions, normals;
    std::vector<std::array<float, 2>> uvs;  // one per vertex when the mesh is textured
    std::vector<std::array<int, 3>> faces;  // counter-clockwise seen from outside
    // Appends `other`, its vertices moved by `offset`.
    void Append(const Mesh& other, Vec3 offset = {0, 0, 0});
};

// A grid of `cells` x `cells` squares in the plane z, facing up; uv repeats `tiles` times.
Mesh Plane(float halfSize, int cells, float z, float tiles);
// A box from `low` to `high`, each side split into `split` x `split` squares (for deforming).
Mesh Box(Vec3 low, Vec3 high, int split = 1, float tiles = 1);
Mesh Torus(float major, float minor, int around, int tube, float tiles = 1);
Mesh Sphere(float radius, int around, int rings);
// A tube of `around` sides along z from z0 to z1, normals facing inwards when `inside`.
Mesh Cylinder(float radius, float z0, float z1, int around, int lengthwise, bool inside, float tilesAround, float tilesAlong);

struct MaterialDef {
    std::string name;
    Vec3 ambient{1, 1, 1}, diffuse{1, 1, 1}, specular{0.9f, 0.9f, 0.9f};
    float shineStrength = 77;  // the player's shininess is 127 minus this
    float transparency = 0;
    float selfIllum = 0;
    bool twoSided = false;
    std::string bitmap;        // empty: untextured
    bool sphereMap = false;    // environment-mapped
    float tiling = 1;
    std::string secondBitmap;  // a second map, laid over the first
    bool secondSphereMap = false;
};

struct ObjectDef {
    std::string name;
    Mesh mesh;
    int material = 0;
};

// Tracks hold one sample per scene frame, frames 0 to lastFrame.
struct CameraDef {
    std::string name;
    std::vector<Vec3> eye, target;  // lastFrame + 1 samples each
    float fovRadians = 0.9f;
    std::vector<float> fovTrack;    // empty, or a field of view (radians) per frame
};

struct LightDef {
    std::string name;
    Vec3 colour{1, 1, 1};
    std::vector<Vec3> path;  // one position, or lastFrame + 1 samples
    bool flare = false;
};

struct SceneDef {
    int lastFrame = 0;
    Vec3 background{0, 0, 0}, ambient{0.1f, 0.1f, 0.1f};
    std::vector<MaterialDef> materials;
    std::vector<ObjectDef> objects;
    std::vector<CameraDef> cameras;
    std::vector<LightDef> lights;
};

bool WriteAse(const std::string& path, const SceneDef& scene);
