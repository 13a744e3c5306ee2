/*
 * Feeds scene texts to the ASE reader and checks what comes out. A small set of builders puts each
 * text together, a test fixture writes it to a temporary file and reads it into a fresh scene, and
 * the checks look at the scene, at the message boxes shown and at the log. One test goes through a
 * complete sample scene, and the others use short texts for one rule each: values that do not
 * parse, wrong counts, indices out of range, cut files and key tokens of unusual length. The last
 * two tests cover the errors that end the program.
 */
#include "core/demo.h"
#include "scene/ase_reader.h"
#include "scene/scene.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// This text is the beginning of kTruncated, but boxes are compared by their whole text, so a
// truncation box never counts as a refusal box.
const char* kOutOfRange = "Acceso fuera del vector IMPEDIDO";
const char* kTruncated = "Acceso fuera del vector IMPEDIDO.\nSe ha truncado el acceso.";

std::string Fixture(const char* name) { return ReadFileBytes(SourcePath(std::string("tests/fixtures/ase/") + name)); }

// Expects text with bare '\n' ends: "a\nb" becomes "a\r\nb", but an existing "\r\n" would come out
// as "\r\r\n".
std::string ToCrlf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// A scene file around one object body.
std::string Object(const std::string& body, const char* name = "Obj")
{
    // The closing brace follows `body` directly, so a body that is not empty must end with its own
    // line end. Without it the brace would join the last token, as in "3}".
    return std::string("*GEOMOBJECT {\n\t*NODE_NAME \"") + name + "\"\n" + body + "}\n";
}

// The count is fixed at four vertices, so records 0 to 3 fit and a test can miss the array by
// naming vertex 9. `lists` lands inside the vertex list and needs a line end after its last
// record.
std::string Mesh(const std::string& lists)
{
    return "\t*MESH {\n\t\t*MESH_NUMVERTEX 4\n\t\t*MESH_NUMFACES 1\n\t\t*MESH_VERTEX_LIST {\n" + lists + "\t\t}\n\t}\n";
}

// Where this block stands in the text matters: a camera or light gets its sample slots, lastFrame
// + 1 of them, from the last frame known when it is read. A last frame of 5 gives six slots to a
// camera that follows.
std::string SceneBlock(int lastFrame)
{
    return "*SCENE {\n\t*SCENE_LASTFRAME " + std::to_string(lastFrame) + "\n\t*SCENE_FRAMESPEED 30\n}\n";
}

// The count is written as given and not worked out from `materials`, so that a test can make the
// two disagree, such as a count of 3 with one block.
std::string MaterialList(int count, const std::string& materials)
{
    return "*MATERIAL_LIST {\n\t*MATERIAL_COUNT " + std::to_string(count) + "\n" + materials + "}\n";
}

// `number` is the slot the material asks for in the list, whatever its place in the text, and may
// lie beyond the list's count.
std::string MaterialBlock(int number, const std::string& body)
{
    return "\t*MATERIAL " + std::to_string(number) + " {\n" + body + "\t}\n";
}

// Looks at three floats only, so callers check the fourth one of a colour or light position
// themselves. The comparison allows for the rounding of decimal text, and takes -0 as equal to 0,
// which matters because a file y of 0 is stored negated.
void ExpectVec(const float* v, float x, float y, float z, const char* what)
{
    EXPECT_FLOAT_EQ(v[0], x) << what;
    EXPECT_FLOAT_EQ(v[1], y) << what;
    EXPECT_FLOAT_EQ(v[2], z) << what;
}

bool HasBox(const BoxRecorder& boxes, const char* text)
{
    for (const RecordedBox& b : boxes.Boxes())
        if (b.text == text)
            return true;
    return false;
}

// The recorders are members, so they are in place before a test body starts and collect from each
// read in it. A test that reads several scenes has to clear the boxes between them.
class AseReaderTest : public ::testing::Test {
protected:
    TempDir dir{"ase"};
    BoxRecorder boxes;
    LogRecorder log;

    // Reads `text` from a file into a fresh scene; the scene is unloaded by
    // the caller through Loaded's destructor.
    struct Loaded {
        Scene scene;
        // A failed ASSERT_ returns from the test at once, so the unloading is tied to the end of
        // the scope and not to a last line that might be skipped. The body runs before the `scene`
        // member is destroyed.
        ~Loaded() { scene.Unload(); }
    };

    // The reader lives only inside this call, so whatever the tests check afterwards must be held
    // by the scene itself. Using the same `name` again replaces the earlier file.
    void Load(const std::string& text, Scene* scene, const char* name = "scene.ase")
    {
        dir.Write(name, text);
        AseReader reader;
        reader.Read(dir.File(name).c_str(), scene);
    }
};

}  // namespace

