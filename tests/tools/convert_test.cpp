// tesmar-convert: an ASE scene written as BIN plays as the ASE does.
#include "support/production.h"
#include "support/test_support.h"

#include "scene/scene.h"
#include "scene/scene_files.h"

#include "support/png_frame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The quad scene moved off the origin, so that the centring shows.
std::string MovedQuad()
{
    // Moves the quad by +5 in x: -20 becomes -15 and 20 becomes 25, so the middle of its box lies
    // at x = 5.
    std::string ase = kQuadSceneAse;
    for (const char* from : {"*MESH_VERTEX 0\t-20.0000", "*MESH_VERTEX 1\t20.0000", "*MESH_VERTEX 2\t20.0000",
                             "*MESH_VERTEX 3\t-20.0000"}) {
        // A non-fatal check, because the fatal ones need a function that returns void.
        size_t at = ase.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        // The first 15 characters are the keyword, the vertex number and the tab. Character 15 is
        // therefore the first of the x value, and its sign tells which side of the quad the vertex
        // is on.
        std::string moved = std::string(from).substr(0, 15) + (from[15] == '-' ? "-15.0000" : "25.0000");
        ase.replace(at, strlen(from), moved);
    }
    return ase;
}

// Runs the tool with `dir` as its working folder, so relative names in `args` belong to the test's
// own files. `args` goes to the shell as it stands and must carry its own quotes. Mind the order:
// this takes out before err, RunCommand takes err before out.
int Convert(const TempDir& dir, const std::string& args, std::string* out = nullptr, std::string* err = nullptr)
{
    return RunCommand("'" + ToolPath("tesmar-convert") + "' " + args, dir.Path(), err, out);
}

// The quad scene with one diffuse map naming `image`.
std::string QuadWithMap(const std::string& image)
{
    // The map block goes in just before the first self-illumination line, which places it inside
    // that material.
    std::string ase = kQuadSceneAse;
    size_t at = ase.find("\t\t*MATERIAL_SELFILLUM");
    ase.insert(at, "\t\t*MAP_DIFFUSE {\n\t\t\t*BITMAP \"" + image + "\"\n\t\t}\n");
    return ase;
}

// The production showing `scene` (LOAD `kind`) from 0 s, one frame captured at 0.5 s.
std::string CaptureFrame(const TempDir& dir, const std::string& kind, const std::string& scene)
{
    // Both captures run in the same folder and rewrite the same configuration and script, so they
    // differ just in the loader and the scene file. `kind` is part of the output folder's name,
    // which keeps the second capture from overwriting the first.
    dir.Write("preconfig.txt", "LOAD DISPLAY 160 120 32 NO\nLOAD " + kind + " " + scene +
                                   " placa\nLOAD SCRIPT data\\script.txt\n");
    dir.Write("data/script.txt", "0.0 SCENE placa FX_SHOW\n");
    std::string err;
    EXPECT_EQ(RunCommand("'" + ToolPath("tesmar-capture") + "' --frame 0.5 --out frame-" + kind, dir.Path(), &err), 0)
        << err;
    // Frame numbers run at 60 a second, so 0.5 s is frame 30. A failed run does not stop the test
    // here, so the caller has to check that the bytes are not empty.
    return ReadFileBytes(dir.File("frame-" + kind + "/000030.png"));
}

