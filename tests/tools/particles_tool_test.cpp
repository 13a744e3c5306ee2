// tesmar-particles: particle files made from descriptions, and printed back
// as descriptions that make the same bytes.
#include "support/test_support.h"

#include "particles/particle_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Runs the tool inside dir. The two text results are in the opposite order to RunCommand's, so
// they are swapped in the call.
int Particles(const TempDir& dir, const std::string& args, std::string* out = nullptr, std::string* err = nullptr)
{
    return RunCommand("'" + ToolPath("tesmar-particles") + "' " + args, dir.Path(), err, out);
}

// The file read back as the player reads it (without its images).
struct ReadBack {
    // Keeps the system alive next to the result of reading it, so a test can ask whether the read
    // succeeded and then look at the particles.
    ParticleSystem system;
    bool whole = false;
    explicit ReadBack(const std::string& path) { whole = system.ReadFile(path.c_str(), false); }
};

// Covers the forms a description may take: comments, names with and without quotes, and ranges
// with one or two values. "size" sets the system's own parameter, while "size-range" sets the size
// of each particle.
const char* const kRing =
    "# a ring of sparks\n"
    "kind ring\n"
    "radius 30\n"
    "size 1.5\n"
    "blend 1\n"
    "billboard yes\n"
    "texture data\\texturas\\chispa.tga\n"
    "texture \"data\\texturas\\otra chispa.tga\"   # a name with a space\n"
    "count 8\n"
    "seed 42\n"
    "base 55 25 -4\n"
    "size-range 2 3\n"
    "brightness-range 0.5\n"
    "speed-range 1 2\n";

// Values given as a range are only checked against their limits, since they depend on the seed;
// the others must match exactly.
TEST(ParticlesTool, GeneratedParticlesFollowTheRules)
{
    TempDir dir("particles");
    dir.Write("ring.txt", kRing);
    std::string out, err;
    ASSERT_EQ(Particles(dir, "ring.txt ring.par", &out, &err), 0) << err;
    // 25 bytes of header, 255 for each image name and 60 for each particle: 25 + 510 + 480 = 1015.
    EXPECT_EQ(out, "wrote ring.par: 8 particles, kind 2, 2 images, " + std::to_string(25 + 2 * 255 + 8 * 60) +
                       " bytes\n");
    ReadBack f(dir.File("ring.par"));
    ASSERT_TRUE(f.whole);
    const ParticleSystem& s = f.system;
    EXPECT_EQ(s.kind, 2u);
    EXPECT_EQ(s.radius, 30.0f);
    EXPECT_EQ(s.sizeParameter, 1.5f);
    EXPECT_EQ(s.blendMode, 1u);
    EXPECT_EQ(s.billboard, 1);
    ASSERT_EQ(s.textureCount, 2u);
    EXPECT_STREQ(s.textureFiles[0], "data\\texturas\\chispa.tga");
    EXPECT_STREQ(s.textureFiles[1], "data\\texturas\\otra chispa.tga");
    ASSERT_EQ(s.particleCount, 8u);
    for (uint32_t i = 0; i < 8; ++i) {
        const Particle& p = s.particles[i];
        SCOPED_TRACE(i);
        // Eight particles stand 45 degrees apart: 0, 45, 90 and so on up to 315.
        EXPECT_EQ(p.phase, 360.0f * float(i) / 8.0f);  // spread evenly round the ring
        EXPECT_EQ(p.base[0], 55.0f);
        EXPECT_EQ(p.base[2], -4.0f);
        EXPECT_GE(p.size, 2.0f);
        EXPECT_LE(p.size, 3.0f);
        // A range with a single value gives every particle exactly that value.
        EXPECT_EQ(p.brightness, 0.5f);
        EXPECT_GE(p.speed, 1.0f);
        EXPECT_LE(p.speed, 2.0f);
        EXPECT_EQ(p.textureIndex, i % 2);  // the images in turn
    }
    // The same description makes the same bytes; another seed other speeds.
    ASSERT_EQ(Particles(dir, "ring.txt again.par"), 0);
    EXPECT_EQ(ReadFileBytes(dir.File("again.par")), ReadFileBytes(dir.File("ring.par")));
    // The added line comes after "seed 42" in the same text, so the later of the two seeds must be
    // the one that counts.
    dir.Write("seed.txt", std::string(kRing) + "seed 43\n");
    ASSERT_EQ(Particles(dir, "seed.txt seed.par"), 0);
    EXPECT_NE(ReadFileBytes(dir.File("seed.par")), ReadFileBytes(dir.File("ring.par")));
}