TEST_F(AseReaderTest, ReadsTheFixtureScene)
{
    Loaded l;
    Load(Fixture("reader_scene.ase"), &l.scene);
    Scene& s = l.scene;
    // The text after << is evaluated only when the check fails, that is when there is at least one
    // box, so taking element 0 does not reach into an empty list.
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;

    SceneInfo info = s.GetInfo();
    EXPECT_EQ(info.lastFrame, 4);
    EXPECT_EQ(info.frameSpeed, 30);
    EXPECT_EQ(info.ticksPerFrame, 160);
    ExpectVec(info.background, 0.1f, 0.2f, 0.3f, "background");
    ExpectVec(info.ambient, 0.05f, 0.06f, 0.07f, "ambient");
    EXPECT_STREQ(info.name, "");

    // Materials go to the number the file gives, not to their reading order.
    ASSERT_EQ(s.MaterialCount(), 2u);
    MaterialInfo stone = s.MaterialAt(1).GetInfo();
    EXPECT_STREQ(stone.name, "Stone Wall");
    EXPECT_EQ(stone.number, 1);
    EXPECT_FLOAT_EQ(stone.ambient[3], 0.75f);
    EXPECT_FLOAT_EQ(stone.diffuse[3], 0.75f);
    EXPECT_FLOAT_EQ(stone.specular[3], 0.75f);
    ExpectVec(stone.ambient, 0.1f, 0.2f, 0.3f, "material ambient");
    ExpectVec(stone.diffuse, 0.4f, 0.5f, 0.6f, "material diffuse");
    ExpectVec(stone.specular, 0.7f, 0.8f, 0.9f, "material specular");
    EXPECT_FLOAT_EQ(stone.shininess, 100.0f);
    ExpectVec(stone.selfIllum, 0.5f, 0.5f, 0.5f, "self illumination");
    EXPECT_EQ(stone.twoSided, 1);
    EXPECT_EQ(stone.blendMode, 0);
    // Two maps in file order; the third bitmap and its keys are dropped.
    ASSERT_EQ(stone.textureCount, 2u);
    Texture map0 = s.MaterialAt(1).GetMap(0);
    Texture map1 = s.MaterialAt(1).GetMap(1);
    EXPECT_STREQ(map0.fileName, "data\\texturas\\stone wall.jpg");
    EXPECT_EQ(map0.sphereMap, 0);
    EXPECT_FLOAT_EQ(map0.uOffset, 0.125f);
    EXPECT_FLOAT_EQ(map0.vOffset, -0.5f);
    EXPECT_FLOAT_EQ(map0.uTiling, 2.0f);
    EXPECT_FLOAT_EQ(map0.vTiling, 3.0f);
    EXPECT_STREQ(map1.fileName, "data\\texturas\\env.jpg");
    EXPECT_EQ(map1.sphereMap, 1);  // "spherical" in any case
    EXPECT_FLOAT_EQ(map1.uTiling, 1.5f);
    EXPECT_FLOAT_EQ(map1.vTiling, 1.0f);
    EXPECT_FLOAT_EQ(map1.vOffset, 0.0f);
    MaterialInfo plain = s.MaterialAt(0).GetInfo();
    EXPECT_STREQ(plain.name, "Plain");
    EXPECT_FLOAT_EQ(plain.ambient[3], 1.0f);
    EXPECT_FLOAT_EQ(plain.shininess, 127.0f);  // shine strength 0
    EXPECT_EQ(plain.textureCount, 0u);
    EXPECT_EQ(plain.twoSided, 0);

    // The translucent box goes to the back of the array.
    ASSERT_EQ(s.ObjectCount(), 2u);
    EXPECT_STREQ(s.Object(0).name, "Bare");
    EXPECT_STREQ(s.Object(1).name, "Box 01");
    GeomObject& box = s.Object(1);
    EXPECT_EQ(box.MaterialRef(), 1);
    ASSERT_EQ(box.VertexCount(), 4u);
    // The file's axes are turned on reading: (x, y, z) is stored as (x, z, -y), so this vertex
    // stands in the file as (1, 2, 3).
    ExpectVec(box.vertices[3].position, 1.0f, 3.0f, -2.0f, "vertex 3");
    ExpectVec(box.vertices[1].position, 10.0f, 0.0f, 0.0f, "vertex 1");
    ASSERT_EQ(box.FaceCount(), 2u);
    const MeshFace& f1 = box.faces[1];
    EXPECT_EQ(f1.vertexIndex[0], 1);
    EXPECT_EQ(f1.vertexIndex[1], 3);
    EXPECT_EQ(f1.vertexIndex[2], 2);
    // The corner pointers must lead into this object's own vertex array as it stands after the
    // whole read. Pointers into an array that was since moved or replaced would differ here.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(f1.vertexPtr[k], &box.vertices[f1.vertexIndex[k]]);
    ExpectVec(f1.normal, 0.0f, 0.0f, 1.0f, "face normal");
    // Corners follow the order of the face's indices, 1, 3, 2, so corner 0 belongs to vertex 1.
    // The same normal is expected again below as that vertex's own.
    ExpectVec(f1.cornerNormal[0], 0.5f, 0.0f, -0.5f, "corner 0");
    ExpectVec(f1.cornerNormal[1], 0.0f, -1.0f, 0.0f, "corner 1");
    ExpectVec(f1.cornerNormal[2], 1.0f, 0.0f, 0.0f, "corner 2");
    ExpectVec(box.faces[0].cornerNormal[1], 0.0f, 0.0f, -1.0f, "face 0 corner 1");
    // A shared vertex keeps the normal of the last face read.
    ExpectVec(box.vertices[1].normal, 0.5f, 0.0f, -0.5f, "vertex 1 normal");
    ExpectVec(box.vertices[0].normal, 0.0f, 1.0f, 0.0f, "vertex 0 normal");
    ASSERT_EQ(box.TexVertexCount(), 3u);
    EXPECT_FLOAT_EQ(box.texVertices[2].u, 0.25f);
    EXPECT_FLOAT_EQ(box.texVertices[2].v, 0.75f);
    ASSERT_EQ(box.TexFaceCount(), 2u);
    const TexFace& t1 = box.texFaces[1];
    EXPECT_EQ(t1.vertexIndex[0], 1);
    EXPECT_EQ(t1.vertexIndex[1], 2);
    EXPECT_EQ(t1.vertexIndex[2], 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(t1.vertexPtr[k], &box.texVertices[t1.vertexIndex[k]]);
    GeomObject& bare = s.Object(0);
    EXPECT_EQ(bare.MaterialRef(), -1);  // no *MATERIAL_REF
    ASSERT_EQ(bare.VertexCount(), 1u);
    // The same turning of axes with signs: the file's (-1.5, 2.5, -3.5) gives (-1.5, -3.5, -2.5).
    ExpectVec(bare.vertices[0].position, -1.5f, -3.5f, -2.5f, "bare vertex");
    EXPECT_EQ(bare.FaceCount(), 0u);

    // Target camera: the second *TM_POS is the target; one position track.
    ASSERT_EQ(s.CameraCount(), 1u);
    Camera& cam = s.CameraAt(0);
    ExpectVec(cam.key.position, -10.0f, 30.0f, -20.0f, "camera position");
    ExpectVec(cam.key.target, 1.0f, 3.0f, -2.0f, "camera target");
    EXPECT_EQ(cam.key.fieldOfView, 45.0f);
    ASSERT_EQ(cam.SampleCount(), 5u);  // last frame + 1
    // The track fills slots 0 to 2. It moves the position alone, so each of these slots also gets
    // the still camera's target and field of view.
    for (uint32_t i = 0; i < 3; ++i) {
        CameraKey k = cam.GetSample(i);
        EXPECT_EQ(k.filled, 1) << i;
        ExpectVec(k.position, -10.0f - float(i), 30.0f + float(i), -20.0f - float(i), "sampled position");
        ExpectVec(k.target, 1.0f, 3.0f, -2.0f, "carried target");
        EXPECT_EQ(k.fieldOfView, 45.0f) << i;
    }
    // Slots past the end of the track stay zeroed and do not repeat the last sample. `filled` is
    // what tells such a slot from a real sample at the origin.
    for (uint32_t i = 3; i < 5; ++i) {
        CameraKey k = cam.GetSample(i);
        EXPECT_EQ(k.filled, 0) << i;
        ExpectVec(k.position, 0, 0, 0, "unsampled position");
        ExpectVec(k.target, 0, 0, 0, "unsampled target");
        EXPECT_EQ(k.fieldOfView, 0.0f);
    }

    ASSERT_EQ(s.LightCount(), 2u);
    Light& omni = s.LightAt(0);
    EXPECT_EQ(omni.key.lightNumber, 0);
    ExpectVec(omni.key.position, 4.0f, 6.0f, -5.0f, "light position");
    EXPECT_EQ(omni.key.position[3], 0.0f);
    ExpectVec(omni.key.colour, 1.0f, 0.5f, 0.25f, "light colour");
    EXPECT_EQ(omni.key.colour[3], 0.0f);
    EXPECT_EQ(omni.hasFlare, 1);
    ASSERT_EQ(omni.SampleCount(), 5u);
    LightKey s1 = omni.GetSample(1);
    ExpectVec(s1.position, 7.0f, 9.0f, -8.0f, "light sample");
    EXPECT_EQ(s1.lightNumber, 0);
    // A light sample holds the position and the light's number. The colour does not move with the
    // track and has to be taken from the light's key.
    ExpectVec(s1.colour, 0, 0, 0, "sample colour");
    ExpectVec(omni.GetSample(2).position, 0, 0, 0, "unsampled light slot");
    Light& second = s.LightAt(1);
    EXPECT_EQ(second.key.lightNumber, 1);
    EXPECT_EQ(second.hasFlare, 0);
    ExpectVec(second.key.colour, 0.1f, 0.2f, 0.3f, "second colour");
    ExpectVec(second.key.position, 0.0f, 1.0f, 0.0f, "second position");
    // A light may have no slots although the scene has five frames, so code that walks the samples
    // must go by SampleCount and not by the last frame.
    EXPECT_EQ(second.SampleCount(), 0u);

    // Each text is searched for on its own in the joined log, so these checks show that the lines
    // were written, not in which order.
    std::string logged = log.Joined();
    EXPECT_NE(logged.find("]> Comenzada la lectura del fichero .ASE\n"), std::string::npos);
    EXPECT_NE(logged.find("]> LEYENDO FICHERO ASE: [ " + dir.File("scene.ase") + " ]\n"), std::string::npos);
    EXPECT_NE(logged.find("]> - CARGANDO MATERIALES.\n"), std::string::npos);
    EXPECT_NE(logged.find("]>   - LEYENDO ANIMACION DE CAMARA.\n"), std::string::npos);
    EXPECT_NE(logged.find("]>   - LEYENDO ANIMACION DE LUZ.\n"), std::string::npos);
    EXPECT_NE(logged.find("\n Leidos: 2 Objetos - 2 Materiales - 1 Camaras - 2 Luces."), std::string::npos);
    EXPECT_NE(logged.find("\n FINALIZADA LA CARGA DEL FICHERO ASE.\n\n"), std::string::npos);
}

// Compares two reads of the same scene, one with each kind of line end. The files have different
// names, and both scenes stay loaded until the end of the test.
TEST_F(AseReaderTest, CrlfLineEndsReadLikeLf)
{
    std::string lf = Fixture("reader_scene.ase");
    Loaded a, b;
    Load(lf, &a.scene, "lf.ase");
    Load(ToCrlf(lf), &b.scene, "crlf.ase");
    ASSERT_EQ(a.scene.ObjectCount(), b.scene.ObjectCount());
    for (uint32_t i = 0; i < a.scene.ObjectCount(); ++i) {
        EXPECT_STREQ(a.scene.Object(i).name, b.scene.Object(i).name);
        ASSERT_EQ(a.scene.Object(i).VertexCount(), b.scene.Object(i).VertexCount());
        // Normals are compared byte by byte, which is stricter than ==: a 0 in one scene and a -0
        // in the other would count as a difference.
        for (uint32_t v = 0; v < a.scene.Object(i).VertexCount(); ++v)
            EXPECT_EQ(0, memcmp(a.scene.Object(i).vertices[v].normal, b.scene.Object(i).vertices[v].normal,
                                sizeof(float) * 3));
    }
    ASSERT_EQ(a.scene.MaterialCount(), b.scene.MaterialCount());
    for (uint32_t m = 0; m < a.scene.MaterialCount(); ++m) {
        MaterialInfo x = a.scene.MaterialAt(m).GetInfo(), y = b.scene.MaterialAt(m).GetInfo();
        EXPECT_STREQ(x.name, y.name);
        ASSERT_EQ(x.textureCount, y.textureCount);
        for (uint32_t t = 0; t < x.textureCount; ++t)
            EXPECT_STREQ(a.scene.MaterialAt(m).GetMap(int(t)).fileName, b.scene.MaterialAt(m).GetMap(int(t)).fileName);
    }
    // Two reads that go wrong in the same way would still agree with each other, so a few known
    // values are checked as well. The quoted strings are where a '\r' left over from the line end
    // would show up.
    EXPECT_STREQ(b.scene.Object(1).name, "Box 01");
    EXPECT_STREQ(b.scene.MaterialAt(1).GetMap(0).fileName, "data\\texturas\\stone wall.jpg");
    EXPECT_EQ(b.scene.CameraAt(0).GetSample(2).position[0], -12.0f);
}

// Small scene texts, each with the state it must leave.
TEST_F(AseReaderTest, ReaderCases)
{
    // One scene text with its check, which runs after the reader is gone. An ASSERT_ inside a
    // check leaves only that function, so the cases after it still run.
    struct Case {
        const char* what;
        std::string text;
        std::function<void(Scene&, const BoxRecorder&, const std::string& log)> check;
    };
    const std::vector<Case> cases = {
        {"vertex (x, y, z) is stored as (x, z, -y)",
         Object(Mesh("*MESH_VERTEX 3 1.0 2.0 3.0\n")),
         [](Scene& s, const BoxRecorder&, const std::string&) {
             ExpectVec(s.Object(0).vertices[3].position, 1.0f, 3.0f, -2.0f, "vertex 3");
         }},
        {"a value that does not match leaves the rest as it was",
         Object(Mesh("*MESH_VERTEX 0 5.0 6.0 7.0\n*MESH_VERTEX 0 1.5 abc 9.0\n")),
         [](Scene& s, const BoxRecorder& b, const std::string&) {
             // The first record stores (5, 7, -6). In the second, 1.5 replaces x, "abc" stops the
             // parsing, and the 9.0 after it is not reached, so the old y and z stay.
             ExpectVec(s.Object(0).vertices[0].position, 1.5f, 7.0f, -6.0f, "vertex 0");
             EXPECT_TRUE(b.Boxes().empty());
         }},
        {"FOV of a quarter of 3.1416 is exactly 45 degrees, the exact quarter of pi a little less",
         "*CAMERAOBJECT {\n\t*CAMERA_SETTINGS {\n\t\t*CAMERA_FOV 0.7854\n\t}\n}\n"
         "*CAMERAOBJECT {\n\t*CAMERA_SETTINGS {\n\t\t*CAMERA_FOV 0.78539816339744831\n\t}\n}\n",
         [](Scene& s, const BoxRecorder&, const std::string&) {
             ASSERT_EQ(s.CameraCount(), 2u);
             // Degrees are worked out with 3.1416 for pi: 0.7854 * 180 / 3.1416 is 45, while the
             // exact quarter of pi gives about 44.9999. A more precise pi would turn 0.7854 into
             // about 45.0001 and break this equality.
             EXPECT_EQ(s.CameraAt(0).key.fieldOfView, 45.0f);
             EXPECT_LT(s.CameraAt(1).key.fieldOfView, 45.0f);
             EXPECT_GT(s.CameraAt(1).key.fieldOfView, 44.99f);
         }},
        {"transparency 0.25 gives alpha 0.75; no transparency leaves alpha 0",
         MaterialList(2, MaterialBlock(0, "\t\t*MATERIAL_TRANSPARENCY 0.2500\n") + MaterialBlock(1, "\t\t*MATERIAL_NAME \"x\"\n")),
         [](Scene& s, const BoxRecorder&, const std::string&) {
             MaterialInfo a = s.MaterialAt(0).GetInfo(), b = s.MaterialAt(1).GetInfo();
             EXPECT_EQ(a.ambient[3], 0.75f);
             EXPECT_EQ(a.diffuse[3], 0.75f);
             EXPECT_EQ(a.specular[3], 0.75f);
             // Alpha is set to 1 - transparency when the key is read, so a block without the key
             // keeps the 0 it began with. A written transparency of 0 gives 1 instead.
             EXPECT_EQ(b.ambient[3], 0.0f);
             EXPECT_EQ(b.diffuse[3], 0.0f);
         }},
        {"shine strength 0 gives shininess 127, V offset 0.5 is stored as -0.5",
         MaterialList(1, MaterialBlock(0, "\t\t*MATERIAL_SHINESTRENGTH 0.0000\n\t\t*MAP_DIFFUSE {\n\t\t\t*BITMAP \"a.jpg\"\n"
                                     "\t\t\t*UVW_V_OFFSET 0.5000\n\t\t}\n")),
         [](Scene& s, const BoxRecorder&, const std::string&) {
             EXPECT_EQ(s.MaterialAt(0).GetInfo().shininess, 127.0f);
             EXPECT_EQ(s.MaterialAt(0).GetMap(0).vOffset, -0.5f);
             EXPECT_STREQ(s.MaterialAt(0).GetMap(0).fileName, "a.jpg");
         }},
        {"map keys before the first bitmap are ignored",
         MaterialList(1, MaterialBlock(0, "\t\t*MAP_TYPE Spherical\n\t\t*UVW_U_TILING 5.0\n\t\t*BITMAP \"a.jpg\"\n")),
         [](Scene& s, const BoxRecorder&, const std::string&) {
             // Map keys apply to a bitmap already read. With none yet, the tiling of 5 is dropped
             // and not saved up for "a.jpg", which keeps the default of 1.
             Texture t = s.MaterialAt(0).GetMap(0);
             EXPECT_EQ(t.sphereMap, 0);
             EXPECT_EQ(t.uTiling, 1.0f);
             // Asking for a map beyond the material's count gives a texture with an empty file
             // name, which a caller can test for.
             EXPECT_EQ(s.MaterialAt(0).GetMap(1).fileName[0], 0);
         }},
        {"a material numbered beyond its count is refused",
         MaterialList(2, MaterialBlock(0, "\t\t*MATERIAL_NAME \"zero\"\n") + MaterialBlock(3, "\t\t*MATERIAL_NAME \"three\"\n")),
         [](Scene& s, const BoxRecorder& b, const std::string&) {
             EXPECT_EQ(s.MaterialCount(), 2u);
             EXPECT_STREQ(s.MaterialAt(0).GetInfo().name, "zero");
             EXPECT_STREQ(s.MaterialAt(1).GetInfo().name, "");
             // The refused material brings a single box, although its block holds a key of its
             // own. A mesh record past its array brings two, one for the fetch and one for the
             // store.
             ASSERT_EQ(b.Boxes().size(), 1u);
             EXPECT_EQ(b.Boxes()[0].text, kOutOfRange);
             EXPECT_EQ(b.Boxes()[0].caption, "Error de acceso");
         }},
        {"a list with fewer materials than its count ends at its brace",
         MaterialList(3, MaterialBlock(0, "\t\t*MATERIAL_NAME \"only\"\n")) + Object(Mesh("*MESH_VERTEX 0 1 2 3\n"), "After"),
         [](Scene& s, const BoxRecorder& b, const std::string&) {
             // Two of the three promised materials are absent. A reader that went on looking for
             // them past the closing brace would run into the object that follows.
             EXPECT_STREQ(s.MaterialAt(0).GetInfo().name, "only");
             // The object count is the size of the array, set by the counting pass, and would be 1
             // even if the object had never been stored. The name and the vertex are what show
             // that it was read.
             ASSERT_EQ(s.ObjectCount(), 1u);
             EXPECT_STREQ(s.Object(0).name, "After");
             ExpectVec(s.Object(0).vertices[0].position, 1, 3, -2, "vertex");
             EXPECT_TRUE(b.Boxes().empty());
         }},
        {"a quoted name keeps its inner space; names are cut to their fields",
         Object("", "Box 01") + Object("", std::string(120, 'n').c_str()) +
             MaterialList(1, MaterialBlock(0, "\t\t*MATERIAL_NAME \"" + std::string(90, 'm') + "\"\n")),
         [](Scene& s, const BoxRecorder&, const std::string&) {
             // The name runs from quote to quote. Read as an ordinary token it would stop at the
             // blank and give "Box".
             EXPECT_STREQ(s.Object(0).name, "Box 01");
             // 99 characters of the line, less the last two.
             EXPECT_EQ(std::string(s.Object(1).name), std::string(97, 'n'));
             // Of the 90 characters 79 are kept, which with the ending NUL makes 80.
             EXPECT_EQ(std::string(s.MaterialAt(0).GetInfo().name), std::string(79, 'm'));
         }},
        {"an unterminated name on a short line reads as empty",
         "*GEOMOBJECT {\n*NODE_NAME \"\n}\n*GEOMOBJECT {\n*NODE_NAME \"\"\n}\n",
         [](Scene& s, const BoxRecorder&, const std::string&) {
             // Cutting the quotes off must not go below an empty string: the first name line holds
             // a single quote, the second just a pair with nothing between.
             ASSERT_EQ(s.ObjectCount(), 2u);
             EXPECT_STREQ(s.Object(0).name, "");
             EXPECT_STREQ(s.Object(1).name, "");
         }},
        {"an object without *MATERIAL_REF keeps -1; two objects without a material list",
         Object(Mesh("*MESH_VERTEX 0 1 1 1\n"), "A") + Object(Mesh("*MESH_VERTEX 0 2 2 2\n"), "B"),
         [](Scene& s, const BoxRecorder& b, const std::string&) {
             // Deciding whether an object goes to the front or the back depends on its material,
             // and here there is no list and both references are -1. Nothing may be looked up, and
             // the objects keep their file order.
             EXPECT_FALSE(s.materialsReady);
             ASSERT_EQ(s.ObjectCount(), 2u);
             EXPECT_STREQ(s.Object(0).name, "A");
             EXPECT_STREQ(s.Object(1).name, "B");
             EXPECT_EQ(s.Object(0).MaterialRef(), -1);
             EXPECT_EQ(s.Object(1).MaterialRef(), -1);
             EXPECT_TRUE(b.Boxes().empty());
         }},
        {"*LIGHT_USEGLOBAL 1 draws a flare, 0 does not",
         "*LIGHTOBJECT {\n\t*NODE_TM {\n\t}\n\t*LIGHT_USEGLOBAL 1\n\t*LIGHT_SETTINGS {\n\t\t*LIGHT_COLOR 1 1 1\n\t}\n}\n"
         "*LIGHTOBJECT {\n\t*NODE_TM {\n\t}\n\t*LIGHT_USEGLOBAL 0\n\t*LIGHT_SETTINGS {\n\t\t*LIGHT_COLOR 1 1 1\n\t}\n}\n",
         [](Scene& s, const BoxRecorder&, const std::string&) {
             ASSERT_EQ(s.LightCount(), 2u);
             EXPECT_EQ(s.LightAt(0).hasFlare, 1);
             EXPECT_EQ(s.LightAt(1).hasFlare, 0);
             // Lights are numbered from 0 in reading order, whether or not they have a flare.
             EXPECT_EQ(s.LightAt(1).key.lightNumber, 1);
         }},
        {"a camera with a 3-sample position track and no target track",
         SceneBlock(5) +
             "*CAMERAOBJECT {\n\t*NODE_TM {\n\t\t*TM_POS 1 2 3\n\t}\n\t*NODE_TM {\n\t\t*TM_POS 4 5 6\n\t}\n"
             "\t*CAMERA_SETTINGS {\n\t\t*CAMERA_FOV 0.7854\n\t}\n\t*TM_ANIMATION {\n\t\t*CONTROL_POS_TRACK {\n"
             "\t\t\t*CONTROL_POS_SAMPLE 0\t10 20 30\n\t\t\t*CONTROL_POS_SAMPLE 160\t11 21 31\n"
             "\t\t\t*CONTROL_POS_SAMPLE 320\t12 22 32\n\t\t}\n\t}\n}\n",
         [](Scene& s, const BoxRecorder&, const std::string&) {
             Camera& c = s.CameraAt(0);
             // The last frame is 5, so there are six slots, and the samples at times 0, 160 and
             // 320 fill the first three.
             ASSERT_EQ(c.SampleCount(), 6u);
             for (uint32_t i = 0; i < 3; ++i) {
                 ExpectVec(c.samples[i].position, 10.0f + float(i), 30.0f + float(i), -20.0f - float(i), "sample");
                 // With no target track, each sampled slot takes the target from the second
                 // *TM_POS, where (4, 5, 6) is stored as (4, 6, -5).
                 ExpectVec(c.samples[i].target, 4, 6, -5, "static target");
                 EXPECT_EQ(c.samples[i].fieldOfView, 45.0f);
                 EXPECT_EQ(c.samples[i].filled, 1);
             }
             for (uint32_t i = 3; i < 6; ++i) {
                 EXPECT_EQ(c.samples[i].filled, 0);
                 ExpectVec(c.samples[i].position, 0, 0, 0, "empty slot");
                 EXPECT_EQ(c.samples[i].fieldOfView, 0.0f);
             }
         }},
        {"a target track and a field-of-view animation fill the slots the position track left",
         SceneBlock(2) +
             "*CAMERAOBJECT {\n\t*NODE_TM {\n\t\t*TM_POS 1 2 3\n\t}\n\t*CAMERA_SETTINGS {\n\t\t*CAMERA_FOV 0.7854\n\t}\n"
             "\t*CAMERA_ANIMATION {\n\t\t*CAMERA_SETTINGS {\n\t\t\t*CAMERA_FOV 1.5708\n\t\t}\n\t}\n"
             "\t*TM_ANIMATION {\n\t\t*CONTROL_POS_TRACK {\n\t\t\t*CONTROL_POS_SAMPLE 0\t10 20 30\n\t\t}\n\t}\n"
             "\t*TM_ANIMATION {\n\t\t*CONTROL_POS_TRACK {\n\t\t\t*CONTROL_POS_SAMPLE 0\t7 8 9\n"
             "\t\t\t*CONTROL_POS_SAMPLE 160\t6 5 4\n\t\t\t*CONTROL_POS_SAMPLE 320\t3 2 1\n"
             "\t\t\t*CONTROL_POS_SAMPLE 480\t0 0 0\n\t\t}\n\t}\n}\n",
         [](Scene& s, const BoxRecorder&, const std::string&) {
             Camera& c = s.CameraAt(0);
             // Last frame 2 gives three slots, but the target track has four samples. The one at
             // time 480 has no slot and must not overwrite slot 2.
             ASSERT_EQ(c.SampleCount(), 3u);
             // The animated angle goes into the samples, 1.5708 * 180 / 3.1416 = 90, and leaves
             // the still camera's 45 degrees alone.
             EXPECT_EQ(c.samples[0].fieldOfView, 90.0f);
             ExpectVec(c.samples[0].position, 10, 30, -20, "slot 0 position");
             ExpectVec(c.samples[0].target, 7, 9, -8, "slot 0 target");
             // Slot 1: position and field of view carried from slot 0.
             ExpectVec(c.samples[1].position, 10, 30, -20, "slot 1 position");
             ExpectVec(c.samples[1].target, 6, 4, -5, "slot 1 target");
             EXPECT_EQ(c.samples[1].fieldOfView, 90.0f);
             ExpectVec(c.samples[2].target, 3, 1, -2, "slot 2 target");
             EXPECT_EQ(c.key.fieldOfView, 45.0f);
         }},
        {"a camera and a light read before *SCENE get one sample slot",
         "*CAMERAOBJECT {\n\t*TM_ANIMATION {\n\t\t*CONTROL_POS_TRACK {\n\t\t\t*CONTROL_POS_SAMPLE 0\t1 2 3\n"
         "\t\t\t*CONTROL_POS_SAMPLE 160\t4 5 6\n\t\t}\n\t}\n}\n"
         "*LIGHTOBJECT {\n\t*TM_ANIMATION {\n\t\t*CONTROL_POS_TRACK {\n\t\t\t*CONTROL_POS_SAMPLE 0\t1 2 3\n"
         "\t\t\t*CONTROL_POS_SAMPLE 160\t4 5 6\n\t\t}\n\t}\n}\n" +
             SceneBlock(100),
         [](Scene& s, const BoxRecorder&, const std::string&) {
             // Until *SCENE is read the last frame is 0, and 0 + 1 gives one slot. The later block
             // sets the last frame to 100 but does not enlarge arrays already made, so the second
             // sample is dropped.
             ASSERT_EQ(s.CameraAt(0).SampleCount(), 1u);
             ExpectVec(s.CameraAt(0).samples[0].position, 1, 3, -2, "camera slot");
             ASSERT_EQ(s.LightAt(0).SampleCount(), 1u);
             ExpectVec(s.LightAt(0).samples[0].position, 1, 3, -2, "light slot");
             EXPECT_EQ(s.GetInfo().lastFrame, 100);
         }},
        {"a negative last frame gives no sample slots and no stores",
         SceneBlock(-7) +
             "*CAMERAOBJECT {\n\t*TM_ANIMATION {\n\t\t*CONTROL_POS_TRACK {\n\t\t\t*CONTROL_POS_SAMPLE 0\t1 2 3\n"
             "\t\t}\n\t}\n}\n",
         [](Scene& s, const BoxRecorder& b, const std::string&) {
             // -7 + 1 is -6, which taken as an unsigned count would be enormous, so it has to
             // become 0 before any memory is asked for. The sample is then dropped without a box.
             EXPECT_EQ(s.CameraAt(0).SampleCount(), 0u);
             EXPECT_TRUE(b.Boxes().empty());
         }},
        {"a truncated file ends the read and keeps what was read",
         SceneBlock(3) + MaterialList(1, MaterialBlock(0, "\t\t*MATERIAL_NAME \"m\"\n")) +
             "*GEOMOBJECT {\n\t*NODE_NAME \"Cut\"\n\t*MESH {\n\t\t*MESH_NUMVERTEX 3\n\t\t*MESH_VERTEX_LIST {\n"
             "\t\t\t*MESH_VERTEX 0\t1 2 3\n\t\t\t*MESH_VERTEX 1\t4 5",
         [](Scene& s, const BoxRecorder& b, const std::string& log) {
             // The object is kept although neither its mesh nor the object itself is ever closed.
             // The array has the three vertices asked for, though the text breaks off in the
             // second.
             ASSERT_EQ(s.ObjectCount(), 1u);
             EXPECT_STREQ(s.Object(0).name, "Cut");
             ASSERT_EQ(s.Object(0).VertexCount(), 3u);
             ExpectVec(s.Object(0).vertices[0].position, 1, 3, -2, "whole vertex");
             // The text ends after 4 and 5, so z keeps its 0, and (4, 5, 0) is stored as (4, 0,
             // -5).
             ExpectVec(s.Object(0).vertices[1].position, 4, 0, -5, "cut vertex");
             EXPECT_TRUE(b.Boxes().empty());
             EXPECT_NE(log.find("Leidos: 1 Objetos - 1 Materiales - 0 Camaras - 0 Luces."), std::string::npos);
         }},
        {"a file cut inside a material",
         MaterialList(2, "\t*MATERIAL 0 {\n\t\t*MATERIAL_NAME \"half\"\n\t\t*MATERIAL_TRANSPARENCY"),
         [](Scene& s, const BoxRecorder&, const std::string&) {
             EXPECT_STREQ(s.MaterialAt(0).GetInfo().name, "half");
             // The key is there but its value is cut off. Alpha must stay untouched, and not
             // become 1 as it would if the absent value were taken for 0.
             EXPECT_EQ(s.MaterialAt(0).GetInfo().ambient[3], 0.0f);
         }},
        {"a camera cut in its track",
         SceneBlock(3) + "*CAMERAOBJECT {\n\t*TM_ANIMATION {\n\t\t*CONTROL_POS_TRACK {\n\t\t\t*CONTROL_POS_SAMPLE 0\t1 2",
         [](Scene& s, const BoxRecorder&, const std::string&) {
             ASSERT_EQ(s.CameraCount(), 1u);
             ASSERT_EQ(s.CameraAt(0).SampleCount(), 4u);
             // Only x = 1 and y = 2 were read before the end, so z stays 0 and the slot holds (1,
             // 0, -2).
             ExpectVec(s.CameraAt(0).samples[0].position, 1, 0, -2, "cut sample");
         }},
        {"texture-face indices outside the texture vertices are kept, with no address",
         Object("\t*MESH {\n\t\t*MESH_NUMVERTEX 3\n\t\t*MESH_NUMFACES 1\n\t\t*MESH_VERTEX_LIST {\n"
                "\t\t\t*MESH_VERTEX 0 0 0 0\n\t\t\t*MESH_VERTEX 1 1 0 0\n\t\t\t*MESH_VERTEX 2 0 1 0\n\t\t}\n"
                "\t\t*MESH_FACE_LIST {\n\t\t\t*MESH_FACE    0:    A:    0 B:    1 C:    7 AB:    1 BC:    1 CA:    0"
                "\t *MESH_SMOOTHING 2 \t*MESH_MTLID 0\n\t\t}\n"
                "\t\t*MESH_NUMTVERTEX 3\n\t\t*MESH_TVERTLIST {\n\t\t\t*MESH_TVERT 0\t0 0 0\n\t\t}\n"
                "\t\t*MESH_NUMTVFACES 1\n\t\t*MESH_TFACELIST {\n\t\t\t*MESH_TFACE 0\t7\t2\t-1\n\t\t}\n\t}\n"),
         [](Scene& s, const BoxRecorder& b, const std::string&) {
             GeomObject& o = s.Object(0);
             // With three texture vertices the valid indices are 0 to 2, so 7 and -1 miss at
             // either end. Each keeps its number but gets a null pointer, so code that follows a
             // corner must test the pointer first.
             EXPECT_EQ(o.texFaces[0].vertexIndex[0], 7);
             EXPECT_EQ(o.texFaces[0].vertexIndex[1], 2);
             EXPECT_EQ(o.texFaces[0].vertexIndex[2], -1);
             EXPECT_EQ(o.texFaces[0].vertexPtr[0], nullptr);
             // The address depends on the index being in range, not on the record having been
             // read: the list gives texture vertex 0 alone, yet index 2 gets a pointer.
             EXPECT_EQ(o.texFaces[0].vertexPtr[1], &o.texVertices[2]);
             EXPECT_EQ(o.texFaces[0].vertexPtr[2], nullptr);
             EXPECT_EQ(o.faces[0].vertexIndex[2], 7);
             EXPECT_EQ(o.faces[0].vertexPtr[0], &o.vertices[0]);
             EXPECT_EQ(o.faces[0].vertexPtr[2], nullptr);
             EXPECT_TRUE(b.Boxes().empty());  // indices are stored, not followed
         }},
        {"an element index past its count is reported and not stored",
         Object(Mesh("*MESH_VERTEX 9 1 2 3\n")),
         [](Scene& s, const BoxRecorder& b, const std::string&) {
             // One bad line gives both boxes, one for the fetch and one for the store. The loop
             // after it shows that index 9 is not turned into a valid one, such as the last
             // vertex.
             EXPECT_TRUE(HasBox(b, kTruncated));
             EXPECT_TRUE(HasBox(b, kOutOfRange));
             for (uint32_t i = 0; i < 4; ++i)
                 ExpectVec(s.Object(0).vertices[i].position, 0, 0, 0, "untouched");
         }},
        {"every kind of mesh record past its array is reported in file order and stored only where it fits",
         Object("\t*MESH {\n\t\t*MESH_NUMVERTEX 2\n\t\t*MESH_NUMFACES 1\n\t\t*MESH_NUMTVERTEX 1\n"
                "\t\t*MESH_NUMTVFACES 1\n\t\t*MESH_FACE_LIST {\n\t\t\t*MESH_FACE 1: A: 1 B: 1 C: 1\n\t\t}\n"
                "\t\t*MESH_TVERTLIST {\n\t\t\t*MESH_TVERT 1\t0.5 0.5 0\n\t\t}\n"
                "\t\t*MESH_TFACELIST {\n\t\t\t*MESH_TFACE 1\t0 0 0\n\t\t}\n\t\t*MESH_NORMALS {\n"
                "\t\t\t*MESH_FACENORMAL 1\t1 2 3\n\t\t\t\t*MESH_VERTEXNORMAL 0\t4 5 6\n"
                "\t\t\t\t*MESH_VERTEXNORMAL 5\t7 8 9\n\t\t\t\t*MESH_VERTEXNORMAL 1\t1 2 3\n"
                "\t\t\t*MESH_FACENORMAL 0\t0 0 1\n\t\t\t\t*MESH_VERTEXNORMAL 0\t0 1 0\n"
                "\t\t\t\t*MESH_VERTEXNORMAL 9\t3 2 1\n\t\t\t\t*MESH_VERTEXNORMAL 1\t5 abc\n\t\t}\n\t}\n"),
         [](Scene& s, const BoxRecorder& b, const std::string&) {
             // A fetch past the end shows the truncation box, a store the
             // refusal: face 1, texture vertex 1, texture face 1, face 1's
             // normal (vertex normal 5 in it), vertex normal 9 of face 0.
             const char* T = kTruncated;
             const char* O = kOutOfRange;
             // The lone T after the first three pairs is the fetch of face 1's normal. That record
             // is stored only after its vertex normals are read, so the T, O pair of vertex normal
             // 5 comes before its own O. The last pair is vertex normal 9 of face 0.
             std::vector<std::string> expected = {T, O, T, O, T, O, T, T, O, O, T, O};
             std::vector<std::string> shown;
             for (const RecordedBox& box : b.Boxes())
                 shown.push_back(box.text);
             EXPECT_EQ(shown, expected);
             GeomObject& o = s.Object(0);
             // These zeros show that the records for face 1 and texture vertex 1 were not written
             // into element 0 instead.
             EXPECT_EQ(o.faces[0].vertexIndex[0], 0);
             EXPECT_EQ(o.texVertices[0].u, 0.0f);
             ExpectVec(o.faces[0].normal, 0, 1, 0, "face 0 normal");
             // Face 1 comes first in the file and sets this normal from (4, 5, 6). Face 0 then
             // replaces it with (0, 1, 0), stored as (0, 0, -1).
             ExpectVec(o.vertices[0].normal, 0, 0, -1, "vertex 0, last set by face 0");
             ExpectVec(o.vertices[1].normal, 5, 3, -2, "vertex 1: x from face 0, the rest kept from face 1");
             ExpectVec(o.faces[0].cornerNormal[0], 0, 0, -1, "corner of vertex 0");
             // Corners are filled by the order of the lines under the face, not by the vertex
             // number, so the second line fills corner 1 with (3, 2, 1) turned to (3, 1, -2) even
             // though vertex 9 does not exist.
             ExpectVec(o.faces[0].cornerNormal[1], 3, 1, -2, "corner of the refused vertex 9");
             ExpectVec(o.faces[0].cornerNormal[2], 5, 3, -2, "corner of vertex 1, its whole normal");
         }},
        {"a negative element count cannot ask for more than the file could hold",
         Object("\t*MESH {\n\t\t*MESH_NUMVERTEX -1\n\t\t*MESH_VERTEX_LIST {\n\t\t\t*MESH_VERTEX 2 1 2 3\n\t\t}\n\t}\n"),
         [](Scene& s, const BoxRecorder& b, const std::string& log) {
             GeomObject& o = s.Object(0);
             // Read as unsigned, -1 would ask for over four billion vertices. The count is brought
             // down to a limit that depends on the file, and the loose bounds here do not tie the
             // test to the exact figure. Vertex 2 still has to fit.
             EXPECT_GT(o.VertexCount(), 2u);
             EXPECT_LT(o.VertexCount(), 100u);
             ExpectVec(o.vertices[2].position, 1, 3, -2, "vertex");
             EXPECT_NE(log.find("** AVISO **"), std::string::npos);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The box recorder is shared by the whole test, and boxes left from one case would fail
        // the checks for none in a later one.
        boxes.Clear();
        Loaded l;
        // Must exist before Load so that it catches the lines written during the read. Being made
        // anew for each case, it holds nothing from the cases before.
        LogRecorder caseLog;
        Load(c.text, &l.scene);
        c.check(l.scene, boxes, caseLog.Joined());
    }
}

// The counting pass sizes the arrays from tokens equal to a section key,
// tokens being cut at 255 characters: it must agree with the reading pass,
// or sections are refused or slots left empty.
TEST_F(AseReaderTest, CountsSectionKeysAsTokens)
{
    struct Case {
        std::string text;
        uint32_t objects, cameras, lights;
    };
    const std::string object = "*GEOMOBJECT {\n\t*NODE_NAME \"o\"\n}\n";
    // 510 is two full tokens of 255, so the key after them starts a token of its own. A key with
    // another character joined to it, such as "*CAMERAOBJECT{" or one followed by a quote, is a
    // different token and is not counted. A key that ends the text counts even without its brace.
    const std::vector<Case> cases = {
        {object + object, 2, 0, 0},
        {std::string(255, 'a') + object, 1, 0, 0},  // the long run ends a token right before the key
        {std::string(254, 'a') + object, 0, 0, 0},  // the key's '*' ends the first token
        {std::string(510, 'a') + "*LIGHTOBJECT {\n}\n", 0, 0, 1},
        {"x" + object, 0, 0, 0},
        {"*GEOMOBJECTS {\n}\n*CAMERAOBJECT{\n}\n", 0, 0, 0},
        {"*COMMENT \"*GEOMOBJECT\"\n*LIGHTOBJECT\t{\r\n}\r\n*CAMERAOBJECT", 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        boxes.Clear();
        Loaded l;
        Load(c.text, &l.scene);
        EXPECT_EQ(l.scene.ObjectCount(), c.objects);
        EXPECT_EQ(l.scene.CameraCount(), c.cameras);
        EXPECT_EQ(l.scene.LightCount(), c.lights);
        // If the counting pass had found fewer sections than the reading pass, the section left
        // over would show a refusal box here.
        EXPECT_TRUE(boxes.Boxes().empty());
        // Checked only when a slot exists, since the array is empty otherwise. The name shows that
        // the counted slot was really filled.
        if (c.objects > 0) {
            EXPECT_STREQ(l.scene.Object(0).name, "o");
        }
    }
}

TEST_F(AseReaderTest, ALightWithATrackEndsAtTheTrackBrace)
{
    // The rest of the light's braces pass through the main pass harmlessly:
    // the object after it is still read.
    Loaded l;
    // The settings stand before the animation because the light's own reading stops at the brace
    // that closes the track. A colour written after it would not reach this light.
    Load(SceneBlock(3) +
             "*LIGHTOBJECT {\n\t*NODE_TM {\n\t\t*TM_POS 1 2 3\n\t}\n\t*LIGHT_SETTINGS {\n\t\t*LIGHT_COLOR 0.5 0.5 0.5\n\t}\n"
             "\t*TM_ANIMATION {\n\t\t*CONTROL_POS_TRACK {\n\t\t\t*CONTROL_POS_SAMPLE 0\t1 2 3\n"
             "\t\t\t*CONTROL_POS_SAMPLE 160\t4 5 6\n\t\t}\n\t}\n}\n" +
             Object(Mesh("*MESH_VERTEX 0 1 2 3\n"), "Next"),
         &l.scene);
    ASSERT_EQ(l.scene.LightCount(), 1u);
    Light& light = l.scene.LightAt(0);
    ASSERT_EQ(light.SampleCount(), 4u);
    // Last frame 3 gives four slots. The sample at time 160 goes to slot 1, with (4, 5, 6) turned
    // to (4, 6, -5).
    ExpectVec(light.samples[1].position, 4, 6, -5, "sample 1");
    ExpectVec(light.key.colour, 0.5f, 0.5f, 0.5f, "colour");
    ASSERT_EQ(l.scene.ObjectCount(), 1u);
    // An object count of 1 comes from the counting pass alone. The name proves that the main pass
    // got past the leftover braces and read the object.
    EXPECT_STREQ(l.scene.Object(0).name, "Next");
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(AseReaderTest, AMissingFileEndsTheProgramNamingIt)
{
    std::string path = dir.File("no_such_scene.ase");
    // The read runs in a child process, so ending the program there does not end the test run. The
    // exit code and the error output are both checked, and the pattern names just the file because
    // the temporary directory may differ.
    EXPECT_EXIT(
        {
            Scene scene;
            AseReader reader;
            reader.Read(path.c_str(), &scene);
        },
        ::testing::ExitedWithCode(EXIT_MISSING_FILE), "no_such_scene\\.ase");
}

TEST_F(AseReaderTest, AVertexBeforeItsCountEndsTheProgram)
{
    // No count has been read, so there is no vertex array at all. Unlike an index past an existing
    // array, which shows boxes and lets the read go on, this ends the program.
    dir.Write("early.ase", "*GEOMOBJECT {\n\t*MESH_VERTEX 0 1 2 3\n}\n");
    std::string path = dir.File("early.ase");
    // The expected text is matched anywhere in the child's error output, so the message has to go
    // there and not only into the log or a box.
    EXPECT_EXIT(
        {
            Scene scene;
            AseReader reader;
            reader.Read(path.c_str(), &scene);
        },
        ::testing::ExitedWithCode(1), "No esta iniciado el vector de vertices");
}