// Checks the conversion at three levels: the tool's summary, the geometry read back from the BIN
// file, and the picture drawn from each format.
TEST(Convert, TheBinSceneShowsWhatTheAseSceneShows)
{
    TempDir dir("convert");
    dir.Write("data/escenas/quad.ase", MovedQuad());
    std::string out, err;
    // The source is named with backslashes and other capitals than the file on disk, and must
    // still be found. The single quotes keep the shell from consuming the backslashes.
    ASSERT_EQ(Convert(dir, "'data\\Escenas\\QUAD.ase' data/escenas/quad.bin", &out, &err), 0) << err;
    const uintmax_t bytes = fs::file_size(dir.File("data/escenas/quad.bin"));
    EXPECT_EQ(out, "wrote data/escenas/quad.bin: 1 objects, 4 vertices, 2 faces, 1 materials, 1 cameras, 1 lights, " +
                       std::to_string(bytes) + " bytes\n");

    // Centred about the bounding box's middle (5, 0, 0), each vertex's face uses counted.
    Scene* bin = ReadBinScene(dir.File("data/escenas/quad.bin").c_str());
    ASSERT_EQ(bin->ObjectCount(), 1u);
    GeomObject& o = bin->Object(0);
    EXPECT_FLOAT_EQ(o.center[0], 5.0f);
    ASSERT_EQ(o.VertexCount(), 4u);
    // Positions are stored relative to the centre: -15 - 5 = -20 and 25 - 5 = 20. The shift is
    // kept in `center` alone.
    EXPECT_FLOAT_EQ(o.GetVertex(0).position[0], -20.0f);
    EXPECT_FLOAT_EQ(o.GetVertex(1).position[0], 20.0f);
    const uint32_t uses[4] = {2, 1, 2, 1};  // faces (0 1 2) and (0 2 3)
    for (uint32_t v = 0; v < 4; ++v)
        EXPECT_EQ(o.GetVertex(v).faceUseCount, uses[v]) << "vertex " << v;
    ReleaseScene(bin);

    std::string ase = CaptureFrame(dir, "ESCENA_ASE", "data\\escenas\\quad.ase");
    std::string converted = CaptureFrame(dir, "ESCENA_BIN", "data\\escenas\\quad.bin");
    // Two failed captures would both be empty and compare equal, so this has to come before the
    // comparison.
    ASSERT_FALSE(ase.empty());
    // Compared as a plain condition so that a failure does not print the bytes of two PNG files.
    EXPECT_TRUE(ase == converted) << "the frames differ";
    // The quad is in the picture, moved right of the middle by its centre.
    Image frame = LoadPng(dir.File("frame-ESCENA_BIN/000030.png"));
    // The frame is 160 by 120 with its middle at (80, 60), so this samples ten pixels to the right
    // of it, on the side the quad was moved to.
    EXPECT_TRUE(IsRed(frame.At(90, 60)));
    EXPECT_TRUE(IsSceneBackground(frame.At(2, 2)));
}

// The image is copied byte for byte, so any text can stand in for a PNG. The BIN file must then
// name the copy, with backslashes, and no longer the original.
TEST(Convert, CopyTexturesGathersTheImagesAndNamesTheCopies)
{
    TempDir dir("convert-maps");
    dir.Write("quad.ase", QuadWithMap("modelos\\piedra.png"));
    dir.Write("modelos/piedra.png", "PNG BYTES");
    std::string out, err;
    ASSERT_EQ(Convert(dir, "--copy-textures quad.ase quad.bin", &out, &err), 0) << err;
    EXPECT_EQ(ReadFileBytes(dir.File("data/texturas/scenes/piedra.png")), "PNG BYTES");
    EXPECT_TRUE(fs::exists(dir.File("quad.bin.TXT")));
    EXPECT_NE(out.find("images gathered into data\\texturas\\scenes"), std::string::npos) << out;
    Scene* bin = ReadBinScene(dir.File("quad.bin").c_str());
    ASSERT_EQ(bin->MaterialCount(), 1u);
    EXPECT_STREQ(bin->MaterialAt(0).maps[0].fileName, "data\\texturas\\scenes\\piedra.png");
    ReleaseScene(bin);
}

