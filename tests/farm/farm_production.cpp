/*
 * Builds the small production the capture tests run on, starts the tools in its folder and reads
 * back what they write. The constructor leaves script, sound and scene on disk, Run adds the frame
 * rate to the caller's arguments, and the two free functions give a result folder's contents and
 * the frames one segment should hold.
 */
#include "farm_production.h"

#include "support/sound_files.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>

namespace fs = std::filesystem;

FarmProduction::FarmProduction()
{
    ProductionFiles files;
    files.width = kFarmWidth;
    files.height = kFarmHeight;
    files.sceneName = "placa";
    files.sound = "data/musica/tema.wav";
    files.script =
        "0.0 SCENE placa FX_SHOW\n"
        "0.0 SCENE placa FX_ROTATE_OBJ 0 9 0 1 0\n"
        "0.35 DEMO demo FX_BLUR 1\n"
        "0.8 DEMO demo FX_BLUR 0\n"
        "1.0 DEMO demo FX_STOP\n";
    // 3 s of a pattern with no period near a frame's length.
    const int rate = 44100;
    // Interleaved stereo, 3 * 44100 * 2 = 264600 values: -32768, -24849, -16930 and so on. As 7919
    // is odd, they repeat only after 65536 values, about 0.74 s.
    std::vector<int16_t> pcm(size_t(3 * rate) * 2);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(int((i * 7919) % 65536) - 32768);
    EXPECT_TRUE(WritePcm16(dir.File(files.sound), rate, 2, pcm));
    WriteProduction(dir, files);
    // Grey on grey: no colour edge for the video's halved chroma to blur, so
    // each decoded frame stays within 40 dB of its PNG and far from the next.
    std::string scene = kQuadSceneAse;
    auto replace = [&scene](const std::string& from, const std::string& to) {
        size_t at = scene.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            scene.replace(at, from.size(), to);
    };
    replace("*SCENE_BACKGROUND_STATIC 0.2000\t0.4000\t0.8000", "*SCENE_BACKGROUND_STATIC 0.3000\t0.3000\t0.3000");
    replace("*MATERIAL_AMBIENT 1.0000\t0.0000\t0.0000", "*MATERIAL_AMBIENT 0.7000\t0.7000\t0.7000");
    replace("*MATERIAL_DIFFUSE 1.0000\t0.0000\t0.0000", "*MATERIAL_DIFFUSE 0.7000\t0.7000\t0.7000");
    dir.Write("data/escenas/quad.ase", scene);
}

int FarmProduction::Run(const std::string& tool, const std::string& args, std::string* err,
                        const std::string& env, std::string* out, int timeout) const
{
    // The shell splits `args`, so a caller must quote a name with spaces itself.
    return RunCommand("env " + env + " '" + ToolPath(tool) + "' " + args + " --fps " + std::to_string(fps),
                      dir.Path(), err, out, timeout);
}

std::map<std::string, std::string> FolderFiles(const std::string& dir)
{
    std::map<std::string, std::string> files;
    std::error_code ec;
    // With `ec` a missing folder gives an empty map instead of an exception.
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file())
            files[e.path().filename().string()] = ReadFileBytes(e.path().string());
    return files;
}

std::vector<std::string> SegmentFrameNames(uint64_t first, uint64_t total, unsigned k, unsigned n)
{
    std::vector<std::string> names;
    // Neighbours share one rounded-down bound, so segments meet without gap or overlap: for T =
    // 21, n = 4, k = 2 runs from 21 / 4 = 5 to below 42 / 4 = 10.
    for (uint64_t f = first + (k - 1) * total / n; f + 1 <= first + k * total / n; ++f) {
        char name[32];
        snprintf(name, sizeof name, "%06llu.png", (unsigned long long)f);
        names.push_back(name);
    }
    return names;
}
