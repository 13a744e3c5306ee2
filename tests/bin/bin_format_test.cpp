// The BIN file's byte layout, against offsets counted by hand, and the
// reader giving back what the writer was given.
#include "bin/bin_test_scenes.h"
#include "scene/bin_scene_file.h"
#include "scene/scene_files.h"

#include <gtest/gtest.h>

namespace {

// One of everything, with values that differ from field to field.
void BuildHandScene(Scene& s)
{
    SceneInfo h;
    strcpy(h.name, "Hdr");
    h.lastFrame = 7;
    h.frameSpeed = 25;
    h.ticksPerFrame = 160;
    h.background[0] = 0.25f, h.background[1] = 0.5f, h.background[2] = 0.75f;
    h.ambient[0] = 0.1f, h.ambient[1] = 0.2f, h.ambient[2] = 0.3f;
    // The four fog floats become 1, 2, 3 and 4, so the layout test can recognise the first at
    // offset 292 and the last at 292 + 3 * 4 = 304.
    for (int k = 0; k < 4; ++k)
        h.fogColour[k] = float(k + 1);
    h.fogDensity = 0.5f;
    h.fogEnd = 700;
    h.fogStart = 150;
    h.fogEnabled = 1;
    s.SetInfo(h);

    s.InitMaterials(1);
    Material m;
    m.SetName("Mat");
    m.info.number = 5;
    for (int k = 0; k < 4; ++k) {
        m.info.ambient[k] = 0.1f * float(k + 1);
        m.info.diffuse[k] = 0.2f * float(k + 1);
        m.info.specular[k] = 0.05f * float(k + 1);
    }
    // The loop above left 0.4 in the alpha slot. Replacing it with 1 gives the fourth ambient
    // float a value that doesn't follow from its neighbours.
    m.info.ambient[3] = 1.0f;
    for (int k = 0; k < 3; ++k)
        m.info.selfIllum[k] = 0.7f;
    m.info.twoSided = 1;
    // This count is what decides how many 272-byte maps follow the material block in the file, so
    // only maps[0] is filled and written here.
    m.info.textureCount = 1;
    m.info.shininess = 100;
    m.info.blendMode = 3;
    strcpy(m.maps[0].fileName, "pic.jpg");
    m.maps[0].sphereMap = 1;
    m.maps[0].uTiling = 2, m.maps[0].vTiling = 3, m.maps[0].uOffset = 0.5f, m.maps[0].vOffset = -0.25f;
    s.SetMaterial(0, m);

    s.InitObjects(1);
    GeomObject o;
    o.center[0] = 1, o.center[1] = 2, o.center[2] = 3;
    o.InitVertices(3);
    for (uint32_t i = 0; i < 3; ++i) {
        MeshVertex v;
        for (int a = 0; a < 3; ++a) {
            // Vertex i holds 10 * i, 10 * i + 1 and 10 * i + 2, so vertex 1 is 10, 11, 12. A wrong
            // record stride would pick up a number belonging to another vertex or axis.
            v.position[a] = float(10 * i + a);
            v.normal[a] = a == 2 ? 1.0f : 0.0f;
        }
        v.faceUseCount = 1;
        // Non-zero on purpose: the writer stores this 1, but the reader is expected to hand back
        // 0, and a 0 here could not show the difference.
        v.faceNormalFill = 1;
        v.faceNormals = new float*[1]{nullptr};  // a pointer the file must not carry
        o.SetVertex(i, v);
    }
    o.InitFaces(1);
    MeshFace f;
    for (int k = 0; k < 3; ++k) {
        // The corners run 2, 1, 0 rather than 0, 1, 2, so an index can't be confused with its
        // corner number, and pointers rebuilt in plain corner order would fail the read-back test.
        f.vertexIndex[k] = 2 - k;
        // The address points into the object's own vertex array, so InitVertices has to come
        // before this. The file stores only zeros in these slots, and the reader has to derive the
        // pointers again from the indexes.
        f.vertexPtr[k] = o.VertexAddress(uint32_t(2 - k));
        for (int a = 0; a < 3; ++a)
            f.cornerNormal[k][a] = float(k * 3 + a) / 10;
    }
    f.normal[0] = 0.6f, f.normal[1] = 0.8f;
    o.SetFace(0, f);
    o.InitTexVertices(3);
    for (uint32_t i = 0; i < 3; ++i) {
        TexVertex t;
        // For i = 1 this gives u 0.25, v 0.75, tiledU 10 and tiledV -1. The four fields differ
        // within each record, so swapped or skipped floats show.
        t.u = float(i) / 4, t.v = 1 - float(i) / 4, t.tiledU = 9 + float(i), t.tiledV = -float(i);
        o.SetTexVertex(i, t);
    }
    o.InitTexFaces(1);
    TexFace tf;
    for (int k = 0; k < 3; ++k) {
        tf.vertexIndex[k] = k;
        tf.vertexPtr[k] = o.TexVertexAddress(uint32_t(k));
    }
    o.SetTexFace(0, tf);
    o.SetMaterialRef(0);
    s.SetObject(0, o);

    s.InitCameras(1);
    Camera c;
    CameraKey k;
    for (int a = 0; a < 3; ++a) {
        k.position[a] = float(a + 1);
        k.target[a] = -float(a + 1);
    }
    k.fieldOfView = 45;
    k.filled = 1;
    c.SetKey(k);
    c.AllocSamples(2);
    for (uint32_t i = 0; i < 2; ++i) {
        // Each sample starts as the key and then gets its own position x and field of view. Sample
        // 1 has 101 and 51 where the key has 1 and 45, which tells the key's record from the
        // samples'.
        CameraKey sample = k;
        sample.position[0] = 100 + float(i);
        sample.fieldOfView = 50 + float(i);
        c.SetSample(i, sample);
    }
    s.SetCamera(0, c);

    s.InitLights(1);
    Light l;
    LightKey lk;
    lk.lightNumber = 4;
    for (int a = 0; a < 4; ++a) {
        // The colour becomes 0, 0.25, 0.5, 0.75 and the position -5, 5, 15, 25, so both four-float
        // groups can be checked at either end.
        lk.colour[a] = 0.25f * float(a);
        lk.position[a] = float(a) * 10 - 5;
    }
    l.SetKey(lk);
    l.hasFlare = 1;
    l.AllocSamples(2);
    for (uint32_t i = 0; i < 2; ++i) {
        LightKey sample;
        sample.position[1] = 200 + float(i);
        l.SetSample(i, sample);
    }
    s.SetLight(0, l);
}

// Builds the hand scene, writes it to hand.bin and keeps the file's bytes. The folder lives as
// long as this object, so a test can read the file again or put altered copies beside it.
struct WrittenHandScene {
    TempDir dir{"binlayout"};
    Scene scene;
    std::string bytes;
    WrittenHandScene()
    {
        BuildHandScene(scene);
        // An ASSERT can't be used in a constructor because it returns from the function, so a
        // failed write is recorded and construction goes on. The size check in the layout test
        // then stops it before any offset is read.
        EXPECT_TRUE(WriteBinScene(scene, dir.File("hand.bin").c_str(), false));
        bytes = ReadFileBytes(dir.File("hand.bin"));
    }
    // Unloading in the destructor covers a test that leaves early through a failed ASSERT. The
    // body runs before the members are destroyed, so the scene is still whole.
    ~WrittenHandScene() { scene.Unload(); }
};

}  // namespace

