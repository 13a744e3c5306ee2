// Vertex deformations: each effect on hand-worked cases (parameters chosen
// so that the cosine is 1, 0 or -1), the order of the effects, and the
// restore that makes every draw start from the saved shape.
#include "mesh_builder.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

struct DeformCase {
    const char* what;
    uint32_t flags;
    Vec3 position, normal;
    float phase;
    double frequency, amplitude, offset;
    Vec3 expected;
};

// Wave arguments are (t + phase + offset) * frequency degrees.
const DeformCase kCases[] = {
    // 0x001: t = x + y + z = 6.
    {"wave by position, cos 1", 0x001, {1, 2, 3}, {0, 1, 0}, 0, 0, 2, 0, {1, 4, 3}},
    {"wave by position, cos 0", 0x001, {1, 2, 3}, {0, 1, 0}, 30, 1, 2, 54, {1, 2, 3}},
    {"wave by position, cos -1", 0x001, {1, 2, 3}, {1, 0, 0}, 30, 1, 2, 144, {-1, 2, 3}},
    // 0x002: t = |position| = 5.
    {"radial wave, cos 1", 0x002, {3, 0, 4}, {0, 0, 1}, 10, 24, 0.5, 0, {3, 0, 4.5f}},
    {"radial wave, cos 0", 0x002, {3, 0, 4}, {0, 0, 1}, 0, 1, 0.5, 85, {3, 0, 4}},
    {"radial wave, cos -1", 0x002, {3, 0, 4}, {0, 0, 1}, 10, 12, 0.5, 0, {3, 0, 3.5f}},
    // Twists: the angle is cos(..) * amplitude degrees.
    {"twist X by +90", 0x004, {0, 1, 0}, {0, 1, 0}, 0, 0, 90, 0, {0, 0, 1}},
    {"twist X, cos 0", 0x004, {90, 1, 2}, {0, 1, 0}, 0, 1, 90, 0, {90, 1, 2}},
    {"twist X by -90", 0x004, {180, 1, 0}, {0, 1, 0}, 0, 1, 90, 0, {180, 0, -1}},
    {"twist Y by +90", 0x008, {1, 0, 0}, {0, 1, 0}, 0, 0, 90, 0, {0, 0, 1}},
    {"twist Y by -90", 0x008, {0, 60, 1}, {0, 1, 0}, 60, 1, 90, 60, {1, 60, 0}},
    {"twist Z by +90", 0x010, {1, 0, 0}, {0, 1, 0}, 0, 0, 90, 0, {0, 1, 0}},
    {"twist Z by 180", 0x010, {1, 2, 0}, {0, 1, 0}, 0, 0, 180, 0, {-1, -2, 0}},
    {"twist Z by -90", 0x010, {1, 0, 180}, {0, 1, 0}, 0, 1, 90, 0, {0, -1, 180}},
    // Pushes move by frequency times one normal component.
    {"push x", 0x020, {1, 1, 1}, {0.5f, -1, 2}, 0, 3, 0, 0, {2.5f, 1, 1}},
    {"push y", 0x040, {1, 1, 1}, {0.5f, -1, 2}, 0, 3, 0, 0, {1, -2, 1}},
    {"push z", 0x080, {1, 1, 1}, {0.5f, -1, 2}, 0, 3, 0, 0, {1, 1, 7}},
    {"all pushes", 0x0e0, {1, 1, 1}, {0.5f, -1, 2}, 0, 3, 0, 0, {2.5f, -2, 7}},
    // Flap: phase 0 lifts by (cos 0 + sin 0) / 5 = 0.2, phase 22.5 by
    // (cos 180 + sin 90) / 5 = 0, phase 45 by (cos 360 + sin 180) / 5 = 0.2.
    {"flap right side", 0x200, {1, 0, 0}, {0, 1, 0}, 0, 0, 90, 0, {0, 1.2f, 0}},
    {"flap left side", 0x200, {-1, 0, 0}, {0, 1, 0}, 0, 0, 90, 0, {0, 1.2f, 0}},
    {"flap, no lift", 0x200, {2, 0, 3}, {0, 1, 0}, 22.5f, 0, 90, 0, {0, 2, 3}},
    {"flap, cos -1", 0x200, {180, 0, 0}, {0, 1, 0}, 0, 1, 90, 0, {0, -180 + 0.2f, 0}},
    {"flap dead zone +", 0x200, {0.07f, 1, 0}, {0, 1, 0}, 45, 0, 90, 0, {0.07f, 1.2f, 0}},
    {"flap dead zone -", 0x200, {-0.07f, 1, 0}, {0, 1, 0}, 0, 0, 90, 0, {-0.07f, 1.2f, 0}},
    {"flap dead zone 0", 0x200, {0, -1, 0}, {0, 1, 0}, 0, 0, 90, 0, {0, -0.8f, 0}},
    // Order: the twist about Z comes before the push along x (push first
    // would give (0, 3, 0)); the flap comes after the push (flap first would
    // leave x in the dead zone and give (0.15, 0.2, 0)).
    {"twist Z then push x", 0x030, {1, 0, 0}, {1, 0, 0}, 0, 2, 90, 0, {2, 1, 0}},
    {"push x then flap", 0x220, {0.05f, 0, 0}, {1, 0, 0}, 0, 0.1, 90, -0.15, {0, 0.35f, 0}},
    // The radial wave reads the vertex as the first wave left it: t = 6 gives
    // cos 1080 = 1 and z 4, then |(3, 0, 4)| = 5 gives cos 900 = -1 and z 3
    // (from the original |(3, 0, 3)| it would end near 4.72).
    {"wave then radial wave", 0x003, {3, 0, 3}, {0, 0, 1}, 0, 180, 1, 0, {3, 0, 3}},
    // Bits outside the ten change nothing.
    {"unknown bits", 0xfffffc00u, {1, 2, 3}, {0, 1, 0}, 0, 0, 5, 0, {1, 2, 3}},
};

}  // namespace

