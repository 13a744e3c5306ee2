// LOAD ESCENA_ASE through a real preconfig.txt, and the set-up it runs:
// centring, material maps, material links, mesh preparation, saved shape
// and registration.
#include "core/demo.h"
#include "scene/scene.h"
#include "support/test_demo.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Reads the fixture from the source tree and writes its bytes under the same name in `dir`, so a
// scene or configuration can name it relative to that folder.
void CopyFixture(const TempDir& dir, const char* name)
{
    dir.Write(name, ReadFileBytes(SourcePath(std::string("tests/fixtures/ase/") + name)));
}

// Linear search with an exact, case-sensitive match. The result points into the scene's own array,
// so it is good only until the scene is unloaded; null when no object has the name.
GeomObject* ObjectNamed(Scene* scene, const char* name)
{
    for (uint32_t i = 0; i < scene->objectCount; ++i)
        if (strcmp(scene->objects[i].name, name) == 0)
            return &scene->objects[i];
    return nullptr;
}

// Compares each component within 1e-5. A failure is reported here and not at the call, so loops
// set a SCOPED_TRACE first.
void ExpectVec(const float* got, float x, float y, float z)
{
    EXPECT_NEAR(got[0], x, 1e-5);
    EXPECT_NEAR(got[1], y, 1e-5);
    EXPECT_NEAR(got[2], z, 1e-5);
}

// Each test's message boxes, folder and Demo.
class LoadAseScene : public ::testing::Test {
protected:
    // Members are destroyed in reverse order: the demo goes first, then the folder, and the
    // recorder last, so it outlives both.
    BoxRecorder boxes;
    TempDir dir{"aseload"};
    TestDemo t;

    // Runs `preconfig` in the folder, beside the two-object scene and its texture.
    void RunWithPairFixture(const std::string& preconfig)
    {
        CopyFixture(dir, "two_objects.ase");
        CopyFixture(dir, "checker.ppm");
        // Everything the configuration names has to be in the folder before RunConfigIn, because
        // the load happens during that run.
        dir.Write("preconfig.txt", preconfig);
        t.RunConfigIn(dir.Path());
    }
};

}  // namespace

TEST_F(LoadAseScene, ThroughPreconfigRegistersAFinishedHiddenScene)
{
    RunWithPairFixture("// one scene\nLOAD ESCENA_ASE two_objects.ase Pair\n");
    ASSERT_EQ(t.demo.scenes.count, 1u);
    Scene* scene = t.demo.scenes[0];
    ASSERT_NE(scene, nullptr);
    EXPECT_STREQ(scene->info.name, "Pair");
    // The scene was registered as "Pair", so the lookup ignores case.
    EXPECT_EQ(t.demo.FindScene("PAIR"), scene);
    EXPECT_FALSE(scene->visible);
    EXPECT_TRUE(scene->clearBackground);
    EXPECT_FALSE(scene->clockStarted);
    EXPECT_EQ(scene->currentCamera, 0u);
    EXPECT_FALSE(scene->info.fogEnabled);
    EXPECT_EQ(scene->display, t.demo.display);
    EXPECT_NEAR(scene->info.background[2], 0.6f, 1e-6);  // the header survives the name
    ASSERT_EQ(scene->objectCount, 2u);
    ASSERT_EQ(scene->materialCount, 1u);
    EXPECT_NE(scene->materials[0].maps[0].glName, 0u);

    // The quad spans x 10..30 and (stored y) 0..4: centred, in both arrays.
    GeomObject* quad = ObjectNamed(scene, "Quad");
    ASSERT_NE(quad, nullptr);
    ExpectVec(quad->center, 20, 2, 0);
    ASSERT_TRUE(quad->verticesSaved);
    // Corner 0 lies at (10, 0) in the file; less the centre (20, 2) that gives (-10, -2).
    const float x[] = {-10, 10, -10, 10}, y[] = {-2, -2, 2, 2};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ExpectVec(quad->vertices[i].position, x[i], y[i], 0);
        ExpectVec(quad->savedVertices[i].position, x[i], y[i], 0);
        ExpectVec(quad->vertices[i].normal, 0, 0, 1);  // as the file gave it
    }
    // The quad's two triangles share corners 0 and 3, hence 2 there, while corner 1 belongs to one
    // triangle. The fill count of 2 says that both faces have entered their normal at corner 3.
    EXPECT_EQ(quad->vertices[0].faceUseCount, 2u);
    EXPECT_EQ(quad->vertices[1].faceUseCount, 1u);
    EXPECT_EQ(quad->vertices[3].faceNormalFill, 2u);
    EXPECT_EQ(quad->material, &scene->materials[0]);
    EXPECT_TRUE(quad->textured);
    // u * 2 + 0.5 and v * 4 - 0.25 (the file's V offset is negated).
    EXPECT_FLOAT_EQ(quad->texVertices[3].tiledU, 2.5f);
    // At v = 1 this is 1 * 4 - 0.25 = 3.75. Corner 0 has u = v = 0, so only the offsets remain
    // there.
    EXPECT_FLOAT_EQ(quad->texVertices[3].tiledV, 3.75f);
    EXPECT_FLOAT_EQ(quad->texVertices[0].tiledU, 0.5f);
    EXPECT_FLOAT_EQ(quad->texVertices[0].tiledV, -0.25f);

    // The triangle has neither a material nor texture data.
    GeomObject* triangle = ObjectNamed(scene, "Triangle");
    ASSERT_NE(triangle, nullptr);
    ExpectVec(triangle->center, 0, 1, 0);
    EXPECT_FALSE(triangle->textured);
    EXPECT_EQ(triangle->vertices[2].faceUseCount, 1u);
}