TEST(BinFormat, RecordsSitAtTheirHandCountedOffsets)
{
    BoxRecorder boxes;
    WrittenHandScene w;
    const std::string& b = w.bytes;
    // 324 header + 4 + 160 material + 272 map + 4 + 12 centre + 4 + 3 * 52 + 4 + 72 + 4 + 3 * 16 + 4 + 24 + 4
    // material ref + 4 + 32 key + 4 + 2 * 32 + 4 + 36 key + 1 flare + 4 + 2 * 36
    ASSERT_EQ(b.size(), 1317u);

    // Header, 324 bytes.
    EXPECT_EQ(b.substr(0, 4), std::string("Hdr\0", 4));
    // The end offset is exclusive: byte 256 already belongs to lastFrame, which holds 7.
    EXPECT_TRUE(AllZero(b, 3, 256)) << "the name's tail and the padding byte";
    EXPECT_EQ(I32At(b, 256), 7);
    EXPECT_EQ(I32At(b, 260), 25);
    EXPECT_EQ(I32At(b, 264), 160);
    EXPECT_EQ(F32At(b, 268), 0.25f);
    EXPECT_EQ(F32At(b, 276), 0.75f);
    EXPECT_EQ(F32At(b, 280), 0.1f);
    EXPECT_EQ(F32At(b, 292), 1.0f);
    EXPECT_EQ(F32At(b, 304), 4.0f);
    EXPECT_EQ(F32At(b, 308), 0.5f);
    EXPECT_EQ(F32At(b, 312), 700.0f);
    EXPECT_EQ(F32At(b, 316), 150.0f);
    // The fog flag takes a single byte, and three zero bytes pad the header to 324, where the
    // material count starts.
    EXPECT_EQ(b[320], 1);
    EXPECT_TRUE(AllZero(b, 321, 324));

    // Materials: the count, then a 160-byte block and a 272-byte map.
    EXPECT_EQ(U32At(b, 324), 1u);
    const size_t mat = 328;
    EXPECT_EQ(b.substr(mat, 4), std::string("Mat\0", 4));
    EXPECT_TRUE(AllZero(b, mat + 3, mat + 80));
    EXPECT_EQ(I32At(b, mat + 80), 5);
    EXPECT_EQ(F32At(b, mat + 84), 0.1f);
    EXPECT_EQ(F32At(b, mat + 96), 1.0f);  // ambient alpha
    EXPECT_EQ(F32At(b, mat + 100), 0.2f);
    EXPECT_EQ(F32At(b, mat + 116), 0.05f);
    EXPECT_EQ(F32At(b, mat + 132), 0.7f);
    EXPECT_EQ(b[mat + 144], 1);
    EXPECT_TRUE(AllZero(b, mat + 145, mat + 148));
    EXPECT_EQ(U32At(b, mat + 148), 1u);
    EXPECT_EQ(F32At(b, mat + 152), 100.0f);
    EXPECT_EQ(I32At(b, mat + 156), 3);
    const size_t map = mat + 160;
    EXPECT_EQ(b.substr(map, 8), std::string("pic.jpg\0", 8));
    EXPECT_TRUE(AllZero(b, map + 7, map + 255));
    EXPECT_EQ(b[map + 255], 1);
    EXPECT_EQ(F32At(b, map + 256), 2.0f);
    EXPECT_EQ(F32At(b, map + 260), 3.0f);
    EXPECT_EQ(F32At(b, map + 264), 0.5f);
    EXPECT_EQ(F32At(b, map + 268), -0.25f);

    // Objects.
    const size_t objects = map + 272;
    EXPECT_EQ(objects, 760u);
    EXPECT_EQ(U32At(b, objects), 1u);
    EXPECT_EQ(F32At(b, objects + 4), 1.0f);
    EXPECT_EQ(F32At(b, objects + 12), 3.0f);
    EXPECT_EQ(U32At(b, objects + 16), 3u);
    // The 20 bytes are the object count (4), the centre (12) and the vertex count (4). The second
    // vertex therefore starts at 760 + 20 + 52 = 832.
    const size_t vertex1 = objects + 20 + 52;  // the second vertex record
    EXPECT_EQ(F32At(b, vertex1), 10.0f);
    EXPECT_EQ(F32At(b, vertex1 + 8), 12.0f);
    EXPECT_EQ(F32At(b, vertex1 + 12), 0.0f);  // reserved 0, 0, 0, 1
    EXPECT_EQ(F32At(b, vertex1 + 24), 1.0f);
    EXPECT_EQ(F32At(b, vertex1 + 36), 1.0f);  // normal z
    EXPECT_EQ(U32At(b, vertex1 + 40), 1u);
    EXPECT_EQ(U32At(b, vertex1 + 44), 1u);
    EXPECT_TRUE(AllZero(b, vertex1 + 48, vertex1 + 52)) << "the list's slot";
    const size_t faces = objects + 20 + 3 * 52;
    EXPECT_EQ(U32At(b, faces), 1u);
    EXPECT_EQ(I32At(b, faces + 4), 2);
    EXPECT_EQ(I32At(b, faces + 12), 0);
    // Three slots of 4 bytes each, whatever the size of a pointer in the running program. The
    // record's size in the file must not follow the size of the struct in memory.
    EXPECT_TRUE(AllZero(b, faces + 16, faces + 28)) << "the corners' slots";
    EXPECT_EQ(F32At(b, faces + 28), 0.6f);
    EXPECT_EQ(F32At(b, faces + 32), 0.8f);
    EXPECT_EQ(F32At(b, faces + 40), 0.0f);   // corner 0, x
    EXPECT_EQ(F32At(b, faces + 72), 0.8f);   // corner 2, y: (2 * 3 + 2) / 10
    const size_t texVertices = faces + 4 + 72;
    EXPECT_EQ(U32At(b, texVertices), 3u);
    EXPECT_EQ(F32At(b, texVertices + 4 + 16), 0.25f);      // second u
    EXPECT_EQ(F32At(b, texVertices + 4 + 16 + 8), 10.0f);  // its tiledU
    // The 48 bytes are three texture vertices of four floats. With the count before them, the
    // texture faces start at 1012 + 4 + 48 = 1064.
    const size_t texFaces = texVertices + 4 + 48;
    EXPECT_EQ(U32At(b, texFaces), 1u);
    EXPECT_EQ(I32At(b, texFaces + 12), 2);
    EXPECT_TRUE(AllZero(b, texFaces + 16, texFaces + 28));
    EXPECT_EQ(I32At(b, texFaces + 28), 0);  // material reference

    // Cameras: a 32-byte key, the count, 32-byte samples.
    const size_t cameras = texFaces + 4 + 24 + 4;
    EXPECT_EQ(cameras, 1096u);
    EXPECT_EQ(U32At(b, cameras), 1u);
    EXPECT_EQ(F32At(b, cameras + 4), 1.0f);
    EXPECT_EQ(F32At(b, cameras + 4 + 12), -1.0f);
    EXPECT_EQ(F32At(b, cameras + 4 + 24), 45.0f);
    EXPECT_EQ(b[cameras + 4 + 28], 1);
    EXPECT_TRUE(AllZero(b, cameras + 4 + 29, cameras + 4 + 32));
    EXPECT_EQ(U32At(b, cameras + 36), 2u);
    // The 40 bytes are the camera count, the 32-byte key and the sample count. Another 32 skips
    // sample 0.
    EXPECT_EQ(F32At(b, cameras + 40 + 32), 101.0f);       // sample 1 position x
    EXPECT_EQ(F32At(b, cameras + 40 + 32 + 24), 51.0f);   // its field of view

    // Lights: a 36-byte key, the flare byte, then the count, unaligned.
    const size_t lights = cameras + 4 + 32 + 4 + 64;
    EXPECT_EQ(lights, 1200u);
    EXPECT_EQ(U32At(b, lights), 1u);
    const size_t key = lights + 4;
    EXPECT_EQ(I32At(b, key), 4);
    EXPECT_EQ(F32At(b, key + 4 + 12), 0.75f);  // colour alpha
    EXPECT_EQ(F32At(b, key + 20), -5.0f);
    EXPECT_EQ(F32At(b, key + 32), 25.0f);  // position w
    EXPECT_EQ(b[key + 36], 1);
    // The flare flag has no padding after it, so this count sits at 1204 + 37 = 1241, which is not
    // a multiple of four.
    EXPECT_EQ(U32At(b, key + 37), 2u);
    // This is offset 1204 + 41 + 36 + 24 = 1305. The sample that holds it runs from 1281 to 1317,
    // exactly the end of the file.
    EXPECT_EQ(F32At(b, key + 41 + 36 + 24), 201.0f);  // sample 1: number 4, colour 16, then position y
}

