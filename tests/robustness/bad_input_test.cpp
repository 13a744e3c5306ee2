// Hostile and broken productions, each captured (the capture runs a
// production exactly as the player does, but never waits on a message box):
// what the user sees is the exit status and what stderr says.
#include "support/production.h"
#include "support/sound_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Backslash paths stay as a production writes them, while the test creates the same files with
// forward slashes. The three files named here are the ones the damage functions overwrite, so a
// path changed here must change there too.
const char* kConfig = "LOAD DISPLAY 160 120 32 NO\nLOAD SOUND data\\musica\\tema.ogg\n"
                      "LOAD ESCENA_ASE data\\escenas\\quad.ase quad\nLOAD SCRIPT data\\script.txt\n";
// The stop at 0.2 s falls before the capture's limit of 0.3 s, so an undamaged script ends the run
// by itself.
const char* kScript = "0 SCENE quad FX_SHOW\n0.2 DEMO d FX_STOP\n";

// The quad scene with a bitmap on its material.
std::string TexturedQuad()
{
    std::string ase = kQuadSceneAse;
    // The material line must be in kQuadSceneAse: if find returned npos, the insert would throw
    // std::out_of_range.
    size_t at = ase.find("\t\t*MATERIAL_TWOSIDED");
    return ase.insert(at, "\t\t*MAP_DIFFUSE {\n\t\t\t*BITMAP \"data\\texturas\\mapa.pbm\"\n\t\t}\n");
}

// A 1-bit portable bitmap of width x height.
std::string Bitmap(int width, int height)
{
    // Each row is padded to whole bytes: width 1 takes (1 + 7) / 8 = 1 byte, width 8192 takes
    // 1024, so 8192 x 8192 needs 8388608 bytes of pixels. The bytes match the header's size, so
    // only the dimensions are extreme.
    return "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n" +
           std::string(size_t((width + 7) / 8) * size_t(height), '\x55');
}

