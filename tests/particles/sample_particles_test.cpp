// The sample production's particle systems: the committed files are what
// their generator writes, and each loads whole with its image.
#include "particle_fixtures.h"

#include "support/test_demo.h"

#include <memory>
#include <set>

TEST(SampleParticles, CommittedFilesAreWhatTheGeneratorWrites)
{
    TempDir out("sample_particles");
    std::string err;
    ASSERT_EQ(RunCommand("'" + std::string(TESMAR_BINARY_DIR) + "/make_sample_particles' '" + out.Path() + "'",
                         out.Path(), &err),
              0)
        << err;
    // Each name is used twice: under the temporary folder the generator filled, and under sample/
    // in the source tree.
    for (const char* file : {"data/particulas/espiral.par", "data/particulas/anillo.par", "data/particulas/humo.par",
                             "data/particulas/lluvia.par", "data/texturas/chispa.tga", "data/texturas/gota.tga"}) {
        std::string written = ReadFileBytes(out.File(file));
        // Two empty strings would compare equal below, so emptiness is ruled out on its own.
        EXPECT_FALSE(written.empty()) << file;
        EXPECT_EQ(written, ReadFileBytes(SourcePath(std::string("sample/") + file))) << file;
    }
}

TEST(SampleParticles, EachEmitterKindLoadsWholeWithItsImage)
{
    TestDisplay();
    // The names in the loop are relative, so they are resolved from the sample folder.
    InFolder in(SourcePath("sample"));
    std::set<uint32_t> kinds;
    for (const char* file : {"data\\particulas\\espiral.par", "data\\particulas\\anillo.par",
                             "data\\particulas\\humo.par", "data\\particulas\\lluvia.par"}) {
        // A fresh capture for each file ties a message to the file that caused it.
        StderrCapture err;
        std::unique_ptr<ParticleSystem> s(ParticleSystem::Load(file, "s"));
        EXPECT_EQ(err.Text(), "") << file;
        EXPECT_GT(s->particleCount, 0u) << file;
        // Stops the test here, because the next line reads textures[0].
        ASSERT_EQ(s->textureCount, 1u) << file;
        EXPECT_NE(s->textures[0], 0u) << file;
        kinds.insert(s->kind);
        s->Release();
    }
    // Four files must give four different kinds: if two shared one, the set would hold at most
    // three values and differ.
    EXPECT_EQ(kinds, (std::set<uint32_t>{1, 2, 3, 4}));
}