TEST(BinFormat, ReadBackGivesWhatWasWritten)
{
    BoxRecorder boxes;
    WrittenHandScene w;
    Scene r;
    BinSceneFile file;
    ASSERT_EQ(file.Read(w.dir.File("hand.bin").c_str(), &r), BinReadResult::Complete);
    const Scene& s = w.scene;
    // The 65 bytes run from lastFrame up to and including the one-byte fog flag. The padding
    // behind the flag is left out, since its content in memory carries no meaning.
    EXPECT_EQ(memcmp(&r.info.lastFrame, &s.info.lastFrame, 321 - 256), 0) << "header after the name";
    EXPECT_STREQ(r.info.name, "Hdr");

    ASSERT_EQ(r.materialCount, 1u);
    const Material& m = r.materials[0];
    EXPECT_STREQ(m.info.name, "Mat");
    EXPECT_EQ(m.info.number, 5);
    // 60 bytes are fifteen floats: four each of ambient, diffuse and specular, then three of
    // self-illumination. The comparison relies on them lying next to each other in the struct.
    EXPECT_EQ(memcmp(m.info.ambient, s.materials[0].info.ambient, 60), 0) << "colours and self-illumination";
    EXPECT_EQ(m.info.twoSided, 1);
    EXPECT_EQ(m.info.textureCount, 1u);
    EXPECT_EQ(m.info.shininess, 100.0f);
    EXPECT_EQ(m.info.blendMode, 3);
    EXPECT_STREQ(m.maps[0].fileName, "pic.jpg");
    EXPECT_EQ(m.maps[0].sphereMap, 1);
    EXPECT_EQ(m.maps[0].uTiling, 2.0f);
    EXPECT_EQ(m.maps[0].vOffset, -0.25f);
    // Reading fills in the map's description only. No image is loaded and no GL texture is made at
    // this stage, so both fields must still be zero.
    EXPECT_EQ(m.maps[0].loaded, 0);
    EXPECT_EQ(m.maps[0].glName, 0u);

    ASSERT_TRUE(r.objectsReady);
    ASSERT_EQ(r.objectCount, 1u);
    const GeomObject& o = r.objects[0];
    EXPECT_EQ(o.center[2], 3.0f);
    ASSERT_EQ(o.vertexCount, 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        // 40 bytes cover the position (12), the reserved floats (16) and the normal (12), and stop
        // before the use count. The normals must match bit for bit, so Read itself may not
        // recompute them.
        EXPECT_EQ(memcmp(o.vertices[i].position, s.objects[0].vertices[i].position, 40), 0) << i;
        EXPECT_EQ(o.vertices[i].faceUseCount, 1u);
        // The file holds 1 here, yet the reader must start the fill count at 0, in step with the
        // null list: no face normals have been gathered for this vertex yet.
        EXPECT_EQ(o.vertices[i].faceNormalFill, 0u);
        EXPECT_EQ(o.vertices[i].faceNormals, nullptr);
    }
    ASSERT_EQ(o.faceCount, 1u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(o.faces[0].vertexIndex[k], 2 - k);
        // The expected address lies in the array of the scene just read. Matching the written
        // scene's pointers would mean that memory addresses had travelled through the file.
        EXPECT_EQ(o.faces[0].vertexPtr[k], &o.vertices[2 - k]);
        EXPECT_EQ(o.texFaces[0].vertexPtr[k], &o.texVertices[k]);
    }
    EXPECT_EQ(memcmp(o.faces[0].normal, s.objects[0].faces[0].normal, 48), 0);
    ASSERT_EQ(o.texVertexCount, 3u);
    EXPECT_EQ(o.texVertices[2].tiledU, 11.0f);
    EXPECT_EQ(o.materialRef, 0);

    ASSERT_EQ(r.cameraCount, 1u);
    // 29 bytes are the seven floats of position, target and field of view plus the filled flag,
    // without the three padding bytes. The light key further down has no padding, so there the
    // whole struct is compared.
    EXPECT_EQ(memcmp(&r.cameras[0].key, &s.cameras[0].key, 29), 0);
    ASSERT_EQ(r.cameras[0].sampleCount, 2u);
    EXPECT_EQ(r.cameras[0].samples[1].position[0], 101.0f);
    EXPECT_EQ(r.cameras[0].samples[1].fieldOfView, 51.0f);

    ASSERT_EQ(r.lightCount, 1u);
    EXPECT_EQ(memcmp(&r.lights[0].key, &s.lights[0].key, sizeof(LightKey)), 0);
    EXPECT_EQ(r.lights[0].hasFlare, 1);
    ASSERT_EQ(r.lights[0].sampleCount, 2u);
    EXPECT_EQ(r.lights[0].samples[1].position[1], 201.0f);
    // The file has no place for the flare's texture or its file name, only for the flag, so both
    // must come back in their empty state.
    EXPECT_EQ(r.lights[0].flareTexture, 0u);
    EXPECT_STREQ(r.lights[0].flareFile, "");
    r.Unload();
}

