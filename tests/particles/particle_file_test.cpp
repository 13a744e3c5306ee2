// Particle files: what the writer lays down, what the reader makes of it,
// LOAD PARTICULAS and SET PARTICULAS, and files that do not hold what their
// header says.
#include "particle_fixtures.h"

#include "config/config.h"
#include "core/demo.h"
#include "particles/particles.h"
#include "platform/display.h"
#include "platform/little_endian.h"
#include "scene/scene.h"
#include "support/test_demo.h"

#include <GL/glew.h>

#include <memory>

namespace {

// Particles whose every field differs, so a field read from the wrong place shows.
std::vector<Particle> DistinctParticles(uint32_t count, uint32_t textureIndex = 0)
{
    std::vector<Particle> v(count);
    for (uint32_t i = 0; i < count; ++i) {
        // Walks base, start, position, size and brightness as one run of eleven floats (3 + 3 + 3
        // + 1 + 1), so it depends on these members staying adjacent and in this order. The value
        // tells the place: the size of particle 2 is k = 9, which gives 209.25.
        float* f = &v[i].base[0];
        for (int k = 0; k < 11; ++k)
            f[k] = float(i * 100 + k) + 0.25f;
        // The same index goes into every particle. Callers that load images pass one below their
        // image count, so that it is not reported.
        v[i].textureIndex = textureIndex;
        v[i].phase = float(i) + 0.5f;
        v[i].speed = float(i) + 0.125f;
        // Negative, unlike the other fields, so a lost sign shows too. All the fractions used here
        // are exact in binary, which lets the tests compare floats for equality.
        v[i].offsetZ = -float(i) - 0.75f;
    }
    return v;
}

void ExpectSameParticle(const Particle& a, const Particle& b, const std::string& what)
{
    // Compares bytes rather than fields, so a member added to Particle is covered without a change
    // here. It also means that padding inside the struct would take part in the comparison.
    EXPECT_EQ(memcmp(&a, &b, sizeof a), 0) << what;
}

// Each test gets a fresh fixture object, and with it a temporary folder of its own.
class ParticleFile : public ::testing::Test {
protected:
    TempDir dir{"particles"};
    // Called for its effect: the tests read images into GL textures and draw, which needs a
    // display first.
    void SetUp() override { TestDisplay(); }
    std::string Path(const std::string& name) const { return dir.File(name); }
};

}  // namespace

// The offsets are spelled out as numbers, not taken from the structs, so a change of layout in the
// code cannot carry the expectation along with it.
TEST_F(ParticleFile, WriterLaysDownThePackedLittleEndianLayout)
{
    // Kind 3, blend mode 7, no billboard, size parameter 2.5, radius 7.
    const ParticleFileContents contents = {3, 7, 0, 2.5f, 7.0f, {"data\\texturas\\uno.tga", "dos.tga"},
                                   DistinctParticles(3, 1)};
    std::string bytes = EncodeContents(contents);

    // A header of 25 bytes (six four-byte fields and the one-byte billboard flag), two name fields
    // and three records: 25 + 510 + 180 = 715.
    ASSERT_EQ(bytes.size(), 25u + 2 * 255 + 3 * 60);
    EXPECT_EQ(ReadU32LE(bytes.data() + 0), 3u);
    EXPECT_EQ(ReadF32LE(bytes.data() + 4), 2.5f);
    EXPECT_EQ(ReadF32LE(bytes.data() + 8), 7.0f);
    // The flag takes a single byte, so every field after it sits at an unaligned offset, starting
    // with the particle count at 13.
    EXPECT_EQ(bytes[12], 0);
    EXPECT_EQ(ReadU32LE(bytes.data() + 13), 3u);
    EXPECT_EQ(ReadU32LE(bytes.data() + 17), 7u);
    EXPECT_EQ(ReadU32LE(bytes.data() + 21), 2u);
    // Each name in its own 255-byte field, zeros after it.
    EXPECT_EQ(bytes.substr(25, 255), std::string("data\\texturas\\uno.tga") + std::string(255 - 21, '\0'));
    EXPECT_EQ(bytes.substr(280, 255), std::string("dos.tga") + std::string(255 - 7, '\0'));
    // Records: 15 four-byte fields each, in the particle's order.
    for (uint32_t i = 0; i < 3; ++i) {
        // Records start at 535, right after the second name field; particle 2 starts at 655.
        size_t r = 25 + 2 * 255 + 60 * i;
        const Particle& p = contents.particles[i];
        EXPECT_EQ(ReadF32LE(bytes.data() + r + 0), p.base[0]);
        // Base takes bytes 0 to 11, start 12 to 23 and position 24 to 35, so start[1] is at 16 and
        // position[2] at 32. A different component of each array is sampled, which also catches
        // swapped axes.
        EXPECT_EQ(ReadF32LE(bytes.data() + r + 16), p.start[1]);
        EXPECT_EQ(ReadF32LE(bytes.data() + r + 32), p.position[2]);
        EXPECT_EQ(ReadF32LE(bytes.data() + r + 36), p.size);
        EXPECT_EQ(ReadF32LE(bytes.data() + r + 40), p.brightness);
        EXPECT_EQ(ReadU32LE(bytes.data() + r + 44), 1u);
        EXPECT_EQ(ReadF32LE(bytes.data() + r + 48), p.phase);
        EXPECT_EQ(ReadF32LE(bytes.data() + r + 52), p.speed);
        EXPECT_EQ(ReadF32LE(bytes.data() + r + 56), p.offsetZ);
    }
}

