// The command language of preconfig.txt: reading the file, the SET rows on
// scenes, the registry lookups and the lines that are refused.
#include "audio/music.h"
#include "config/config.h"
#include "config/config_language.h"
#include "core/demo.h"
#include "platform/display.h"
#include "scene/scene.h"
#include "support/test_support.h"
#include "timeline/event_script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each test gets a new fixture and so an empty Demo. Tests put scenes in its registry by hand,
// feed it single lines through Run or whole files through RunFile, and then look at the Demo's
// fields; no window or GL is opened. TearDown releases what the lines and AddScene left behind.
class ConfigScript : public ::testing::Test {
protected:
    std::unique_ptr<Demo> demo = std::make_unique<Demo>();
    BoxRecorder boxes;

    // A scene registered by hand, as the loader leaves it.
    Scene* AddScene(const char* name)
    {
        // The registry entry owns the scene and TearDown deletes it, so a test may keep the
        // returned pointer but must not delete it. The count is not checked against MAX_SCENES;
        // callers have to stay within it. The last byte of the name is never written here.
        Scene* s = new Scene();
        strncpy(s->info.name, name, sizeof s->info.name - 1);
        s->clearBackground = 1;
        demo->scenes[demo->scenes.count++] = s;
        return s;
    }

    void Run(const std::string& line)
    {
        // ExecuteConfigLine takes a writable, null-terminated buffer, so the line is copied. The
        // caller supplies the "\n" itself: without it the tokeniser drops the last real character,
        // as the final row of ClearRow shows.
        std::vector<char> buffer(line.begin(), line.end());
        buffer.push_back('\0');
        ExecuteConfigLine(*demo, buffer.data());
    }

    // Runs a whole file; returns what it wrote to stderr.
    std::string RunFile(const TempDir& dir, const std::string& contents)
    {
        dir.Write("preconfig.txt", contents);
        ::testing::internal::CaptureStderr();
        // The captured text is fetched before the result is checked, so the capture has ended by
        // the time a failure is reported.
        bool opened = RunConfigLines(*demo, dir.File("preconfig.txt").c_str());
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(opened);
        return err;
    }

    void TearDown() override
    {
        // The scenes go first, while the count still covers them; the count is then set to 0 so
        // that no deleted scene can be reached through the registry.
        for (uint32_t i = 0; i < demo->scenes.count; ++i)
            delete demo->scenes[i];
        demo->scenes.count = 0;
        // Only the counts are reset and nothing is deleted: FullRegistriesRefuseTheLine raises
        // them without any object behind the entries.
        demo->layers.count = demo->pbuffers.count = demo->particleSystems.count = 0;
        if (demo->music) {
            // Release has to come before delete, while the object still exists.
            demo->music->Release();
            delete demo->music;
            demo->music = nullptr;
        }
        delete demo->eventScript;
        demo->eventScript = nullptr;
        // The display is not deleted, because a test may have pointed it at a local variable. That
        // variable is gone by the time TearDown runs, so the pointer must not be followed here.
        demo->display = nullptr;
    }
};

// The members stand in the order of the row's arguments, so the numbers of a FOG line can be read
// straight across into the expected values.
struct FogCase {
    const char* line;
    float start, end, density, red, green, blue;
};

}  // namespace

