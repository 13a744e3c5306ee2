// A configuration line that would overflow a registry is refused with its
// own file:line, whichever the registry.
#include "core/demo.h"
#include "particles/particles.h"
#include "support/test_demo.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

// Through the runner: the line that overflows is named by its own number in
// the file, for the registries whose message once had a style of its own
// (scenes) as for the others.
TEST(RegistryLines, TheRunnerNamesTheLineThatOverflows)
{
    BoxRecorder boxes;
    TempDir dir("registry");
    dir.Write("vacia.ase", "*3DSMAX_ASCIIEXPORT\t200\n");
    const struct {
        const char* line;
        uint32_t room;
        const char* message;
    } cases[] = {
        {"LOAD ESCENA_ASE vacia.ase s\n", MAX_SCENES,
         "no room for more scenes (at most 100 from the configuration), line ignored: ESCENA_ASE\n"},
        {"LOAD ESCENA_BIN vacia.bin s\n", MAX_SCENES,
         "no room for more scenes (at most 100 from the configuration), line ignored: ESCENA_BIN\n"},
        {"LOAD PARTICULAS nada.bin p\n", MAX_PARTICLE_SYSTEMS,
         "no room for more particle systems (at most 50 from the configuration), line ignored: PARTICULAS\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Two comment lines first, so that the line numbers are the file's.
        std::string config = "// registro\n// lleno\n";
        const char* first = c.line[5] == 'E' ? "LOAD ESCENA_ASE vacia.ase s\n" : c.line;
        for (uint32_t i = 0; i < c.room; ++i)
            config += first;
        config += c.line;
        config += c.line;
        dir.Write("preconfig.txt", config);
        TestDemo t;
        ::testing::internal::CaptureStderr();
        t.RunConfigIn(dir.Path());
        std::string err = ::testing::internal::GetCapturedStderr();
        const uint32_t over = 2 + c.room + 1;
        EXPECT_NE(err.find("preconfig.txt:" + std::to_string(over) + ": " + c.message), std::string::npos) << err;
        EXPECT_NE(err.find("preconfig.txt:" + std::to_string(over + 1) + ": " + c.message), std::string::npos)
            << err;
        EXPECT_EQ(t.demo.scenes.count + t.demo.particleSystems.count, c.room);
        t.demo.particleSystems.ReleaseAll(ReleaseParticleSystem);
    }
}
