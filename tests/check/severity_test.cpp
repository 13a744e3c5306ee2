// tesmar-check's severities and exit statuses, its notes on productions that
// probably do not do what was meant, and the wording of its messages.
#include "checked_production.h"

#include "support/png_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The quad scene with the text from `from` up to the next line that closes a
// top-level section (or the one line holding `from`) taken out.
std::string Without(const std::string& ase, const std::string& from, bool wholeSection)
{
    // `from` has to occur in the scene. The EXPECT only reports a miss: `end` would then wrap
    // round to a small number and nothing would be cut. The cut starts at the match, not at the
    // start of its line, so a pattern for an indented line must bring its tabs.
    size_t at = ase.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // A section ends at a closing brace alone at the start of a line; indented braces of nested
    // blocks do not match, and the 3 steps over the line feed, the brace and the next line feed.
    // For one line, cutting "b" from "a\nb\nc\n" gives at 2 and end 4, which leaves "a\nc\n".
    size_t end = wholeSection ? ase.find("\n}\n", at) + 3 : ase.find('\n', at) + 1;
    return ase.substr(0, at) + ase.substr(end);
}

const std::string kNoTransparencyAse = Without(kQuadSceneAse, "\t\t*MATERIAL_TRANSPARENCY", false);
const std::string kNoCameraAse = Without(kQuadSceneAse, "*CAMERAOBJECT {", true);

// The line of the fixture scene that names its material.
int MaterialNameLine()
{
    // The line number is one more than the line feeds before the name: with four of them the
    // result is 5. It is counted in the full scene, yet NoteCases uses it for the scene without
    // its transparency line, so that line must stay below the name or the expected place is one
    // too high.
    std::string ase = kQuadSceneAse;
    size_t at = ase.find("*MATERIAL_NAME \"Rojo\"");
    int line = 1;
    for (size_t i = 0; i < at; ++i)
        line += ase[i] == '\n';
    return line;
}

// The layer lines of NoteCases load data/capa.png, so the image has to be in the directory before
// Run.
CheckedProduction WithImages(const std::string& config, const std::string& script)
{
    CheckedProduction p(config, script);
    EXPECT_TRUE(WriteSolidPng(p.dir.File("data/capa.png"), 8, 8, 200, 200, 200));
    return p;
}

