#pragma once
// Particle systems built in memory and written as files, small images and
// scenes for them, stderr read back, captured frames and where a point lands
// on screen.
#include "particles/particle_system.h"
#include "particles/particle_writer.h"
#include "platform/little_endian.h"
#include "support/png_frame.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

using Vec3 = std::array<double, 3>;

// One particle at rest at `position`.
inline Particle MakeParticle(Vec3 position, float size, float brightness = 1.0f, uint32_t textureIndex = 0)
{
    Particle p = {};
    for (int k = 0; k < 3; ++k)
        p.position[k] = p.start[k] = p.base[k] = float(position[k]);
    p.size = size;
    p.brightness = brightness;
    p.textureIndex = textureIndex;
    return p;
}

// What a particle file holds, built up by a test.
struct ParticleFileContents {
    uint32_t kind = 0;
    uint32_t blendMode = 0;
    uint8_t billboard = 1;
    float sizeParameter = 1.0f;
    float radius = 0.0f;
    std::vector<std::string> images;
    std::vector<Particle> particles;
};

// A system holding those contents (no GL textures).
inline void FillSystem(const ParticleFileContents& contents, ParticleSystem* system)
{
    system->Allocate(uint32_t(contents.particles.size()), contents.sizeParameter, contents.radius);
    for (size_t i = 0; i < contents.particles.size(); ++i)
        system->particles[i] = contents.particles[i];
    system->kind = contents.kind;
    system->blendMode = contents.blendMode;
    system->billboard = contents.billboard;
    system->textureCount = uint32_t(contents.images.size());
    for (size_t i = 0; i < contents.images.size() && i < PARTICLE_MAX_TEXTURES; ++i)
        snprintf(system->textureFiles[i], PARTICLE_NAME_FIELD, "%s", contents.images[i].c_str());
}

// The file's bytes, made by the particle writer.
inline std::string EncodeContents(const ParticleFileContents& contents)
{
    ParticleSystem system;
    FillSystem(contents, &system);
    std::string bytes, error;
    EXPECT_TRUE(EncodeParticleFile(system, &bytes, &error)) << error;
    system.Release();
    return bytes;
}

// A particle file that does not hold what its header says, or breaks the
// format's limits, with what the reader keeps of it and the message that
// follows "tesmar: particle file "NAME": " on stderr.
struct DamagedFile {
    std::string file;
    std::string bytes;
    bool missing;   // no file at all
    bool whole;     // ReadFile still reports the file as read whole
    uint32_t images;
    std::vector<Particle> records;  // the particles kept
    std::string message;
};

// The damaged files made from (at least) three particles and one image name.
inline std::vector<DamagedFile> DamagedFiles(const std::vector<Particle>& particles, const std::string& image)
{
    auto first = [&](size_t n) { return std::vector<Particle>(particles.begin(), particles.begin() + n); };
    auto good = [&](size_t n, std::vector<std::string> images) {
        ParticleFileContents contents;
        contents.kind = 4;
        contents.images = images;
        contents.particles = first(n);
        return EncodeContents(contents);
    };
    std::string truncated = good(3, {image});
    truncated.resize(truncated.size() - 30);
    std::string billions = good(1, {image});
    WriteU32LE(&billions[0], 3000000000u);
    std::string elevenNames = good(1, std::vector<std::string>(10, image));  // and one more:
    elevenNames.insert(25 + 10 * 255, image + std::string(255 - image.size(), '\0'));
    WriteU32LE(&elevenNames[21], 11);
    std::string hugeNames = good(1, {});
    WriteU32LE(&hugeNames[21], 4000000000u);
    std::vector<Particle> indexed = first(3);
    indexed[1].textureIndex = 1;  // of one image
    indexed[2].textureIndex = 7;
    ParticleFileContents contents;
    contents.images = {image};
    contents.particles = indexed;
    std::string badIndex = EncodeContents(contents);
    WriteU32LE(&badIndex[13], 4);
    std::string unterminated = good(2, {image});
    for (size_t i = 25; i < 25 + 255; ++i)
        unterminated[i] = 'x';
    return {
        {"nada.par", "", true, false, 0, {}, "cannot be opened or read; the system has no particles"},
        {"corto.par", std::string(10, '\0'), false, false, 0, {},
         "is shorter than its 25-byte header (10 bytes); the system has no particles"},
        {"cortado.par", truncated, false, false, 1, first(2),
         "announces 3 particles, but the file holds whole records for 2; only those are used"},
        {"miles.par", billions, false, false, 1, first(1),
         "announces 3000000000 particles, but the file holds whole records for 1; only those are used"},
        {"once.par", elevenNames, false, false, 10, first(1),
         "names 11 images, more than the 10 a system holds; only the first 10 are used"},
        {"nombres.par", hugeNames, false, false, 0, {},
         "ends inside its 4000000000 image names (they need 1020000000000 bytes after the header, the file has "
         "60); the system has no particles"},
        {"indice.par", badIndex, false, false, 1, indexed,
         "the image index of 2 of its particles is not below its image count 1 (the first is particle 1, index 1); "
         "those are drawn untextured"},
        {"sin_fin.par", unterminated, false, false, 1, first(2),
         "image name 0 has no terminator in its 255 bytes; that image is not loaded"},
        {"cola.par", good(2, {image}) + "0123456", false, true, 1, first(2),
         "has data past its last particle record (7 bytes); it is ignored"},
    };
}

