// The sample production's particle systems: the build's files are what the
// particle tool makes of their descriptions, and each loads whole with its
// images.
#include "particle_fixtures.h"

#include "support/test_demo.h"

#include <memory>
#include <set>

namespace {
const char* const kSampleSystems[] = {"helice", "halo", "corona", "columnas", "nieve"};

std::string SystemFile(const char* system) { return std::string("data/particulas/") + system + ".bin"; }
}  // namespace

TEST(SampleParticles, BuiltFilesAreWhatTheToolMakesOfTheDescriptions)
{
    TempDir out("sample_particles");
    for (const char* system : kSampleSystems) {
        std::string err;
        ASSERT_EQ(RunCommand("env ASAN_OPTIONS=detect_leaks=0 '" + std::string(TESMAR_BINARY_DIR) +
                                 "/tesmar-particles' '" + SourcePath("sample/src/particulas/") + system + ".txt' out.bin",
                             out.Path(), &err),
                  0)
            << system << ": " << err;
        std::string written = ReadFileBytes(out.File("out.bin"));
        EXPECT_FALSE(written.empty()) << system;
        EXPECT_EQ(written, ReadFileBytes(SourcePath("sample/" + SystemFile(system)))) << system;
    }
}

TEST(SampleParticles, EveryEmitterKindLoadsWholeWithItsImages)
{
    TestDisplay();
    InFolder in(SourcePath("sample"));
    std::set<uint32_t> kinds;
    for (const char* system : kSampleSystems) {
        const std::string file = SystemFile(system);
        StderrCapture err;
        std::unique_ptr<ParticleSystem> s(ParticleSystem::Load(file.c_str(), "s"));
        EXPECT_EQ(err.Text(), "") << file;
        EXPECT_GT(s->particleCount, 0u) << file;
        ASSERT_GE(s->textureCount, 1u) << file;
        for (uint32_t i = 0; i < s->textureCount; ++i)
            EXPECT_NE(s->textures[i], 0u) << file << " image " << i;
        for (uint32_t i = 0; i < s->particleCount; ++i)
            ASSERT_LT(s->particles[i].textureIndex, s->textureCount) << file << " particle " << i;
        kinds.insert(s->kind);
        s->Release();
    }
    EXPECT_EQ(kinds, (std::set<uint32_t>{1, 2, 3, 4}));
}
