// BIN files cut short, with impossible counts, or not BIN files at all:
// a clear message, a consistent partial scene, and the demo goes on.
#include "bin/bin_test_scenes.h"
#include "core/demo.h"
#include "render/render_scene.h"
#include "scene/bin_scene_file.h"
#include "scene/scene_files.h"
#include "support/test_demo.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Two materials (one with two maps), two objects, a camera and two lights
// with samples: every kind of record, written by the writer.
std::string ValidFile(const TempDir& dir)
{
    Scene s;
    s.InitMaterials(2);
    Material plain, mapped;
    mapped.info.textureCount = 2;
    strcpy(mapped.maps[0].fileName, "a.jpg");
    strcpy(mapped.maps[1].fileName, "b.jpg");
    plain.info.ambient[3] = 1;
    mapped.info.ambient[3] = 0.5f;
    s.SetMaterial(0, plain);
    s.SetMaterial(1, mapped);
    s.InitObjects(2);
    for (uint32_t k = 0; k < 2; ++k) {
        GeomObject o = Rectangle({float(k), 0, 0}, 5, 5, int32_t(k));
        o.InitTexVertices(4);
        o.InitTexFaces(2);
        for (uint32_t i = 0; i < 2; ++i) {
            TexFace t;
            for (int c = 0; c < 3; ++c)
                t.vertexIndex[c] = o.faces[i].vertexIndex[c];
            o.SetTexFace(i, t);
        }
        for (uint32_t i = 0; i < 4; ++i)
            o.vertices[i].faceUseCount = i == 0 || i == 2 ? 2 : 1;
        s.SetObject(k, o);
    }
    s.InitCameras(1);
    Camera c = Front();
    c.AllocSamples(3);
    s.SetCamera(0, c);
    s.InitLights(2);
    for (uint32_t i = 0; i < 2; ++i) {
        Light l;
        l.hasFlare = uint8_t(i);
        l.AllocSamples(2);
        s.SetLight(i, l);
    }
    EXPECT_TRUE(WriteBinScene(s, dir.File("valid.bin").c_str(), false));
    s.Unload();
    return ReadFileBytes(dir.File("valid.bin"));
}

// Every pointer valid or null, every count matching its array.
void ExpectConsistent(const Scene& s)
{
    auto vector = [](const void* array, uint32_t count, uint8_t ready, const char* what) {
        EXPECT_TRUE(ready || (!array && count == 0)) << what;
        EXPECT_EQ(array == nullptr, count == 0) << what;
    };
    vector(s.materials, s.materialCount, s.materialsReady, "materials");
    vector(s.objects, s.objectCount, s.objectsReady, "objects");
    vector(s.cameras, s.cameraCount, s.camerasReady, "cameras");
    vector(s.lights, s.lightCount, s.lightsReady, "lights");
    for (uint32_t m = 0; m < s.materialCount; ++m)
        EXPECT_LE(s.materials[m].info.textureCount, 2u);
    for (uint32_t k = 0; k < s.objectCount; ++k) {
        const GeomObject& o = s.objects[k];
        vector(o.vertices, o.vertexCount, o.verticesReady, "vertices");
        vector(o.faces, o.faceCount, o.facesReady, "faces");
        vector(o.texVertices, o.texVertexCount, o.texVerticesReady, "texture vertices");
        vector(o.texFaces, o.texFaceCount, o.texFacesReady, "texture faces");
        for (uint32_t f = 0; f < o.faceCount; ++f)
            for (const MeshVertex* v : o.faces[f].vertexPtr)
                EXPECT_TRUE(!v || (v >= o.vertices && v < o.vertices + o.vertexCount));
        for (uint32_t f = 0; f < o.texFaceCount; ++f)
            for (const TexVertex* v : o.texFaces[f].vertexPtr)
                EXPECT_TRUE(!v || (v >= o.texVertices && v < o.texVertices + o.texVertexCount));
        for (uint32_t v = 0; v < o.vertexCount; ++v)
            EXPECT_TRUE(o.vertices[v].faceUseCount == 0 || o.vertices[v].faceNormals || !o.verticesSaved);
    }
    for (uint32_t i = 0; i < s.cameraCount; ++i)
        EXPECT_EQ(s.cameras[i].samples == nullptr, s.cameras[i].sampleCount == 0);
    for (uint32_t i = 0; i < s.lightCount; ++i)
        EXPECT_EQ(s.lights[i].samples == nullptr, s.lights[i].sampleCount == 0);
}

