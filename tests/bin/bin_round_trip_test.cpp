// An ASE scene loaded, written as BIN and loaded from it: the same scene,
// with the translucent group reversed and the vertex normals averaged from
// the faces; and the frames the two draw.
#include "bin/bin_test_scenes.h"
#include "render/render.h"
#include "render/render_scene.h"
#include "scene/scene_files.h"
#include "support/test_demo.h"

#include <gtest/gtest.h>

namespace {

const Vec3 C_CENTRE = {0, 20, 5}, D_CENTRE = {0, -20, 5};

// A textured opaque quad A, a folded untextured object B whose file gives
// every corner the normal (1, 0, 0), and two translucent quads C and D; a
// camera and a flared light, both with tracks.
AseScene FourObjects()
{
    AseScene s;
    s.background = {0.1f, 0.2f, 0.3f};
    AseMaterial checker;
    checker.name = "Checker";
    checker.maps.push_back({"checker.ppm", 0.5f, 0.25f, 2, 4});
    AseMaterial glass;
    glass.name = "Glass";
    glass.transparency = 0.5f;
    glass.selfIllum = 1;
    glass.diffuse = {0.2f, 0.9f, 0.4f};
    s.materials = {checker, glass};

    AseObject bent;
    bent.name = "B";
    bent.vertices = {{10, 0, 0}, {20, 0, 0}, {20, 10, 5}, {10, 10, 5}, {15, -10, 8}};
    bent.faces = {{0, 1, 2}, {0, 2, 3}, {0, 4, 1}};
    bent.oddVertexNormals = true;
    bent.vertexNormal = {1, 0, 0};
    s.objects = {Quad("A", {-30, 0, 0}, 8, 6, 0), bent, Quad("C", C_CENTRE, 5, 5, 1, false),
                 Quad("D", D_CENTRE, 7, 3, 1, false)};

    AseCamera camera;
    camera.position = {0, 0, 100};
    camera.target = {0, 0, 0};
    camera.track = {{0, 0, 100}, {10, 5, 90}, {20, 0, 80}};
    s.cameras = {camera};
    AseLight light;
    light.position = {0, 40, 60};
    light.colour = {1, 0.5f, 0.25f};
    light.flare = true;
    light.track = {{0, 40, 60}, {5, 30, 50}};
    s.lights = {light};
    return s;
}

void CopyFixture(const TempDir& dir, const char* name)
{
    dir.Write(name, ReadFileBytes(SourcePath(std::string("tests/fixtures/ase/") + name)));
}

// The average of the normals of the faces at each vertex (each face once per
// corner that names the vertex).
std::vector<Vec3> AveragedNormals(const GeomObject& o)
{
    std::vector<Vec3> sum(o.vertexCount, Vec3{0, 0, 0});
    std::vector<int> uses(o.vertexCount, 0);
    for (uint32_t f = 0; f < o.faceCount; ++f)
        for (int k = 0; k < 3; ++k) {
            uint32_t v = uint32_t(o.faces[f].vertexIndex[k]);
            for (int a = 0; a < 3; ++a)
                sum[v][a] += o.faces[f].normal[a];
            ++uses[v];
        }
    for (uint32_t v = 0; v < o.vertexCount; ++v)
        for (int a = 0; a < 3; ++a)
            sum[v][a] = uses[v] ? sum[v][a] / float(uses[v]) : o.vertices[v].normal[a];
    return sum;
}

// A folder with the scene's ASE file and the checker image, a Demo that
// loads it from ASE, writes it as BIN and loads that too.
struct LoadedBothWays {
    BoxRecorder boxes;
    TempDir dir{"binround"};
    TestDemo t;
    Scene* ase = nullptr;
    Scene* bin = nullptr;

    explicit LoadedBothWays(const AseScene& scene)
    {
        dir.Write("scene.ase", AseText(scene));
        CopyFixture(dir, "checker.ppm");
        InFolder in(dir.Path());
        t.demo.LoadAseScene("scene.ase", "ase");
        ase = t.demo.scenes[0];
        EXPECT_TRUE(WriteBinScene(*ase, "scene.bin", false));
        EXPECT_EQ(t.demo.LoadBinScene("scene.bin", "bin"), 2u);
        bin = t.demo.scenes[1];
    }
};

Frame DrawnFrame(Scene* s)
{
    PrepareWindow();
    s->Draw();
    return Frame::Read();
}

}  // namespace

