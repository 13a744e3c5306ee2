// tesmar-check --list: what a production loads, with objects, cameras and
// lights at the numbers its events give them.
#include "checked_production.h"

#include "render/render.h"
#include "scene/scene.h"
#include "scene/scene_files.h"
#include "support/png_file.h"
#include "timeline/event_script.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A top-level section of the quad scene, from its key to its closing line.
std::string Section(const std::string& key)
{
    // Nested blocks close with an indented brace, so the first "\n}\n" after the key is the end of
    // the section itself. The 3 takes in that brace and both newlines, which lets sections be
    // joined directly. The key must exist, or substr throws.
    std::string ase = kQuadSceneAse;
    size_t at = ase.find(key + " {");
    return ase.substr(at, ase.find("\n}\n", at) + 3 - at);
}

// Works on its own copy of the text and replaces every occurrence. Stepping over the inserted text
// keeps a replacement that contains `from` from being matched again. `from` must not be empty, as
// the search would then never run out of matches.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// Three objects read in the order Cristal (translucent), Placa, Cubo, so the
// events number them Placa 0, Cubo 1, Cristal 2; cameras Alta 0 and Baja 1.
std::string ListedSceneAse()
{
    std::string ase = kQuadSceneAse;
    // Keeps the head of the quad scene and drops everything from its material list on; the
    // sections needed are added again below. Material 0 is half transparent and material 1 opaque.
    std::string text = ase.substr(0, ase.find("*MATERIAL_LIST")) +
                       "*MATERIAL_LIST {\n\t*MATERIAL_COUNT 2\n"
                       "\t*MATERIAL 0 {\n\t\t*MATERIAL_NAME \"Vidrio\"\n\t\t*MATERIAL_TRANSPARENCY 0.5000\n\t}\n"
                       "\t*MATERIAL 1 {\n\t\t*MATERIAL_NAME \"Rojo\"\n\t\t*MATERIAL_TRANSPARENCY 0.0000\n\t}\n}\n";
    const std::string geom = Section("*GEOMOBJECT");
    // The section refers to material 0, Vidrio, and keeps that for Cristal. Placa and Cubo are
    // made from this copy, which refers to Rojo instead.
    const std::string opaque = Replaced(geom, "*MATERIAL_REF 0", "*MATERIAL_REF 1");
    // The translucent object is written first but gets the last number. This is what lets the
    // tests tell the events' numbering from the order in the file.
    text += Replaced(geom, "\"Placa\"", "\"Cristal\"") + opaque + Replaced(opaque, "\"Placa\"", "\"Cubo\"");
    text += Replaced(Section("*CAMERAOBJECT"), "Camara", "Alta") + Replaced(Section("*CAMERAOBJECT"), "Camara", "Baja");
    return text + Section("*LIGHTOBJECT");
}

// The expected texts cite these line numbers, as in "preconfig.txt:3" for the scene, so an
// inserted line changes them. The script is the fixture's own kScript, whose events name only quad
// and demo.
const char* const kListedConfig =
    "LOAD DISPLAY 320 240 32 NO\n"                          // 1
    "LOAD SOUND data\\musica\\tema.wav\n"                   // 2
    "LOAD ESCENA_ASE data\\escenas\\quad.ase quad\n"        // 3
    "SET ESCENA quad CLEAR NO\n"                            // 4
    "LOAD LAYER2D data\\capa.png BACKGROUND fondo\n"        // 5
    "SET LAYER2D fondo ALPHA_FUNC 7\n"                      // 6
    "LOAD PARTICULAS data\\vacio.par humo\n"                // 7
    "LOAD PBUFFER reflejo 256 128\n"                        // 8
    "LOAD SCRIPT data\\script.txt\n";                       // 9

// The files are written after the constructor on purpose: it has already put the plain quad scene
// in place, and the listed scene has to replace it. The layer needs a real image to load.
CheckedProduction ListedProduction()
{
    CheckedProduction p(kListedConfig);
    p.dir.Write("data/escenas/quad.ase", ListedSceneAse());
    EXPECT_TRUE(WriteSolidPng(p.dir.File("data/capa.png"), 8, 8, 200, 200, 200));
    return p;
}

// A JSON value, read just far enough for the test.
struct Json {
    enum Type { Null, Bool, Number, String, Array, Object } type = Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<Json> items;
    std::map<std::string, Json> fields;