struct DamagedCase {
    std::string what;
    std::string bytes;
};

// Loaded as LOAD ESCENA_BIN loads it, then drawn; returns stderr.
std::string LoadAndDraw(TestDemo& t, const TempDir& dir, const DamagedCase& c, Scene** loaded)
{
    dir.Write("damaged.bin", c.bytes);
    InFolder in(dir.Path());
    testing::internal::CaptureStderr();
    uint32_t before = t.demo.scenes.count;
    EXPECT_EQ(t.demo.LoadBinScene("damaged.bin", "broken"), before + 1);
    std::string err = testing::internal::GetCapturedStderr();
    *loaded = t.demo.scenes[before];
    PrepareWindow();
    (*loaded)->Draw();
    (*loaded)->Update();
    return err;
}

}  // namespace

TEST(BinDamage, TruncatedFilesGiveAMessageAndAConsistentPartialScene)
{
    BoxRecorder boxes;
    TempDir dir("bintrunc");
    const std::string valid = ValidFile(dir);
    // Header 324; material count at 324; material 0 at 328, material 1 at 488
    // with its maps at 648 and 920; objects at 1192.
    const size_t objects = 1192;
    ASSERT_EQ(U32At(valid, objects), 2u);
    ASSERT_EQ(U32At(valid, 324), 2u);
    const size_t cuts[] = {0, 1, 200, 323, 324, 326, 400, 700, 1000, objects + 2, objects + 10,
                           objects + 4 + 12 + 4 + 100, objects + 400, valid.size() - 200, valid.size() - 37,
                           valid.size() - 1};
    for (size_t cut : cuts) {
        SCOPED_TRACE(cut);
        ASSERT_LT(cut, valid.size());
        TestDemo t;
        Scene* s = nullptr;
        std::string err = LoadAndDraw(t, dir, {"cut", valid.substr(0, cut)}, &s);
        EXPECT_NE(err.find("\"damaged.bin\""), std::string::npos) << err;
        EXPECT_NE(err.find("damaged or is not a BIN scene"), std::string::npos) << err;
        EXPECT_STREQ(s->info.name, "broken");
        ExpectConsistent(*s);
        // What lies wholly before the cut is there.
        if (cut > objects) {
            EXPECT_EQ(s->materialCount, 2u);
        } else {
            EXPECT_FALSE(s->objectsReady);
        }
        // A count is taken only when the rest of the file can hold that many.
        EXPECT_EQ(s->materialsReady, cut >= 328 + 2 * 160);
    }
    // The whole file is complete and says nothing.
    TestDemo t;
    Scene* s = nullptr;
    EXPECT_EQ(LoadAndDraw(t, dir, {"whole", valid}, &s), "");
    EXPECT_EQ(s->objectCount, 2u);
    EXPECT_EQ(s->lightCount, 2u);
    ExpectConsistent(*s);
}