// The base height 10 plus the fall height 100 gives the restart height 110. Four particles share
// the 100 units in steps of 25, so they start at 110, 85, 60 and 35.
TEST(ParticlesTool, FallingParticlesStartSpreadBelowTheirRestartHeight)
{
    TempDir dir("particles-fall");
    dir.Write("rain.txt", "kind fall\ncount 4\nheight 100\nbase 0 10 0\nspread 50 0 20\nspeed-range 3\n");
    ASSERT_EQ(Particles(dir, "rain.txt rain.par"), 0);
    ReadBack f(dir.File("rain.par"));
    ASSERT_EQ(f.system.particleCount, 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        const Particle& p = f.system.particles[i];
        EXPECT_EQ(p.phase, 100.0f);
        EXPECT_EQ(p.position[1], 10.0f + 100.0f - 25.0f * float(i));
        // The base is 0 in x and z, so the spread alone bounds the distance from the middle, to
        // either side.
        EXPECT_LE(std::fabs(p.position[0]), 50.0f);
        EXPECT_LE(std::fabs(p.position[2]), 20.0f);
        EXPECT_EQ(p.base[1], 10.0f);
        EXPECT_EQ(p.speed, 3.0f);
    }
}

// "count 1" makes particle 0, so the listed particle must be number 1.
TEST(ParticlesTool, ListedParticlesFollowTheGeneratedOnesAsWritten)
{
    TempDir dir("particles-listed");
    dir.Write("mix.txt", "kind column\nradius 10\ncount 1\n"
                         "particle 1 2 3 4 5 6 7 8 9 0.25 -0 7 1e-3 bits:7fc00001 -2.5\n");
    ASSERT_EQ(Particles(dir, "mix.txt mix.par"), 0);
    ReadBack f(dir.File("mix.par"));
    ASSERT_EQ(f.system.particleCount, 2u);
    const Particle& p = f.system.particles[1];
    const float expected[15] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0.25f, -0.0f, 0, 1e-3f, 0, -2.5f};
    // Reads the particle as 15 values of four bytes in a row. This relies on base being followed
    // by the other fields in the order the description lists them, with no gaps.
    const float* got = &p.base[0];
    for (int i = 0; i < 15; ++i) {
        if (i == 11 || i == 13)
            continue;  // the image index and the NaN, below
        // Compares bytes because -0 and 0 are equal as numbers, and the sign has to survive.
        EXPECT_EQ(memcmp(&got[i], &expected[i], 4), 0) << "field " << i;
    }
    EXPECT_EQ(p.textureIndex, 7u);
    uint32_t bits;
    memcpy(&bits, &p.speed, 4);
    // A NaN is not even equal to itself, so only its bit pattern can show that the value came
    // through unchanged.
    EXPECT_EQ(bits, 0x7fc00001u);
}

TEST(ParticlesTool, ADumpMakesTheSameFileAgain)
{
    TempDir dir("particles-dump");
    dir.Write("ring.txt", kRing);
    ASSERT_EQ(Particles(dir, "ring.txt ring.par"), 0);
    std::string dump, err;
    ASSERT_EQ(Particles(dir, "--dump ring.par", &dump, &err), 0) << err;
    // The line ends on both sides make sure that the words form a whole line of the dump.
    EXPECT_NE(dump.find("\nkind ring\n"), std::string::npos) << dump;
    // The name holds a space, so the dump has to quote it to be readable as a description again.
    EXPECT_NE(dump.find("\ntexture \"data\\texturas\\otra chispa.tga\"\n"), std::string::npos) << dump;
    dir.Write("dump.txt", dump);
    ASSERT_EQ(Particles(dir, "dump.txt remade.par"), 0);
    EXPECT_EQ(ReadFileBytes(dir.File("remade.par")), ReadFileBytes(dir.File("ring.par")));

    // A file whose name field carries bytes after its terminator comes back
    // with the field zero-padded and every other byte the same.
    std::string bytes = ReadFileBytes(dir.File("ring.par"));
    std::string dirty = bytes;
    // The first name field starts at byte 25, after the header. Its name is 24 characters long, so
    // position 100 in the field lies well past the terminator.
    dirty[25 + 100] = 'x';
    dir.Write("dirty.par", dirty);
    ASSERT_EQ(Particles(dir, "--dump dirty.par", &dump), 0);
    dir.Write("dirty.txt", dump);
    ASSERT_EQ(Particles(dir, "dirty.txt clean.par"), 0);
    EXPECT_EQ(ReadFileBytes(dir.File("clean.par")), bytes);
}