TEST(BinRoundTrip, SameSceneTranslucentGroupReversedNormalsAveraged)
{
    LoadedBothWays both(FourObjects());
    Scene* a = both.ase;
    Scene* b = both.bin;
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->info.name, "bin");
    EXPECT_EQ(memcmp(&a->info.lastFrame, &b->info.lastFrame, 321 - 256), 0);
    EXPECT_FALSE(b->visible);
    EXPECT_TRUE(b->clearBackground);

    // Array order A, B, D, C in the ASE scene; read back A, B, C, D.
    ASSERT_EQ(a->objectCount, 4u);
    ASSERT_EQ(b->objectCount, 4u);
    EXPECT_STREQ(a->objects[2].name, "D");
    EXPECT_STREQ(a->objects[3].name, "C");
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(b->objects[2].center[k], C_CENTRE[k]);
        EXPECT_FLOAT_EQ(b->objects[3].center[k], D_CENTRE[k]);
    }
    const int from[4] = {0, 1, 3, 2};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const GeomObject& x = a->objects[from[i]];
        const GeomObject& y = b->objects[i];
        EXPECT_STREQ(y.name, "");  // names are not stored
        EXPECT_EQ(memcmp(x.center, y.center, sizeof x.center), 0);
        ASSERT_EQ(x.vertexCount, y.vertexCount);
        ASSERT_EQ(x.faceCount, y.faceCount);
        ASSERT_EQ(x.texVertexCount, y.texVertexCount);
        ASSERT_EQ(x.texFaceCount, y.texFaceCount);
        EXPECT_EQ(x.materialRef, y.materialRef);
        EXPECT_EQ(x.textured, y.textured);
        EXPECT_EQ(y.material, x.materialRef >= 0 ? &b->materials[x.materialRef] : nullptr);
        std::vector<Vec3> averaged = AveragedNormals(x);
        for (uint32_t v = 0; v < x.vertexCount; ++v) {
            EXPECT_EQ(memcmp(x.vertices[v].position, y.vertices[v].position, 12), 0) << v;
            EXPECT_EQ(memcmp(y.vertices[v].position, y.savedVertices[v].position, 12), 0) << v;
            EXPECT_EQ(x.vertices[v].faceUseCount, y.vertices[v].faceUseCount);
            EXPECT_EQ(y.vertices[v].faceNormalFill, y.vertices[v].faceUseCount);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(y.vertices[v].normal[k], averaged[v][k], 1e-6) << v;
        }
        for (uint32_t f = 0; f < x.faceCount; ++f) {
            EXPECT_EQ(memcmp(x.faces[f].vertexIndex, y.faces[f].vertexIndex, 12), 0);
            EXPECT_EQ(memcmp(x.faces[f].normal, y.faces[f].normal, 48), 0) << "face and corner normals";
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(y.faces[f].vertexPtr[k], &y.vertices[y.faces[f].vertexIndex[k]]);
        }
        for (uint32_t t = 0; t < x.texVertexCount; ++t)
            EXPECT_EQ(memcmp(&x.texVertices[t], &y.texVertices[t], sizeof(TexVertex)), 0);
        for (uint32_t t = 0; t < x.texFaceCount; ++t)
            EXPECT_EQ(memcmp(x.texFaces[t].vertexIndex, y.texFaces[t].vertexIndex, 12), 0);
    }
    // The folded object's file normals are not its averages: the BIN load replaced them.
    EXPECT_NEAR(a->objects[1].vertices[0].normal[0], 1.0f, 1e-6);
    EXPECT_LT(b->objects[1].vertices[0].normal[0], 0.5f);

    ASSERT_EQ(b->materialCount, 2u);
    for (uint32_t m = 0; m < 2; ++m) {
        const Material& x = a->materials[m];
        const Material& y = b->materials[m];
        EXPECT_STREQ(x.info.name, y.info.name);
        EXPECT_EQ(memcmp(&x.info.number, &y.info.number, 144 - 80), 0) << "number, colours, self-illumination";
        EXPECT_EQ(x.info.textureCount, y.info.textureCount);
        EXPECT_EQ(x.info.shininess, y.info.shininess);
        EXPECT_EQ(x.info.twoSided, y.info.twoSided);
    }
    const Texture& map = b->materials[0].maps[0];
    EXPECT_STREQ(map.fileName, "checker.ppm");
    EXPECT_EQ(map.uTiling, 2.0f);
    EXPECT_EQ(map.vTiling, 4.0f);
    EXPECT_EQ(map.uOffset, 0.5f);
    EXPECT_EQ(map.vOffset, -0.25f);
    EXPECT_TRUE(map.loaded);
    EXPECT_NE(map.glName, 0u);

    ASSERT_EQ(b->cameraCount, 1u);
    const Camera& cx = a->cameras[0];
    const Camera& cy = b->cameras[0];
    EXPECT_EQ(memcmp(&cx.key, &cy.key, 29), 0);
    ASSERT_EQ(cx.sampleCount, cy.sampleCount);
    EXPECT_EQ(cy.sampleCount, 5u);  // lastFrame + 1 slots, as the ASE reader made them
    for (uint32_t s = 0; s < cx.sampleCount; ++s)
        EXPECT_EQ(memcmp(&cx.samples[s], &cy.samples[s], 29), 0) << s;
    EXPECT_FLOAT_EQ(cy.samples[1].position[0], 10.0f);

    ASSERT_EQ(b->lightCount, 1u);
    const Light& lx = a->lights[0];
    const Light& ly = b->lights[0];
    EXPECT_EQ(memcmp(&lx.key, &ly.key, sizeof(LightKey)), 0);
    EXPECT_EQ(ly.hasFlare, 1);
    EXPECT_STREQ(ly.flareFile, "data\\texturas\\flare1.jpg");
    ASSERT_EQ(lx.sampleCount, ly.sampleCount);
    for (uint32_t s = 0; s < lx.sampleCount; ++s)
        EXPECT_EQ(memcmp(&lx.samples[s], &ly.samples[s], sizeof(LightKey)), 0) << s;
    EXPECT_FLOAT_EQ(ly.samples[1].position[1], 30.0f);
}