// Counts of 2^31 and 2^32 - 1 in every counted place: refused before
// anything is allocated for them.
TEST(BinDamage, ImpossibleCountsAllocateNothing)
{
    BoxRecorder boxes;
    TempDir dir("bincounts");
    const std::string valid = ValidFile(dir);
    const size_t objects = 1192;
    const size_t vertices = objects + 4 + 12;
    const size_t faces = vertices + 4 + 4 * 52;
    const size_t texVertices = faces + 4 + 2 * 72;
    const size_t texFaces = texVertices + 4 + 4 * 16;
    const size_t object1 = texFaces + 4 + 2 * 24 + 4;
    const size_t cameras = object1 + (object1 - (objects + 4));
    const size_t lights = cameras + 4 + 32 + 4 + 3 * 32;
    ASSERT_EQ(lights + 4 + 2 * (41 + 2 * 36), valid.size());
    struct Place {
        const char* what;
        size_t at;
    } places[] = {
        {"material count", 324},
        {"textureCount", 488 + 148},
        {"object count", objects},
        {"vertex count", vertices},
        {"face count", faces},
        {"texture-vertex count", texVertices},
        {"texture-face count", texFaces},
        {"second object's vertex count", object1 + 12},
        {"camera count", cameras},
        {"camera sample count", cameras + 4 + 32},
        {"light count", lights},
        {"light sample count", lights + 4 + 37},
    };
    for (const Place& p : places) {
        for (uint32_t count : {0x80000000u, 0xffffffffu}) {
            SCOPED_TRACE(std::string(p.what) + " " + std::to_string(count));
            std::string bytes = valid;
            PutU32At(bytes, p.at, count);
            TestDemo t;
            Scene* s = nullptr;
            std::string err = LoadAndDraw(t, dir, {p.what, bytes}, &s);
            EXPECT_NE(err.find("\"damaged.bin\""), std::string::npos) << err;
            EXPECT_NE(err.find(std::to_string(count)), std::string::npos) << err;
            ExpectConsistent(*s);
        }
    }
}

// Random bytes of every length up to a few kilobytes, and a text file.
TEST(BinDamage, ForeignFilesLoadWithoutHarm)
{
    BoxRecorder boxes;
    TempDir dir("binforeign");
    std::mt19937 random(12345);
    std::vector<DamagedCase> cases;
    for (int i = 0; i < 40; ++i) {
        std::string bytes(random() % 4000, '\0');
        for (char& c : bytes)
            c = char(random());
        // Small counts where the counts of a real file would be, now and then.
        if (i % 2 && bytes.size() > 340)
            for (size_t at = 324; at + 4 <= bytes.size(); at += 4 * (1 + random() % 16))
                PutU32At(bytes, at, random() % 4);
        cases.push_back({"random " + std::to_string(i), bytes});
    }
    cases.push_back({"ASE text", AseText(AseScene{})});
    cases.push_back({"empty", ""});
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestDemo t;
        Scene* s = nullptr;
        LoadAndDraw(t, dir, c, &s);
        ExpectConsistent(*s);
    }
}

// Through the player: a BIN file that cannot be opened ends the program
// with status 4; a damaged one is reported and the demo plays to its end.
TEST(BinDamage, PlayerEndsOnAMissingFileAndGoesOnWithADamagedOne)
{
    TempDir dir("binplayer");
    std::string valid = ValidFile(dir);
    dir.Write("data/escenas/cut.bin", valid.substr(0, 1000));
    dir.Write("data/script.txt", "0.0 SCENE cut FX_SHOW\n0.2 DEMO demo FX_STOP\n");
    dir.Write("preconfig.txt", "LOAD DISPLAY 160 120 32 NO\nLOAD ESCENA_BIN data\\escenas\\cut.bin cut\n"
                               "LOAD SCRIPT data\\script.txt\n");
    std::string err;
    EXPECT_EQ(RunCommand("'" + PlayerPath() + "'", dir.Path(), &err), 0) << err;
    EXPECT_NE(err.find("\"data\\escenas\\cut.bin\""), std::string::npos) << err;

    dir.Write("preconfig.txt", "LOAD DISPLAY 160 120 32 NO\nLOAD ESCENA_BIN data\\escenas\\none.bin gone\n"
                               "LOAD SCRIPT data\\script.txt\n");
    EXPECT_EQ(RunCommand("'" + PlayerPath() + "'", dir.Path(), &err), 4) << err;
    EXPECT_NE(err.find("cannot open the BIN scene \"data\\escenas\\none.bin\""), std::string::npos) << err;
}
