// Cost of the per-frame vertex deformations: nanoseconds per vertex for each
// effect bit on a 100 000-vertex object, timed through GeomObject::Deform as
// the mesh drawing calls it (restore from the saved shape, then the effect).
// The "restore only" row uses a bit that no effect claims.
#include "bench_table.h"

#include "scene/scene.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The notes in RatioRows spell out this vertex count, and main samples vertex 12345, so a change
// here affects both.
const uint32_t kColumns = 400, kRows = 250;  // 100 000 vertices

// Fills the vertices, then the faces, then calls PrepareMesh, and saves the shape last so that the
// copy is of the finished grid. The caller must Release the object.
void BuildGrid(GeomObject& object)
{
    object.InitVertices(kColumns * kRows);
    for (uint32_t r = 0; r < kRows; ++r)
        for (uint32_t c = 0; c < kColumns; ++c) {
            MeshVertex& v = object.vertices[r * kColumns + c];
            // The cast makes this a float division: column 0 gives -2 and column 399 gives 2. Rows
            // spread z over -1.25 to 1.25 in the same way.
            v.position[0] = float(c) / (kColumns - 1) * 4 - 2;
            v.position[2] = float(r) / (kRows - 1) * 2.5f - 1.25f;
            // Comes after x and z because the height is computed from both.
            v.position[1] = 0.2f * std::sin(v.position[0] * 3) * std::cos(v.position[2] * 2);
            v.normal[1] = 1;
        }
    // 2 * 399 * 249 = 198702 faces, which the loop below fills exactly.
    object.InitFaces(2 * (kColumns - 1) * (kRows - 1));
    uint32_t f = 0;
    for (uint32_t r = 0; r + 1 < kRows; ++r)
        for (uint32_t c = 0; c + 1 < kColumns; ++c) {
            // The first cell has a = 0, b = 1, d = 400 and e = 401, giving triangles 0 400 1 and 1
            // 400 401 that share the diagonal b-d.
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
    // Every row uses the same settings and differs only in its flags. RatioRows later changes the
    // flags alone, so it relies on the values left here.
    object.deformFlags = flags;
    object.deformFrequency = 5;
    object.deformAmplitude = 10;
    object.deformOffset = 0.3;
    object.deformStep = 1;
    // Three untimed draws bring the object's data into the caches first.
    for (int i = 0; i < 3; ++i)
        object.Deform();
    double best = 1e30;
    for (int batch = 0; batch < 7; ++batch) {
        const int draws = 20;
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < draws; ++i)
            object.Deform();
        std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
        // A batch is 20 draws of 100 000 vertices, so 4 ms comes out as 2 ns per vertex.
        best = std::min(best, took.count() / draws / object.vertexCount);
    }
    return best;
}

// The cosines and sines an effect needs for every vertex of the saved shape,
// with the same arguments, and nothing else: what the effect costs at least.
double TrigAlone(const GeomObject& object, bool twist, int passes, double* sink)
{
    const double kDegToRad = 0.0174532925;
    // Read once into locals, so every pass works with the same arguments and the loop does not
    // reload them.
    const double phase = object.deformPhase, offset = object.deformOffset, frequency = object.deformFrequency,
                 amplitude = object.deformAmplitude;
    auto start = std::chrono::steady_clock::now();
    // The total goes out through `sink`, which is printed at the end; without a use of the results
    // the compiler could drop the loop being timed.
    double sum = 0;
    for (int p = 0; p < passes; ++p)
        for (uint32_t i = 0; i < object.vertexCount; ++i) {
            const float* q = object.savedVertices[i].position;
            if (twist) {
                // The first cosine sets the twist angle, converted to radians, and its cosine and
                // sine follow: three calls per vertex. With an amplitude of 10 the angle stays
                // within 10 degrees either way.
                double a = std::cos((double(q[0]) + phase + offset) * frequency * kDegToRad) * amplitude * kDegToRad;
                sum += std::cos(a) + std::sin(a);
            } else {
                double t = double(q[0]) + q[1] + q[2];
                sum += std::cos((t + phase + offset) * frequency * kDegToRad);
            }
        }
    *sink += sum;
    return SecondsSince(start) / passes;
}

// Seconds per pass, the same unit as TrigAlone, so the two divide to a plain ratio.
double DeformPasses(GeomObject& object, int passes)
{
    auto start = std::chrono::steady_clock::now();
    for (int p = 0; p < passes; ++p)
        object.Deform();
    return SecondsSince(start) / passes;
}

// Deform against its trigonometry alone, in interleaved batches.
void RatioRows(GeomObject& object)
{
    // The `twist` flag selects the formula in TrigAlone and has to agree with the effect the bit
    // switches on.
    const struct {
        uint32_t bit;
        bool twist;
        const char* row;
        const char* note;
    } effects[] = {
        {0x001, false, "deform: wave by position / its cosines alone", "1 cosine per vertex, 100 000 vertices"},
        {0x004, true, "deform: twist about X / its cosines and sines alone", "3 per vertex"},
    };
    double sink = 0;
    for (const auto& e : effects) {
        object.deformFlags = e.bit;
        std::vector<double> ratios;
        DeformPasses(object, 3);
        TrigAlone(object, e.twist, 3, &sink);
        for (int round = 0; round < 9; ++round) {
            // The two are timed back to back and divided within the round, so a slow spell of the
            // machine tends to cancel: 3 ms over 2 ms gives 1.5.
            double deform = DeformPasses(object, 10);
            double trig = TrigAlone(object, e.twist, 10, &sink);
            ratios.push_back(deform / trig);
        }
        PrintRatioRow(e.row, ratios, e.note);
    }
    printf("(trigonometry checksum %g)\n", sink);
}

}  // namespace

int main()
{
    GeomObject object;
    BuildGrid(object);

    // The restore row must stay first, since its time is subtracted from every later one. The last
    // entry, 0x3ff, is the ten effect bits 0x001 to 0x200 combined.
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
        // Set before the print, so the restore row itself shows 0.00 above restore.
        if (row.bit == 0x400)
            restore = ns;
        // Samples one deformed vertex, row 30 and column 345 of the grid, so that the printed
        // checksum depends on the results.
        check += object.vertices[12345].position[1];
        printf("0x%03x  %-36s %10.2f %14.2f\n", row.bit, row.what, ns, ns - restore);
    }
    printf("(checksum %g)\n", double(check));
    RatioRows(object);
    object.Release();
    return 0;
}
