// Writes the sample production's BIN scene, data/escenas/faro.bin, converted
// from data/escenas/faro.ase (written by make_sample.py), and the lens-flare
// image data/texturas/flare1.jpg. The outputs are committed; run this only to
// change them, from sample/:  ../build/make_sample_bin . .
// Usage: make_sample_bin SAMPLE_DIR OUT_DIR
#include "platform/message_box.h"
#include "render/render.h"
#include "scene/scene.h"
#include "scene/scene_files.h"

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// A warm glow fading to black at the edges, with a faint horizontal streak:
// black adds nothing under the flares' additive blending.
bool WriteFlareImage(const std::string& path)
{
    const int side = 128;
    FIBITMAP* image = FreeImage_Allocate(side, side, 24);
    if (!image)
        return false;
    for (int y = 0; y < side; ++y) {
        BYTE* line = FreeImage_GetScanLine(image, y);
        for (int x = 0; x < side; ++x) {
            double dx = (x + 0.5) / side * 2 - 1, dy = (y + 0.5) / side * 2 - 1;
            double r = std::sqrt(dx * dx + dy * dy);
            double glow = std::pow(std::max(0.0, 1 - r), 2.5);
            double streak = std::max(0.0, 1 - std::fabs(dx)) * std::exp(-dy * dy * 400) * 0.6;
            double v = std::min(1.0, glow + streak);
            line[x * 3 + FI_RGBA_RED] = BYTE(std::lround(255 * v));
            line[x * 3 + FI_RGBA_GREEN] = BYTE(std::lround(235 * v));
            line[x * 3 + FI_RGBA_BLUE] = BYTE(std::lround(190 * v));
        }
    }
    bool saved = FreeImage_Save(FIF_JPEG, image, path.c_str(), JPEG_QUALITYSUPERB);
    FreeImage_Unload(image);
    return saved;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: make_sample_bin SAMPLE_DIR OUT_DIR\n");
        return 2;
    }
    SetMessageBoxStderrOnly(true);
    std::string sample = argv[1], out = argv[2];
    std::filesystem::create_directories(out + "/data/escenas");
    std::filesystem::create_directories(out + "/data/texturas");

    Scene* scene = ReadAseScene((sample + "/data/escenas/faro.ase").c_str());
    PrepareSceneForWriting(*scene);
    bool ok = WriteBinScene(*scene, (out + "/data/escenas/faro.bin").c_str(), false);
    ReleaseScene(scene);
    if (!WriteFlareImage(out + "/data/texturas/flare1.jpg")) {
        fprintf(stderr, "make_sample_bin: cannot write %s/data/texturas/flare1.jpg\n", out.c_str());
        ok = false;
    }
    return ok ? 0 : 1;
}