TEST_F(ConfigScript, FogRowWithNumericConversions)
{
    Scene* scene = AddScene("intro");
    // The last row ends in 66 to show that only the line feed is dropped from the last argument;
    // if a digit went too, blue would be 6.
    const FogCase cases[] = {
        {"SET ESCENA intro FOG 150 700 0.5 0.02 0.02 0.08\n", 150, 700, 0.5f, 0.02f, 0.02f, 0.08f},
        // atof: exponents, trailing junk, words that are no number; a
        // trailing space leaves the last argument whole.
        {"SET ESCENA intro FOG 1e2 -3.5x abc .25 7 8 \n", 100, -3.5f, 0, 0.25f, 7, 8},
        // Missing arguments read as 0.
        {"SET ESCENA intro FOG 10\n", 10, 0, 0, 0, 0, 0},
        {"set escena INTRO fog 1 2 3 4 5 6\n", 1, 2, 3, 4, 5, 6},
        {"SET ESCENA intro FOG 1 2 3 4 5 66\n", 1, 2, 3, 4, 5, 66},
    };
    for (const FogCase& c : cases) {
        SCOPED_TRACE(c.line);
        // All rows share one scene, so the flag is cleared to prove that each line sets it again.
        // The other fields keep the previous row's values: the row with only 10 follows one that
        // left -3.5, 0.25, 7 and 8, and must overwrite them with 0.
        scene->info.fogEnabled = 0;
        scene->info.fogColour[3] = 0.25f;
        Run(c.line);
        EXPECT_EQ(scene->info.fogEnabled, 1);
        EXPECT_FLOAT_EQ(scene->info.fogStart, c.start);
        EXPECT_FLOAT_EQ(scene->info.fogEnd, c.end);
        EXPECT_FLOAT_EQ(scene->info.fogDensity, c.density);
        EXPECT_FLOAT_EQ(scene->info.fogColour[0], c.red);
        EXPECT_FLOAT_EQ(scene->info.fogColour[1], c.green);
        EXPECT_FLOAT_EQ(scene->info.fogColour[2], c.blue);
        EXPECT_FLOAT_EQ(scene->info.fogColour[3], 0.25f);  // the fourth component keeps its value
        EXPECT_STREQ(scene->info.name, "intro");
    }
}

TEST_F(ConfigScript, ClearRow)
{
    Scene* scene = AddScene("intro");
    // Only the word YES, in any case, gives 1. A longer or shorter word, a missing one and NO all
    // give 0, without any message being asked for here.
    const struct {
        const char* line;
        int clear;
    } cases[] = {
        {"SET ESCENA intro CLEAR YES\n", 1},  {"SET ESCENA intro CLEAR yes\n", 1},
        {"SET ESCENA intro CLEAR Yes \n", 1}, {"SET ESCENA intro CLEAR NO\n", 0},
        {"SET ESCENA intro CLEAR YESS\n", 0}, {"SET ESCENA intro CLEAR YE\n", 0},
        {"SET ESCENA intro CLEAR\n", 0},      {"SET ESCENA intro CLEAR YES", 0},  // drops the S
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The flag starts at the opposite of what is expected, so a line that does nothing fails:
        // a row expecting 1 starts from 0, and one expecting 0 starts from 1.
        scene->clearBackground = uint8_t(1 - c.clear);
        Run(c.line);
        EXPECT_EQ(scene->clearBackground, c.clear);
    }
}

