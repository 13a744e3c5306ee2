// Vertex arrays against immediate mode: two copies of one scene, loaded from
// the same file, drawn frame after frame, one through each path; every frame
// must be the same byte for byte. The scene holds every material path (lit,
// self-illuminated, one map, two maps, sphere maps, translucent two-sided, no
// material), an untextured object under a textured material that draws with
// the texture coordinates left current, deformations switched on and off,
// and indices outside their arrays.
#include "render/render.h"
#include "render_scene.h"
#include "support/test_demo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

// A grid of cols x rows vertices in the plane z = 0 around (cx, cy), with
// texture vertices and per-corner normals that lean a little, so lighting
// and sphere maps vary across it.
std::string Grid(const char* name, float cx, float cy, int materialRef, bool texture, bool brokenIndices)
{
    const int cols = 7, rows = 6;
    const int faces = 2 * (cols - 1) * (rows - 1);
    std::string s;
    char line[256];
    auto add = [&](const char* format, auto... args) {
        snprintf(line, sizeof line, format, args...);
        s += line;
    };
    add("*GEOMOBJECT {\n\t*NODE_NAME \"%s\"\n\t*MESH {\n", name);
    add("\t\t*MESH_NUMVERTEX %d\n\t\t*MESH_NUMFACES %d\n\t\t*MESH_VERTEX_LIST {\n", cols * rows, faces);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            add("\t\t\t*MESH_VERTEX %d\t%.4f\t%.4f\t%.4f\n", y * cols + x, cx + x * 2.0f - 6.0f,
                -0.3f * float((x * 7 + y * 3) % 5), cy + y * 2.0f - 5.0f);
    s += "\t\t}\n\t\t*MESH_FACE_LIST {\n";
    int f = 0;
    for (int y = 0; y + 1 < rows; ++y)
        for (int x = 0; x + 1 < cols; ++x) {
            int a = y * cols + x, b = a + 1, c = a + cols, d = c + 1;
            // The file's (x, y, z) is the scene's (x, z, -y): the grid stands
            // upright and these wind towards the camera.
            int bad = brokenIndices && f == 10 ? 999 : d;
            add("\t\t\t*MESH_FACE %d: A: %d B: %d C: %d AB: 1 BC: 1 CA: 0 *MESH_SMOOTHING 1 *MESH_MTLID 0\n", f++, a,
                b, bad);
            add("\t\t\t*MESH_FACE %d: A: %d B: %d C: %d AB: 1 BC: 1 CA: 0 *MESH_SMOOTHING 1 *MESH_MTLID 0\n", f++, a,
                d, c);
        }
    s += "\t\t}\n";
    if (texture) {
        add("\t\t*MESH_NUMTVERTEX %d\n\t\t*MESH_TVERTLIST {\n", cols * rows);
        for (int i = 0; i < cols * rows; ++i)
            add("\t\t\t*MESH_TVERT %d\t%.4f\t%.4f\t0.0000\n", i, float(i % cols) / (cols - 1),
                float(i / cols) / (rows - 1));
        // Broken: a few corners name texture vertices that do not exist, and
        // the last faces have no texture face at all.
        const int texFaces = brokenIndices ? faces - 6 : faces;
        add("\t\t}\n\t\t*MESH_NUMTVFACES %d\n\t\t*MESH_TFACELIST {\n", texFaces);
        f = 0;
        for (int y = 0; y + 1 < rows; ++y)
            for (int x = 0; x + 1 < cols; ++x) {
                int a = y * cols + x, b = a + 1, c = a + cols, d = c + 1;
                int far = brokenIndices && f % 7 == 3 ? 5000 : b;
                if (f < texFaces)
                    add("\t\t\t*MESH_TFACE %d\t%d\t%d\t%d\n", f, a, far, d);
                ++f;
                if (f < texFaces)
                    add("\t\t\t*MESH_TFACE %d\t%d\t%d\t%d\n", f, a, d, brokenIndices && f % 5 == 1 ? -4 : c);
                ++f;
            }
        s += "\t\t}\n";
    }
    s += "\t\t*MESH_NORMALS {\n";
    for (int i = 0; i < faces; ++i) {
        add("\t\t\t*MESH_FACENORMAL %d\t0.0000\t0.0000\t1.0000\n", i);
        for (int k = 0; k < 3; ++k)
            add("\t\t\t\t*MESH_VERTEXNORMAL 0\t%.4f\t-0.9500\t%.4f\n", 0.1f * float((i + k) % 4) - 0.15f,
                0.08f * float((i * 3 + k) % 5) - 0.16f);
    }
    s += "\t\t}\n\t}\n";
    if (materialRef >= 0)
        add("\t*MATERIAL_REF %d\n", materialRef);
    s += "}\n";
    return s;
}

std::string Map(const char* file, const char* type, float uTiling, float vTiling, float uOffset)
{
    char text[512];
    snprintf(text, sizeof text,
             "\t\t*MAP_DIFFUSE {\n\t\t\t*BITMAP \"%s\"\n\t\t\t*MAP_TYPE %s\n\t\t\t*UVW_U_OFFSET %.4f\n"
             "\t\t\t*UVW_U_TILING %.4f\n\t\t\t*UVW_V_TILING %.4f\n\t\t}\n",
             file, type, uOffset, uTiling, vTiling);
    return text;
}

