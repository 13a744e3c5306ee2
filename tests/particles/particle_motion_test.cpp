// The emitter kinds, update by update, and the PARTICLE events of the
// timeline that start and stop the motion.
#include "particle_fixtures.h"

#include "core/demo.h"
#include "core/dispatch.h"
#include "particles/particles.h"
#include "platform/frame_clock.h"
#include "timeline/event_script.h"

namespace {

// A system of `kind` with the given particles, as a file would give it.
struct System {
    ParticleSystem s;
    System(uint32_t kind, float radius, const std::vector<Particle>& particles)
    {
        s.Allocate(uint32_t(particles.size()), 1.0f, radius);
        for (size_t i = 0; i < particles.size(); ++i)
            s.particles[i] = particles[i];
        s.kind = kind;
    }
    ~System() { s.Release(); }
    Particle& operator[](uint32_t i) { return s.particles[i]; }
};

Particle Moving(Vec3 position, float phase, float speed, float offsetZ = 0)
{
    Particle p = MakeParticle(position, 1.0f);
    p.phase = phase;
    p.speed = speed;
    p.offsetZ = offsetZ;
    return p;
}

}  // namespace

// y and phase after each update: the position is taken from the phase
// before it advances, and a phase at its bound restarts at 0 without a step.
TEST(ParticleMotion, HeightsAndPhasesUpdateByUpdate)
{
    struct Step {
        float y, phase;
    };
    struct Case {
        const char* what;
        uint32_t kind;
        float radius;
        Particle particle;
        std::vector<Step> steps;
    };
    Particle column = Moving({3, 0, -2}, 1, 1);
    column.base[1] = 2;
    const Case cases[] = {
        {"helix, radius 10, speed 1, from phase 9.5", EMITTER_HELIX, 10, Moving({0, 0, 0}, 9.5f, 1),
         {{9, 10.5f}, {11, 0}, {-10, 1}, {-8, 2}}},
        {"column above base 2, up to 3", EMITTER_COLUMN, 3, column, {{3, 2}, {4, 3}, {5, 0}, {2, 1}}},
        {"fall from 0.5 by 1, restarting at 4", EMITTER_FALL, 0, Moving({1, 0.5f, 1}, 4, 1),
         {{-0.5f, 4}, {4, 4}, {3, 4}}},
        {"ring bound 360: 359.5 steps past it, then restarts", EMITTER_RING, 5, Moving({0, 7, 0}, 359.5f, 1),
         {{7, 360.5f}, {7, 0}, {7, 1}}},
    };
    for (const Case& c : cases) {
        System sys(c.kind, c.radius, {c.particle});
        for (size_t i = 0; i < c.steps.size(); ++i) {
            sys.s.Update();
            EXPECT_EQ(sys[0].position[1], c.steps[i].y) << c.what << ", update " << i + 1;
            EXPECT_EQ(sys[0].phase, c.steps[i].phase) << c.what << ", update " << i + 1;
        }
    }
}

// Angles are degrees times 3.1415 / 180 (not pi): at phase 30 the helix
// turns 6 * 30 = 180 "degrees", which leaves it just off the axis.
TEST(ParticleMotion, HelixAndRingAngles)
{
    System helix(EMITTER_HELIX, 10, {Moving({0, 0, 0}, 30, 1, 2.5f), Moving({0, 0, 0}, 15, 1, 0)});
    helix.s.Update();
    const double a = 180.0 * 3.1415 / 180;
    EXPECT_EQ(helix[0].position[0], float(std::sin(a) * 10));
    EXPECT_GT(helix[0].position[0], 0.0009f);  // sin(3.1415) * 10, where pi would give 0
    EXPECT_EQ(helix[0].position[1], 50.0f);
    EXPECT_EQ(helix[0].position[2], float(std::cos(a) * 10 + 2.5));
    EXPECT_EQ(helix[0].phase, 0.0f);  // past the radius: restarts
    EXPECT_EQ(helix[1].position[0], float(std::sin(90.0 * 3.1415 / 180) * 10));
    EXPECT_EQ(helix[1].position[2], float(std::cos(90.0 * 3.1415 / 180) * 10));

    // Every ring particle circles particle 0's base at its height.
    Particle first = Moving({0, 0, 0}, 90, 1);
    first.base[0] = 4;
    first.base[1] = 6;
    first.base[2] = -3;
    Particle second = Moving({0, 0, 0}, 180, 2);
    second.base[0] = 100;
    second.base[1] = -50;
    second.base[2] = 100;
    System ring(EMITTER_RING, 5, {first, second});
    ring.s.Update();
    for (uint32_t i = 0; i < 2; ++i) {
        double angle = (i == 0 ? 90.0 : 180.0) * 3.1415 / 180;
        EXPECT_EQ(ring[i].position[0], float(std::sin(angle) * 5 + 4)) << i;
        EXPECT_EQ(ring[i].position[1], 6.0f) << i;
        EXPECT_EQ(ring[i].position[2], float(std::cos(angle) * 5 - 3)) << i;
    }
    EXPECT_EQ(ring[0].phase, 91.0f);
    EXPECT_EQ(ring[1].phase, 182.0f);
}

