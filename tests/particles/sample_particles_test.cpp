// The sample production's particle systems: the build's files are what
// their generator writes, and each loads whole with its images.
#include "particle_fixtures.h"

#include "support/test_demo.h"

#include <memory>
#include <set>

namespace {
const char* const kSampleSystems[] = {"data/particulas/helice.bin", "data/particulas/halo.bin",
                                      "data/particulas/corona.bin", "data/particulas/columnas.bin",
                                      "data/particulas/nieve.bin"};
}

TEST(SampleParticles, BuiltFilesAreWhatTheGeneratorWrites)
{
    TempDir out("sample_particles");
    std::string err;
    ASSERT_EQ(RunCommand("env ASAN_OPTIONS=detect_leaks=0 '" + std::string(TESMAR_BINARY_DIR) + "/sample/make-sample' '" +
                             out.Path() + "'",
                         out.Path(), &err),
              0)
        << err;
    for (const char* file : kSampleSystems) {
        std::string written = ReadFileBytes(out.File(file));
        EXPECT_FALSE(written.empty()) << file;
        EXPECT_EQ(written, ReadFileBytes(SourcePath(std::string("sample/") + file))) << file;
    }
}

TEST(SampleParticles, EveryEmitterKindLoadsWholeWithItsImages)
{
    TestDisplay();
    InFolder in(SourcePath("sample"));
    std::set<uint32_t> kinds;
    for (const char* file : kSampleSystems) {
        StderrCapture err;
        std::unique_ptr<ParticleSystem> s(ParticleSystem::Load(file, "s"));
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