// Sends each sample file through a dump and back, which works only if the text keeps every value
// exactly.
TEST(ParticlesTool, TheSampleFilesComeBackByteForByte)
{
    TempDir dir("particles-sample");
    for (const auto& e : fs::directory_iterator(SourcePath("sample/data/particulas"))) {
        SCOPED_TRACE(e.path().string());
        std::string dump, err;
        ASSERT_EQ(Particles(dir, "--dump '" + e.path().string() + "'", &dump, &err), 0) << err;
        dir.Write("d.txt", dump);
        ASSERT_EQ(Particles(dir, "d.txt d.par", nullptr, &err), 0) << err;
        EXPECT_EQ(ReadFileBytes(dir.File("d.par")), ReadFileBytes(e.path().string()));
    }
}

// Each bad description is aimed at a file that already exists, so a tool that opened its output
// before checking the whole text would be caught.
TEST(ParticlesTool, ErrorsNameTheFileAndLine)
{
    TempDir dir("particles-errors");
    dir.Write("old.par", "OLD");
    std::string eleven;
    for (int i = 0; i < 11; ++i)
        eleven += "texture t" + std::to_string(i) + ".tga\n";
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"UnknownWord", "kind ring\n\nradious 3\n", "bad.txt:3: unknown word \"radious\" (did you mean radius?)"},
        {"UnknownKind", "kind spiral\n", "bad.txt:1: unknown kind \"spiral\""},
        {"NotANumber", "kind ring\nradius 3,5\n", "bad.txt:2: \"3,5\" is not a number"},
        {"ShortParticle", "particle 1 2 3\n", "bad.txt:1: particle takes 15 values"},
        {"ElevenImages", eleven, "bad.txt:11: more than 10 images"},
        {"HugeCount", "count 99999999\n", "bad.txt:1: \"99999999\" is not a whole number from 0 to 1000000"},
        {"BillboardWord", "billboard maybe\n", "bad.txt:1: billboard takes yes, no or a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("bad.txt", c.text);
        std::string err;
        EXPECT_EQ(Particles(dir, "bad.txt old.par", nullptr, &err), 1);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(ReadFileBytes(dir.File("old.par")), "OLD");  // nothing written over it
    }
    std::string err, out;
    EXPECT_EQ(Particles(dir, "--dump missing.par", nullptr, &err), 1);
    EXPECT_NE(err.find("missing.par: no such particle file"), std::string::npos) << err;
    // A damaged file: what it holds is printed, and the status says it is damaged.
    dir.Write("short.par", std::string("\3\0\0\0", 4) + std::string(21, '\0') + std::string(60, '\0'));
    // The file is a 25-byte header and the 60 bytes of one particle. Its string parts are built
    // with explicit lengths, as a plain literal would end at the first zero byte.
    EXPECT_EQ(Particles(dir, "--dump short.par", &out, &err), 1);
    EXPECT_NE(out.find("1 particles"), std::string::npos) << out;
    EXPECT_NE(err.find("short.par"), std::string::npos) << err;
    // Status 2 is for wrong usage: a dump without a file, a description without an output, and an
    // unknown option.
    EXPECT_EQ(Particles(dir, "--dump"), 2);
    EXPECT_EQ(Particles(dir, "a.txt"), 2);
    EXPECT_EQ(Particles(dir, "--bogus a b"), 2);
    EXPECT_EQ(Particles(dir, "--help", &out), 0);
    // Searching backwards from position 0 can only match at the very start, so the help text must
    // begin with the usage line.
    EXPECT_EQ(out.rfind("usage: tesmar-particles", 0), 0u);
}

}  // namespace
