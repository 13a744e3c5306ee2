// Small hostile files that announce huge amounts of data, played by the real
// player under an address-space limit: the player goes on to the end of the
// timeline, and its peak memory stays within what the file may cost.
#include "bin/bin_test_scenes.h"
#include "particles/particle_system.h"
#include "particles/particle_writer.h"
#include "platform/read_budget.h"
#include "platform/texture.h"
#include "support/png_frame.h"
#include "support/production.h"
#include "support/sound_files.h"
#include "support/test_support.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

#if defined(TESMAR_SANITIZE)
// The sanitizer runtime reserves terabytes of address space and doubles
// every allocation: only the player going on is checked there.
const bool kMeasure = false;
#else
const bool kMeasure = true;
#endif

// What the allocator and the driver may add to a run besides what the data
// costs (page rounding, malloc's bookkeeping, a busier GL driver).
const size_t kSlackBytes = size_t(8) << 20;

struct PlayerRun {
    int status = -1;        // exit status; -1 killed at the timeout, -2 a signal
    size_t peakRss = 0;     // bytes, from the kernel's accounting of the child
    size_t peakVm = 0;      // bytes of address space, read while it ran
    std::string err;
};

// The value in kB of a "Name:  123 kB" line of /proc/PID/status, in bytes.
size_t StatusBytes(pid_t pid, const char* name)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    size_t n = strlen(name);
    while (std::getline(status, line))
        if (line.compare(0, n, name) == 0 && line.size() > n && line[n] == ':')
            return size_t(std::stoull(line.substr(n + 1))) * 1024;
    return 0;
}