TEST(CheckSeverity, ExitStatusAndVerdictFollowTheGravestFinding)
{
    const std::string c = kConfig, s = kScript;
    // An empty verdict means that the last line is not compared, as for the bad command line,
    // where only the status 2 counts. Notes alone keep status 0; a warning or an error gives 1,
    // however many there are.
    struct Case {
        const char* name;
        std::string config, script, args;
        int status;
        std::string verdict;  // the last line of the report
    } cases[] = {
        {"Clean", c, s, "", 0, "clean"},
        {"NotesAlone", c, s + "1.0 DEMO demo FX_SHAKE\n1.1 DEMO demo FX_SATURATE 1\n", "", 0,
         "2 notes (no errors or warnings)"},
        {"Warning", c + "SET ESCENA quad CLEAR yep\n", s, "", 1, "1 warning"},
        {"Error", c.substr(c.find("LOAD SOUND")), s, "", 1, "1 error"},
        {"EachSeverity", c.substr(c.find("LOAD SOUND")) + "SET ESCENA quad CLEAR yep\n", s + "1.0 DEMO demo FX_SHAKE\n",
         "", 1, "1 error, 1 warning, 1 note"},
        {"BufferThatCannotBeMade", c + "LOAD PBUFFER vacio 0 64\n", s, "", 1, "1 error"},
        {"BadCommandLine", c, s, "--severity", 2, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CheckedProduction p(k.config, k.script);
        Output o = p.Run(k.args);
        EXPECT_EQ(o.status, k.status) << o.out << o.err;
        if (!k.verdict.empty()) {
            ASSERT_FALSE(o.out.empty());
            // The report ends in a line feed, so the search starts one character before it. In
            // "a\nclean\n", 8 characters long, it starts at 6, finds the line feed at 1 and takes
            // "clean\n" from 2. For a report of a single line rfind gives npos, and adding 1 wraps
            // to 0, which takes the whole text.
            std::string last = o.out.substr(o.out.rfind('\n', o.out.size() - 2) + 1);
            EXPECT_EQ(last, k.verdict + "\n") << o.out;
        }
    }
}

TEST(CheckSeverity, ErrorsAreWhereThePlayerStops)
{
    const std::string c = kConfig, s = kScript;
    // The missing scene file ends the player (status 4) before the line after it.
    CheckedProduction p("LOAD DISPLAY 320 240 32 NO\nLOAD ESCENA_BIN data\\escenas\\nada.bin otra\n"
                        "LOAD PBUFFER malo 64 -1\nLOAD PARTICULAS data\\nada.par humo\n",
                        "");
    Output o = p.Run();
    std::vector<std::string> messages;
    EXPECT_EQ(Places(o.out, &messages), (std::vector<Place>{{kConfigFile, 2, "missing-file", "error"},
                                                           {kConfigFile, 3, "out-of-range", "error"},
                                                           {kConfigFile, 4, "missing-file", "warning"}}))
        << o.out;
    // The messages stand in the order of the places and are indexed below, so the count is
    // asserted first.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_NE(messages[0].find("exit status 4"), std::string::npos) << messages[0];
    EXPECT_NE(messages[1].find("exit status 255"), std::string::npos) << messages[1];

    // SDL refuses a negative size or depth (status 2); a size of 0 takes the screen's.
    const std::string rest = std::string(kConfig).substr(std::string(kConfig).find("LOAD SOUND"));
    struct Case {
        const char* display;
        const char* severity;
        const char* says;
    } displays[] = {
        {"LOAD DISPLAY -320 240 32 NO\n", "error", "exit status 2"},
        {"LOAD DISPLAY 320 240 -8 NO\n", "error", "exit status 2"},
        {"LOAD DISPLAY 0 240 32 NO\n", "warning", "the size of the screen"},
    };
    for (const Case& k : displays) {
        SCOPED_TRACE(k.display);
        CheckedProduction d(k.display + rest);
        Output od = d.Run();
        EXPECT_EQ(Places(od.out, &messages), (std::vector<Place>{{kConfigFile, 1, "out-of-range", k.severity}})) << od.out;
        EXPECT_NE(messages.back().find(k.says), std::string::npos) << messages.back();
    }
}

// The defaults let a row leave out what it does not test. An empty messagePart is found at
// position 0 of every message, so such a row checks only the places and the status.
struct NoteCase {
    const char* name;
    std::string config, script;
    std::vector<Place> expected;  // no place: the production does what it says
    const char* messagePart = "";
    std::string ase = kQuadSceneAse;
};

// The rows come in groups around one finding: one that draws the note, then others that change a
// single condition and draw none, such as a scene with CLEAR NO, a blur that is on or a scene
// already hidden. A new condition in the checker needs a row on each side.
std::vector<NoteCase> NoteCases()
{
    const std::string c = kConfig, s = kScript;
    const std::string background = c + "LOAD LAYER2D data\\capa.png BACKGROUND fondo\n";  // line 7
    const std::string overlay = c + "LOAD LAYER2D data\\capa.png OVERLAY velo\n";         // line 7
    return {
        {"MaterialWithoutTransparency", c, s,
         {{"data/escenas/quad.ase", MaterialNameLine(), "translucent-material", "note"}},
         "object 0 \"Placa\" translucent", kNoTransparencyAse},
        {"BackgroundUnderAClearingScene", background, s + "0.2 LAYER fondo FX_SHOW\n",
         {{kScriptFile, 5, "cleared-background", "note"}}, "scene \"quad\" clears the screen"},
        {"BoardMovedIntoTheBackgroundPass",
         c + "LOAD LAYER2D data\\capa.png BOARD fondo\nSET LAYER2D fondo ALPHA_FUNC 99\n",
         "0.0 LAYER fondo FX_SHOW\n0.2 SCENE quad FX_SHOW\n", {{kScriptFile, 2, "cleared-background", "note"}},
         "at 0.200 s"},
        {"BackgroundUnderASceneThatKeepsIt", background + "SET ESCENA quad CLEAR NO\n", s + "0.2 LAYER fondo FX_SHOW\n",
         {}},
        {"BackgroundWhileTheBlurIsOn", background, s + "0.1 DEMO demo FX_BLUR 1\n0.2 LAYER fondo FX_SHOW\n", {}},
        {"BackgroundAfterTheSceneIsHidden", background, s + "0.1 SCENE quad FX_HIDE\n0.2 LAYER fondo FX_SHOW\n", {}},
        {"BackgroundShownOnlyAfterTheEnd", background, s + "1.6 LAYER fondo FX_SHOW\n",
         {{kScriptFile, 5, "never-fires"}}},
        {"OverlayBelowFullAlpha", overlay + "SET LAYER2D velo ALPHA 0.5\n", s + "0.2 LAYER velo FX_SHOW\n",
         {{kConfigFile, 8, "dark-overlay", "note"}}, "its alpha 0.5"},
        {"OverlayFadingOut", overlay + "SET LAYER2D velo ALPHA_ANIMATION 1 0 30\n", s + "0.2 LAYER velo FX_SHOW\n",
         {{kConfigFile, 8, "dark-overlay", "note"}}, "down to 0"},
        {"OverlayAtFullAlpha", overlay + "SET LAYER2D velo ALPHA 1\n", s + "0.2 LAYER velo FX_SHOW\n", {}},
        {"OverlayNeverShown", overlay + "SET LAYER2D velo ALPHA 0.5\n", s, {}},
        {"OverlayMovedToTheMainPass", overlay + "SET LAYER2D velo ALPHA_FUNC 1\nSET LAYER2D velo ALPHA 0.5\n",
         s + "0.2 LAYER velo FX_SHOW\n", {}},
    };
}

TEST(CheckSeverity, NotesOnWhatProbablyIsNotMeant)
{
    for (const NoteCase& k : NoteCases()) {
        SCOPED_TRACE(k.name);
        CheckedProduction p = WithImages(k.config, k.script);
        // The scene is written after the production is set up and before Run, so the checker reads
        // the text of this row.
        p.dir.Write("data/escenas/quad.ase", k.ase);
        Output o = p.Run();
        std::vector<std::string> messages;
        // The whole list is compared, so a finding too many fails as well; an empty list asks for
        // a report without any place.
        EXPECT_EQ(Places(o.out, &messages), k.expected) << o.out << o.err;
        if (!messages.empty()) {
            EXPECT_NE(messages[0].find(k.messagePart), std::string::npos) << messages[0];
        }
        // A row whose severity is not "note" must end with status 1, as the event that never fires
        // does. Notes and empty rows must end with 0.
        const bool warned = !k.expected.empty() && k.expected[0].severity != "note";
        EXPECT_EQ(o.status, warned ? 1 : 0);
    }
}

TEST(CheckSeverity, BinSceneMaterialWithoutAlpha)
{
    CheckedProduction p(std::string(kConfig) + "LOAD ESCENA_BIN data\\escenas\\quad.bin plano\n");
    p.dir.Write("data/escenas/sin.ase", kNoTransparencyAse);
    const std::string convert = "'" + ToolPath("tesmar-convert") + "' data/escenas/sin.ase data/escenas/quad.bin";
    // The paths in the command are relative, so the converter has to run in the production's
    // directory. If it failed there would be no quad.bin from this scene to judge, hence the
    // ASSERT.
    ASSERT_EQ(RunCommand(convert, p.dir.Path()), 0);
    Output o = p.Run();
    std::vector<std::string> messages;
    EXPECT_EQ(Places(o.out, &messages), (std::vector<Place>{{kConfigFile, 7, "translucent-material", "note"}}))
        << o.out;
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("alpha 0"), std::string::npos) << messages[0];
    EXPECT_EQ(o.status, 0);
}