    // An absent key gives a shared null value instead of failing, so a chain such as
    // list["scenes"][0]["name"] can be followed through missing parts. It then ends in empty text,
    // 0 or false, and the comparison at the end reports the difference.
    const Json& operator[](const std::string& key) const
    {
        static const Json none;
        auto at = fields.find(key);
        return at == fields.end() ? none : at->second;
    }
    // Indexing past the end gives the null value too. A literal [0] picks this overload, because
    // converting an int to size_t ranks above building a string from a null pointer.
    const Json& operator[](size_t i) const
    {
        static const Json none;
        return i < items.size() ? items[i] : none;
    }
};

// Recursive descent over a text it only refers to, so the string must outlive the reader. `i` is
// the next character to read. `ok` is cleared at the first error and never set again, so it can be
// examined once at the end.
struct JsonReader {
    const std::string& s;
    size_t i = 0;
    bool ok = true;

    void Blanks()
    {
        while (i < s.size() && strchr(" \n\r\t", s[i]))
            ++i;
    }
    // Consumes `c` if it is the next character after blanks. A miss leaves `ok` alone, because
    // callers also use it to ask whether a comma or a closing bracket follows.
    bool Take(char c)
    {
        Blanks();
        if (i < s.size() && s[i] == c)
            return ++i, true;
        return false;
    }
    std::string Text()
    {
        std::string out;
        // The comma operator clears `ok` and then returns the still empty text.
        if (!Take('"'))
            return ok = false, out;
        while (i < s.size() && s[i] != '"') {
            if (s[i] == '\\' && i + 1 < s.size()) {
                char e = s[++i];
                // Any escape other than \n and \t stands for the character after the backslash.
                // The JSON text data\\escenas thus reads as data\escenas, the form the tests
                // compare.
                out += e == 'n' ? '\n' : e == 't' ? '\t' : e;  // \uXXXX is not needed here
            } else {
                out += s[i];
            }
            ++i;
        }
        ok &= Take('"');
        return out;
    }
    // Chooses the kind of value from its first character and calls itself for members and
    // elements. On an error it returns what it has so far, with `ok` cleared.
    Json Value()
    {
        Json v;
        Blanks();
        if (i >= s.size())
            return ok = false, v;
        if (s[i] == '{') {
            v.type = Json::Object;
            ++i;
            // An empty object has to be caught here, since the loop below reads at least one
            // member. The array branch does the same with its closing bracket.
            if (Take('}'))
                return v;
            do {
                std::string key = Text();
                ok &= Take(':');
                v.fields[key] = Value();
            } while (ok && Take(','));
            ok &= Take('}');
        } else if (s[i] == '[') {
            v.type = Json::Array;
            ++i;
            if (Take(']'))
                return v;
            // `ok` is tested before looking for another comma, so the first error ends the loop at
            // every level. A trailing comma is an error: after "[1," the closing bracket is no
            // value.
            do
                v.items.push_back(Value());
            while (ok && Take(','));
            ok &= Take(']');
        } else if (s[i] == '"') {
            v.type = Json::String;
            v.text = Text();
        } else if (s.compare(i, 4, "true") == 0 || s.compare(i, 5, "false") == 0) {
            v.type = Json::Bool;
            v.boolean = s[i] == 't';
            i += v.boolean ? 4 : 5;
        } else if (s.compare(i, 4, "null") == 0) {
            i += 4;
        } else {
            // Whatever fits nothing above is tried as a number. If strtod consumes nothing, `end`
            // stays at the start and the text is rejected.
            char* end = nullptr;
            v.type = Json::Number;
            v.number = strtod(s.c_str() + i, &end);
            ok &= end != s.c_str() + i;
            i = size_t(end - s.c_str());
        }
        return v;
    }
};

bool ParseJson(const std::string& text, Json* out)
{
    JsonReader r{text};
    *out = r.Value();
    r.Blanks();
    // The text must be one value and nothing else: a final newline passes, but a summary printed
    // after the JSON would fail. `out` is filled even when the result is false.
    return r.ok && r.i == text.size();
}