std::string MaterialBlock(int number, const char* name, const char* colours, const std::string& extra)
{
    char head[256];
    snprintf(head, sizeof head, "\t*MATERIAL %d {\n\t\t*MATERIAL_NAME \"%s\"\n", number, name);
    return head + std::string(colours) + extra + "\t}\n";
}

std::string EveryPathScene()
{
    const char* warm =
        "\t\t*MATERIAL_AMBIENT 0.9000\t0.7000\t0.5000\n\t\t*MATERIAL_DIFFUSE 0.8000\t0.6000\t0.9000\n"
        "\t\t*MATERIAL_SPECULAR 0.5000\t0.5000\t0.5000\n\t\t*MATERIAL_SHINESTRENGTH 100.0000\n";
    std::string s = "*3DSMAX_ASCIIEXPORT\t200\n*SCENE {\n\t*SCENE_FRAMESPEED 30\n"
                    "\t*SCENE_BACKGROUND_STATIC 0.1000\t0.1500\t0.2000\n}\n*MATERIAL_LIST {\n\t*MATERIAL_COUNT 6\n";
    s += MaterialBlock(0, "Lit", warm, "");
    s += MaterialBlock(1, "OneMap", warm, Map("checker.ppm", "Screen", 2.0f, 3.0f, 0.25f));
    s += MaterialBlock(2, "TwoMaps", warm,
                       Map("checker.ppm", "Screen", 1.0f, 1.0f, 0.0f) + Map("ramp.ppm", "Screen", 3.0f, 0.5f, 0.0f));
    s += MaterialBlock(3, "Chrome", warm,
                       Map("ramp.ppm", "Spherical", 1.0f, 1.0f, 0.0f) + Map("checker.ppm", "Spherical", 2.0f, 2.0f, 0.0f));
    s += MaterialBlock(4, "Glass", warm,
                       "\t\t*MATERIAL_TWOSIDED\n\t\t*MATERIAL_TRANSPARENCY 0.4000\n" +
                           Map("checker.ppm", "Screen", 1.0f, 1.0f, 0.0f));
    s += MaterialBlock(5, "Glow", warm, "\t\t*MATERIAL_SELFILLUM 1.0000\n");
    s += "}\n";
    s += Grid("OneMap", -30, -12, 1, true, true);
    s += Grid("TwoMaps", -15, -12, 2, true, false);
    s += Grid("Chrome", 0, -12, 3, true, true);
    s += Grid("Bare", 15, -12, 1, false, false);  // textured material, no texture vertices
    s += Grid("Lit", 30, -12, 0, false, true);
    s += Grid("Glow", -22, 4, 5, false, false);
    s += Grid("Glass", -7, 4, 4, true, false);
    s += Grid("Plain", 8, 4, -1, false, false);   // no material
    s += Grid("Broken2", 23, 4, 2, true, true);
    s += "*CAMERAOBJECT {\n\t*NODE_NAME \"Cam\"\n\t*CAMERA_TYPE Target\n"
         "\t*NODE_TM {\n\t\t*NODE_NAME \"Cam\"\n\t\t*TM_POS 0.0000\t-70.0000\t10.0000\n\t}\n"
         "\t*NODE_TM {\n\t\t*NODE_NAME \"Cam.Target\"\n\t\t*TM_POS 0.0000\t0.0000\t0.0000\n\t}\n"
         "\t*CAMERA_SETTINGS {\n\t\t*CAMERA_FOV 1.0000\n\t}\n}\n";
    for (int l = 0; l < 2; ++l) {
        char light[512];
        snprintf(light, sizeof light,
                 "*LIGHTOBJECT {\n\t*NODE_NAME \"Omni%d\"\n\t*LIGHT_TYPE Omni\n\t*NODE_TM {\n\t\t*NODE_NAME "
                 "\"Omni%d\"\n\t\t*TM_POS %.4f\t-40.0000\t20.0000\n\t}\n\t*LIGHT_SETTINGS {\n\t\t*LIGHT_COLOR "
                 "%.4f\t0.9000\t%.4f\n\t}\n}\n",
                 l, l, l ? 30.0f : -30.0f, l ? 0.4f : 1.0f, l ? 1.0f : 0.6f);
        s += light;
    }
    return s;
}

// A 4 x 4 PPM of colour steps, the second texture.
std::string RampPpm()
{
    std::string s = "P3\n4 4\n255\n";
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            s += std::to_string(60 * x + 30) + " " + std::to_string(255 - 60 * y) + " " + std::to_string(40 * (x + y)) +
                 "\n";
    return s;
}

GeomObject* Named(Scene* scene, const char* name)
{
    for (uint32_t i = 0; i < scene->objectCount; ++i)
        if (std::string(scene->objects[i].name) == name)
            return &scene->objects[i];
    return nullptr;
}