TEST_F(ParticleFile, ReadsBackWhatWasWrittenWithItsImages)
{
    dir.Write("data/texturas/uno.tga", SolidTga(255, 0, 0));
    dir.Write("data/texturas/dos.tga", SolidTga(0, 0, 255));
    // Kind 2, blend mode 9, no billboard, size parameter 1.5, radius 12.
    const ParticleFileContents contents = {2, 9, 0, 1.5f, 12.0f, {"DATA\\Texturas\\uno.tga", "data/texturas/dos.tga"},
                                   DistinctParticles(4, 1)};
    ParticleSystem written;
    FillSystem(contents, &written);
    std::string error;
    ASSERT_TRUE(WriteParticleFile(Path("chispas.par").c_str(), written, &error)) << error;
    // The file on disk and the encoded bytes must agree exactly, so the other tests can build
    // their files with EncodeContents.
    EXPECT_EQ(ReadFileBytes(Path("chispas.par")), EncodeContents(contents));
    written.Release();

    // The image names in the file are relative, so the production folder has to be current before
    // Load runs.
    InFolder in(dir.Path());
    StderrCapture err;
    std::unique_ptr<ParticleSystem> s(ParticleSystem::Load("chispas.par", "Chispas"));
    EXPECT_EQ(err.Text(), "");
    EXPECT_STREQ(s->name, "Chispas");
    EXPECT_EQ(s->kind, 2u);
    EXPECT_EQ(s->blendMode, 9u);
    EXPECT_EQ(s->billboard, 0);
    EXPECT_EQ(s->sizeParameter, 1.5f);
    EXPECT_EQ(s->radius, 12.0f);
    // Neither the active flag nor the scene is stored in the file; a loaded system starts switched
    // off and tied to nothing.
    EXPECT_EQ(s->active, 0);
    EXPECT_EQ(s->scene, nullptr);
    ASSERT_EQ(s->particleCount, 4u);
    for (uint32_t i = 0; i < 4; ++i)
        ExpectSameParticle(s->particles[i], contents.particles[i], "particle " + std::to_string(i));
    ASSERT_EQ(s->textureCount, 2u);
    // Names are kept as the file spells them, with their case and separators, even though the
    // images on disk were found under lower-case paths.
    EXPECT_STREQ(s->textureFiles[0], "DATA\\Texturas\\uno.tga");
    EXPECT_STREQ(s->textureFiles[1], "data/texturas/dos.tga");
    EXPECT_NE(s->textures[0], 0u);
    EXPECT_NE(s->textures[1], 0u);
    EXPECT_NE(s->textures[0], s->textures[1]);
    EXPECT_TRUE(glIsTexture(s->textures[0]));

    // Release returns the system to its constructed state.
    s->active = 1;
    // Set away from their defaults first, so that the checks after Release prove a reset.
    s->blendMode = 4;
    s->Release();
    EXPECT_EQ(s->particles, nullptr);
    EXPECT_EQ(s->particleCount, 0u);
    EXPECT_EQ(s->textureCount, 0u);
    // The default is 1 while this file held 0, so Release has to restore the value and not just
    // zero the members.
    EXPECT_EQ(s->billboard, 1);
    EXPECT_EQ(s->active, 0);
    EXPECT_EQ(s->scene, nullptr);
    EXPECT_EQ(s->blendMode, 0u);
}

