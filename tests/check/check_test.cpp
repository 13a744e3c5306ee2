// tesmar-check on productions with one fault each: the fault is reported at
// its file and line with its kind, and nothing else is.
#include "checked_production.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Places() picks out only lines shaped "file:line: severity: message [kind]", so the summary
// printed on the same stdout does not count as a finding. The expected figures follow from the
// fixture: a two second tone at 22050 Hz in one channel, and four script lines whose last, FX_STOP
// at 1.5 s, is both the last event and the end of the demo.
TEST(Check, CleanProductionExitsZeroWithItsSummary)
{
    CheckedProduction p;
    Output o = p.Run();
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_TRUE(Places(o.out).empty()) << o.out;
    EXPECT_NE(o.out.find("display: 320 x 240, 32 bits, windowed"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("scenes: 1 (1 object, 4 vertices, 2 faces, 1 camera)"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("music: data\\musica\\tema.wav, 2.000 s, 22050 Hz, 1 channel"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("events: 4, the last at 1.500 s, FX_STOP for DEMO at 1.500 s"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("clean"), std::string::npos);
}

// One faulty production and the complete list of findings it must give. Rows are initialised by
// position and the last two members have defaults, so a new member belongs at the end, with a
// default of its own, or the existing rows shift.
struct BrokenCase {
    const char* name;
    std::string config;
    std::string script;
    std::vector<Place> expected;
    const char* messagePart = "";  // the first finding's message holds this
    std::vector<std::pair<std::string, std::string>> files = {};  // more files of the production
};

// Pads a line or a single argument past its length limit. The padding itself must not bring in a
// second kind of fault, since each long row expects line-too-long and nothing more.
std::string Long(char c, size_t n) { return std::string(n, c); }

std::vector<BrokenCase> BrokenCases()
{
    const std::string c = kConfig, s = kScript;
    return {
        {"UnknownCommand", c + "LAOD LAYER2D a.png BOARD a\n", s, {{kConfigFile, 7, "unknown-word"}}, "did you mean LOAD?"},
        {"UnknownObjectWord", c + "LOAD ESCENA_AES data\\escenas\\quad.ase otra\n", s,
         {{kConfigFile, 7, "unknown-word"}}, "did you mean ESCENA_ASE?"},
        {"UnknownAttribute", c + "SET ESCENA quad CLAER NO\n", s, {{kConfigFile, 7, "unknown-word"}}, "CLEAR"},
        {"UnknownYesWord", c + "SET ESCENA quad CLEAR yep\n", s, {{kConfigFile, 7, "unknown-word"}}, "read as NO"},
        {"UnknownEventKind", c, s + "1.0 SCNEE quad FX_HIDE\n", {{kScriptFile, 5, "unknown-word"}}, "SCENE"},
        {"UnknownFxKeyword", c, s + "1.0 SCENE quad FX_HIDDEN\n", {{kScriptFile, 5, "unknown-word"}}, "FX_HIDDEN"},
        {"SlashesJoinedToLoad", c + "//LOAD ESCENA_ASE data\\escenas\\quad.ase otra\n", s,
         {{kConfigFile, 7, "joined-comment"}}, "// LOAD"},
        {"MissingConfigArgument", c + "SET ESCENA quad FOG 10 100 0.5\n", s, {{kConfigFile, 7, "missing-argument"}},
         "3 of 6 given"},
        {"ObjectWordWithoutArguments", c + "LOAD SOUND\n", s, {{kConfigFile, 7, "missing-argument"}}, ""},
        {"MissingEventParameters", c, s + "1.0 SCENE quad FX_ROTATE_OBJ 0 1\n", {{kScriptFile, 5, "missing-argument"}},
         "2 of 5 given"},
        {"SurplusConfigArgument", c + "SET ESCENA quad CLEAR YES NO\n", s, {{kConfigFile, 7, "surplus-argument"}}, ""},
        {"TrailingSpace", c + "SET ESCENA quad CLEAR YES \n", s, {{kConfigFile, 7, "surplus-argument"}},
         "empty extra argument"},
        {"SurplusEventParameters", c, s + "1.0 SCENE quad FX_SHOW 1\n", {{kScriptFile, 5, "surplus-argument"}}, ""},
        {"ConfigNumber", c + "SET ESCENA quad FOG 10 100 0,5 0.1 0.1 0.2\n", s, {{kConfigFile, 7, "number"}},
         "\"0,5\""},
        {"WholeNumber", "LOAD DISPLAY 320.5 240 32 NO\n" + c.substr(c.find("LOAD SOUND")), s,
         {{kConfigFile, 1, "number"}}, "reads 320"},
        {"EventTime", c, s + "1,5 SCENE quad FX_HIDE\n", {{kScriptFile, 5, "number"}}, "read as 1"},
        {"EventParameter", c, s + "1.0 SCENE quad FX_CHANGE_CAM one\n", {{kScriptFile, 5, "number"}}, "\"one\""},
        {"EventParameterReadInPart", c, s + "1.0 SCENE quad FX_ROLL_CAM 2x\n", {{kScriptFile, 5, "number"}},
         "read as 2"},
        {"UnterminatedConfigLine", c + "SET ESCENA quad CLEAR NO", s, {{kConfigFile, 7, "unterminated-line"}}, ""},
        {"UnterminatedScriptLine", c, s + "1.0 SCENE quad FX_HIDE", {{kScriptFile, 5, "unterminated-line"}}, ""},
        {"ConfigLineTooLong", c + "SET ESCENA quad CLEAR" + Long(' ', 130) + "NO\n", s,
         {{kConfigFile, 7, "line-too-long"}}, ""},
        {"ConfigArgumentTooLong", c + "LOAD ESCENA_ASE " + Long('a', 100) + ".ase otra\n", s,
         {{kConfigFile, 7, "line-too-long"}}, ""},
        {"ScriptLineTooLong", c, s + "1.0 SCENE quad FX_HIDE" + Long(' ', 240) + "\n", {{kScriptFile, 5, "line-too-long"}},
         ""},
        {"MissingScene", c + "LOAD ESCENA_ASE data\\escenas\\quad.aes otra\n", s, {{kConfigFile, 7, "missing-file", "error"}},
         "did you mean data\\escenas\\quad.ase?"},
        {"MissingFolder", c + "LOAD ESCENA_ASE data\\escena\\quad.ase otra\n", s,
         {{kConfigFile, 7, "missing-file", "error"}},
         "did you mean data\\escenas\\quad.ase?"},
        {"OtherExtension", c + "LOAD ESCENA_ASE data\\escenas\\quad.txt otra\n", s,
         {{kConfigFile, 7, "missing-file", "error"}},
         "did you mean data\\escenas\\quad.ase?"},
        {"ImageThatIsNoImage", c + "LOAD LAYER2D data\\escenas\\quad.ase BOARD logo\n", s,
         {{kConfigFile, 7, "bad-file"}}, ""},
        {"AseWithoutAScene", c + "LOAD ESCENA_ASE data\\escenas\\notas.ase otra\n", s,
         {{kConfigFile, 7, "bad-file"}}, "no objects", {{"data/escenas/notas.ase", "just some notes\n"}}},
        {"DamagedBinScene", c + "LOAD ESCENA_BIN data\\escenas\\rota.bin otra\n", s,
         {{kConfigFile, 7, "bad-file"}}, "damaged", {{"data/escenas/rota.bin", "not a scene"}}},
        {"DamagedParticleFile", c + "LOAD PARTICULAS data\\roto.par humo\n", s, {{kConfigFile, 7, "bad-file"}}, "",
         {{"data/roto.par", std::string("\5\0\0\0", 4) + std::string(21, '\0')}}},
        {"SetOnUnloadedScene", c + "SET ESCENA quads CLEAR NO\n", s, {{kConfigFile, 7, "unknown-object"}},
         "did you mean quad?"},
        {"SetBeforeLoad", "LOAD DISPLAY 320 240 32 NO\nSET ESCENA quad CLEAR NO\n" + c.substr(c.find("LOAD SOUND")), s,
         {{kConfigFile, 2, "unknown-object"}}, "line 4 loads it later"},
        {"EventOnUnloadedLayer", c, s + "1.0 LAYER logo FX_SHOW\n", {{kScriptFile, 5, "unknown-object"}}, ""},
        {"DuplicateName", c + "LOAD ESCENA_ASE data\\escenas\\quad.ase QUAD\n", s, {{kConfigFile, 7, "duplicate-name"}},
         "line 4"},
        {"EventAfterStop", c, s + "1.6 SCENE quad FX_HIDE\n", {{kScriptFile, 5, "never-fires"}}, "line 4"},
        {"EventBeyondMusic", c, "0.0 SCENE quad FX_SHOW\n2.0 SCENE quad FX_HIDE\n", {{kScriptFile, 2, "never-fires"}},
         "2.000 s"},
        {"CameraOutOfRange", c, s + "1.0 SCENE quad FX_CHANGE_CAM 1\n", {{kScriptFile, 5, "out-of-range"}},
         "selects camera 0"},
        {"ObjectOutOfRange", c, s + "1.0 SCENE quad FX_DINAMIC_OBJ 1 1 20 3 0 0.3\n", {{kScriptFile, 5, "out-of-range"}},
         "object 1"},
        {"FlagNotExactlyOne", c, s + "1.0 DEMO demo FX_BLUR 0.5\n", {{kScriptFile, 5, "out-of-range"}}, ""},
        {"BlendNumberOutOfTable", c + "LOAD LAYER2D data\\escenas\\quad.ase PBUFFER logo\nSET LAYER2D logo ALPHA_FUNC 50\n",
         s, {{kConfigFile, 8, "out-of-range"}}, ""},
        {"FxThatDoesNothing", c, s + "1.0 DEMO demo FX_SHAKE\n", {{kScriptFile, 5, "no-effect", "note"}}, ""},
        {"FxOnWrongTarget", c, s + "1.0 DEMO demo FX_SHOW\n", {{kScriptFile, 5, "no-effect", "note"}}, ""},
        {"FlagNothingReads", c, s + "1.0 DEMO demo FX_SATURATE 1\n", {{kScriptFile, 5, "no-effect", "note"}},
         "nothing reads"},
        {"NoDisplay", c.substr(c.find("LOAD SOUND")), s,
         {{kConfigFile, 2, "display", "error"}}, "LOAD DISPLAY must come before"},
        {"NoDisplayBeforeAScene", "LOAD ESCENA_ASE data\\escenas\\quad.ase quad\n" + c.substr(c.find("SET ESCENA")), s,
         {{kConfigFile, 1, "display", "error"}},
         "LOAD DISPLAY must come before this line: LOAD ESCENA_ASE needs the display, but no line opens it"},
        {"LateDisplay", "LOAD ESCENA_ASE data\\escenas\\quad.ase quad\nLOAD DISPLAY 320 240 32 NO\n" +
                            c.substr(c.find("SET ESCENA")),
         s, {{kConfigFile, 1, "display", "error"}}, "line 2"},
        {"SecondDisplay", c + "LOAD DISPLAY 640 480 32 NO\n", s, {{kConfigFile, 7, "repeated"}}, "second LOAD DISPLAY ignored"},
        {"SecondScript", c + "LOAD SCRIPT data\\script.txt\n", s, {{kConfigFile, 7, "repeated"}}, "line 6"},
        {"TooManyParticleSystems",
         [&] {
             // The lambda is called on the spot, so the row holds the finished text. The names p0
             // to p50 all differ, which keeps duplicate-name findings out of this case.
             std::string t = c;
             for (int i = 0; i <= 50; ++i)
                 t += "LOAD PARTICULAS data\\vacio.par p" + std::to_string(i) + "\n";
             return t;
         }(),
         s, {{kConfigFile, 57, "too-many"}}, "no room for more particle systems (at most 50 from the configuration), line ignored"},
    };
}

// Each row gets a production folder of its own and one run of the tool. The places, the exit
// status and a part of the first message are then compared.
TEST(Check, EachFaultIsReportedAtItsLineWithItsKind)
{
    for (const BrokenCase& k : BrokenCases()) {
        // Every row shares the expectations below, so without the trace a failure would not tell
        // which row it belongs to.
        SCOPED_TRACE(k.name);
        CheckedProduction p(k.config, k.script);
        // The constructor has already written the clean files, so a row can add a file or replace
        // one of them. This has to happen before Run().
        for (const auto& [name, bytes] : k.files)
            p.dir.Write(name, bytes);
        Output o = p.Run();
        std::vector<std::string> messages;
        // The whole vector is compared, so an extra finding, a missing one or another order fails
        // the row as surely as a wrong line or kind.
        EXPECT_EQ(Places(o.out, &messages), k.expected) << o.out << o.err;
        // Stays true only while each expected place is a note; a single warning or error clears
        // it.
        bool onlyNotes = true;
        for (const Place& place : k.expected)
            onlyNotes &= place.severity == "note";
        // Notes alone leave the status at 0, as in FxThatDoesNothing. Any warning or error makes
        // it 1.
        EXPECT_EQ(o.status, onlyNotes ? 0 : 1);
        // Guards the index when the tool reported nothing; the comparison of places has already
        // failed such a row. An empty messagePart is found in any message, so rows with "" check
        // only the place.
        if (!messages.empty()) {
            EXPECT_NE(messages[0].find(k.messagePart), std::string::npos) << messages[0];
        }
    }
}

// A texture is named inside the scene file, so its finding must point at the line there and not at
// the line of the configuration that loads the scene.
TEST(Check, TexturesAreCheckedWhereTheSceneNamesThem)
{
    std::string ase = kQuadSceneAse;
    // A material with a map whose file is missing.
    size_t at = ase.find("*MATERIAL_LIST");
    ASSERT_NE(at, std::string::npos);
    CheckedProduction p;
    // The *BITMAP line is the seventh of this text, which is the line number expected below.
    // Adding or removing a line before it changes that number.
    std::string textured = "*3DSMAX_ASCIIEXPORT 200\n*MATERIAL_LIST {\n\t*MATERIAL_COUNT 1\n\t*MATERIAL 0 {\n"
                           "\t\t*MATERIAL_NAME \"m\"\n\t\t*MAP_DIFFUSE {\n\t\t\t*BITMAP \"data\\texturas\\piedra.jpg\"\n"
                           "\t\t}\n\t}\n}\n";
    // Replaces the quad scene the constructor wrote, so the unchanged configuration loads this
    // one.
    p.dir.Write("data/escenas/quad.ase", textured);
    // Only the name matters: the file differs from the missing piedra.jpg in its extension and so
    // becomes the suggestion.
    p.dir.Write("data/texturas/piedra.png", "not checked: another extension");
    Output o = p.Run();
    std::vector<std::string> messages;
    std::vector<Place> places = Places(o.out, &messages);
    // The scene has no camera now: the script's camera change is out of range too.
    ASSERT_GE(places.size(), 1u) << o.out;
    // Only the first finding is pinned, because the bare scene brings others after it. The
    // severity left out here is "warning", while a missing scene file named by the configuration
    // is an "error".
    EXPECT_EQ(places[0], (Place{"data/escenas/quad.ase", 7, "missing-file"}));
    EXPECT_NE(messages[0].find("did you mean data\\texturas\\piedra.png?"), std::string::npos) << messages[0];
}

TEST(Check, JsonListsTheSameFindings)
{
    CheckedProduction p(std::string(kConfig) + "LOAD SOUND data\\musica\\tema.wav \"x\"\n");
    Output o = p.Run("--json");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "[\n {\"file\": \"preconfig.txt\", \"line\": 7, \"kind\": \"surplus-argument\", \"severity\": \"warning\", \"message\": "
                     "\"LOAD SOUND takes a file; 1 more argument ignored\"},\n {\"file\": \"preconfig.txt\", \"line\": "
                     "7, \"kind\": \"repeated\", \"severity\": \"warning\", \"message\": \"a second LOAD SOUND: it replaces the music of line "
                     "3\"}\n]\n")
        << o.out;
    EXPECT_NE(o.err.find("events: 4"), std::string::npos) << o.err;  // the summary goes to stderr

    CheckedProduction clean;
    Output c = clean.Run("--json");
    EXPECT_EQ(c.status, 0);
    // With no findings the output is still a valid JSON array, not an empty stream.
    EXPECT_EQ(c.out, "[]\n");
}

// The same finding is asked for in two ways from the parent folder. A folder argument puts the
// folder in front of the reported file name; -C enters the folder first, so the name stays
// relative to it.
TEST(Check, FolderArgumentAndDashCNameFilesFromWhereTheToolRuns)
{
    CheckedProduction p(kConfig, std::string(kScript) + "1.0 SCENE quad FX_SHAKE\n");
    // Splits the folder's path at its last slash, so that "/tmp/abc" gives "/tmp" and "abc". A
    // path ending in a slash would leave the second part empty.
    std::string parent = p.dir.Path().substr(0, p.dir.Path().rfind('/'));
    std::string leaf = p.dir.Path().substr(parent.size() + 1);
    Output named = p.Run("'" + leaf + "'", parent);
    EXPECT_EQ(Places(named.out), (std::vector<Place>{{leaf + "/data/script.txt", 5, "no-effect", "note"}})) << named.out;
    Output entered = p.Run("-C '" + leaf + "'", parent);
    EXPECT_EQ(Places(entered.out), (std::vector<Place>{{"data/script.txt", 5, "no-effect", "note"}})) << entered.out;
}

// Three statuses are told apart: 0 for help, 2 for a command line that cannot be used, and 1 for a
// usable one whose folder has no configuration.
TEST(Check, CommandLineErrorsAndHelp)
{
    CheckedProduction p;
    Output help = p.Run("--help");
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can match only at the start, so the usage text must be the very first
    // output.
    EXPECT_EQ(help.out.rfind("usage: tesmar-check", 0), 0u) << help.out;
    Output bad = p.Run("--jsn");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("unknown option \"--jsn\""), std::string::npos) << bad.err;
    Output nowhere = p.Run("-C no-such-folder");
    EXPECT_EQ(nowhere.status, 2);
    EXPECT_NE(nowhere.err.find("no-such-folder"), std::string::npos) << nowhere.err;
    TempDir empty("check-empty");
    Output none = p.Run("", empty.Path());
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(Places(none.out), (std::vector<Place>{{kConfigFile, 0, "missing-file", "error"}})) << none.out;
}

TEST(Check, SampleProductionIsClean)
{
    CheckedProduction p;
    // The sample folder is the one checked; the fixture only supplies the place to run from. The
    // quotes keep a path with spaces as one shell argument.
    Output o = p.Run("'" + SourcePath("sample") + "'");
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_TRUE(Places(o.out).empty()) << o.out;
}

}  // namespace