// One conversion per kind for every row: integers as atoi reads them,
// refused only beyond int; numbers as atof reads them, refused unless finite
// and within the float range, a value too small for a float taken as the
// nearest one.
TEST(ConfigConversions, IntegersAndNumbers)
{
    // The text is read up to the first character that does not fit, so "1e3" gives 1 and "-7.9"
    // gives -7. No digits at all count as 0 and are still taken. The limits are exact: 2147483647
    // is taken and 2147483648 refused.
    const struct {
        const char* text;
        bool taken;
        int value;
    } integers[] = {
        {"640", true, 640},   {"1e3", true, 1},     {"12x", true, 12},   {"abc", true, 0},
        {"", true, 0},        {"-7.9", true, -7},   {" \t42", true, 42}, {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},     {"2147483648", false, 0},
        {"-2147483649", false, 0},                  {"99999999999999999999", false, 0},
    };
    for (const auto& c : integers) {
        // The value -99 is in no row, so it shows that a refused conversion leaves the caller's
        // variable untouched.
        int v = -99;
        EXPECT_EQ(ConvertInteger(c.text, &v), c.taken) << c.text;
        if (c.taken)
            EXPECT_EQ(v, c.value) << c.text;
        else
            EXPECT_EQ(v, -99) << c.text;
    }
    // The largest float is about 3.4028e38, so 3.4e38 is taken and 3.5e38 refused, though both fit
    // a double. At the small end nothing is refused: 1e-40 is kept as a denormal and 1e-50 becomes
    // 0.
    const struct {
        const char* text;
        bool taken;
        float value;
    } numbers[] = {
        {"0.5", true, 0.5f},        {"1e2x", true, 100.0f},   {"abc", true, 0.0f},    {"", true, 0.0f},
        {"3.4e38", true, 3.4e38f},  {"-3.4e38", true, -3.4e38f}, {"1e-50", true, 0.0f}, {"1e-40", true, 1e-40f},
        {"3.5e38", false, 0},       {"1e39", false, 0},       {"-1e39", false, 0},    {"nan", false, 0},
        {"inf", false, 0},          {"-inf", false, 0},       {"1e999", false, 0},
    };
    for (const auto& c : numbers) {
        float v = -99.0f;
        EXPECT_EQ(ConvertNumber(c.text, &v), c.taken) << c.text;
        EXPECT_EQ(v, c.taken ? c.value : -99.0f) << c.text;
    }
    float negativeZero = 1.0f;
    ASSERT_TRUE(ConvertNumber("-1e-60", &negativeZero));
    // Negative zero compares equal to 0, so only signbit shows that the sign survived the
    // rounding.
    EXPECT_TRUE(negativeZero == 0.0f && std::signbit(negativeZero));
}

TEST_F(ConfigScript, PbufferRowStoresWhatTheLookupFinds)
{
    Scene* scene = AddScene("intro");
    int placeholder = 0;
    // The address only serves as a value that is not null and must never be used as a buffer. It
    // shows that a lookup that fails stores null over an earlier pointer instead of leaving it.
    scene->pbuffer = reinterpret_cast<PBuffer*>(&placeholder);
    Run("SET ESCENA intro PBUFFER nada\n");
    EXPECT_EQ(scene->pbuffer, nullptr);
}

TEST_F(ConfigScript, LinesThatChangeNothing)
{
    Scene* scene = AddScene("intro");
    scene->info.fogColour[3] = 0.5f;
    // The copy is taken once and never renewed, so a change made by one line also fails every line
    // after it. clearBackground lies outside SceneInfo and is kept separately.
    SceneInfo before = scene->info;
    uint8_t clearBefore = scene->clearBackground;
    const char* lines[] = {
        "SET ESCENA otra FOG 1 2 3 4 5 6\n",      // no such scene
        "SET ESCENA intro NIEBLA 1 2 3 4 5 6\n",  // no such attribute
        "SET ESCENA intro\n",
        "SET ESCENAS intro CLEAR NO\n",
        "// SET ESCENA intro CLEAR NO\n",
        "//SET ESCENA intro CLEAR NO\n",
        "PON ESCENA intro CLEAR NO\n",
        "SET ESCENA intro FOG 1 2 3 4 5 6 7 8 9\n",  // 11 arguments: refused
        "SET ESCENA intro FOG",  // reached without a terminator: "FO" is no attribute
        "SET ESCENA intro FOG 1e39 nan 0.5 0.02 0.02 0.08\n",  // numbers that are no float: refused
        "SET ESCENA intro FOG 1 2 3 4 5 3.5e38\n",
        "SET ESCENA intro FOG 1 2 3 4 -inf 6\n",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        Run(line);
        // The whole struct is compared, fogEnabled and name included. A FOG line with one bad
        // number must therefore store none of its good ones: with "-inf" as the fifth number, the
        // 1, 2, 3 and 4 before it may not arrive either.
        EXPECT_EQ(memcmp(&before, &scene->info, sizeof before), 0);
        EXPECT_EQ(scene->clearBackground, clearBefore);
    }
}