// No images, no particles, and a name that just fits its field.
TEST_F(ParticleFile, EmptySectionsAndTheLongestName)
{
    // With its terminator the name fills the 255-byte field exactly.
    const std::string longName = std::string(250, 'n') + ".tga";  // 254 characters
    ASSERT_EQ(longName.size(), 254u);
    dir.Write(longName, SolidTga(0, 255, 0));
    struct Case {
        const char* what;
        std::vector<std::string> images;
        uint32_t particles;
    };
    const Case cases[] = {
        {"no images", {}, 2},
        {"no particles", {longName}, 0},
        {"a 254-character name", {longName}, 1},
    };
    InFolder in(dir.Path());
    for (const Case& c : cases) {
        ParticleFileContents contents;
        contents.images = c.images;
        contents.particles = DistinctParticles(c.particles);
        std::string bytes = EncodeContents(contents);
        // 145, 280 and 340 bytes for the three cases.
        ASSERT_EQ(bytes.size(), 25 + 255 * c.images.size() + 60 * c.particles) << c.what;
        dir.Write("f.par", bytes);
        StderrCapture err;
        ParticleSystem s;
        EXPECT_TRUE(s.ReadFile("f.par")) << c.what;
        EXPECT_EQ(err.Text(), "") << c.what;
        EXPECT_EQ(s.textureCount, c.images.size()) << c.what;
        EXPECT_EQ(s.particleCount, c.particles) << c.what;
        // With no particles the pointer stays null; there is no empty allocation.
        EXPECT_EQ(s.particles == nullptr, c.particles == 0) << c.what;
        if (!c.images.empty()) {
            EXPECT_EQ(std::string(s.textureFiles[0]), longName) << c.what;
            EXPECT_NE(s.textures[0], 0u) << c.what;
        }
        // Slots past the image count must read 0 up to the table's end.
        for (uint32_t t = uint32_t(c.images.size()); t < PARTICLE_MAX_TEXTURES; ++t)
            EXPECT_EQ(s.textures[t], 0u) << c.what;
        s.Release();
    }
}

// Files whose header promises what they do not hold, and files that break
// the format's limits. Each is reported on stderr naming the file, and the
// system keeps only what the file backs.
TEST_F(ParticleFile, DamagedFilesAreReportedAndKeepWhatTheFileBacks)
{
    dir.Write("rojo.tga", SolidTga(255, 0, 0));
    const std::vector<DamagedFile> cases = DamagedFiles(DistinctParticles(3), "rojo.tga");
    InFolder in(dir.Path());
    for (const DamagedFile& c : cases) {
        if (!c.missing)
            dir.Write(c.file, c.bytes);
        StderrCapture err;
        ParticleSystem s;
        // The return value says whether the file was whole; a false result can still leave usable
        // particles and images behind, which the checks below count.
        EXPECT_EQ(s.ReadFile(c.file.c_str()), c.whole) << c.file;
        std::string text = err.Text();
        EXPECT_NE(text.find(std::string("tesmar: particle file \"") + c.file + "\": " + c.message),
                  std::string::npos)
            << c.file << ": " << text;
        // Must stop the test on a mismatch, because the loop below indexes the expected records by
        // the system's own count.
        ASSERT_EQ(s.particleCount, c.records.size()) << c.file;
        EXPECT_EQ(s.textureCount, c.images) << c.file;
        EXPECT_EQ(s.particles == nullptr, c.records.empty()) << c.file;
        // What was kept is the file's own records, in order.
        for (uint32_t i = 0; i < s.particleCount; ++i)
            ExpectSameParticle(s.particles[i], c.records[i], c.file + " particle " + std::to_string(i));
        // A name cut short by damage must still end within its field, or reading it as a C string
        // would run on into the next one.
        for (uint32_t t = 0; t < s.textureCount; ++t)
            EXPECT_NE(memchr(s.textureFiles[t], 0, PARTICLE_NAME_FIELD), nullptr) << c.file << " image " << t;
        // Moving and drawing it stays inside what it holds.
        s.active = 1;
        s.Update();
        TestDisplay()->Perspective();
        s.Draw();
        s.Release();
    }
}