// The GL-free preparation writes the same bytes as a scene set up for drawing.
TEST(BinRoundTrip, PreparedWithoutGlWritesTheSameFile)
{
    LoadedBothWays both(FourObjects());
    InFolder in(both.dir.Path());
    Scene* read = ReadAseScene("scene.ase");
    PrepareSceneForWriting(*read);
    read->SetName("ase");
    EXPECT_TRUE(WriteBinScene(*read, "prepared.bin", false));
    ReleaseScene(read);
    std::string drawn = ReadFileBytes(both.dir.File("scene.bin"));
    EXPECT_GT(drawn.size(), 324u);
    EXPECT_EQ(ReadFileBytes(both.dir.File("prepared.bin")), drawn);
}

// With one translucent object the draw order is the same both ways, and so
// is every pixel.
TEST(BinRoundTrip, TexturedSceneDrawsTheSameFrame)
{
    AseScene scene = FourObjects();
    scene.objects = {Quad("A", {0, 0, 0}, 30, 20, 0), Quad("C", {10, 5, 10}, 15, 10, 1, false)};
    scene.cameras[0].track.clear();
    scene.lights[0].flare = false;  // its white square would cover the view
    LoadedBothWays both(scene);
    Frame fromAse = DrawnFrame(both.ase);
    Frame fromBin = DrawnFrame(both.bin);
    ASSERT_EQ(fromAse.rgba.size(), fromBin.rgba.size());
    EXPECT_TRUE(fromAse.rgba == fromBin.rgba);
    // What was compared is a picture: the checker's two colours and the glass over them.
    Pixel centre = fromBin.At(160, 120);
    Pixel background = fromBin.At(2, 2);
    ExpectPixel(background, 26, 51, 77, "background");
    int distinct = 0;
    std::vector<Pixel> seen;
    for (int y = 0; y < fromBin.height; y += 8)
        for (int x = 0; x < fromBin.width; x += 8) {
            Pixel p = fromBin.At(x, y);
            bool known = false;
            for (const Pixel& q : seen)
                known = known || (std::abs(p.r - q.r) < 8 && std::abs(p.g - q.g) < 8 && std::abs(p.b - q.b) < 8);
            if (!known) {
                seen.push_back(p);
                ++distinct;
            }
        }
    EXPECT_GE(distinct, 4) << "background, two checker colours, glass";
    EXPECT_FALSE(std::abs(centre.r - background.r) < 8 && std::abs(centre.g - background.g) < 8);
}