TEST_F(ConfigScript, LookupsTakeTheFirstMatchWithoutRegardToCase)
{
    // The order of registration decides: "INTRO" finds the first scene, though the second is
    // spelled exactly so. A part of a name, a trailing space, an empty name and null find nothing.
    Scene* first = AddScene("Intro");
    Scene* second = AddScene("INTRO");
    Scene* other = AddScene("final");
    EXPECT_EQ(demo->FindScene("intro"), first);
    EXPECT_EQ(demo->FindScene("INTRO"), first);
    EXPECT_EQ(demo->FindScene("FiNaL"), other);
    EXPECT_EQ(demo->FindScene("fina"), nullptr);
    EXPECT_EQ(demo->FindScene("final "), nullptr);
    EXPECT_EQ(demo->FindScene(""), nullptr);
    EXPECT_EQ(demo->FindScene(nullptr), nullptr);

    first->clearBackground = second->clearBackground = 1;
    Run("SET ESCENA intro CLEAR NO\n");
    EXPECT_EQ(first->clearBackground, 0);
    EXPECT_EQ(second->clearBackground, 1);

    EXPECT_EQ(demo->FindLayer("LPBUFFER"), nullptr);
    EXPECT_EQ(demo->FindPBuffer("PBUFFER"), nullptr);
    EXPECT_EQ(demo->FindParticleSystem("humo"), nullptr);
}

TEST_F(ConfigScript, ReadingRules)
{
    Scene* scene = AddScene("intro");
    scene->clearBackground = 0;
    // 149 characters with the line feed: the longest line there may be.
    std::string longest = "SET" + std::string(117, ' ') + "ESCENA intro FOG 1 2 3 4 5 7\n";
    // The count is 3 for SET, 117 spaces, 28 for the rest of the text and 1 for the line feed, 149
    // in all. The second line has one space more and so is the shortest one refused.
    ASSERT_EQ(longest.size(), 149u);
    std::string tooLong = "SET" + std::string(118, ' ') + "ESCENA intro FOG 9 9 9 9 9 9\n";
    ASSERT_EQ(tooLong.size(), 150u);
    std::string longArg = "SET ESCENA intro FOG 1 2 3 4 5 " + std::string(99, '8') + "9\n";

    TempDir dir("cfg");
    std::string err = RunFile(dir, "SET ESCENA intro CLEAR YES\r\n"  // 1: CR LF is one line end
                                   + tooLong +                       // 2: refused whole
                                   "// SET ESCENA intro CLEAR NO\n"  // 3
                                   + longest +                       // 4: runs
                                   "SET ESCENA intro FOG 1 2 3 4 5 6 7 8 9\n"  // 5: 11 arguments
                                   + longArg +                                 // 6: 100 characters
                                   "SET ESCENA intro CLEAR NO");               // 7: no terminator, never run
    EXPECT_EQ(scene->clearBackground, 1) << "the CR stayed on YES, or the unterminated last line ran";
    EXPECT_FLOAT_EQ(scene->info.fogStart, 1.0f);
    EXPECT_FLOAT_EQ(scene->info.fogColour[2], 7.0f);
    std::string path = dir.File("preconfig.txt");
    // The whole of stderr is compared. The numbers 5 and 6 also show that the overlong line counts
    // as one line, and that the unterminated last line is dropped without a message.
    EXPECT_EQ(err, path + ":2: line longer than 149 characters, ignored\n" + path +
                       ":5: more than 10 arguments, line ignored\n" + path +
                       ":6: argument longer than 99 characters, line ignored\n");
}

TEST_F(ConfigScript, CrLfFileWithoutFinalTerminatorRunsAllButTheLast)
{
    Scene* scene = AddScene("intro");
    TempDir dir("crlf");
    std::string err = RunFile(dir, "SET ESCENA intro CLEAR NO\r\nSET ESCENA intro FOG 5 6 7 0 0 1\r\n"
                                   "SET ESCENA intro CLEAR YES\r\nSET ESCENA intro FOG 9 9 9 9 9 9\r");
    EXPECT_EQ(err, "");
    // The value 1 needs the third line, since the first sets 0. The last line ends in a CR alone,
    // which is no line end, so its nines must not show up in the fog below.
    EXPECT_EQ(scene->clearBackground, 1);
    EXPECT_FLOAT_EQ(scene->info.fogStart, 5.0f);
    EXPECT_FLOAT_EQ(scene->info.fogColour[2], 1.0f);
}