TEST(CheckSeverity, JsonCarriesTheSeverity)
{
    CheckedProduction p(kConfig, std::string(kScript) + "1.0 DEMO demo FX_SHAKE\n");
    Output o = p.Run("--json");
    EXPECT_EQ(o.status, 0);
    // The text is matched with its exact spacing and key order, so a change in the JSON layout
    // fails here even if the values stay the same.
    EXPECT_NE(o.out.find("\"kind\": \"no-effect\", \"severity\": \"note\""), std::string::npos) << o.out;
}

// Messages that used to read wrongly, each with what it says now and what it
// must no longer say.
TEST(CheckSeverity, MessagesSayWhatHappens)
{
    const std::string c = kConfig, s = kScript;
    // Each row needs a text in notSays: an empty string is found at position 0 of any message and
    // would fail the last check of the loop.
    struct Case {
        const char* name;
        std::string config, script;
        Place place;
        std::string says, notSays;
        std::string ase = kQuadSceneAse;
    } cases[] = {
        {"EventWithoutFx", c, s + "1.0 SCENE quad\n", {kScriptFile, 5, "missing-argument"},
         "the event has no FX keyword", "no an"},
        {"EventWithTimeAlone", c, s + "1.0\n", {kScriptFile, 5, "missing-argument"},
         "the event has no target kind, name or FX keyword", "no a "},
        {"OffScreenBufferArticle", c + "SET ESCENA quad PBUFFER nada\n", s, {kConfigFile, 7, "unknown-object"},
         "loads an off-screen buffer named \"nada\"", "a off-screen"},
        {"ConfigByteOrderMark", "\xEF\xBB\xBF" + c, s, {kConfigFile, 1, "unknown-word"},
         "starts with a UTF-8 byte-order mark", "\"\xEF\xBB\xBF"},
        {"ScriptByteOrderMark", c, "\xEF\xBB\xBF" + s, {kScriptFile, 1, "number"},
         "starts with a UTF-8 byte-order mark", "\"\xEF\xBB\xBF"},
        {"HashInTheScript", c, "# the timeline\n" + s, {kScriptFile, 1, "number"},
         "the event script has no comments", "the time \"#\" is not a number"},
        {"TabInAConfigLine", c + "SET ESCENA quad CLEAR\tNO\n", s, {kConfigFile, 7, "unknown-word"},
         "\"CLEAR<tab>NO\"", "\t"},
        {"TabInAnEvent", c, s + "1.0 SCENE quad FX_HIDE\t\n", {kScriptFile, 5, "unknown-word"},
         "separates words with spaces only", "\t"},
        {"CameraOfASceneWithoutCameras", c, s, {kScriptFile, 3, "out-of-range"}, "the scene has no cameras",
         "selects camera 0", kNoCameraAse},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CheckedProduction p(k.config, k.script);
        p.dir.Write("data/escenas/quad.ase", k.ase);
        Output o = p.Run();
        std::vector<std::string> messages;
        std::vector<Place> places = Places(o.out, &messages);
        ASSERT_FALSE(places.empty()) << o.out;
        // Only the first finding and its message are compared, so a row may cause further
        // findings, but the one it is about must come first.
        EXPECT_EQ(places[0], k.place) << o.out;
        EXPECT_NE(messages[0].find(k.says), std::string::npos) << messages[0];
        EXPECT_EQ(messages[0].find(k.notSays), std::string::npos) << messages[0];
    }
}

}  // namespace