// An untextured lit quad whose file gives odd vertex normals: loaded from BIN
// it is shaded with the face normal, uniformly, since the light sits on its
// axis at the same distance from all four corners.
TEST(BinRoundTrip, UntexturedLitObjectShadedFromAveragedNormals)
{
    AseScene scene;
    AseMaterial grey;
    grey.name = "Grey";
    grey.ambient = {0.5f, 0.5f, 0.5f};
    scene.materials = {grey};
    AseObject quad = Quad("Q", {0, 0, 0}, 10, 10, 0, false);
    quad.oddVertexNormals = true;
    quad.vertexNormal = {1, 0, 0};
    scene.objects = {quad};
    AseCamera camera;
    camera.position = {0, 0, 100};
    camera.target = {0, 0, 0};
    scene.cameras = {camera};
    AseLight light;
    light.position = {0, 0, 100};
    scene.lights = {light};
    LoadedBothWays both(scene);

    // GL's lighting: global ambient 0.2 times the material's ambient, plus
    // its diffuse (the same colour) times the light's times N.L, with N the
    // face normal (0, 0, 1) and L towards (0, 0, 100) from a corner (+-10, +-10, 0).
    double nDotL = 100.0 / std::sqrt(100.0 * 100.0 + 10.0 * 10.0 + 10.0 * 10.0);
    int expected = int(std::lround(255.0 * (0.2 * 0.5 + 0.5 * 1.0 * nDotL)));
    Frame fromBin = DrawnFrame(both.bin);
    auto seen = [](Vec3 p) { return Project(p, {0, 0, 100}, {0, 0, 0}, 45.0f); };
    for (auto xy : {std::array<double, 2>{160, 120}, seen({-8, -8, 0}), seen({8, 8, 0}), seen({8, -8, 0})})
        ExpectPixel(fromBin.At(xy), expected, expected, expected, "BIN", 2);
    // Loaded from the ASE file the odd normals shade it otherwise.
    Frame fromAse = DrawnFrame(both.ase);
    EXPECT_GT(std::abs(fromAse.At(seen({8, 8, 0})).r - expected), 40);
}

TEST(BinLoad, FullRegistryRefusesTheCommand)
{
    BoxRecorder boxes;
    TestDemo t;
    for (uint32_t i = 0; i < MAX_SCENES; ++i)
        t.demo.scenes[i] = new Scene();
    t.demo.scenes.count = MAX_SCENES;
    Scene* last = t.demo.scenes[MAX_SCENES - 1];
    // The file is never opened: a missing scene file would end the program.
    testing::internal::CaptureStderr();
    uint32_t count = t.demo.LoadBinScene("no_such_scene.bin", "Extra");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count, uint32_t(MAX_SCENES));
    EXPECT_EQ(t.demo.scenes.count, uint32_t(MAX_SCENES));
    EXPECT_EQ(t.demo.scenes[MAX_SCENES - 1], last);
    EXPECT_EQ(t.demo.FindScene("Extra"), nullptr);
    EXPECT_NE(err.find("preconfig.txt:0: no room for more scenes (at most 100 from the configuration), line ignored: "
                       "ESCENA_BIN\n"),
              std::string::npos)
        << err;
}