// Kinds outside 1 to 4 never move; nor does anything else of a particle
// than its position and phase.
TEST(ParticleMotion, OtherKindsStayStill)
{
    for (uint32_t kind : {0u, 5u, 1000u}) {
        System sys(kind, 10, {Moving({1, 2, 3}, 5, 1), Moving({-1, 0, 4}, 0, 2)});
        Particle before[2] = {sys[0], sys[1]};
        for (int i = 0; i < 5; ++i)
            sys.s.Update();
        EXPECT_EQ(memcmp(before, sys.s.particles, sizeof before), 0) << "kind " << kind;
    }
    System fall(EMITTER_FALL, 0, {Moving({1, 2, 3}, 5, 1)});
    Particle was = fall[0];
    fall.s.Update();
    was.position[1] = 1;
    EXPECT_EQ(memcmp(&was, &fall[0], sizeof was), 0);
}

// FX_SHOW starts the motion in the dispatch that fires it; FX_HIDE stops it
// where it is and a later FX_SHOW goes on from there. Other codes and other
// names do nothing.
TEST(ParticleMotion, EventsStopAndResumeTheMotion)
{
    FrameClockStart(2);  // frame n at n / 2 seconds
    TempDir dir("particle_events");
    dir.Write("script.txt",
              "0.0 PARTICLE lluvia FX_SHOW\n"
              "0.0 PARTICLE otra FX_SHOW\n"
              "1.0 PARTICLE LLUVIA FX_HIDE\n"
              "1.5 PARTICLE lluvia FX_ROTATE_OBJ 0 1 0 1 0\n"
              "2.0 PARTICLE lluvia FX_SHOW\n"
              "3.0 SCENE lluvia FX_HIDE\n");
    Demo demo;
    demo.timer.Start();
    demo.LoadScript(dir.File("script.txt").c_str());
    demo.eventScript->Next(&demo.currentEvent);
    auto* rain = new System(EMITTER_FALL, 0, {Moving({0, 10, 0}, 10, 1)});
    snprintf(rain->s.name, sizeof rain->s.name, "lluvia");
    auto* other = new System(EMITTER_FALL, 0, {Moving({0, 10, 0}, 10, 1)});
    snprintf(other->s.name, sizeof other->s.name, "quieta");
    demo.particleSystems[demo.particleSystems.count++] = &rain->s;
    demo.particleSystems[demo.particleSystems.count++] = &other->s;

    struct Step {
        double at;
        bool active;
        float y;
    };
    const Step steps[] = {
        {0.0, true, 9}, {0.5, true, 8}, {1.0, false, 8}, {1.5, false, 8}, {2.0, true, 7}, {3.0, true, 6},
    };
    for (const Step& st : steps) {
        FrameClockSetFrame(uint64_t(st.at * 2));
        EXPECT_EQ(DispatchEvents(demo), 1);
        EXPECT_EQ(rain->s.active, st.active ? 1 : 0) << "t = " << st.at;
        EXPECT_EQ((*rain)[0].position[1], st.y) << "t = " << st.at;
        EXPECT_EQ(other->s.active, 0) << "t = " << st.at;
        EXPECT_EQ((*other)[0].position[1], 10.0f) << "t = " << st.at;
    }
    demo.particleSystems.count = 0;
    delete rain;
    delete other;
    delete demo.eventScript;
    demo.eventScript = nullptr;
    FrameClockStop();
}