TEST(Convert, AnImageThatCannotBeGatheredFailsWithItsReasonAndTheSceneIsWrittenAllTheSame)
{
    // Run as a user the permissions bind (root passes them all).
    const std::string asUser = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    // Each case breaks the gathering of the one image in a different way; the checks in the loop
    // are the same for them all.
    struct Case {
        const char* name;
        bool source;         // modelos/piedra.png exists ("PNG BYTES")
        const char* there;   // what data/texturas/scenes/piedra.png holds beforehand, or null
        bool lockedFolder;   // the scenes folder cannot be written
        const char* reason;
    } cases[] = {
        {"source missing", false, nullptr, false,
         "the image \"modelos\\piedra.png\" cannot be read (No such file or directory)"},
        // The source is looked at first: the file already there is not the reason.
        {"source missing, a file of that name there", false, "OTHER", false,
         "the image \"modelos\\piedra.png\" cannot be read (No such file or directory)"},
        {"another image of that name", true, "OTHER", false, "already holds another image"},
        {"destination unwritable", true, nullptr, true, "(Permission denied)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir("convert-copy-fail");
        // The folder belongs to the user running the test, while the tool may run as another one.
        // Without write permission for others it could not create quad.bin, and the case would
        // fail for the wrong reason.
        chmod(dir.Path().c_str(), 0777);
        dir.Write("quad.ase", QuadWithMap("modelos\\piedra.png"));
        if (c.source)
            dir.Write("modelos/piedra.png", "PNG BYTES");
        fs::create_directories(dir.File("data/texturas/scenes"));
        // The modes are set folder by folder because create_directories leaves them subject to the
        // umask.
        chmod(dir.File("data").c_str(), 0777);
        chmod(dir.File("data/texturas").c_str(), 0777);
        // 0555 still lets the tool enter and list the folder, so what fails is creating the copy.
        chmod(dir.File("data/texturas/scenes").c_str(), c.lockedFolder ? 0555 : 0777);
        if (c.there)
            dir.Write("data/texturas/scenes/piedra.png", c.there);
        std::string out, err;
        int status = RunCommand(asUser + "'" + ToolPath("tesmar-convert") + "' --copy-textures quad.ase quad.bin",
                                dir.Path(), &err, &out);
        // A missing image makes the whole run fail with status 1, although the scene is still
        // written.
        EXPECT_EQ(status, 1) << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        EXPECT_NE(err.find("1 of 1 image could not be gathered"), std::string::npos) << err;
        EXPECT_EQ(out.find("images gathered"), std::string::npos) << out;
        // The BIN file and the copy log are written; the map keeps its name.
        Scene* bin = ReadBinScene(dir.File("quad.bin").c_str());
        ASSERT_EQ(bin->MaterialCount(), 1u);
        EXPECT_STREQ(bin->MaterialAt(0).maps[0].fileName, "modelos\\piedra.png");
        ReleaseScene(bin);
        EXPECT_NE(ReadFileBytes(dir.File("quad.bin.TXT")).find("ERROR"), std::string::npos);
        // Nothing of the user's was replaced.
        EXPECT_EQ(fs::exists(dir.File("data/texturas/scenes/piedra.png")), c.there != nullptr);
        if (c.there) {
            EXPECT_EQ(ReadFileBytes(dir.File("data/texturas/scenes/piedra.png")), c.there);
        }
        // Gives the owner write permission back before `dir` goes out of scope at the end of the
        // round.
        chmod(dir.File("data/texturas/scenes").c_str(), 0755);
    }
}

// The option alone creates nothing: without a map in the scene there is neither a texture folder
// nor a copy log.
TEST(Convert, ASceneWithoutImagesGathersNothingAndMakesNoFolder)
{
    TempDir dir("convert-no-maps");
    dir.Write("quad.ase", kQuadSceneAse);
    std::string out, err;
    ASSERT_EQ(Convert(dir, "--copy-textures quad.ase quad.bin", &out, &err), 0) << err;
    EXPECT_NE(out.find("the scene names no images: nothing to gather"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(dir.File("quad.bin")));
    EXPECT_FALSE(fs::exists(dir.File("data")));
    EXPECT_FALSE(fs::exists(dir.File("quad.bin.TXT")));
}

// Status 1 means the conversion could not be done, status 2 that the command line was wrong.
// QUAD.ASE counts as the source itself despite its capitals; writing to it would replace the scene
// being converted.
TEST(Convert, FailuresNameTheFileAndLeaveThingsAsTheyWere)
{
    TempDir dir("convert-fail");
    dir.Write("quad.ase", kQuadSceneAse);
    dir.Write("empty.ase", "not a scene\n");
    struct Case {
        const char* args;
        int status;
        const char* message;
    } cases[] = {
        {"missing.ase out.bin", 1, "missing.ase: no such ASE scene"},
        {"quad.ase QUAD.ASE", 1, "QUAD.ASE: is the ASE scene itself"},
        {"empty.ase out.bin", 1, "empty.ase: holds no objects"},
        {"quad.ase no/such/folder/out.bin", 1, "no/such/folder/out.bin"},
        {"quad.ase", 2, "give the ASE scene and the BIN file"},
        {"quad.ase out.bin --textures", 2, "unknown option \"--textures\""},
        {"-C nowhere quad.ase out.bin", 2, "nowhere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        std::string err;
        EXPECT_EQ(Convert(dir, c.args, nullptr, &err), c.status);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    // The cases share one folder, so a single look after the loop covers them all: the source is
    // unchanged and none of them left an out.bin behind.
    EXPECT_EQ(ReadFileBytes(dir.File("quad.ase")), kQuadSceneAse);
    EXPECT_FALSE(fs::exists(dir.File("out.bin")));
    std::string help;
    EXPECT_EQ(Convert(dir, "--help", &help), 0);
    // rfind with position 0 can match at the very start alone, so this tests that the help begins
    // with the usage line.
    EXPECT_EQ(help.rfind("usage: tesmar-convert", 0), 0u);
}

// Both names are given without the folder, so finding the source and placing the result each
// depend on -C taking effect first.
TEST(Convert, DashCWorksInTheProductionFolder)
{
    TempDir dir("convert-c");
    dir.Write("prod/quad.ase", kQuadSceneAse);
    std::string err;
    EXPECT_EQ(Convert(dir, "-C prod quad.ase quad.bin", nullptr, &err), 0) << err;
    EXPECT_TRUE(fs::exists(dir.File("prod/quad.bin")));
}

}  // namespace