// No cameras, no objects: counts of 0. The camera vector comes back ready and
// empty; the object vector is not created at all.
TEST(BinFormat, EmptyVectors)
{
    BoxRecorder boxes;
    TempDir dir("binempty");
    Scene s;
    s.InitMaterials(0);
    s.InitCameras(0);
    s.InitLights(0);
    ASSERT_TRUE(WriteBinScene(s, dir.File("empty.bin").c_str(), false));
    std::string b = ReadFileBytes(dir.File("empty.bin"));
    // The four counts make 340 bytes in all. InitObjects was never called on this scene, and the
    // writer still has to put down a 0 for the objects, or the cameras' count would be read in its
    // place.
    ASSERT_EQ(b.size(), 324u + 4 * 4);
    for (size_t at = 324; at < b.size(); at += 4)
        EXPECT_EQ(U32At(b, at), 0u) << at;

    Scene r;
    ASSERT_EQ(BinSceneFile().Read(dir.File("empty.bin").c_str(), &r), BinReadResult::Complete);
    EXPECT_TRUE(r.camerasReady);
    EXPECT_EQ(r.cameraCount, 0u);
    EXPECT_TRUE(r.materialsReady);
    EXPECT_TRUE(r.lightsReady);
    EXPECT_FALSE(r.objectsReady);
    EXPECT_EQ(r.objects, nullptr);
    // Unload has to succeed even though the object vector was never created.
    EXPECT_TRUE(r.Unload());
    s.Unload();
}

