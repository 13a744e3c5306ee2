// Cost of the per-frame vertex deformations: nanoseconds per vertex for each
// effect bit on a 100 000-vertex object, timed through GeomObject::Deform as
// the mesh drawing calls it (restore from the saved shape, then the effect).
// The "restore only" row uses a bit that no effect claims.
#include "scene/scene.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

const uint32_t kColumns = 400, kRows = 250;  // 100 000 vertices

void BuildGrid(GeomObject& object)
{
    object.InitVertices(kColumns * kRows);
    for (uint32_t r = 0; r < kRows; ++r)
        for (uint32_t c = 0; c < kColumns; ++c) {
            MeshVertex& v = object.vertices[r * kColumns + c];
            v.position[0] = float(c) / (kColumns - 1) * 4 - 2;
            v.position[2] = float(r) / (kRows - 1) * 2.5f - 1.25f;
            v.position[1] = 0.2f * std::sin(v.position[0] * 3) * std::cos(v.position[2] * 2);
            v.normal[1] = 1;
        }
    object.InitFaces(2 * (kColumns - 1) * (kRows - 1));
    uint32_t f = 0;
    for (uint32_t r = 0; r + 1 < kRows; ++r)
        for (uint32_t c = 0; c + 1 < kColumns; ++c) {
            int32_t a = int32_t(r * kColumns + c), b = a + 1, d = a + int32_t(kColumns), e = d + 1;
            const int32_t corners[2][3] = {{a, d, b}, {b, d, e}};
            for (const auto& face : corners) {
                for (int k = 0; k < 3; ++k)
                    object.faces[f].vertexIndex[k] = face[k];
                ++f;
            }
        }
    object.PrepareMesh();  // links the corners to the vertices
    object.SaveVertices();
}

// Best of several batches, in nanoseconds per vertex and draw.
double TimeDeform(GeomObject& object, uint32_t flags)
{
    object.deformFlags = flags;
    object.deformFrequency = 5;
    object.deformAmplitude = 10;
    object.deformOffset = 0.3;
    object.deformStep = 1;
    for (int i = 0; i < 3; ++i)
        object.Deform();
    double best = 1e30;
    for (int batch = 0; batch < 7; ++batch) {
        const int draws = 20;
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < draws; ++i)
            object.Deform();
        std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / draws / object.vertexCount);
    }
    return best;
}

}  // namespace

int main()
{
    GeomObject object;
    BuildGrid(object);

    const struct {
        uint32_t bit;
        const char* what;
    } rows[] = {
        {0x400, "restore only"},
        {0x001, "wave along the normal, by position"},
        {0x002, "radial wave along the normal"},
        {0x100, "wave along recomputed normals"},
        {0x004, "twist about X"},
        {0x008, "twist about Y"},
        {0x010, "twist about Z"},
        {0x020, "push along normal x"},
        {0x040, "push along normal y"},
        {0x080, "push along normal z"},
        {0x200, "flap"},
        {0x3ff, "all ten"},
    };
    printf("Deform on %u vertices, %u faces: ns per vertex per draw (best of 7 x 20 draws)\n", object.vertexCount,
           object.faceCount);
    printf("%-6s %-36s %10s %14s\n", "bit", "effect", "total", "above restore");
    double restore = 0;
    float check = 0;
    for (const auto& row : rows) {
        double ns = TimeDeform(object, row.bit);
        if (row.bit == 0x400)
            restore = ns;
        check += object.vertices[12345].position[1];
        printf("0x%03x  %-36s %10.2f %14.2f\n", row.bit, row.what, ns, ns - restore);
    }
    printf("(checksum %g)\n", double(check));
    object.Release();
    return 0;
}