TEST_F(ConfigScript, MissingFileIsReported)
{
    TempDir dir("none");
    EXPECT_FALSE(RunConfigLines(*demo, dir.File("preconfig.txt").c_str()));
}

// GL resources need the window: such a line before DISPLAY ends the process
// before anything touches GL.
TEST_F(ConfigScript, LinesNeedingTheDisplayBeforeItEndTheProcess)
{
    // In this style the child process starts the test program anew and runs this test up to the
    // EXPECT_EXIT, so what stands before it must be repeatable.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* lines[][2] = {
        {"LOAD ESCENA_ASE data\\a.ase intro\n", "ESCENA_ASE"}, {"load escena_bin a.bin b\n", "escena_bin"},
        {"LOAD LAYER2D a.png BOARD capa\n", "LAYER2D"},       {"LOAD PARTICULAS humo.par humo\n", "PARTICULAS"},
        {"LOAD LOAD_SCREEN carga.jpg\n", "LOAD_SCREEN"},      {"LOAD PBUFFER buf 256 256\n", "PBUFFER"},
    };
    for (const auto& l : lines) {
        TempDir dir("early");
        dir.Write("preconfig.txt", std::string("// first\n") + l[0] + "LOAD DISPLAY 320 240 32 NO\n");
        std::string path = dir.File("preconfig.txt");
        // The exit happens in a child process, so the loop goes on in this one. The object word is
        // expected as the line wrote it, "escena_bin" in small letters.
        EXPECT_EXIT(RunConfigLines(*demo, path.c_str()), ::testing::ExitedWithCode(EXIT_CONFIG_ERROR),
                    "preconfig.txt:2: LOAD DISPLAY must come before this line: " + std::string(l[1]))
            << l[0];
    }
}

TEST_F(ConfigScript, LinesThatDoNotNeedTheDisplayRunBeforeIt)
{
    AddScene("intro");
    TempDir dir("before");
    dir.Write("vacio.txt", "");
    std::string err = RunFile(dir, "// LOAD ESCENA_ASE a.ase intro\n"
                                   "//LOAD ESCENA_ASE a.ase intro\n"
                                   "LOAD ESCENA_ASE\n"  // the terminator stays on the object word
                                   "LOAD ESCENA_ASEX a.ase intro\n"
                                   "SET ESCENA intro CLEAR NO\n"
                                   "LOAD SCRIPT " + dir.File("vacio.txt") + "\n");
    // Getting here at all shows that no line ended the process. The count of 1 below is the scene
    // added by hand, so no LOAD line added another.
    EXPECT_EQ(err, "");
    EXPECT_EQ(demo->scenes.count, 1u);
    EXPECT_EQ(demo->display, nullptr);
    EXPECT_NE(demo->eventScript, nullptr);
}

TEST_F(ConfigScript, SecondScriptReplacesTheFirst)
{
    TempDir dir("scripts");
    // Loading a script already makes its first event current, which is why 1.5 can be checked
    // before anything plays. The second script is empty, so a current event left after loading it
    // could only come from the first.
    dir.Write("uno.txt", "1.5 SCENE intro FX_SHOW\n2.5 SCENE intro FX_HIDE\n");
    dir.Write("dos.txt", "");
    // The path travels as one argument of the line, so the temporary directory's path may hold no
    // space and the whole must stay within 99 characters.
    Run("LOAD SCRIPT " + dir.File("uno.txt") + "\n");
    ASSERT_NE(demo->eventScript, nullptr);
    EXPECT_FALSE(demo->currentEvent.Empty());
    EXPECT_FLOAT_EQ(demo->currentEvent.time, 1.5f);
    Run("LOAD SCRIPT " + dir.File("dos.txt") + "\n");
    ASSERT_NE(demo->eventScript, nullptr);
    EXPECT_TRUE(demo->currentEvent.Empty()) << "an event of the replaced script is still current";
    EXPECT_EQ(std::string(demo->scriptPath), dir.File("dos.txt"));
    // The first EventScript was released: the sanitizer build reports a leak otherwise.
}