// A material entry with three maps: two are kept, the third is passed over
// and everything after it still reads.
TEST(BinFormat, MaterialWithMoreThanTwoMapsKeepsTwo)
{
    BoxRecorder boxes;
    WrittenHandScene w;
    std::string b = w.bytes;
    const size_t mat = 328, map = mat + 160;
    // Overwrites the four bytes of the map count in place, so nothing moves and the offsets
    // computed above still hold for the insertion below.
    PutU32At(b, mat + 148, 3);
    std::string second = b.substr(map, 272), third = b.substr(map, 272);
    // The explicit lengths keep the terminating zero in the strings, and as many bytes go in as
    // come out, so each map stays 272 bytes long.
    second.replace(0, 8, std::string("two.jpg\0", 8));
    third.replace(0, 10, std::string("three.jpg\0", 10));
    // The new maps go in at 488 + 272 = 760, where the object count was, and push the rest of the
    // file 544 bytes further on.
    b.insert(map + 272, second + third);
    w.dir.Write("three.bin", b);

    Scene r;
    ASSERT_EQ(BinSceneFile().Read(w.dir.File("three.bin").c_str(), &r), BinReadResult::Complete);
    ASSERT_EQ(r.materialCount, 1u);
    EXPECT_EQ(r.materials[0].info.textureCount, 2u);
    EXPECT_STREQ(r.materials[0].maps[0].fileName, "pic.jpg");
    EXPECT_STREQ(r.materials[0].maps[1].fileName, "two.jpg");
    ASSERT_EQ(r.objectCount, 1u);
    // A reader that stopped after two maps without skipping the third would take the first letters
    // of three.jpg for the object count. These checks, down to the last light sample, show that it
    // resumed at the right byte.
    EXPECT_EQ(r.objects[0].vertexCount, 3u);
    EXPECT_EQ(r.objects[0].center[1], 2.0f);
    ASSERT_EQ(r.lightCount, 1u);
    EXPECT_EQ(r.lights[0].samples[1].position[1], 201.0f);
    EXPECT_TRUE(boxes.Boxes().empty());

    // Written again, the material holds the two maps it has.
    ASSERT_TRUE(WriteBinScene(r, w.dir.File("again.bin").c_str(), false));
    std::string again = ReadFileBytes(w.dir.File("again.bin"));
    EXPECT_EQ(U32At(again, mat + 148), 2u);
    // 1317 + 272 = 1589 bytes: one map more than the hand scene's file, not two.
    EXPECT_EQ(again.size(), w.bytes.size() + 272);
    r.Unload();
}