TEST(Deform, EachEffectOnHandWorkedCases)
{
    for (const DeformCase& c : kCases) {
        SCOPED_TRACE(c.what);
        BuiltObject b({c.position}, {}, {c.normal});
        b.object.PrepareMesh();
        b.object.SaveVertices();
        b.object.deformFlags = c.flags;
        b.object.deformPhase = c.phase;
        b.object.deformFrequency = c.frequency;
        b.object.deformAmplitude = c.amplitude;
        b.object.deformOffset = c.offset;
        b.object.deformStep = 0.5;
        b.object.Deform();
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(b.V(0).position[a], c.expected[a], 2e-5f) << "axis " << a;
        for (int a = 0; a < 3; ++a)
            EXPECT_EQ(b.V(0).normal[a], c.normal[a]) << "only the 0x100 wave changes normals";
        EXPECT_FLOAT_EQ(b.object.deformPhase, c.phase + 0.5f);
    }
}

TEST(Deform, FlapDeadZoneBoundIsSinglePrecision)
{
    // 0.07f lies above the double 0.07: a double bound would turn it.
    const float justOutside = std::nextafter(0.07f, 1.0f);
    BuiltObject b({{0.07f, 0, 0}, {justOutside, 0, 0}, {-justOutside, 0, 0}}, {});
    b.object.PrepareMesh();
    b.object.SaveVertices();
    b.object.deformFlags = 0x200;
    b.object.deformAmplitude = 90;
    b.object.deformPhase = 22.5f;  // no shared lift
    b.object.Deform();
    EXPECT_FLOAT_EQ(b.V(0).position[0], 0.07f);
    EXPECT_NEAR(b.V(0).position[1], 0, 1e-6);
    EXPECT_NEAR(b.V(1).position[0], 0, 1e-6);
    EXPECT_NEAR(b.V(1).position[1], 0.07f, 1e-6);
    EXPECT_NEAR(b.V(2).position[0], 0, 1e-6);
    EXPECT_NEAR(b.V(2).position[1], 0.07f, 1e-6);
}

TEST(Deform, FlapLiftIsWorkedInDoublePrecision)
{
    // Eight times this phase is past the float range; worked in double the
    // shared lift stays within its bounds of +-(1 + 1) / 5.
    BuiltObject b({{1, 0, 0}}, {});
    b.object.PrepareMesh();
    b.object.SaveVertices();
    b.object.deformFlags = 0x200;
    b.object.deformPhase = 1e38f;  // frequency and amplitude 0: no turn
    b.object.Deform();
    EXPECT_FLOAT_EQ(b.V(0).position[0], 1);
    EXPECT_TRUE(std::isfinite(b.V(0).position[1])) << b.V(0).position[1];
    EXPECT_LE(std::fabs(b.V(0).position[1]), 0.4f);
}