// A 4 x 4 image of one colour, as an uncompressed 24-bit TGA.
inline std::string SolidTga(int r, int g, int b)
{
    const int side = 4;
    std::string t(18, '\0');
    t[2] = 2;  // uncompressed true colour
    t[12] = char(side);
    t[14] = char(side);
    t[16] = 24;
    for (int i = 0; i < side * side; ++i) {
        t += char(b);
        t += char(g);
        t += char(r);
    }
    return t;
}

// What the test program writes on stderr while the object lives.
class StderrCapture {
public:
    StderrCapture() : dir("stderr")
    {
        fflush(stderr);
        saved = dup(2);
        int fd = open(dir.File("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        close(fd);
    }
    ~StderrCapture() { Restore(); }
    std::string Text()
    {
        Restore();
        return ReadFileBytes(dir.File("err.txt"));
    }

private:
    void Restore()
    {
        if (saved < 0)
            return;
        fflush(stderr);
        dup2(saved, 2);
        close(saved);
        saved = -1;
    }
    TempDir dir;
    int saved = -1;
};

inline bool Near(const Pixel& p, int r, int g, int b, int tolerance = 3)
{
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

inline std::string Show(const Pixel& p)
{
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

// A camera of a scene, in the engine's Y-up coordinates, and what it shows
// in a window of width x height: gluLookAt with up (0, 1, 0) and
// gluPerspective with the vertical field of view (near 1, far 30000).
struct View {
    Vec3 eye, target;
    double fieldOfView;  // degrees
    int width, height;

    // Eye-space coordinates of a world point.
    Vec3 ToEye(Vec3 p) const
    {
        Vec3 f = Normal(Sub(target, eye));
        Vec3 s = Normal(Cross(f, {0, 1, 0}));
        Vec3 u = Cross(s, f);
        Vec3 d = Sub(p, eye);
        return {Dot(s, d), Dot(u, d), -Dot(f, d)};
    }
    // Window position (pixels, origin bottom left) of an eye-space point.
    std::array<double, 2> EyeToWindow(Vec3 e) const
    {
        double f = 1.0 / std::tan(fieldOfView * M_PI / 360.0);
        double aspect = double(width) / height;
        double nx = f / aspect * e[0] / -e[2], ny = f * e[1] / -e[2];
        return {(nx + 1) * width / 2, (ny + 1) * height / 2};
    }
    std::array<double, 2> ToWindow(Vec3 p) const { return EyeToWindow(ToEye(p)); }
    // Pixels per unit at an eye-space depth, for something facing the viewer.
    double Scale(double eyeZ) const { return height / 2.0 / std::tan(fieldOfView * M_PI / 360.0) / -eyeZ; }

    static Vec3 Sub(Vec3 a, Vec3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
    static double Dot(Vec3 a, Vec3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
    static Vec3 Cross(Vec3 a, Vec3 b)
    {
        return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    }
    static Vec3 Normal(Vec3 a)
    {
        double l = std::sqrt(Dot(a, a));
        return {a[0] / l, a[1] / l, a[2] / l};
    }
};

// The field of view the ASE reader makes of a camera's radians.
inline double AseDegrees(float radians) { return float(radians * 180 / 3.1416); }

// An ASE scene: one target camera (eye and target in engine coordinates,
// which the file holds as (x, -z, y)), a clear colour, and optionally a
// green self-lit wall in the plane z = 0 over x in [x0, x1], y in [y0, y1].
struct SceneSetup {
    Vec3 eye = {0, 0, 100}, target = {0, 0, 0};
    float fovRadians = 0.7854f;
    Vec3 background = {0, 0, 0};
    bool wall = false;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

inline std::string AseNumber(double v)
{
    char b[32];
    snprintf(b, sizeof b, "%.4f", v);
    return b;
}

inline std::string AsePoint(Vec3 engine)
{
    return AseNumber(engine[0]) + "\t" + AseNumber(-engine[2]) + "\t" + AseNumber(engine[1]);
}

inline std::string SceneAse(const SceneSetup& s)
{
    std::string a = "*3DSMAX_ASCIIEXPORT\t200\n*SCENE {\n\t*SCENE_FIRSTFRAME 0\n\t*SCENE_LASTFRAME 0\n"
                    "\t*SCENE_FRAMESPEED 30\n\t*SCENE_TICKSPERFRAME 160\n"
                    "\t*SCENE_BACKGROUND_STATIC " +
                    AseNumber(s.background[0]) + "\t" + AseNumber(s.background[1]) + "\t" +
                    AseNumber(s.background[2]) + "\n}\n";
    if (s.wall) {
        a += "*MATERIAL_LIST {\n\t*MATERIAL_COUNT 1\n\t*MATERIAL 0 {\n\t\t*MATERIAL_NAME \"Verde\"\n"
             "\t\t*MATERIAL_AMBIENT 0.0000\t1.0000\t0.0000\n\t\t*MATERIAL_DIFFUSE 0.0000\t1.0000\t0.0000\n"
             "\t\t*MATERIAL_SPECULAR 0.0000\t0.0000\t0.0000\n\t\t*MATERIAL_TRANSPARENCY 0.0000\n"
             "\t\t*MATERIAL_TWOSIDED\n\t\t*MATERIAL_SELFILLUM 1.0000\n\t}\n}\n";
        const Vec3 corners[4] = {{s.x0, s.y0, 0}, {s.x1, s.y0, 0}, {s.x1, s.y1, 0}, {s.x0, s.y1, 0}};
        a += "*GEOMOBJECT {\n\t*NODE_NAME \"Pared\"\n\t*MESH {\n\t\t*TIMEVALUE 0\n\t\t*MESH_NUMVERTEX 4\n"
             "\t\t*MESH_NUMFACES 2\n\t\t*MESH_VERTEX_LIST {\n";
        for (int i = 0; i < 4; ++i)
            a += "\t\t\t*MESH_VERTEX " + std::to_string(i) + "\t" + AsePoint(corners[i]) + "\n";
        a += "\t\t}\n\t\t*MESH_FACE_LIST {\n"
             "\t\t\t*MESH_FACE 0:\tA:\t0 B:\t1 C:\t2 AB:\t1 BC:\t1 CA:\t0\t*MESH_MTLID 0\n"
             "\t\t\t*MESH_FACE 1:\tA:\t0 B:\t2 C:\t3 AB:\t0 BC:\t1 CA:\t1\t*MESH_MTLID 0\n"
             "\t\t}\n\t}\n\t*MATERIAL_REF 0\n}\n";
    }
    a += "*CAMERAOBJECT {\n\t*NODE_NAME \"Camara\"\n\t*CAMERA_TYPE Target\n\t*NODE_TM {\n"
         "\t\t*NODE_NAME \"Camara\"\n\t\t*TM_POS " +
         AsePoint(s.eye) + "\n\t}\n\t*NODE_TM {\n\t\t*NODE_NAME \"Camara.Target\"\n\t\t*TM_POS " +
         AsePoint(s.target) + "\n\t}\n\t*CAMERA_SETTINGS {\n\t\t*TIMEVALUE 0\n\t\t*CAMERA_FOV " +
         AseNumber(s.fovRadians) + "\n\t}\n}\n";
    return a;
}