TEST(CheckList, TextNamesWhatLoadsAtTheEventsNumbers)
{
    CheckedProduction p = ListedProduction();
    Output o = p.Run("--list");
    EXPECT_EQ(o.status, 0) << o.err;
    // Each text is a run of consecutive lines, so the order within a section is checked but not
    // the order of the sections. The script spells the scene "Quad" once and "quad" twice, and the
    // list must count all three under "quad".
    for (const char* line : {
             "files:\n  preconfig.txt\n  data/musica/tema.wav: music (preconfig.txt:2)\n"
             "  data/escenas/quad.ase: ASE scene (preconfig.txt:3)\n  data/capa.png: layer image (preconfig.txt:5)\n"
             "  data/vacio.par: particle file (preconfig.txt:7)\n  data/script.txt: event script (preconfig.txt:9)\n",
             "scenes: 1\n  \"quad\" (preconfig.txt:3, data\\escenas\\quad.ase): 3 objects, 2 cameras, 1 light, not "
             "clearing the screen\n"
             "    object 0 \"Placa\": 4 vertices, 2 faces, material \"Rojo\"\n"
             "    object 1 \"Cubo\": 4 vertices, 2 faces, material \"Rojo\"\n"
             "    object 2 \"Cristal\": 4 vertices, 2 faces, material \"Vidrio\", translucent\n"
             "    camera 0 \"Alta\"\n    camera 1 \"Baja\"\n    light 0 \"Omni01\"\n",
             "layers: 2\n  \"fondo\" (preconfig.txt:5): BACKGROUND, overlay pass, data\\capa.png\n"
             "  \"LPBUFFER\" (made after the last line): PBUFFER, main pass\n",
             "particle systems: 1\n  \"humo\" (preconfig.txt:7): data\\vacio.par\n",
             "buffers: 2\n  \"reflejo\" (preconfig.txt:8): 256 x 128\n"
             "  \"PBUFFER\" (made after the last line): 512 x 512\n",
             "music: data\\musica\\tema.wav, 2.000 s\n",
             "events: 4\n  DEMO: 1 (\"demo\" 1)\n  SCENE: 3 (\"quad\" 3)\n",
         })
        EXPECT_NE(o.out.find(line), std::string::npos) << line << "\nin\n" << o.out;
    EXPECT_EQ(o.out.find("clean"), std::string::npos) << "the findings and the summary are not printed";
}

// The numbers the list gives are those the player's events act on.
TEST(CheckList, ObjectNumbersAreThoseTheEventsUse)
{
    // Rather than trusting a fixed list of names, the scene is read with the program's own reader
    // and each listed number is used in a real event. The object that starts to spin must be the
    // one listed under that number.
    CheckedProduction p = ListedProduction();
    Output o = p.Run("--list --json");
    Json list;
    ASSERT_TRUE(ParseJson(o.out, &list)) << o.out;
    const Json& objects = list["scenes"][0]["objects"];
    ASSERT_EQ(objects.items.size(), 3u) << o.out;
    // The scene is opened by a path relative to its production, so the test enters that folder and
    // goes back right after reading. No other assertion stands between, since one that returned
    // early would leave later tests in the wrong folder.
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(chdir(p.dir.Path().c_str()), 0);
    Scene* scene = ReadAseScene("data\\escenas\\quad.ase");
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_EQ(scene->ObjectCount(), 3u);
    for (size_t n = 0; n < objects.items.size(); ++n) {
        SCOPED_TRACE(objects[n]["name"].text);
        EXPECT_EQ(objects[n]["number"].number, double(n));
        ScriptEvent e;
        char line[96];
        // Each object gets a speed of its own, its number plus one: object 2 is sent speed 3. No
        // speed is 0, and a speed landing on the wrong object cannot equal the one expected there.
        snprintf(line, sizeof line, "0 SCENE quad FX_ROTATE_OBJ %zu %zu 0 1 0\n", n, n + 1);
        EventScript::ParseEventLine(line, &e);
        FireSceneEvent(*scene, e);
        // The object is looked up by its listed name and not by number, so the check does not
        // assume the numbering it tests.
        for (uint32_t i = 0; i < scene->ObjectCount(); ++i)
            if (objects[n]["name"].text == scene->Object(i).name) {
                EXPECT_EQ(scene->Object(i).spinSpeed, float(n + 1));
            }
        // Translucent: its material's alpha is below 1.
        const GeomObject& object = scene->Object(uint32_t(n));
        EXPECT_EQ(objects[n]["name"].text, object.name);
        const Material& material = scene->MaterialAt(uint32_t(object.materialRef));
        EXPECT_EQ(objects[n]["translucent"].boolean, material.info.ambient[3] < 1.0f);
    }
    ReleaseScene(scene);
}