TEST_F(ParticleFile, WriterRefusesWhatNoFileCanHoldAndKeepsTheOldFile)
{
    dir.Write("mio.par", "precious");
    ParticleSystem s;
    s.Allocate(1, 1, 1);
    std::string error;

    // One past the limit, set by hand with no eleventh image behind it, so the writer has to
    // refuse on the count before it looks at the names.
    s.textureCount = 11;
    EXPECT_FALSE(WriteParticleFile(Path("mio.par").c_str(), s, &error));
    EXPECT_NE(error.find("at most 10 images"), std::string::npos) << error;

    s.textureCount = 1;
    // Fills the whole field, last byte included, so no zero is left to end the name.
    memset(s.textureFiles[0], 'a', sizeof s.textureFiles[0]);
    // Cleared so that the next search cannot match the message of the previous refusal.
    error.clear();
    EXPECT_FALSE(WriteParticleFile(Path("mio.par").c_str(), s, &error));
    EXPECT_NE(error.find("image name 0 has no room for its terminator"), std::string::npos) << error;
    // Both refusals must come before the target is opened for writing, or its old contents would
    // be gone.
    EXPECT_EQ(ReadFileBytes(Path("mio.par")), "precious");

    // Ends the name at its first byte, which makes the system writable again and leaves the
    // missing folder as the only reason to fail.
    s.textureFiles[0][0] = 0;
    error.clear();
    EXPECT_FALSE(WriteParticleFile(Path("no/such/folder/x.par").c_str(), s, &error));
    EXPECT_NE(error.find("no/such/folder/x.par"), std::string::npos) << error;
    s.Release();
}

// Two LOAD PARTICULAS lines on one file: two systems, each with its own
// particles and GL textures. SET PARTICULAS .. ESCENA ties one to a scene.
TEST_F(ParticleFile, ConfigurationLoadsNamesAndTiesSystems)
{
    dir.Write("data/texturas/rojo.tga", SolidTga(255, 0, 0));
    ParticleFileContents contents;
    contents.images = {"data\\texturas\\rojo.tga"};
    contents.particles = DistinctParticles(2);
    dir.Write("data/particulas/humo.par", EncodeContents(contents));
    Scene* scene = new Scene();
    scene->SetName("Intro");

    TestDemo t;
    Demo& demo = t.demo;
    // Registered directly, so the test needs no scene file.
    demo.scenes[demo.scenes.count++] = scene;
    InFolder in(dir.Path());
    // ExecuteConfigLine takes a mutable buffer, so each line is copied before it is passed.
    auto run = [&](const char* line) {
        std::string copy = line;
        ExecuteConfigLine(demo, copy.data());
    };
    run("LOAD PARTICULAS data\\particulas\\humo.par humo\n");
    // Commands and paths match in any case, while the system's name keeps the case given here.
    run("load particulas DATA\\PARTICULAS\\HUMO.PAR Humo2\n");
    ASSERT_EQ(demo.particleSystems.count, 2u);
    ParticleSystem* a = demo.particleSystems[0];
    ParticleSystem* b = demo.particleSystems[1];
    EXPECT_STREQ(a->name, "humo");
    EXPECT_STREQ(b->name, "Humo2");
    EXPECT_EQ(demo.FindParticleSystem("HUMO"), a);
    EXPECT_EQ(demo.FindParticleSystem("humo2"), b);
    EXPECT_EQ(demo.FindParticleSystem("fuego"), nullptr);
    EXPECT_NE(a->particles, b->particles);
    ASSERT_EQ(b->particleCount, 2u);
    // Particle 0 was written with 7.25 here, so 99 can only turn up in b if the two systems share
    // a buffer.
    a->particles[0].position[1] = 99;
    EXPECT_NE(b->particles[0].position[1], 99);
    EXPECT_NE(a->textures[0], 0u);
    EXPECT_NE(b->textures[0], 0u);
    EXPECT_EQ(a->textures[0], b->textures[0]);  // one file, one texture

    run("SET PARTICULAS humo2 ESCENA intro\n");
    EXPECT_EQ(b->scene, scene);
    EXPECT_EQ(a->scene, nullptr);
    // An unknown scene unties the system instead of leaving the earlier scene in place.
    run("SET PARTICULAS humo2 ESCENA otra\n");
    EXPECT_EQ(b->scene, nullptr);
    // An unknown system name must not fall back on another system.
    run("SET PARTICULAS nadie ESCENA intro\n");
    EXPECT_EQ(a->scene, nullptr);

    // The registry holds 50 systems; a further line is refused.
    for (int i = 2; i < 50; ++i)
        run("LOAD PARTICULAS data\\particulas\\humo.par mas\n");
    EXPECT_EQ(demo.particleSystems.count, 50u);
    {
        StderrCapture err;
        run("LOAD PARTICULAS data\\particulas\\humo.par sobra\n");
        EXPECT_NE(err.Text().find("no room for more particle systems"), std::string::npos);
    }
    EXPECT_EQ(demo.particleSystems.count, 50u);
    EXPECT_EQ(demo.FindParticleSystem("sobra"), nullptr);

    for (uint32_t i = 0; i < demo.particleSystems.count; ++i)
        ReleaseParticleSystem(demo.particleSystems[i]);
    // Emptied so that nothing walks the released systems when the demo is torn down.
    demo.particleSystems.count = 0;
}
