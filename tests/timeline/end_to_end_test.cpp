// The player on a whole production: it must end by itself when the script's
// FX_STOP comes due on the music clock, and leave the script as it was.
#include "support/test_support.h"
#include "timeline/wav_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

// A quad in front of the camera, one material, one camera, one light.
const char* const kScene =
    "*3DSMAX_ASCIIEXPORT\t200\n"
    "*SCENE {\n"
    "\t*SCENE_FILENAME \"e2e.max\"\n"
    "\t*SCENE_FIRSTFRAME 0\n"
    "\t*SCENE_LASTFRAME 100\n"
    "\t*SCENE_FRAMESPEED 30\n"
    "\t*SCENE_TICKSPERFRAME 160\n"
    "\t*SCENE_BACKGROUND_STATIC 0.0000\t0.0000\t0.2000\n"
    "\t*SCENE_AMBIENT_STATIC 0.5000\t0.5000\t0.5000\n"
    "}\n"
    "*MATERIAL_LIST {\n"
    "\t*MATERIAL_COUNT 1\n"
    "\t*MATERIAL 0 {\n"
    "\t\t*MATERIAL_NAME \"Rojo\"\n"
    "\t\t*MATERIAL_CLASS \"Standard\"\n"
    "\t\t*MATERIAL_AMBIENT 1.0000\t0.0000\t0.0000\n"
    "\t\t*MATERIAL_DIFFUSE 1.0000\t0.0000\t0.0000\n"
    "\t\t*MATERIAL_SPECULAR 0.0000\t0.0000\t0.0000\n"
    "\t\t*MATERIAL_SHINE 0.0000\n"
    "\t\t*MATERIAL_TRANSPARENCY 0.0000\n"
    "\t}\n"
    "}\n"
    "*GEOMOBJECT {\n"
    "\t*NODE_NAME \"Quad\"\n"
    "\t*MESH {\n"
    "\t\t*TIMEVALUE 0\n"
    "\t\t*MESH_NUMVERTEX 4\n"
    "\t\t*MESH_NUMFACES 2\n"
    "\t\t*MESH_VERTEX_LIST {\n"
    "\t\t\t*MESH_VERTEX    0\t-50.0000\t0.0000\t-50.0000\n"
    "\t\t\t*MESH_VERTEX    1\t50.0000\t0.0000\t-50.0000\n"
    "\t\t\t*MESH_VERTEX    2\t50.0000\t0.0000\t50.0000\n"
    "\t\t\t*MESH_VERTEX    3\t-50.0000\t0.0000\t50.0000\n"
    "\t\t}\n"
    "\t\t*MESH_FACE_LIST {\n"
    "\t\t\t*MESH_FACE    0:    A:    0 B:    1 C:    2 AB:    1 BC:    1 CA:    0\n"
    "\t\t\t*MESH_FACE    1:    A:    0 B:    2 C:    3 AB:    0 BC:    1 CA:    1\n"
    "\t\t}\n"
    "\t}\n"
    "\t*MATERIAL_REF 0\n"
    "}\n"
    "*CAMERAOBJECT {\n"
    "\t*NODE_NAME \"Frente\"\n"
    "\t*CAMERA_TYPE Target\n"
    "\t*NODE_TM {\n"
    "\t\t*NODE_NAME \"Frente\"\n"
    "\t\t*TM_POS 0.0000\t-200.0000\t0.0000\n"
    "\t}\n"
    "\t*NODE_TM {\n"
    "\t\t*NODE_NAME \"Frente.Target\"\n"
    "\t\t*TM_POS 0.0000\t0.0000\t0.0000\n"
    "\t}\n"
    "\t*CAMERA_SETTINGS {\n"
    "\t\t*TIMEVALUE 0\n"
    "\t\t*CAMERA_FOV 0.7854\n"
    "\t}\n"
    "}\n"
    "*LIGHTOBJECT {\n"
    "\t*NODE_NAME \"Omni01\"\n"
    "\t*LIGHT_TYPE Omni\n"
    "\t*NODE_TM {\n"
    "\t\t*NODE_NAME \"Omni01\"\n"
    "\t\t*TM_POS 0.0000\t-200.0000\t100.0000\n"
    "\t}\n"
    "\t*LIGHT_SETTINGS {\n"
    "\t\t*TIMEVALUE 0\n"
    "\t\t*LIGHT_COLOR 1.0000\t1.0000\t1.0000\n"
    "\t\t*LIGHT_INTENS 1.0000\n"
    "\t}\n"
    "}\n";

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
    dir.Write("data/escenas/e2e.ase", kScene);
    std::string config = "LOAD DISPLAY 320 240 32 NO\n";
    if (c.music) {
        dir.Write("data/musica/tono.wav", ToneWav(4.0));
        config += "LOAD SOUND data\\musica\\tono.wav\n";
    }
    config += "LOAD ESCENA_ASE data\\escenas\\e2e.ase quad\n"
              "LOAD SCRIPT data\\script.txt\n";
    dir.Write("preconfig.txt", config);
    const std::string script = Script(c.eol);
    dir.Write("data/script.txt", script);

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