TEST_F(ConfigScript, SecondSoundReplacesTheFirst)
{
    TempDir dir("sound");
    // Neither sound file is ever written: the line leaves a Music object behind even when there is
    // nothing to open.
    Run("LOAD SOUND " + dir.File("uno.ogg") + "\n");
    Music* first = demo->music;
    ASSERT_NE(first, nullptr);
    Run("LOAD SOUND " + dir.File("dos.ogg") + "\n");
    // The two pointers must not be compared to prove the replacement, because the second object
    // may be given the address the first one freed.
    ASSERT_NE(demo->music, nullptr);
    // The first Music was released: the sanitizer build reports a leak otherwise.
}

// A line that would overflow a registry is refused and the registry stays
// as it was; one layer and one off-screen buffer are kept for the blur pass.
TEST_F(ConfigScript, FullRegistriesRefuseTheLine)
{
    Display unopened;  // the refusal comes before anything would draw
    // Without a display, these lines would end the process before reaching the check for room. The
    // object is a local of this test, and TearDown clears the pointer to it.
    demo->display = &unopened;
    // The return type has to be written out as a reference, because the loop assigns through it.
    // The lambdas capture nothing, which lets them be stored as plain function pointers in the
    // table.
    auto layers = [](Demo& d) -> uint32_t& { return d.layers.count; };
    auto particleSystems = [](Demo& d) -> uint32_t& { return d.particleSystems.count; };
    auto pbuffers = [](Demo& d) -> uint32_t& { return d.pbuffers.count; };
    const struct {
        uint32_t& (*count)(Demo&);
        uint32_t full;
        const char* line;
        const char* message;
    } cases[] = {
        {layers, MAX_LAYERS - 1, "LOAD LAYER2D a.png BOARD capa\n",
         "preconfig.txt:0: no room for more layers (at most 199 from the configuration), line ignored: LAYER2D\n"},
        {layers, MAX_LAYERS - 1, "LOAD LOAD_SCREEN carga.jpg\n",
         "preconfig.txt:0: no room for more layers (at most 199 from the configuration), line ignored: LOAD_SCREEN\n"},
        {particleSystems, MAX_PARTICLE_SYSTEMS, "LOAD PARTICULAS humo.par humo\n",
         "preconfig.txt:0: no room for more particle systems (at most 50 from the configuration), line ignored: "
         "PARTICULAS\n"},
        {pbuffers, MAX_PBUFFERS - 1, "LOAD PBUFFER buf 64 64\n",
         "preconfig.txt:0: no room for more off-screen buffers (at most 19 from the configuration), line ignored: "
         "PBUFFER\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The count is raised without objects behind it, so nothing may walk this registry until
        // it is back at 0 at the end of the row.
        c.count(*demo) = c.full;
        ::testing::internal::CaptureStderr();
        Run(c.line);
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.count(*demo), c.full);
        // Run hands over a bare line that was read from no file, so the message carries line
        // number 0.
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        c.count(*demo) = 0;
    }

    // Scenes: 100 at most.
    for (uint32_t i = 0; i < MAX_SCENES; ++i)
        AddScene("s");
    // The pointer in the last slot is kept to show that the refused line did not overwrite it.
    // Unlike layers and buffers, scenes have no place held back, so all 100 can be used.
    Scene* last = demo->scenes[MAX_SCENES - 1];
    ::testing::internal::CaptureStderr();
    Run("LOAD ESCENA_ASE nada.ase otra\n");
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(demo->scenes.count, uint32_t(MAX_SCENES));
    EXPECT_EQ(demo->scenes[MAX_SCENES - 1], last);
    EXPECT_NE(err.find("preconfig.txt:0: no room for more scenes (at most 100 from the configuration), line ignored: "
                       "ESCENA_ASE\n"),
              std::string::npos)
        << err;
}
