// Jumping about in a production (what tesmar-author does on every key): a
// replay from the configured state to 60 s of the sample production, against
// the 60 s it takes to play, and the memory the configured state takes
// against the production's loaded data. The sample's FX_STOP at 19.5 s is
// dropped from a copy of it, so the replay runs all 3600 frames (the music
// loops at 20 s, the timeline with it). Cold: the first replay, which draws
// every blurred frame; warm: a replay that starts from the blur picture an
// earlier one kept.
//
//     scripts/private-x.sh build/bench/bench_seek [seconds=60] [rounds=5]
#include "bench_table.h"

#include "audio/music.h"
#include "config/config.h"
#include "core/demo.h"
#include "core/demo_state.h"
#include "core/replay.h"
#include "layers/layer2d.h"
#include "particles/particle_system.h"
#include "platform/display.h"
#include "platform/frame_clock.h"
#include "scene/scene.h"

#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

Demo demo;

// The sample with its FX_STOP line taken out, in a fresh folder.
std::string StoplessSample()
{
    const fs::path dir = fs::temp_directory_path() / ("tesmar-bench-seek-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::copy(fs::path(TESMAR_SOURCE_DIR) / "sample", dir, fs::copy_options::recursive);
    std::ifstream in(dir / "data" / "script.txt");
    std::stringstream kept;
    for (std::string line; std::getline(in, line);)
        if (line.find("FX_STOP") == std::string::npos)
            kept << line << "\n";
    in.close();
    std::ofstream(dir / "data" / "script.txt") << kept.str();
    return dir.string();
}

// The bytes of what the configuration loaded that a replay may change or
// read: meshes, saved shapes, particles, layers (the music's samples and the
// GL's copies of the images not counted).
size_t ProductionDataBytes(const Demo& d)
{
    size_t bytes = 0;
    for (uint32_t i = 0; i < d.scenes.count; ++i) {
        const Scene& s = *d.scenes[i];
        for (uint32_t k = 0; k < s.objectCount && s.objects; ++k) {
            const GeomObject& o = s.objects[k];
            bytes += sizeof o + size_t(o.vertexCount) * sizeof(MeshVertex) * (o.verticesSaved ? 2 : 1) +
                     size_t(o.faceCount) * sizeof(MeshFace) + size_t(o.texVertexCount) * sizeof(TexVertex) +
                     size_t(o.texFaceCount) * sizeof(TexFace);
        }
        bytes += size_t(s.materialCount) * sizeof(Material) + size_t(s.cameraCount) * sizeof(Camera) +
                 size_t(s.lightCount) * sizeof(Light);
        for (uint32_t k = 0; k < s.cameraCount && s.cameras; ++k)
            bytes += size_t(s.cameras[k].sampleCount) * sizeof(CameraKey);
        for (uint32_t k = 0; k < s.lightCount && s.lights; ++k)
            bytes += size_t(s.lights[k].sampleCount) * sizeof(LightKey);
    }
    for (uint32_t i = 0; i < d.particleSystems.count; ++i)
        bytes += sizeof(ParticleSystem) + size_t(d.particleSystems[i]->particleCount) * sizeof(Particle);
    bytes += size_t(d.layers.count) * sizeof(Layer2D);
    return bytes;
}

double Replay(const DemoState& configured, uint64_t frame, ReplayCache* cache, ReplayResult* result)
{
    auto start = std::chrono::steady_clock::now();
    *result = ReplayToFrame(demo, configured, frame, 60, cache);
    glFinish();
    return SecondsSince(start);
}

}  // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? atof(argv[1]) : 60.0;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    const std::string folder = StoplessSample();
    if (chdir(folder.c_str()) != 0) {
        fprintf(stderr, "bench_seek: cannot enter %s\n", folder.c_str());
        return 1;
    }
    Music::SetOutputDisabled(true);
    FrameClockStart(60);
    Demo::active = &demo;
    StartDemo(demo, true);
    DemoState configured;
    SaveDemoState(demo, &configured);
    const uint64_t frame = uint64_t(seconds * 60 + 0.5);

    std::vector<double> cold, warm, coldRatio, warmRatio;
    ReplayResult result;
    ReplayCache cache;
    for (int r = 0; r < rounds; ++r) {
        cache.Clear();
        cold.push_back(Replay(configured, frame, &cache, &result));
        const uint64_t coldDrawn = result.framesDrawn;
        warm.push_back(Replay(configured, frame, &cache, &result));
        coldRatio.push_back(cold.back() / seconds);
        warmRatio.push_back(warm.back() / seconds);
        if (r == 0)
            printf("replay to frame %llu: cold draws %llu blurred frames, warm %llu (from the picture kept at frame "
                   "%llu)\n",
                   (unsigned long long)result.frame, (unsigned long long)coldDrawn,
                   (unsigned long long)result.framesDrawn, (unsigned long long)result.keptFrom);
    }
    const Spread c = SpreadOf(cold), w = SpreadOf(warm);
    printf("seek to %.0f s of %s (window %u x %u), %d rounds:\n", seconds, folder.c_str(), demo.display->Width(),
           demo.display->Height(), rounds);
    printf("  cold: %.3f s best, %.3f s median (%.4f of real time)\n", c.min, c.median, c.median / seconds);
    printf("  warm: %.3f s best, %.3f s median (%.4f of real time)\n", w.min, w.median, w.median / seconds);

    const size_t stateBytes = DemoStateBytes(configured);
    const size_t dataBytes = ProductionDataBytes(demo);
    printf("configured state: %zu bytes; production data it stands beside: %zu bytes (%.4f); blur pictures kept: "
           "%zu bytes\n",
           stateBytes, dataBytes, double(stateBytes) / double(dataBytes), cache.Bytes());

    char note[128];
    snprintf(note, sizeof note, "sample without its stop, %.0f s, 800x600", seconds);
    PrintRatioRow("seek, cold: replay time / real time", coldRatio, note);
    PrintRatioRow("seek, warm: replay time / real time", warmRatio, note);
    PrintRatioRow("configured state / production data", {double(stateBytes) / double(dataBytes)}, "sample, bytes");

    demo.Shutdown();
    FrameClockStop();
    fs::remove_all(folder);
    return 0;
}