TEST(Deform, WaveAlongFreshNormals)
{
    // A triangle flat in y whose saved normals point along x: the 0x100 wave
    // first recomputes them as (0, 1, 0), so t = 1 for every vertex.
    struct {
        double offset;
        float dy;
    } cases[] = {{-1, 0.5f}, {89, 0}, {179, -0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        BuiltObject b({{0, 2, 0}, {1, 2, 0}, {0, 2, -1}}, {{0, 1, 2}}, {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}});
        b.object.PrepareMesh();
        b.object.SaveVertices();
        b.object.deformFlags = 0x100;
        b.object.deformFrequency = 1;
        b.object.deformAmplitude = 0.5;
        b.object.deformOffset = c.offset;
        b.object.Deform();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(b.V(i).position[1], 2 + c.dy, 1e-6);
            EXPECT_NEAR(b.V(i).normal[0], 0, 1e-6);
            EXPECT_NEAR(b.V(i).normal[1], 1, 1e-6);
        }
        // The next draw restores the saved normals before recomputing them.
        EXPECT_EQ(b.object.savedVertices[0].normal[0], 1.0f);
    }
}

TEST(Deform, PushesDoNotAccumulateOverDraws)
{
    BuiltObject b({{1, 1, 1}, {-2, 0, 4}}, {}, {{1, 0, 0}, {0, 0.5f, -1}});
    b.object.PrepareMesh();
    b.object.SaveVertices();
    b.object.deformFlags = 0x0e0;
    b.object.deformFrequency = 2;
    b.object.deformStep = 1;
    for (int draw = 0; draw < 4; ++draw) {
        SCOPED_TRACE(draw);
        b.object.Deform();
        EXPECT_FLOAT_EQ(b.V(0).position[0], 3);
        EXPECT_FLOAT_EQ(b.V(0).position[1], 1);
        EXPECT_FLOAT_EQ(b.V(1).position[1], 1);
        EXPECT_FLOAT_EQ(b.V(1).position[2], 2);
    }
    EXPECT_FLOAT_EQ(b.object.deformPhase, 4);
}

TEST(Deform, StepZeroGivesTheSameShapeEveryDraw)
{
    BuiltObject b({{0.5f, 1, 2}, {-3, 0.25f, 1}, {2, -1, 0}}, {{0, 1, 2}},
                  {{0, 1, 0}, {0.6f, 0.8f, 0}, {0, 0, 1}});
    b.object.PrepareMesh();
    b.object.SaveVertices();
    b.object.deformFlags = 0x3ff;  // every effect
    b.object.deformPhase = 12;
    b.object.deformFrequency = 7;
    b.object.deformAmplitude = 15;
    b.object.deformOffset = 3;
    b.object.deformStep = 0;
    b.object.Deform();
    MeshVertex first[3] = {b.V(0), b.V(1), b.V(2)};
    for (int draw = 0; draw < 3; ++draw) {
        b.object.Deform();
        for (int i = 0; i < 3; ++i)
            for (int a = 0; a < 3; ++a) {
                EXPECT_EQ(b.V(i).position[a], first[i].position[a]);
                EXPECT_EQ(b.V(i).normal[a], first[i].normal[a]);
            }
    }
    EXPECT_EQ(b.object.deformPhase, 12.0f);
    // The shape did change from the saved one.
    EXPECT_NE(b.V(0).position[1], b.object.savedVertices[0].position[1]);
}

TEST(Deform, PhaseMovesTheWaveBetweenDraws)
{
    // Phase 0 then 90: cos 1 then cos 0.
    BuiltObject b({{0, 0, 0}}, {}, {{0, 1, 0}});
    b.object.PrepareMesh();
    b.object.SaveVertices();
    b.object.deformFlags = 0x001;
    b.object.deformFrequency = 1;
    b.object.deformAmplitude = 3;
    b.object.deformStep = 90;
    b.object.Deform();
    EXPECT_NEAR(b.V(0).position[1], 3, 1e-5);
    b.object.Deform();
    EXPECT_NEAR(b.V(0).position[1], 0, 1e-5);
    b.object.Deform();
    EXPECT_NEAR(b.V(0).position[1], -3, 1e-5);
}
