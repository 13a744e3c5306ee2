// The player on a whole production: it must end by itself when the script's
// FX_STOP comes due on the music clock, and leave the script as it was.
#include "support/production.h"
#include "support/sound_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

const double kStopAt = 1.5;

std::string Script(const char* eol)
{
    std::string lines[] = {
        "0 SCENE quad FX_SHOW",
        "0.2 SCENE quad FX_ROTATE_OBJ 0 2 0 1 0",
        "0.4 SCENE quad FX_CHANGE_CAM 0",
        "1.5 DEMO demo FX_STOP",
        "1.5 SCENE quad FX_HIDE",
        "9 SCENE quad FX_SHOW",
    };
    std::string s;
    for (const std::string& l : lines)
        s += l + eol;
    return s;
}

struct PlayerRun {
    int status;
    double seconds;
    std::string err;
};

PlayerRun Play(const TempDir& dir)
{
    auto start = std::chrono::steady_clock::now();
    PlayerRun r;
    r.status = RunCommand("'" + PlayerPath() + "'", dir.Path(), &r.err, nullptr, 30);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
}

struct ProductionCase {
    const char* name;
    const char* eol;
    bool music;
};

class EndToEndTest : public ::testing::TestWithParam<ProductionCase> {};

TEST_P(EndToEndTest, ThePlayerStopsByItselfAtTheStopEventAndLeavesTheScriptAlone)
{
    const ProductionCase& c = GetParam();
    SCOPED_TRACE(c.name);
    TempDir dir("e2e");
    ProductionFiles files;
    if (c.music) {
        files.sound = "data/musica/tono.wav";
        ASSERT_TRUE(WriteToneWav(dir.File(files.sound), 44100, 1, 4.0, 440, 0.1));
    }
    const std::string script = Script(c.eol);
    files.script = script;
    WriteProduction(dir, files);

    PlayerRun r = Play(dir);
    EXPECT_EQ(r.status, 0) << r.err;
    // Loading time comes before the clock starts, so the run lasts at least
    // until the stop event; it must not hang on long after it.
    EXPECT_GE(r.seconds, kStopAt);
    EXPECT_LT(r.seconds, kStopAt + 20.0);
    EXPECT_EQ(ReadFileBytes(dir.File("data/script.txt")), script);
}

std::string CaseName(const ::testing::TestParamInfo<ProductionCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Productions, EndToEndTest,
                         ::testing::Values(ProductionCase{"MusicLf", "\n", true},
                                           ProductionCase{"MusicCrLf", "\r\n", true},
                                           ProductionCase{"TimerLf", "\n", false}),
                         CaseName);

}  // namespace