// The player (or `program` with `arguments`) in `dir`, its address space
// limited to `limit` bytes (0: none).
PlayerRun Play(const std::string& dir, size_t limit, const std::string& program = PlayerPath(),
               const std::vector<std::string>& arguments = {})
{
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        int err = open(".err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int out = open("/dev/null", O_WRONLY);
        dup2(out, 1);
        dup2(err, 2);
        // One software rasteriser thread and one malloc arena keep the
        // address space the driver and the allocator reserve small and steady.
        setenv("LP_NUM_THREADS", "0", 1);
        setenv("MALLOC_ARENA_MAX", "1", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (limit) {
            rlimit r = {limit, limit};
            if (setrlimit(RLIMIT_AS, &r) != 0)
                _exit(126);
        }
        std::vector<char*> argv = {const_cast<char*>(program.c_str())};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    PlayerRun run;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    rusage usage = {};
    for (;;) {
        size_t vm = StatusBytes(pid, "VmPeak");
        if (vm > run.peakVm)
            run.peakVm = vm;
        pid_t r = wait4(pid, &status, WNOHANG, &usage);
        if (r == pid)
            break;
        if (std::chrono::steady_clock::now() >= end) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.status = status == -1 ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    run.peakRss = size_t(usage.ru_maxrss) * 1024;
    run.err = ReadFileBytes(dir + "/.err.txt");
    return run;
}

// A production showing the scene `ase` and stopping itself at 0.3 s, with
// `scriptLead` before its script lines.
void WriteHostileProduction(const TempDir& dir, const std::string& ase, const std::string& scriptLead = "")
{
    dir.Write("preconfig.txt", "LOAD DISPLAY 160 120 32 NO\r\nLOAD ESCENA_ASE data\\escenas\\hostil.ase hostil\r\n"
                               "LOAD SCRIPT data\\script.txt\r\n");
    dir.Write("data/escenas/hostil.ase", ase);
    dir.Write("data/script.txt", scriptLead + "0 SCENE hostil FX_SHOW\n0.3 DEMO d FX_STOP\n");
}

class Amplification : public ::testing::Test {
protected:
    // The same production around a small honest scene: what the player
    // costs before any data.
    static void SetUpTestSuite()
    {
        TempDir dir("baseline");
        WriteHostileProduction(dir, kQuadSceneAse);
        baseline = Play(dir.Path(), 0);
        ASSERT_EQ(baseline.status, 0) << baseline.err;
    }
    static PlayerRun baseline;

    // Plays the production in `dir` whose hostile file has `fileBytes`; the
    // address space is limited to the baseline's and twice what the file may
    // cost, so that a reader spending more than its allowance shows in the
    // peak, and one spending far more cannot take the machine with it.
    PlayerRun PlayWithin(const TempDir& dir, size_t fileBytes)
    {
        size_t allowance = ReadBudget(fileBytes).Total() + fileBytes;
        PlayerRun run = Play(dir.Path(), kMeasure ? baseline.peakVm + 2 * allowance + kSlackBytes : 0);
        EXPECT_EQ(run.status, 0) << "the player must go on to the end of the timeline\n" << run.err;
        printf("peak %zu MB of memory, %zu MB of address space (baseline %zu and %zu) for a file of %zu bytes\n",
               run.peakRss >> 20, run.peakVm >> 20, baseline.peakRss >> 20, baseline.peakVm >> 20, fileBytes);
        if (kMeasure) {
            EXPECT_LE(run.peakRss, baseline.peakRss + allowance + kSlackBytes)
                << "peak " << (run.peakRss >> 20) << " MB, baseline " << (baseline.peakRss >> 20) << " MB, file of "
                << fileBytes << " bytes";
        }
        return run;
    }
};

PlayerRun Amplification::baseline;

std::string CamerasWithAHugeLastFrame(int cameras)
{
    std::string text = "*SCENE {\n*SCENE_LASTFRAME 2147483646\n*SCENE_FRAMESPEED 30\n}\n";
    for (int i = 0; i < cameras; ++i)
        text += "*CAMERAOBJECT { *CONTROL_POS_TRACK }\n";
    return text;
}

TEST_F(Amplification, CamerasWithAHugeLastFrame)
{
    for (int cameras : {20, 40}) {
        SCOPED_TRACE(std::to_string(cameras) + " cameras");
        std::string ase = CamerasWithAHugeLastFrame(cameras);
        ASSERT_LT(ase.size(), 2000u);
        TempDir dir("cameras");
        WriteHostileProduction(dir, ase);
        PlayerRun run = PlayWithin(dir, ase.size());
        EXPECT_NE(run.err.find("hostil.ase: last frame 2147483646: every animation track cut to "), std::string::npos)
            << run.err;
    }
}

TEST_F(Amplification, ManyObjectsWithHugeCounts)
{
    std::string ase = "*SCENE {\n*SCENE_LASTFRAME 10\n}\n";
    while (ase.size() < 60000)
        ase += "*GEOMOBJECT {\n*NODE_NAME \"o\"\n*MESH {\n*MESH_NUMVERTEX 2000000000\n*MESH_NUMFACES 2000000000\n"
               "*MESH_NUMTVERTEX 2000000000\n*MESH_NUMTVFACES 2000000000\n}\n}\n";
    TempDir dir("objects");
    WriteHostileProduction(dir, ase);
    PlayerRun run = PlayWithin(dir, ase.size());
    EXPECT_NE(run.err.find("hostil.ase: *MESH_NUMVERTEX 2000000000 cut to "), std::string::npos) << run.err;
}

TEST_F(Amplification, AScriptOfBlankLines)
{
    std::string blank(size_t(2) << 20, '\n');
    TempDir dir("blank");
    WriteHostileProduction(dir, kQuadSceneAse, blank);
    PlayWithin(dir, blank.size());
}

// A scene of about 110 bytes a pair whose `pairs` camera and light tracks
// ask for the longest animation there is: it takes what the allowance holds
// beyond its reserve, so whatever the files after it make the player
// allocate they pay for with their own bytes.
std::string LongTracksAse(int pairs)
{
    std::string text = "*SCENE {\n*SCENE_LASTFRAME 1048575\n}\n";
    for (int i = 0; i < pairs; ++i)
        text += "*CAMERAOBJECT {\n*CAMERA_ANIMATION {\n}\n}\n*LIGHTOBJECT {\n*CONTROL_POS_TRACK {\n}\n}\n";
    return text;
}

// A production of several data files, captured at frame 0.
struct HostileProduction {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // path, contents; preconfig.txt among them
    std::vector<std::string> reads;  // the data files the configuration reads, each time it reads one
    const char* message;             // a line stderr must hold, or null
    const char* absent = nullptr;    // a line it must not hold
    const char* written = "shots/000000.png";
};

// The bytes of every file the production reads, a file read twice counted twice.
size_t ReadBytes(const HostileProduction& p)
{
    size_t bytes = 0;
    for (const std::string& read : p.reads)
        for (const auto& [path, contents] : p.files)
            bytes += path == read ? contents.size() : 0;
    return bytes;
}

std::string Repeated(const std::string& piece, size_t times)
{
    std::string text;
    text.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

const std::vector<std::string> kFirstFrame = {"--frame", "0", "--out", "shots"};

class ProductionAllowance : public ::testing::Test {
protected:
    // The capture of a production of the quad scene: the player before any data.
    static void SetUpTestSuite()
    {
        TempDir dir("allowance-baseline");
        WriteHostileProduction(dir, kQuadSceneAse);
        baseline = Play(dir.Path(), 0, ToolPath("tesmar-capture"), kFirstFrame);
        ASSERT_EQ(baseline.status, 0) << baseline.err;
    }
    static PlayerRun baseline;
};

PlayerRun ProductionAllowance::baseline;

// One allowance for the whole production: its floor once, and a share for
// each file read. Each production holds a file whose records would take far
// more than its share if the floor were granted per file, or its records
// were not all counted.
TEST_F(ProductionAllowance, EveryFileOfTheProductionTakesFromOneAllowance)
{
    const std::string script = "0 SCENE s0 FX_SHOW\n0.3 DEMO d FX_STOP\n";
    std::string thirty = "LOAD DISPLAY 160 120 32 NO\n";
    std::vector<std::string> thirtyReads;
    for (int i = 0; i < 30; ++i) {
        thirty += "LOAD ESCENA_ASE data\\escenas\\largo.ase s" + std::to_string(i) + "\n";
        thirtyReads.push_back("data/escenas/largo.ase");
    }
    thirty += "LOAD SCRIPT data\\script.txt\n";
    thirtyReads.push_back("data/script.txt");
    const std::string afterLongTracks = "LOAD DISPLAY 160 120 32 NO\nLOAD ESCENA_ASE data\\escenas\\largo.ase s0\n"
                                        "LOAD ESCENA_ASE data\\escenas\\hostil.ase s1\nLOAD SCRIPT data\\script.txt\n";
    // Lines that never fire before the FX_STOP at 0.3 s: each is an event
    // and its share of the sort's scratch.
    const std::string events = "0.3 DEMO d FX_STOP\n" + Repeated("9 DEMO e FX_STOP\n", 400000);
    // Each music file replaces the last, and its ring the last one's: ten
    // small files whose shares do not hold ten rings.
    TempDir sound("allowance-sound");
    ASSERT_TRUE(WriteSilence(sound.File("m.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 44100));
    const std::string flac = ReadFileBytes(sound.File("m.flac"));
    const std::string tenSounds = "LOAD DISPLAY 160 120 32 NO\nLOAD ESCENA_ASE data\\escenas\\largo.ase s0\n" +
                                  Repeated("LOAD SOUND data\\musica\\m.flac\n", 10) + "LOAD SCRIPT data\\script.txt\n";
    const HostileProduction cases[] = {
        {"30 scenes of long camera and light tracks",
         {{"preconfig.txt", thirty}, {"data/escenas/largo.ase", LongTracksAse(1)}, {"data/script.txt", script}},
         thirtyReads,
         "largo.ase: last frame 1048575: every animation track cut to "},
        {"long tracks, then an event script of 400 000 events",
         {{"preconfig.txt", afterLongTracks},
          {"data/escenas/largo.ase", LongTracksAse(1)},
          {"data/escenas/hostil.ase", kQuadSceneAse},
          {"data/script.txt", "0 SCENE s1 FX_SHOW\n" + events}},
         {"data/escenas/largo.ase", "data/escenas/hostil.ase", "data/script.txt"},
         nullptr},
        {"long tracks, then 200 000 empty objects",
         {{"preconfig.txt", afterLongTracks},
          {"data/escenas/largo.ase", LongTracksAse(1)},
          {"data/escenas/hostil.ase", Repeated("*GEOMOBJECT { }\n", 200000)},
          {"data/script.txt", script}},
         {"data/escenas/largo.ase", "data/escenas/hostil.ase", "data/script.txt"},
         "hostil.ase: 200000 *GEOMOBJECT sections, only the first "},
        {"long tracks, then ten music files",
         {{"preconfig.txt", tenSounds},
          {"data/escenas/largo.ase", LongTracksAse(1)},
          {"data/musica/m.flac", flac},
          {"data/script.txt", script}},
         {"data/escenas/largo.ase", "data/musica/m.flac", "data/musica/m.flac", "data/musica/m.flac", "data/musica/m.flac",
          "data/musica/m.flac", "data/musica/m.flac", "data/musica/m.flac", "data/musica/m.flac", "data/musica/m.flac",
          "data/musica/m.flac", "data/script.txt"},
         nullptr,
         "tesmar: music:",
         "shots/music.wav"},
    };
    for (const HostileProduction& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir("allowance");
        for (const auto& [path, contents] : c.files)
            dir.Write(path, contents);
        const size_t fileBytes = ReadBytes(c);
        ReadBudget budget;
        budget.AddFile(fileBytes);
        // What the files may cost, and the files themselves while they are read.
        const size_t allowance = budget.Total() + fileBytes;
        const size_t limit = kMeasure ? baseline.peakVm + 2 * allowance + kSlackBytes : 0;
        const PlayerRun run = Play(dir.Path(), limit, ToolPath("tesmar-capture"), kFirstFrame);
        EXPECT_EQ(run.status, 0) << "the production must play\n" << run.err;
        EXPECT_TRUE(std::filesystem::exists(dir.File("shots/000000.png"))) << run.err;
        EXPECT_TRUE(std::filesystem::exists(dir.File(c.written))) << c.written << "\n" << run.err;
        if (c.message) {
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        }
        if (c.absent) {
            EXPECT_EQ(run.err.find(c.absent), std::string::npos) << run.err;
        }
        printf("%s: peak %zu MB of memory, %zu MB of address space (baseline %zu and %zu), %zu bytes read, "
               "allowance %zu MB\n",
               c.what, run.peakRss >> 20, run.peakVm >> 20, baseline.peakRss >> 20, baseline.peakVm >> 20, fileBytes,
               allowance >> 20);
        if (kMeasure) {
            EXPECT_LE(run.peakRss, baseline.peakRss + allowance + kSlackBytes)
                << "peak " << (run.peakRss >> 20) << " MB, baseline " << (baseline.peakRss >> 20) << " MB, allowance "
                << (allowance >> 20) << " MB";
        }
    }
}

// The music is decoded a few seconds ahead of the position into a ring of a
// fixed size: an hour of it costs what a second costs, with or without a
// length in its header, and a header that claims hours sizes nothing.
TEST(AmplifiedMusic, AnHourOfMusicCostsWhatASecondCosts)
{
    const int rate = 44100;
    TempDir dir("music");
    dir.Write("preconfig.txt", "LOAD DISPLAY 160 120 32 NO\r\nLOAD SOUND data\\musica\\m.flac\r\n"
                               "LOAD SCRIPT data\\script.txt\r\n");
    dir.Write("data/script.txt", "0.3 DEMO d FX_STOP\n");  // on the music's clock: it must play
    const std::string music = dir.File("data/musica/m.flac");
    const int format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    ASSERT_TRUE(WriteSilence(music, format, rate, 2, rate));
    const PlayerRun second = Play(dir.Path(), 0);
    ASSERT_EQ(second.status, 0) << second.err;

    const std::string hour = dir.File("hour.flac");
    ASSERT_TRUE(WriteSilence(hour, format, rate, 2, int64_t(rate) * 3600));
    struct Case {
        const char* what;
        bool hour;
        int64_t claimed;  // the header's count; -1: as written
    };
    const Case cases[] = {
        {"an hour", true, -1},
        {"an hour without a length in its header", true, 0},
        {"ten seconds whose header claims 3 h 59 min", false, int64_t(rate) * (3 * 3600 + 59 * 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.hour) {
            std::filesystem::copy_file(hour, music, std::filesystem::copy_options::overwrite_existing);
        } else {
            ASSERT_TRUE(WriteSilence(music, format, rate, 2, int64_t(rate) * 10));
        }
        if (c.claimed >= 0) {
            ASSERT_TRUE(SetFlacTotalSamples(music, uint64_t(c.claimed)));
        }
        // Decoded whole, an hour would take 635 MB of address space.
        const PlayerRun run = Play(dir.Path(), kMeasure ? second.peakVm + (size_t(64) << 20) : 0);
        EXPECT_EQ(run.status, 0) << "the production must play on its music\n" << run.err;
        EXPECT_EQ(run.err.find("No se pudo cargar"), std::string::npos) << run.err;
        printf("%s: peak %zu MB of memory, %zu MB of address space (%zu and %zu for one second)\n", c.what,
               run.peakRss >> 20, run.peakVm >> 20, second.peakRss >> 20, second.peakVm >> 20);
        if (kMeasure) {
            EXPECT_LE(run.peakRss, second.peakRss + kSlackBytes)
                << "peak " << (run.peakRss >> 20) << " MB, " << (second.peakRss >> 20) << " MB for one second";
        }
    }
}

// Every flared light and every material naming one image shows the one
// texture made of it: a thousand of them, in an ASE or a BIN scene, cost
// their records, not an image each, and the frame is the frame of the same
// production with one of each.
TEST(AmplifiedImages, ManyLightsAndMaterialsNamingOneImageShareIt)
{
    const int side = 256;  // as a texture with its mipmaps, about 350 kB
    auto production = [&](TempDir& dir, int materials, int lights, bool bin) {
        dir.Write("preconfig.txt", std::string("LOAD DISPLAY 160 120 32 NO\n") +
                                       (bin ? "LOAD ESCENA_BIN data\\escenas\\s.bin s\n"
                                            : "LOAD ESCENA_ASE data\\escenas\\s.ase s\n") +
                                       "LOAD SCRIPT data\\script.txt\n");
        dir.Write("data/script.txt", "0 SCENE s FX_SHOW\n1 DEMO d FX_STOP\n");
        FIBITMAP* image = FreeImage_Allocate(side, side, 24);
        for (int y = 0; y < side; ++y) {
            BYTE* line = FreeImage_GetScanLine(image, y);
            for (int x = 0; x < side; ++x) {
                line[x * 3 + FI_RGBA_RED] = BYTE(x);
                line[x * 3 + FI_RGBA_GREEN] = BYTE(y);
                line[x * 3 + FI_RGBA_BLUE] = BYTE((x / 32 + y / 32) % 2 * 255);
            }
        }
        dir.Write("data/texturas/.keep", "");
        ASSERT_TRUE(FreeImage_Save(FIF_PNG, image, dir.File("data/texturas/flare1.jpg").c_str(), 0));
        FreeImage_Unload(image);
        AseScene scene;
        scene.lastFrame = 0;
        AseCamera camera;
        camera.position = {0, 0, 400};
        camera.target = {0, 0, 0};
        scene.cameras = {camera};
        // The quad shows material 0; the others name the image in other
        // spellings the path resolver finds it by.
        for (int m = 0; m < materials; ++m) {
            AseMaterial material;
            material.name = "m" + std::to_string(m);
            material.selfIllum = 1;
            material.twoSided = true;
            material.maps = {{m % 2 ? "DATA\\TEXTURAS\\FLARE1.JPG" : "data\\texturas\\flare1.jpg"}};
            scene.materials.push_back(material);
        }
        scene.objects = {Quad("q", {0, 0, 0}, 60, 40, 0)};
        // One flare in view; the others behind the camera, and black, so
        // that they light and draw nothing.
        AseLight seen;
        seen.position = {50, 20, 0};
        seen.flare = true;
        scene.lights = {seen};
        for (int l = 1; l < lights; ++l) {
            AseLight behind;
            behind.position = {float(l % 7), 0, 500};
            behind.colour = {0, 0, 0};
            behind.flare = true;
            scene.lights.push_back(behind);
        }
        dir.Write("data/escenas/s.ase", AseText(scene));
        if (bin) {
            std::string err;
            ASSERT_EQ(RunCommand("'" + ToolPath("tesmar-convert") + "' data/escenas/s.ase data/escenas/s.bin",
                                 dir.Path(), &err),
                      0)
                << err;
        }
    };
    struct Case {
        const char* what;
        int materials, lights;
        bool bin;
    };
    const Case cases[] = {
        {"300 materials and 300 flared lights in an ASE scene", 300, 300, false},
        {"1000 materials naming one image in an ASE scene", 1000, 1, false},
        {"1000 flared lights in a BIN scene", 1, 1000, true},
    };
    const std::vector<std::string> frame = {"--frame", "0.5", "--out", "shots"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir one("one-image");
        production(one, 1, 1, c.bin);
        const PlayerRun single = Play(one.Path(), 0, ToolPath("tesmar-capture"), frame);
        ASSERT_EQ(single.status, 0) << single.err;
        TempDir many("one-image-many");
        production(many, c.materials, c.lights, c.bin);
        const size_t fileBytes = ReadFileBytes(many.File(c.bin ? "data/escenas/s.bin" : "data/escenas/s.ase")).size();
        // The records of the extra materials and lights, and room for the
        // allocator: not one more image.
        const size_t records = size_t(c.materials) * sizeof(Material) + size_t(c.lights) * sizeof(Light);
        const size_t limit = kMeasure ? single.peakVm + records + (size_t(64) << 20) : 0;
        const PlayerRun run = Play(many.Path(), limit, ToolPath("tesmar-capture"), frame);
        ASSERT_EQ(run.status, 0) << run.err;
        printf("%s (%zu bytes): peak %zu MB of memory, %zu MB of address space (%zu and %zu for one)\n", c.what,
               fileBytes, run.peakRss >> 20, run.peakVm >> 20, single.peakRss >> 20, single.peakVm >> 20);
        if (kMeasure) {
            EXPECT_LE(run.peakRss, single.peakRss + records + kSlackBytes)
                << "peak " << (run.peakRss >> 20) << " MB, " << (single.peakRss >> 20) << " MB for one";
        }
        const Image a = LoadPng(one.File("shots/000030.png")), b = LoadPng(many.File("shots/000030.png"));
        ASSERT_EQ(a.width, 160);
        ASSERT_EQ(b.width, a.width);
        ASSERT_EQ(b.height, a.height);
        int textured = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                const Pixel p = a.At(x, y), q = b.At(x, y);
                ASSERT_TRUE(p.r == q.r && p.g == q.g && p.b == q.b) << "at " << x << "," << y;
                textured += p.b > 200 && p.r < 200 ? 1 : 0;
            }
        EXPECT_GT(textured, 100) << "the image shows";
    }
}

// Fifty particle systems read from one file naming ten images hold the ten
// images once: they cost their particles and records, not ten images each.
TEST(AmplifiedImages, ParticleSystemsNamingTheSameImagesShareThem)
{
    const int side = 256;
    auto production = [&](TempDir& dir, int systems) {
        // Ten particles at rest in front of the camera, one for each image.
        ParticleSystem system;
        system.Allocate(10, 4, 0);
        system.textureCount = 10;
        for (int i = 0; i < 10; ++i) {
            const std::string name = "data/texturas/p" + std::to_string(i) + ".png";
            FIBITMAP* image = FreeImage_Allocate(side, side, 24);
            for (int y = 0; y < side; ++y) {
                BYTE* line = FreeImage_GetScanLine(image, y);
                for (int x = 0; x < side; ++x) {
                    line[x * 3 + FI_RGBA_RED] = BYTE(x + i);
                    line[x * 3 + FI_RGBA_GREEN] = BYTE(y * i);
                    line[x * 3 + FI_RGBA_BLUE] = BYTE(25 * i);
                }
            }
            dir.Write(name, "");
            ASSERT_TRUE(FreeImage_Save(FIF_PNG, image, dir.File(name).c_str(), 0));
            FreeImage_Unload(image);
            snprintf(system.textureFiles[i], PARTICLE_NAME_FIELD, "%s",
                     (i % 2 ? "DATA\\TEXTURAS\\P" + std::to_string(i) + ".PNG" : name).c_str());
            Particle& p = system.particles[i];
            p.position[0] = p.start[0] = p.base[0] = float(i * 4 - 18);
            p.size = 2;
            p.brightness = 1;
            p.textureIndex = uint32_t(i);
        }
        std::string bytes, error;
        ASSERT_TRUE(EncodeParticleFile(system, &bytes, &error)) << error;
        dir.Write("data/particulas/p.bin", bytes);
        std::string config = "LOAD DISPLAY 160 120 32 NO\nLOAD ESCENA_ASE data\\escenas\\s.ase s\n";
        std::string script = "0 SCENE s FX_SHOW\n";
        for (int i = 0; i < systems; ++i) {
            const std::string name = "p" + std::to_string(i);
            config += "LOAD PARTICULAS data\\particulas\\p.bin " + name + "\nSET PARTICULAS " + name + " ESCENA s\n";
            script += "0 PARTICULAS " + name + " FX_SHOW\n";
        }
        dir.Write("preconfig.txt", config + "LOAD SCRIPT data\\script.txt\n");
        dir.Write("data/escenas/s.ase", kQuadSceneAse);
        dir.Write("data/script.txt", script + "1 DEMO d FX_STOP\n");
    };
    const std::vector<std::string> frame = {"--frame", "0.5", "--out", "shots"};
    TempDir one("particles-one");
    production(one, 1);
    const PlayerRun single = Play(one.Path(), 0, ToolPath("tesmar-capture"), frame);
    ASSERT_EQ(single.status, 0) << single.err;
    TempDir many("particles-many");
    production(many, 50);
    const size_t fileBytes = ReadFileBytes(many.File("data/particulas/p.bin")).size();
    // Each further system: its record, its particles and what its file
    // brings to the allowance; not one more image.
    const size_t records = 49 * (sizeof(ParticleSystem) + 10 * sizeof(Particle));
    const size_t limit = kMeasure ? single.peakVm + records + (size_t(64) << 20) : 0;
    const PlayerRun run = Play(many.Path(), limit, ToolPath("tesmar-capture"), frame);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(many.File("shots/000030.png"))) << run.err;
    EXPECT_EQ(run.err.find("p.bin"), std::string::npos) << "nothing of the file is refused\n" << run.err;
    printf("50 particle systems of 10 images (a file of %zu bytes): peak %zu MB of memory, %zu MB of address space "
           "(%zu and %zu for one)\n",
           fileBytes, run.peakRss >> 20, run.peakVm >> 20, single.peakRss >> 20, single.peakVm >> 20);
    if (kMeasure) {
        EXPECT_LE(run.peakRss, single.peakRss + records + kSlackBytes)
            << "peak " << (run.peakRss >> 20) << " MB, " << (single.peakRss >> 20) << " MB for one";
    }
}

}  // namespace