// A fixed seed makes the bytes the same on every run, so a failure can be repeated. A shorter
// request gives a prefix of a longer one.
std::string Garbage(size_t n)
{
    std::string s(n, '\0');
    // The seed must not be zero: xorshift maps zero to zero, and every byte would then be NUL.
    uint32_t x = 2463534242u;
    for (char& c : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    return s;
}

#if defined(TESMAR_SANITIZE)
// Memory errors and undefined behaviour still end a run with their statuses;
// the leak check at exit is left out: its thread-stopping pass now and then
// crashes on a busy machine, and the fuzz targets check the readers for leaks.
const char* const kRunEnv = "env LP_NUM_THREADS=0 ASAN_OPTIONS=exitcode=86:detect_leaks=0:allocator_may_return_null=1 ";
#else
// The trailing space matters, as the quoted tool path is appended directly.
const char* const kRunEnv = "env LP_NUM_THREADS=0 ";
#endif

// Serves both ways: the damaged-music cases require this text, and the other cases that exit with
// 0 must not show it.
const char* const kMusicRefused = "No se pudo cargar el fichero de musica.";

struct BadInput {
    // Also becomes the test's name once punctuation and spaces are replaced, so two entries must
    // still differ after that.
    const char* what;
    std::function<void(const TempDir&)> damage;  // applied to a sound production
    // 3 when the configuration is unusable, 4 when the scene cannot be opened, 0 when the run
    // carries on despite the damage.
    int status;
    const char* stderrHas;  // "" for nothing in particular
};

void Replace(const TempDir& dir, const std::string& file, const std::string& contents)
{
    // remove_all accepts a missing path and also clears a directory standing where the file should
    // go.
    fs::remove_all(dir.File(file));
    dir.Write(file, contents);
}

void MakeDirectory(const TempDir& dir, const std::string& file)
{
    // The regular file has to go first, since create_directories cannot put a directory over it.
    // Missing parents are created too, which data/texturas relies on.
    fs::remove_all(dir.File(file));
    fs::create_directories(dir.File(file));
}

// The scene's material shows data/texturas/mapa.pbm, written as `image` (or
// made a directory when `image` is null).
void WithTexture(const TempDir& dir, const std::string* image)
{
    // The plain quad names no bitmap, so the scene must be rewritten before a bad image can
    // matter.
    Replace(dir, "data/escenas/quad.ase", TexturedQuad());
    if (image)
        dir.Write("data/texturas/mapa.pbm", *image);
    else
        MakeDirectory(dir, "data/texturas/mapa.pbm");
}

const std::string kOggHeaderOnly = [] {
    // An Ogg page of a Vorbis identification header, nothing after it.
    std::string page = std::string("OggS\0\2", 6) + std::string(8, '\0') + std::string("\x01\0\0\0", 4) +
                       std::string(8, '\0') + std::string("\x01\x1e", 2);
    // The pieces add up to 7 + 9 + 12 + 2 = 30 bytes, the 0x1e that ends the page header above, so
    // the two must change together. Explicit lengths keep the zero bytes, where a plain literal
    // would stop.
    std::string id = std::string("\x01vorbis", 7) + std::string("\0\0\0\0\x01\x44\xac\0\0", 9) +
                     std::string(12, '\0') + std::string("\xb8\x01", 2);
    return page + id;
}();

// A directory in place of a file is not reported alike everywhere: as preconfig.txt it gives the
// same message as an empty file, as the scene it counts as one that cannot be opened.
const BadInput kBadInputs[] = {
    {"no preconfig.txt", [](const TempDir& d) { fs::remove(d.File("preconfig.txt")); }, 3,
     "cannot open the configuration \"preconfig.txt\""},
    {"preconfig.txt is a directory", [](const TempDir& d) { MakeDirectory(d, "preconfig.txt"); }, 3,
     "has no LOAD DISPLAY line"},
    {"an empty preconfig.txt", [](const TempDir& d) { Replace(d, "preconfig.txt", ""); }, 3,
     "has no LOAD DISPLAY line"},
    {"binary garbage as preconfig.txt", [](const TempDir& d) { Replace(d, "preconfig.txt", Garbage(4000)); }, 3,
     "has no LOAD DISPLAY line"},
    {"NUL bytes inside configuration lines",
     [](const TempDir& d) {
         Replace(d, "preconfig.txt",
                 std::string("LOAD DISPLAY 160 120 32 NO\nLOAD ESC\0ENA_ASE x y\nLOAD SCRIPT data\\script.txt\n", 70));
     },
     0, ""},
    {"the scene file is a directory", [](const TempDir& d) { MakeDirectory(d, "data/escenas/quad.ase"); }, 4,
     "cannot open the ASE scene \"data\\escenas\\quad.ase\""},
    {"an empty scene file", [](const TempDir& d) { Replace(d, "data/escenas/quad.ase", ""); }, 0, ""},
    {"binary garbage as the scene", [](const TempDir& d) { Replace(d, "data/escenas/quad.ase", Garbage(20000)); }, 0,
     ""},
    {"a scene cut in the middle of a face line",
     [](const TempDir& d) {
         std::string ase = kQuadSceneAse;
         // If the face text were no longer found, substr would return the whole scene and the case
         // would pass without cutting anything.
         Replace(d, "data/escenas/quad.ase", ase.substr(0, ase.find("B:\t2 C:\t3")));
     },
     0, ""},
    {"NUL bytes in a scene",
     [](const TempDir& d) {
         std::string ase = kQuadSceneAse;
         // Offset 3 lands inside the keyword itself, leaving "*ME", a NUL and "H_VERTEX 2".
         ase[ase.find("*MESH_VERTEX 2") + 3] = '\0';
         // Offset 12 is past the ten characters of *NODE_NAME, so this NUL hits what follows the
         // keyword.
         ase[ase.find("*NODE_NAME") + 12] = '\0';
         Replace(d, "data/escenas/quad.ase", ase);
     },
     0, ""},
    {"a scene whose braces never close",
     [](const TempDir& d) { Replace(d, "data/escenas/quad.ase", "*MATERIAL_LIST { *MATERIAL_COUNT 3 *MATERIAL 0 {"
                                                                " *GEOMOBJECT { *MESH { *MESH_NUMVERTEX 3 {"); },
     0, ""},
    {"the script is a directory", [](const TempDir& d) { MakeDirectory(d, "data/script.txt"); }, 0, ""},
    {"an empty script", [](const TempDir& d) { Replace(d, "data/script.txt", ""); }, 0, ""},
    {"binary garbage as the script", [](const TempDir& d) { Replace(d, "data/script.txt", Garbage(30000)); }, 0, ""},
    {"the music file is a directory", [](const TempDir& d) { MakeDirectory(d, "data/musica/tema.ogg"); }, 0,
     kMusicRefused},
    {"an empty music file", [](const TempDir& d) { Replace(d, "data/musica/tema.ogg", ""); }, 0,
     kMusicRefused},
    {"binary garbage as the music", [](const TempDir& d) { Replace(d, "data/musica/tema.ogg", Garbage(5000)); }, 0,
     kMusicRefused},
    {"an Ogg file of its identification header alone",
     [](const TempDir& d) { Replace(d, "data/musica/tema.ogg", kOggHeaderOnly); }, 0,
     kMusicRefused},
    {"a texture of 1 x 1", [](const TempDir& d) { std::string i = Bitmap(1, 1); WithTexture(d, &i); }, 0, ""},
    {"a texture of 8192 x 8192", [](const TempDir& d) { std::string i = Bitmap(8192, 8192); WithTexture(d, &i); },
     0, "8192 x 8192 pixels, more than the 16777216 an image may have: not loaded"},
    {"a texture that is binary garbage", [](const TempDir& d) { std::string i = Garbage(3000); WithTexture(d, &i); },
     0, ""},
    {"a texture that is a directory", [](const TempDir& d) { WithTexture(d, nullptr); }, 0, ""},
};

class BadInputTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputTest, EndsAsDocumented)
{
    const BadInput& c = GetParam();
    TempDir dir("bad");
    dir.Write("preconfig.txt", kConfig);
    dir.Write("data/escenas/quad.ase", kQuadSceneAse);
    dir.Write("data/script.txt", kScript);
    // The music is a WAV under an Ogg name: the decoder goes by the contents.
    ASSERT_TRUE(WriteToneWav(dir.File("data/musica/tema.ogg"), 22050, 1, 0.5, 440, 0.5));
    // Damage comes last, so each case differs from a complete production only by what its function
    // changes.
    c.damage(dir);
    std::string err;
    // Frames go to a sibling of the production's directory, named after it with "-frames", so they
    // never mix with its files. Being outside it, they are removed separately after the run.
    std::string out = dir.File("../" + fs::path(dir.Path()).filename().string() + "-frames");
    std::string command = std::string(kRunEnv) + "'" + ToolPath("tesmar-capture") + "' --fps 10 --to 0.3 --out '" + out + "'";
    int status = RunCommand(command, dir.Path(), &err, nullptr, 120);
    fs::remove_all(out);
    EXPECT_EQ(status, c.status) << err;
    // An empty stderrHas is found at position 0, so such cases pass this check whatever was
    // printed.
    EXPECT_NE(err.find(c.stderrHas), std::string::npos) << err;
    // The std::string makes this a comparison of text rather than of pointers.
    if (std::string(c.stderrHas) != kMusicRefused && c.status == 0) {
        EXPECT_EQ(err.find(kMusicRefused), std::string::npos) << err;
    }
    // The undefined behaviour sanitizer can print its report and let the program continue, so the
    // exit status alone could miss it.
    EXPECT_EQ(err.find("runtime error"), std::string::npos) << err;
    EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Productions, BadInputTest, ::testing::ValuesIn(kBadInputs),
                         [](const ::testing::TestParamInfo<BadInput>& info) {
                             std::string name;
                             // GoogleTest accepts only letters, digits and underscores here: "a
                             // texture of 1 x 1" becomes "a_texture_of_1_x_1". The cast keeps
                             // negative char values away from isalnum, for which they are
                             // undefined.
                             for (const char* p = info.param.what; *p; ++p)
                                 name += isalnum(uint8_t(*p)) ? *p : '_';
                             return name;
                         });

}  // namespace