// Reads the same production as the text test, by key, so that spacing and key order do not matter
// here.
TEST(CheckList, JsonHoldsTheSameAsOneObject)
{
    CheckedProduction p = ListedProduction();
    Output o = p.Run("--list --json");
    EXPECT_EQ(o.status, 0) << o.err;
    Json list;
    ASSERT_TRUE(ParseJson(o.out, &list)) << o.out;
    ASSERT_EQ(list.type, Json::Object);

    const Json& files = list["files"];
    // Six files are the configuration itself and the five that its lines name. LOAD PBUFFER names
    // no file, so it adds none.
    ASSERT_EQ(files.items.size(), 6u) << o.out;
    // The path has forward slashes, while the name is kept as the configuration spells it.
    EXPECT_EQ(files[2]["path"].text, "data/escenas/quad.ase");
    EXPECT_EQ(files[2]["name"].text, "data\\escenas\\quad.ase");
    EXPECT_EQ(files[2]["what"].text, "ASE scene");
    EXPECT_EQ(files[2]["line"].number, 3);

    const Json& scene = list["scenes"][0];
    EXPECT_EQ(scene["name"].text, "quad");
    EXPECT_FALSE(scene["clear"].boolean);
    EXPECT_EQ(scene["objects"][2]["name"].text, "Cristal");
    EXPECT_EQ(scene["objects"][2]["material"].text, "Vidrio");
    EXPECT_TRUE(scene["objects"][2]["translucent"].boolean);
    EXPECT_EQ(scene["objects"][0]["vertices"].number, 4);
    EXPECT_EQ(scene["cameras"][1]["name"].text, "Baja");
    EXPECT_EQ(scene["cameras"][1]["number"].number, 1);
    EXPECT_EQ(scene["lights"][0]["name"].text, "Omni01");

    EXPECT_EQ(list["layers"][0]["kind"].text, "BACKGROUND");
    EXPECT_EQ(list["layers"][0]["pass"].text, "overlay");
    EXPECT_EQ(list["layers"][1]["name"].text, "LPBUFFER");
    EXPECT_EQ(list["particleSystems"][0]["name"].text, "humo");
    EXPECT_EQ(list["buffers"][0]["width"].number, 256);
    EXPECT_EQ(list["buffers"][0]["height"].number, 128);
    // The configuration loads only the first buffer, reflejo; this one is made after its last line
    // and comes after it in the list.
    EXPECT_EQ(list["buffers"][1]["name"].text, "PBUFFER");
    EXPECT_EQ(list["buffers"][1]["width"].number, 512);
    EXPECT_EQ(list["music"]["seconds"].number, 2.0);

    const Json& events = list["events"];
    EXPECT_EQ(events["count"].number, 4);
    EXPECT_EQ(events["DEMO"]["count"].number, 1);
    EXPECT_EQ(events["SCENE"]["count"].number, 3);
    EXPECT_EQ(events["SCENE"]["targets"][0]["name"].text, "quad");
    EXPECT_EQ(events["LAYER"]["count"].number, 0);
}

TEST(CheckList, StatusIsWhetherTheConfigurationWasRead)
{
    // Findings do not change the status of a list.
    CheckedProduction broken(std::string(kConfig) + "SET ESCENA quad CLEAR yep\n");
    Output listed = broken.Run("--list");
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("scenes: 1"), std::string::npos);

    TempDir empty("check-list-empty");
    // Without a configuration both forms leave stdout empty and explain on stderr, so a JSON
    // reader gets no half-written object. A plain check of such a folder differs: it prints a
    // missing-file finding on stdout.
    for (const char* args : {"--list", "--list --json"}) {
        Output none = broken.Run(args, empty.Path());
        EXPECT_EQ(none.status, 1) << args;
        EXPECT_EQ(none.out, "") << args;
        EXPECT_NE(none.err.find("no preconfig.txt"), std::string::npos) << none.err;
    }
}

}  // namespace
