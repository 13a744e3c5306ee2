/*
 * Lays out the files of a small runnable production and classifies pixels read from its frames.
 * The scene text is fixed, while the window size, sound, scene name and script come from the
 * caller. The colour checks rest on numbers in that text, so a change to its background or
 * material has to be matched in them.
 */
#include "support/production.h"

#include <algorithm>
#include <cstdlib>

// The camera track steps 160 ticks a sample, which is one frame at SCENE_TICKSPERFRAME 160. The
// sample at 320 is thus frame 2, where the camera is furthest out at x = 30, and 640 is frame 4,
// SCENE_LASTFRAME, with the camera back at x = 0.
const char* const kQuadSceneAse =
    "*3DSMAX_ASCIIEXPORT\t200\n"
    "*SCENE {\n"
    "\t*SCENE_FILENAME \"quad.max\"\n"
    "\t*SCENE_FIRSTFRAME 0\n"
    "\t*SCENE_LASTFRAME 4\n"
    "\t*SCENE_FRAMESPEED 30\n"
    "\t*SCENE_TICKSPERFRAME 160\n"
    "\t*SCENE_BACKGROUND_STATIC 0.2000\t0.4000\t0.8000\n"
    "\t*SCENE_AMBIENT_STATIC 0.1000\t0.1000\t0.1000\n"
    "}\n"
    "*MATERIAL_LIST {\n"
    "\t*MATERIAL_COUNT 1\n"
    "\t*MATERIAL 0 {\n"
    "\t\t*MATERIAL_NAME \"Rojo\"\n"
    "\t\t*MATERIAL_CLASS \"Standard\"\n"
    "\t\t*MATERIAL_AMBIENT 1.0000\t0.0000\t0.0000\n"
    "\t\t*MATERIAL_DIFFUSE 1.0000\t0.0000\t0.0000\n"
    "\t\t*MATERIAL_SPECULAR 0.0000\t0.0000\t0.0000\n"
    "\t\t*MATERIAL_SHINESTRENGTH 0.0000\n"
    "\t\t*MATERIAL_TRANSPARENCY 0.0000\n"
    "\t\t*MATERIAL_TWOSIDED\n"
    "\t\t*MATERIAL_SELFILLUM 1.0000\n"
    "\t}\n"
    "}\n"
    "*GEOMOBJECT {\n"
    "\t*NODE_NAME \"Placa\"\n"
    "\t*MESH {\n"
    "\t\t*TIMEVALUE 0\n"
    "\t\t*MESH_NUMVERTEX 4\n"
    "\t\t*MESH_NUMFACES 2\n"
    "\t\t*MESH_VERTEX_LIST {\n"
    "\t\t\t*MESH_VERTEX 0\t-20.0000\t0.0000\t-20.0000\n"
    "\t\t\t*MESH_VERTEX 1\t20.0000\t0.0000\t-20.0000\n"
    "\t\t\t*MESH_VERTEX 2\t20.0000\t0.0000\t20.0000\n"
    "\t\t\t*MESH_VERTEX 3\t-20.0000\t0.0000\t20.0000\n"
    "\t\t}\n"
    "\t\t*MESH_FACE_LIST {\n"
    "\t\t\t*MESH_FACE 0:\tA:\t0 B:\t1 C:\t2 AB:\t1 BC:\t1 CA:\t0\t*MESH_SMOOTHING 1\t*MESH_MTLID 0\n"
    "\t\t\t*MESH_FACE 1:\tA:\t0 B:\t2 C:\t3 AB:\t0 BC:\t1 CA:\t1\t*MESH_SMOOTHING 1\t*MESH_MTLID 0\n"
    "\t\t}\n"
    "\t}\n"
    "\t*MATERIAL_REF 0\n"
    "}\n"
    "*CAMERAOBJECT {\n"
    "\t*NODE_NAME \"Camara\"\n"
    "\t*CAMERA_TYPE Target\n"
    "\t*NODE_TM {\n"
    "\t\t*NODE_NAME \"Camara\"\n"
    "\t\t*TM_POS 0.0000\t-80.0000\t10.0000\n"
    "\t}\n"
    "\t*NODE_TM {\n"
    "\t\t*NODE_NAME \"Camara.Target\"\n"
    "\t\t*TM_POS 0.0000\t0.0000\t0.0000\n"
    "\t}\n"
    "\t*CAMERA_SETTINGS {\n"
    "\t\t*TIMEVALUE 0\n"
    "\t\t*CAMERA_FOV 0.7854\n"
    "\t}\n"
    "\t*CONTROL_POS_TRACK {\n"
    "\t\t*CONTROL_POS_SAMPLE 0\t0.0000\t-80.0000\t10.0000\n"
    "\t\t*CONTROL_POS_SAMPLE 160\t15.0000\t-80.0000\t10.0000\n"
    "\t\t*CONTROL_POS_SAMPLE 320\t30.0000\t-80.0000\t10.0000\n"
    "\t\t*CONTROL_POS_SAMPLE 480\t15.0000\t-80.0000\t10.0000\n"
    "\t\t*CONTROL_POS_SAMPLE 640\t0.0000\t-80.0000\t10.0000\n"
    "\t}\n"
    "}\n"
    "*LIGHTOBJECT {\n"
    "\t*NODE_NAME \"Omni01\"\n"
    "\t*LIGHT_TYPE Omni\n"
    "\t*NODE_TM {\n"
    "\t\t*NODE_NAME \"Omni01\"\n"
    "\t\t*TM_POS 0.0000\t-80.0000\t40.0000\n"
    "\t}\n"
    "\t*LIGHT_SETTINGS {\n"
    "\t\t*TIMEVALUE 0\n"
    "\t\t*LIGHT_COLOR 1.0000\t1.0000\t1.0000\n"
    "\t\t*LIGHT_INTENS 1.0000\n"
    "\t}\n"
    "}\n";

bool IsSceneBackground(const Pixel& p)
{
    // The 0.2, 0.4 and 0.8 of SCENE_BACKGROUND_STATIC times 255 give 51, 102 and 204; the margin
    // of 3 absorbs rounding in the frame buffer.
    return std::abs(p.r - 51) <= 3 && std::abs(p.g - 102) <= 3 && std::abs(p.b - 204) <= 3;
}
bool IsBlack(const Pixel& p) { return p.r <= 2 && p.g <= 2 && p.b <= 2; }
// The material is pure red, but a shade such as (210, 30, 30) still counts.
bool IsRed(const Pixel& p) { return p.r >= 200 && p.g <= 40 && p.b <= 40; }

static std::string WindowsPath(std::string path)
{
    // Works on its own copy, so the caller's string keeps its slashes: "a/b.wav" comes back as
    // a\b.wav.
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

void WriteProduction(const TempDir& dir, const ProductionFiles& files)
{
    std::string config = "// test production\nLOAD DISPLAY " + std::to_string(files.width) + " " +
                         std::to_string(files.height) + " 32 NO\n";
    // Without a sound the whole command is left out, not written with an empty name.
    if (!files.sound.empty())
        config += "LOAD SOUND " + WindowsPath(files.sound) + "\n";
    config += "LOAD ESCENA_ASE data\\escenas\\quad.ase " + files.sceneName + "\nLOAD SCRIPT data\\script.txt\n";
    // These names keep forward slashes because they are opened right here; Write also makes data
    // and data/escenas.
    dir.Write("preconfig.txt", config);
    dir.Write("data/escenas/quad.ase", kQuadSceneAse);
    dir.Write("data/script.txt", files.script);
}