void SetDeform(Scene* scene, const char* name, uint32_t flags)
{
    GeomObject* o = Named(scene, name);
    ASSERT_NE(o, nullptr) << name;
    o->deformFlags = flags;
    o->deformFrequency = 40.0;
    o->deformAmplitude = 0.8;
    o->deformOffset = 10.0;
    o->deformStep = 7.0;
}

Frame DrawWith(ObjectSubmission submission, Scene* scene)
{
    SetObjectSubmission(submission);
    PrepareWindow();
    scene->Draw();
    Frame f = Frame::Read();
    SetObjectSubmission(ObjectSubmission::VertexArrays);
    return f;
}

size_t DistinctColours(const Frame& f)
{
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < f.rgba.size(); i += 4)
        colours.insert(uint32_t(f.rgba[i]) << 16 | uint32_t(f.rgba[i + 1]) << 8 | f.rgba[i + 2]);
    return colours.size();
}

}  // namespace

TEST(ObjectSubmission, VertexArraysDrawTheFramesOfImmediateModeByteForByte)
{
    BoxRecorder boxes;
    TempDir dir("submission");
    dir.Write("every_path.ase", EveryPathScene());
    dir.Write("checker.ppm", ReadFileBytes(SourcePath("tests/fixtures/ase/checker.ppm")));
    dir.Write("ramp.ppm", RampPpm());
    TestDemo t;
    {
        InFolder in(dir.Path());
        ASSERT_EQ(t.demo.LoadAseScene("every_path.ase", "arrays"), 1u);
        ASSERT_EQ(t.demo.LoadAseScene("every_path.ase", "immediate"), 2u);
    }
    Scene* scenes[2] = {t.demo.scenes[0], t.demo.scenes[1]};
    ASSERT_EQ(scenes[0]->objectCount, 9u);
    ASSERT_TRUE(Named(scenes[0], "TwoMaps")->textured);
    ASSERT_FALSE(Named(scenes[0], "Bare")->textured);
    ASSERT_EQ(Named(scenes[0], "TwoMaps")->material->info.textureCount, 2u);

    // Frame by frame: deformations start, change and stop (a stopped one
    // keeps its last shape), so the arrays are refreshed, then left alone.
    struct Step {
        const char* object;
        uint32_t flags;
    };
    const std::vector<std::vector<Step>> steps = {
        {},
        {{"OneMap", 0x001}, {"Lit", 0x100}, {"Glass", 0x002}, {"Bare", 0x020}},
        {{"TwoMaps", 0x004 | 0x200}, {"Broken2", 0x3ff}},
        {{"Chrome", 0x008}, {"Plain", 0x010 | 0x100}},
        {{"OneMap", 0}, {"Lit", 0}},
        {},
        {{"Glow", 0x040 | 0x080}, {"TwoMaps", 0}},
        {},
    };
    Frame previous;
    for (size_t frame = 0; frame < steps.size(); ++frame) {
        for (const Step& step : steps[frame]) {
            for (Scene* s : scenes)
                SetDeform(s, step.object, step.flags);
        }
        Frame arrays = DrawWith(ObjectSubmission::VertexArrays, scenes[0]);
        Frame immediate = DrawWith(ObjectSubmission::Immediate, scenes[1]);
        ASSERT_EQ(arrays.rgba.size(), immediate.rgba.size());
        size_t differing = 0;
        for (size_t i = 0; i < arrays.rgba.size(); ++i)
            differing += arrays.rgba[i] != immediate.rgba[i] ? 1 : 0;
        EXPECT_EQ(differing, 0u) << "frame " << frame;
        // The frames show the objects, textures and lighting, and the
        // deformations move them.
        EXPECT_GT(DistinctColours(arrays), 200u) << "frame " << frame;
        if (frame > 0 && frame != 5 && frame != 7) {
            EXPECT_NE(arrays.rgba, previous.rgba) << "frame " << frame << " should have moved";
        }
        previous = std::move(arrays);
    }
}

TEST(ObjectSubmission, ArraysFollowMeshArraysCreatedAgain)
{
    BoxRecorder boxes;
    const Vec3 RED = {1, 0, 0};
    TestScene s({ShowsColour(RED)}, {Rectangle({0, 0, 0}, 10, 10, 0)}, {Front()});
    PrepareWindow();
    s->Draw();
    ExpectPixel(Frame::Read().At(Seen({8, 8, 0})), 255, 0, 0, "drawn from the first arrays");

    // Smaller vertices: the arrays built for the first draw no longer hold.
    GeomObject& o = s->Object(0);
    o.InitVertices(4);
    for (uint32_t i = 0; i < 4; ++i) {
        MeshVertex v;
        v.position[0] = i == 1 || i == 2 ? 4.0f : -4.0f;
        v.position[1] = i >= 2 ? 4.0f : -4.0f;
        v.normal[2] = 1;
        o.SetVertex(i, v);
    }
    PrepareWindow();
    s->Draw();
    Frame f = Frame::Read();
    ExpectPixel(f.At(Seen({2, 2, 0})), 255, 0, 0, "inside the new rectangle");
    ExpectPixel(f.At(Seen({8, 8, 0})), 0, 0, 0, "outside it");
}