TEST_F(LoadAseScene, TwoLoadsOfOneFileAreIndependent)
{
    RunWithPairFixture("LOAD ESCENA_ASE two_objects.ase First\nLOAD ESCENA_ASE two_objects.ase Second\n");
    ASSERT_EQ(t.demo.scenes.count, 2u);
    Scene* first = t.demo.FindScene("first");
    Scene* second = t.demo.FindScene("second");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    EXPECT_EQ(first, t.demo.scenes[0]);
    GeomObject* a = ObjectNamed(first, "Quad");
    GeomObject* b = ObjectNamed(second, "Quad");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a->vertices, b->vertices);
    // The link must lead into the second scene's own materials; a pointer into the first scene
    // would dangle once that one is unloaded.
    EXPECT_EQ(b->material, &second->materials[0]);

    // Deforming one leaves the other's shape alone.
    a->deformFlags = 0x020;
    a->deformFrequency = 100;
    a->Deform();
    EXPECT_NEAR(a->vertices[0].position[0], -10, 1e-5);  // normal x is 0
    // The flags are replaced, not added to, so this Deform runs with 0x080 alone. The quad's
    // normals are (0, 0, 1), which is why z shows the change.
    a->deformFlags = 0x080;
    a->Deform();
    EXPECT_NEAR(a->vertices[0].position[2], 100, 1e-4);
    EXPECT_NEAR(b->vertices[0].position[2], 0, 1e-6);
    // The saved shape is checked as well as the drawn one, since either could be shared by
    // mistake.
    EXPECT_NEAR(b->savedVertices[0].position[2], 0, 1e-6);
}

// Face 1 and texture face 0 of this fixture name elements that do not exist. The load must still
// register the scene, leave those corner pointers null and keep later passes over the mesh away
// from them.
TEST_F(LoadAseScene, IndicesOutsideTheirArraysOnATexturedObject)
{
    CopyFixture(dir, "bad_indices_textured.ase");
    CopyFixture(dir, "checker.ppm");
    {
        InFolder in(dir.Path());
        EXPECT_EQ(t.demo.LoadAseScene("bad_indices_textured.ase", "Broken"), 1u);
    }
    Scene* scene = t.demo.scenes[0];
    GeomObject* object = ObjectNamed(scene, "Broken");
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->textured);
    ASSERT_EQ(object->faceCount, 2u);
    ASSERT_EQ(object->texFaceCount, 2u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NE(object->faces[0].vertexPtr[k], nullptr);
        EXPECT_EQ(object->faces[1].vertexPtr[k], nullptr);  // names vertex 9 of 3
        EXPECT_EQ(object->texFaces[0].vertexPtr[k], nullptr);  // 7, 8, 9 of 3
        EXPECT_EQ(object->texFaces[1].vertexPtr[k], &object->texVertices[k]);
    }
    // The object has two faces but vertex 0 counts one: face 1 points at no vertex and so adds
    // nothing.
    EXPECT_EQ(object->vertices[0].faceUseCount, 1u);
    EXPECT_FLOAT_EQ(object->texVertices[1].tiledU, 1.0f);  // baked through texture face 1
    // Every effect, recomputed normals included, stays inside the arrays.
    object->deformFlags = 0x3ff;
    object->deformAmplitude = 10;
    object->deformFrequency = 3;
    // 0x3ff sets the ten low flag bits together. The second pass starts from the state the first
    // one left behind.
    for (int draw = 0; draw < 2; ++draw)
        object->Deform();
    // With no corner positions to work from, the normal of face 1 is the zero vector.
    ExpectVec(object->faces[1].normal, 0, 0, 0);
    // A division by a zero length while normals are rebuilt would show up here as a NaN or an
    // infinity.
    for (uint32_t i = 0; i < object->vertexCount; ++i)
        for (int a = 0; a < 3; ++a)
            EXPECT_TRUE(std::isfinite(object->vertices[i].position[a]) && std::isfinite(object->vertices[i].normal[a]));
}