// A map's image name has a 255-byte field of its own, much wider than the
// 80 bytes of a material's name: names of 80 characters and more are written
// whole and read back whole, up to a name of 255 that fills the field with no
// terminator. The second map's field starts 272 bytes after the first's.
TEST(BinFormat, MapNamesOfEightyCharactersAndMore)
{
    BoxRecorder boxes;
    // The lengths surround the 80 bytes of a material's name and go up to the limit of the map
    // field: 254 leaves room for one terminator and 255 leaves none.
    for (size_t length : {79, 80, 81, 127, 200, 254, 255}) {
        SCOPED_TRACE("a name of " + std::to_string(length) + " characters");
        std::string name;
        for (size_t i = 0; i < length; ++i)
            name += char('a' + i % 26);  // a cut anywhere shows
        TempDir dir("binmapname");
        Scene s;
        s.SetInfo(SceneInfo());
        s.InitMaterials(1);
        Material m;
        m.SetName("Largo");
        m.info.textureCount = 2;
        // Copied without a terminator. Shorter names end at the zeros a new Material already has
        // in this field, which the check on the written bytes depends on.
        memcpy(m.maps[0].fileName, name.data(), name.size());
        // This flag is the byte right after the name field in the file, so a non-zero value shows
        // whether a name of 255 characters, or its terminator, spilled over it.
        m.maps[0].sphereMap = 1;
        strcpy(m.maps[1].fileName, "segunda.jpg");
        m.maps[1].uTiling = 4;
        s.SetMaterial(0, m);
        s.InitObjects(0);
        s.InitCameras(0);
        s.InitLights(0);
        ASSERT_TRUE(WriteBinScene(s, dir.File("largo.bin").c_str(), false));
        s.Unload();

        const std::string b = ReadFileBytes(dir.File("largo.bin"));
        const size_t map = 324 + 4 + 160, second = map + 272;
        // Stops here if the file is too short, because substr throws for a start beyond the end of
        // the string and the reads below assume that both maps are there.
        ASSERT_GE(b.size(), second + 272);
        EXPECT_EQ(b.substr(map, length), name);
        // For a name of 255 characters the range is empty, since both ends are map + 255.
        EXPECT_TRUE(AllZero(b, map + length, map + 255)) << "the bytes after the name";
        EXPECT_EQ(b[map + 255], 1) << "the sphere-map flag after the 255-byte field";
        EXPECT_EQ(b.substr(second, 12), std::string("segunda.jpg\0", 12));
        EXPECT_EQ(F32At(b, second + 256), 4.0f);

        Scene r;
        BinSceneFile file;
        ASSERT_EQ(file.Read(dir.File("largo.bin").c_str(), &r), BinReadResult::Complete);
        ASSERT_EQ(r.materialCount, 1u);
        // The name is taken as a C string, so after 255 characters there must be a terminator in
        // memory although the file holds none.
        EXPECT_EQ(std::string(r.materials[0].maps[0].fileName), name);
        EXPECT_EQ(r.materials[0].maps[0].sphereMap, 1);
        EXPECT_STREQ(r.materials[0].maps[1].fileName, "segunda.jpg");
        EXPECT_EQ(r.materials[0].maps[1].uTiling, 4.0f);
        EXPECT_STREQ(r.materials[0].info.name, "Largo");
        r.Unload();
    }
}
