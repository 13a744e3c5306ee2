// tesmar-convert: an ASE scene read and prepared as LOAD ESCENA_ASE does it
// (centred, meshes prepared, each vertex's face uses counted), without a
// window and without its textures, written as a BIN scene file.
#include "support/tool_support.h"

#include "platform/paths.h"
#include "render/render.h"
#include "scene/bin_scene_file.h"
#include "scene/scene.h"
#include "scene/scene_files.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

static const char* const kUsage =
    "usage: tesmar-convert [-C DIR] IN.ase OUT.bin [--copy-textures]\n"
    "Reads the ASE scene IN.ase as the player's LOAD ESCENA_ASE does (centred,\n"
    "meshes prepared, face uses counted; no window, no textures loaded) and\n"
    "writes it as the BIN scene OUT.bin for LOAD ESCENA_BIN. Names are found as\n"
    "the player finds them (backslashes and any letter case).\n"
    "  --copy-textures  also copy the scene's images into data\\texturas\\scenes\n"
    "                   (created when missing), name the copies in OUT.bin and\n"
    "                   log the copies in OUT.bin.TXT\n"
    "  -C DIR           work in DIR (the production's folder) first\n"
    "  -h, --help       this help\n"
    "Exit status: 0 written, 1 the scene could not be read or written or an\n"
    "image could not be copied (the BIN file is written all the same), 2 a bad\n"
    "command line.\n";

// True only for a regular file, or a link to one; a folder is refused. On success st also holds
// the device and inode that main compares with the output's.
static bool IsFile(const std::string& path, struct stat* st)
{
    return stat(path.c_str(), st) == 0 && S_ISREG(st->st_mode);
}

int main(int argc, char** argv)
{
    StartTool("tesmar-convert");
    CommonOptions common;
    bool copyTextures = false;
    std::vector<std::string> files;
    // A status of 0 or more ends the run with that exit status; a negative one means the command
    // line was taken and work goes on.
    int status = ParseToolCommandLine(argc, argv, {{"--copy-textures", &copyTextures}}, kUsage, &common, &files);
    if (status >= 0)
        return status;
    if (files.size() != 2)
        return UsageError(files.size() < 2 ? "give the ASE scene and the BIN file to write"
                                           : "one ASE scene and one BIN file, nothing more",
                          kUsage);
    // Has to come before any name is resolved, because relative names are meant from the folder
    // given with -C.
    if (!EnterDirectory(common))
        return TOOL_EXIT_USAGE;
    const std::string& in = files[0];
    const std::string& out = files[1];

    struct stat inStat, outStat;
    const std::string inPath = ResolvePath(in.c_str());
    if (!IsFile(inPath, &inStat)) {
        ToolError(in + ": no such ASE scene");
        return TOOL_EXIT_FAILED;
    }
    const std::string outPath = ResolvePath(out.c_str());
    // Equal device and inode mean one file, even when the two names differ by a link or by letter
    // case; writing would destroy the input. An output that does not exist yet fails the stat and
    // passes.
    if (stat(outPath.c_str(), &outStat) == 0 && outStat.st_dev == inStat.st_dev && outStat.st_ino == inStat.st_ino) {
        ToolError(out + ": is the ASE scene itself; it is not overwritten");
        return TOOL_EXIT_FAILED;
    }

    Scene* scene = ReadAseScene(in.c_str());
    // A scene with none of these is taken as a sign that the input was not an ASE export. Stopping
    // here leaves an existing output file untouched.
    if (scene->ObjectCount() == 0 && scene->CameraCount() == 0 && scene->LightCount() == 0 &&
        scene->MaterialCount() == 0) {
        ToolError(in + ": holds no objects, cameras, lights or materials; is it an ASE export? Nothing written");
        ReleaseScene(scene);
        return TOOL_EXIT_FAILED;
    }
    // Only a scene that names images gets the folder (and the copy log).
    const uint32_t images = copyTextures ? SceneMapImageCount(*scene) : 0;
    // Done before anything is written, so a folder that cannot be made leaves no BIN file behind.
    // create_directories also returns false for a folder that was already there, so is_directory
    // decides.
    if (images > 0) {
        std::error_code ec;
        std::string folder = ResolvePath(BIN_IMAGES_DIR);
        fs::create_directories(folder, ec);
        if (!fs::is_directory(folder, ec)) {
            ToolError("cannot create the folder \"" + folder + "\" for the images: " + ec.message());
            ReleaseScene(scene);
            return TOOL_EXIT_FAILED;
        }
    }
    // Changes the scene in place, so it must run before the write, and the totals below describe
    // the scene as written.
    PrepareSceneForWriting(*scene);
    // 64 bits, because the sums over many objects can exceed what one object's count can hold.
    uint64_t vertices = 0, faces = 0;
    for (uint32_t i = 0; i < scene->ObjectCount(); ++i) {
        vertices += scene->Object(i).VertexCount();
        faces += scene->Object(i).FaceCount();
    }
    uint32_t failedCopies = 0;
    // Two separate outcomes: the return value tells of the BIN file, failedCopies of the images,
    // so the file can be written while some copies fail.
    bool written = WriteBinScene(*scene, out.c_str(), images > 0, &failedCopies);
    // Read now because the summary is printed after the scene has been released.
    const uint32_t objects = scene->ObjectCount(), materials = scene->MaterialCount();
    const uint32_t cameras = scene->CameraCount(), lights = scene->LightCount();
    ReleaseScene(scene);
    if (!written) {
        ToolError(out + ": not written (the reason is above)");
        return TOOL_EXIT_FAILED;
    }
    // The earlier outStat described whatever stood there before, if anything; this one gives the
    // size of the file just written.
    stat(outPath.c_str(), &outStat);
    printf("wrote %s: %u objects, %" PRIu64 " vertices, %" PRIu64 " faces, %u materials, %u cameras, %u lights, "
           "%lld bytes\n",
           out.c_str(), objects, vertices, faces, materials, cameras, lights, (long long)outStat.st_size);
    // Says why --copy-textures had no effect; in this case no folder was made either.
    if (copyTextures && images == 0)
        printf("the scene names no images: nothing to gather\n");
    if (images > 0 && failedCopies == 0)
        printf("images gathered into %s, the copies logged in %s.TXT\n", BIN_IMAGES_DIR, out.c_str());
    // The BIN file stays and its summary has been printed, but the exit status is still a failure
    // so that a script notices, for example, 2 of 5 images missing.
    if (failedCopies > 0) {
        ToolError(std::to_string(failedCopies) + " of " + std::to_string(images) + " image" +
                  (images == 1 ? "" : "s") + " could not be gathered into " + BIN_IMAGES_DIR +
                  " (the reasons are above); their maps keep their own names, as " + out + ".TXT logs");
        return TOOL_EXIT_FAILED;
    }
    return TOOL_EXIT_OK;
}