TEST_F(LoadAseScene, FullRegistryRefusesTheCommand)
{
    // The slots are filled directly and the count is set by hand afterwards, so no scene file is
    // needed to reach the limit.
    for (uint32_t i = 0; i < MAX_SCENES; ++i)
        t.demo.scenes[i] = new Scene();
    t.demo.scenes.count = MAX_SCENES;
    Scene* last = t.demo.scenes[MAX_SCENES - 1];
    // The file is never opened: a missing scene file would end the program.
    testing::internal::CaptureStderr();
    uint32_t count = t.demo.LoadAseScene("no_such_scene.ase", "Extra");
    std::string err = testing::internal::GetCapturedStderr();
    // A refused load returns the unchanged count, so the number alone does not tell a caller that
    // the scene is missing.
    EXPECT_EQ(count, uint32_t(MAX_SCENES));
    EXPECT_EQ(t.demo.scenes.count, uint32_t(MAX_SCENES));
    EXPECT_EQ(t.demo.scenes[MAX_SCENES - 1], last);
    EXPECT_EQ(t.demo.FindScene("Extra"), nullptr);
    EXPECT_NE(err.find("preconfig.txt:0: no room for more scenes (at most 100 from the configuration), line ignored: "
                       "ESCENA_ASE\n"),
              std::string::npos)
        << err;
}

TEST(LoadTextures, LoadsTheCountedMapsOfEveryMaterial)
{
    // The result is dropped; the call is made for what it sets up, as the texture names checked
    // below need a current OpenGL context.
    TestDisplay();
    LogRecorder log;
    TempDir dir("maps");
    CopyFixture(dir, "checker.ppm");
    InFolder in(dir.Path());
    Scene scene;
    scene.InitMaterials(3);
    Material none, two, many;
    strcpy(none.maps[0].fileName, "checker.ppm");  // textureCount 0: not loaded
    two.info.textureCount = 2;
    strcpy(two.maps[0].fileName, "checker.ppm");
    strcpy(two.maps[1].fileName, "missing.ppm");
    many.info.textureCount = 7;  // more than a material holds
    strcpy(many.maps[0].fileName, "checker.ppm");
    strcpy(many.maps[1].fileName, "checker.ppm");
    // SetMaterial stores copies, so each local has to be complete by now, and the results are read
    // from scene.materials.
    scene.SetMaterial(0, none);
    scene.SetMaterial(1, two);
    scene.SetMaterial(2, many);
    scene.LoadTextures();
    // textureCount decides what is loaded, not whether a file name is present.
    EXPECT_EQ(scene.materials[0].maps[0].glName, 0u);
    EXPECT_FALSE(scene.materials[0].maps[0].loaded);
    EXPECT_NE(scene.materials[1].maps[0].glName, 0u);
    EXPECT_EQ(scene.materials[1].maps[1].glName, 0u);  // failed: logged, loading went on
    // A count of 7 must stop at the end of the maps array; both maps that exist are still loaded.
    EXPECT_NE(scene.materials[2].maps[0].glName, 0u);
    EXPECT_NE(scene.materials[2].maps[1].glName, 0u);
    // Unloading here keeps the destructor from finding a loaded scene and showing its warning box.
    scene.Unload();
}
