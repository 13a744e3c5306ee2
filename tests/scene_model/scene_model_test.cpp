/*
 * Checks how a Scene and its GeomObjects create, fill, link and free their arrays, and which
 * message box a refused operation shows. Data goes in through Init*, which creates an array, and
 * Set*, which stores a copy in it; LinkMaterials then turns material references into pointers, and
 * Unload or Release frees the lot. Materials have to be stored before the objects that use them,
 * because SetObject reads their alpha to choose a slot. Misuse is described by CheckedCase values
 * that small templates build, and a BoxRecorder collects the boxes so that tests can count them.
 */
#include "scene/scene.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// Defined only in builds with the address sanitizer. Elsewhere the leak checks drop out and the
// tests rely on their pointer, count and box checks.
#define TESMAR_LSAN 1
#endif

namespace {

const char* kInit = "Error de inicializacion";
const char* kAccess = "Error de acceso";
// The whole text for a refused write. Reads past the end show a longer text with a second line, so
// the getter tests spell theirs out.
const char* kOut = "Acceso fuera del vector IMPEDIDO";

// The fourth ambient component is what SetObject looks at: 1.0 counts as opaque, and the tests
// below treat even 0.999 as translucent. Going through GetInfo and SetInfo leaves the other fields
// at their defaults.
Material MaterialWithAlpha(float alpha)
{
    Material m;
    MaterialInfo info = m.GetInfo();
    info.ambient[3] = alpha;
    m.SetInfo(info);
    return m;
}

// Material 0 is translucent; `objects` slots wait for objects.
void InitWithOneTranslucentMaterial(Scene& s, uint32_t objects)
{
    // The material is in place before any caller stores an object, since an object's range is
    // chosen at the moment it is stored.
    s.InitMaterials(1);
    s.SetMaterial(0, MaterialWithAlpha(0.5f));
    s.InitObjects(objects);
}

// `materialRef` is an index into the scene's materials, with -1 for none. No mesh array exists
// yet, so returning the object by value shares nothing.
GeomObject NamedObject(const char* name, int32_t materialRef)
{
    GeomObject o;
    o.SetName(name);
    o.SetMaterialRef(materialRef);
    return o;
}

// One checked operation that must show exactly one box; the lambda returns
// whether the state afterwards is what the failed check leaves.
struct CheckedCase {
    // The char pointers are not owned; the cases pass string literals or the constants above,
    // which outlive the table.
    const char* what;
    // Each operation builds its own scene or object, so the cases cannot influence one another and
    // their order does not matter.
    std::function<bool()> op;
    const char* caption;
    const char* text;
};

// A second Init* of a scene array: the first array and its count are kept
// (and the translucent range with them).
template <typename T, typename Fields>
CheckedCase SecondInit(const char* what, void (Scene::*init)(uint32_t), T* Fields::*array,
                       uint32_t (Scene::*count)() const, uint32_t first, uint32_t second,
                       uint32_t translucentStart, const char* text)
{
    // The lambda captures by value because it runs long after this function has returned;
    // references to the parameters would dangle. `Fields` is deduced apart from Scene so that a
    // member declared in a base class would match too.
    return {what,
            [=] {
                Scene s;
                (s.*init)(first);
                T* created = s.*array;
                (s.*init)(second);
                // An equal address shows that the array was not replaced. With 2 objects and then
                // 5, the count and translucentStart must both still be 2; the other arrays leave
                // translucentStart at 0.
                bool kept = s.*array == created && (s.*count)() == first && s.translucentStart == translucentStart;
                // Without this the destructor would show a box of its own, and the case would end
                // with two boxes instead of one.
                s.Unload();
                return kept;
            },
            "Atencion", text};
}

// A Set* before its Init*: nothing is created, nothing is ready (and a scene
// has nothing to unload).
template <typename Owner, typename T, typename Fields>
CheckedCase SetBeforeInit(const char* what, void (Owner::*set)(uint32_t, const T&), T* Fields::*array,
                          uint8_t Fields::*ready, const char* text)
{
    // Index 0 is also outside an array that does not exist, so the expected caption proves that
    // the missing array is noticed before the range is checked.
    return {what,
            [=] {
                Owner owner;
                (owner.*set)(0, T());
                bool refused = owner.*array == nullptr && !(owner.*ready);
                // The branch is compiled for Scene alone, so a GeomObject needs neither of these
                // members. Unload returning false confirms that no array was marked ready.
                if constexpr (std::is_same_v<Owner, Scene>)
                    refused = refused && owner.opaqueCount == 0 && !owner.Unload();
                return refused;
            },
            kInit, text};
}

// One name for both owners lets SetOutside clean up either. A Scene must be unloaded before it
// goes out of scope, or its destructor adds a box.
void Free(Scene& s) { s.Unload(); }
void Free(GeomObject& o) { o.Release(); }

// A Set* at `index` of an array created with `count` elements, of an element
// unlike a default one: refused, and `untouched` finds the array as created.
template <typename Owner, typename T>
CheckedCase SetOutside(const char* what, void (Owner::*init)(uint32_t), uint32_t count,
                       void (Owner::*set)(uint32_t, const T&), uint32_t index, std::type_identity_t<T> element,
                       std::type_identity_t<bool (*)(Owner&)> untouched)
{
    // The type_identity_t parameters take no part in deduction: `T` comes from the setter alone,
    // and a lambda without captures can convert to the function pointer.
    return {what,
            [=] {
                Owner owner;
                (owner.*init)(count);
                (owner.*set)(index, element);
                // Looked at before Free, since the arrays are gone afterwards.
                bool dropped = untouched(owner);
                Free(owner);
                return dropped;
            },
            kAccess, kOut};
}

}  // namespace

TEST(SceneModel, CheckedOperationsShowTheirMessage)
{
    const std::vector<CheckedCase> cases = {
        SecondInit("second InitObjects", &Scene::InitObjects, &Scene::objects, &Scene::ObjectCount, 2, 5, 2,
                   "Vector de objetos ya iniciado para esta escena."),
        SecondInit("second InitMaterials", &Scene::InitMaterials, &Scene::materials, &Scene::MaterialCount, 1, 4, 0,
                   "Vector de materiales ya iniciado para esta escena."),
        SecondInit("second InitCameras", &Scene::InitCameras, &Scene::cameras, &Scene::CameraCount, 2, 3, 0,
                   "Vector de camaras iniciado para esta escena."),
        SecondInit("second InitLights", &Scene::InitLights, &Scene::lights, &Scene::LightCount, 3, 1, 0,
                   "Vector de luces iniciado para esta escena."),
        SetBeforeInit("SetObject before InitObjects", &Scene::SetObject, &Scene::objects, &Scene::objectsReady,
                      "No esta iniciado el vector de objetos"),
        SetBeforeInit("SetMaterial before InitMaterials", &Scene::SetMaterial, &Scene::materials,
                      &Scene::materialsReady, "No esta iniciado el vector de materiales"),
        SetBeforeInit("SetCamera before InitCameras", &Scene::SetCamera, &Scene::cameras, &Scene::camerasReady,
                      "No esta iniciado el vector de camaras"),
        SetBeforeInit("SetLight before InitLights", &Scene::SetLight, &Scene::lights, &Scene::lightsReady,
                      "No esta iniciado el vector de luces"),
        SetOutside("SetObject past the end", &Scene::InitObjects, 1, &Scene::SetObject, 1, NamedObject("a", -1),
                   [](Scene& s) { return s.opaqueCount == 0 && s.translucentStart == 1 && s.Object(0).name[0] == '\0'; }),
        SetOutside("SetMaterial with a negative index", &Scene::InitMaterials, 2, &Scene::SetMaterial, uint32_t(-1),
                   [] {
                       // The name makes a wrong store visible, as default materials have an empty
                       // one. The index -1 becomes 4294967295 when unsigned, so it lies past the
                       // end like any other large index.
                       Material m;
                       m.SetName("m");
                       return m;
                   }(),
                   [](Scene& s) { return s.MaterialAt(0).info.name[0] == '\0' && s.MaterialAt(1).info.name[0] == '\0'; }),
        SetOutside("SetCamera past the end", &Scene::InitCameras, 0, &Scene::SetCamera, 0, Camera(),
                   [](Scene& s) { return s.CameraCount() == 0; }),
        SetOutside("SetLight past the end", &Scene::InitLights, 1, &Scene::SetLight, 1,
                   [] {
                       Light l;
                       l.SetFlareFile("f.jpg");
                       return l;
                   }(),
                   [](Scene& s) { return s.LightAt(0).flareFile[0] == '\0'; }),
        SetBeforeInit("SetVertex before InitVertices", &GeomObject::SetVertex, &GeomObject::vertices,
                      &GeomObject::verticesReady, "No esta iniciado el vector de vertices"),
        SetBeforeInit("SetTexVertex before InitTexVertices", &GeomObject::SetTexVertex, &GeomObject::texVertices,
                      &GeomObject::texVerticesReady, "No esta iniciado el vector de Tvertices"),
        SetBeforeInit("SetFace before InitFaces", &GeomObject::SetFace, &GeomObject::faces, &GeomObject::facesReady,
                      "No esta iniciado el vector de caras"),
        SetBeforeInit("SetTexFace before InitTexFaces", &GeomObject::SetTexFace, &GeomObject::texFaces,
                      &GeomObject::texFacesReady, "No esta iniciado el vector de Tcaras"),
        SetOutside("SetVertex past the end", &GeomObject::InitVertices, 2, &GeomObject::SetVertex, 2,
                   [] {
                       // Two vertices have indices 0 and 1, so 2 is the first one outside. The 5
                       // would show in either slot if the store went through.
                       MeshVertex v;
                       v.position[0] = 5;
                       return v;
                   }(),
                   [](GeomObject& o) { return o.vertices[0].position[0] == 0 && o.vertices[1].position[0] == 0; }),
        SetOutside("SetTexVertex(-1)", &GeomObject::InitTexVertices, 1, &GeomObject::SetTexVertex, uint32_t(-1),
                   [] {
                       TexVertex t;
                       t.u = 0.5f;
                       return t;
                   }(),
                   [](GeomObject& o) { return o.texVertices[0].u == 0.0f; }),
        SetOutside("SetFace past the end", &GeomObject::InitFaces, 1, &GeomObject::SetFace, 7,
                   [] {
                       MeshFace f;
                       f.vertexIndex[0] = 3;
                       return f;
                   }(),
                   [](GeomObject& o) { return o.faces[0].vertexIndex[0] == 0; }),
        SetOutside("SetTexFace past the end", &GeomObject::InitTexFaces, 0, &GeomObject::SetTexFace, 0, TexFace(),
                   [](GeomObject& o) { return o.TexFaceCount() == 0; }),
    };
    for (const CheckedCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new recorder for each case, so the count below belongs to this operation only.
        BoxRecorder boxes;
        EXPECT_TRUE(c.op());
        // An ASSERT, because the next lines read element 0 and that must exist.
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].caption, c.caption);
        EXPECT_EQ(boxes.Boxes()[0].text, c.text);
    }
}

TEST(SceneModel, GettersPastTheEndReturnTheLastElement)
{
    BoxRecorder boxes;
    GeomObject o;
    o.InitVertices(2);
    o.InitFaces(3);
    o.InitTexVertices(2);
    o.InitTexFaces(2);
    // Only the last element of each array is given a value, so a read that ended up on another
    // element would return a default and fail.
    MeshVertex v;
    v.position[1] = 7;
    o.SetVertex(1, v);
    MeshFace f;
    f.vertexIndex[2] = 9;
    o.SetFace(2, f);
    TexVertex t;
    t.v = 0.25f;
    o.SetTexVertex(1, t);
    TexFace tf;
    tf.vertexIndex[0] = 1;
    o.SetTexFace(1, tf);
    // The set-up must be silent, otherwise the count of four below would not stand for the four
    // reads.
    ASSERT_TRUE(boxes.Boxes().empty());

    // Index 2 of 2 is cut back to element 1, whose y is 7.
    EXPECT_EQ(o.GetVertex(2).position[1], 7.0f);
    EXPECT_EQ(o.GetFace(o.FaceCount()).vertexIndex[2], 9);
    // -1 wraps to the largest unsigned value and is cut back to the last element, not to the
    // first.
    EXPECT_EQ(o.GetTexVertex(uint32_t(-1)).v, 0.25f);
    EXPECT_EQ(o.GetTexFace(100).vertexIndex[0], 1);
    ASSERT_EQ(boxes.Boxes().size(), 4u);
    for (const RecordedBox& b : boxes.Boxes()) {
        EXPECT_EQ(b.caption, kAccess);
        EXPECT_EQ(b.text, "Acceso fuera del vector IMPEDIDO.\nSe ha truncado el acceso.");
    }
    // In range: no box, the element itself.
    EXPECT_EQ(o.GetFace(2).vertexIndex[2], 9);
    // Still four: the read inside the range added no box.
    EXPECT_EQ(boxes.Boxes().size(), 4u);
    o.Release();
}

// A ready vector with no elements has no last element: the read shows the
// truncation box and returns a default-constructed element.
TEST(SceneModel, ReadingAnEmptyReadyVectorReturnsADefaultElement)
{
    BoxRecorder boxes;
    GeomObject o;
    // A count of 0 still marks the array ready. That differs from an array never created, where
    // the same read ends the program.
    o.InitVertices(0);
    o.InitFaces(0);
    o.InitTexVertices(0);
    o.InitTexFaces(0);
    MeshVertex v = o.GetVertex(0);
    EXPECT_EQ(v.position[0], 0.0f);
    // The 1 shows that the element went through its default initialisers and is not just zeroed
    // memory.
    EXPECT_EQ(v.reserved[3], 1.0f);
    EXPECT_EQ(v.faceNormals, nullptr);
    MeshFace f = o.GetFace(0);
    EXPECT_EQ(f.vertexPtr[0], nullptr);
    EXPECT_EQ(f.vertexIndex[1], 0);
    EXPECT_EQ(o.GetTexVertex(0).u, 0.0f);
    EXPECT_EQ(o.GetTexFace(0).vertexPtr[2], nullptr);
    ASSERT_EQ(boxes.Boxes().size(), 4u);
    for (const RecordedBox& b : boxes.Boxes())
        EXPECT_EQ(b.text, "Acceso fuera del vector IMPEDIDO.\nSe ha truncado el acceso.");
    o.Release();
}

// The suffix DeathTest makes GoogleTest run this suite before the others. Each EXPECT_EXIT runs
// its statement in a child process, so one object serves all four reads, and the message is
// matched against the child's stderr.
TEST(SceneModelDeathTest, ReadingAMeshArrayThatWasNeverCreatedExitsWithStatus1)
{
    BoxRecorder boxes;  // the child inherits the sink: no desktop box
    GeomObject o;
    EXPECT_EXIT(o.GetVertex(0), ::testing::ExitedWithCode(1),
                "Error de inicializacion: No esta iniciado el vector de vertices");
    EXPECT_EXIT(o.GetFace(0), ::testing::ExitedWithCode(1),
                "Error de inicializacion: No esta iniciado el vector de caras");
    EXPECT_EXIT(o.GetTexVertex(0), ::testing::ExitedWithCode(1),
                "Error de inicializacion: No esta iniciado el vector de Tvertices");
    EXPECT_EXIT(o.GetTexFace(0), ::testing::ExitedWithCode(1),
                "Error de inicializacion: No esta iniciado el vector de Tcaras");
}

struct PlacementCase {
    std::vector<float> alphas;     // one material per object, object i uses material i
    std::vector<int> arrayOrder;   // arrival number of the object in each slot
    // How many alphas are 1.0. Once the array is full it is also where the translucent range
    // begins.
    uint32_t opaque;
};

TEST(SceneModel, SetObjectPutsOpaqueObjectsFirstAndTranslucentOnesLastReversed)
{
    // In the first case object 0 is opaque and takes slot 0, object 1 is translucent and takes the
    // last slot, 2, and object 2 is opaque and takes slot 1. Read by slot, that is {0, 2, 1}.
    const std::vector<PlacementCase> cases = {
        {{1.0f, 0.5f, 1.0f}, {0, 2, 1}, 2},
        {{0.5f, 0.3f, 1.0f}, {2, 1, 0}, 1},
        {{0.999f, 1.0f}, {1, 0}, 1},
        {{1.0f, 1.0f, 1.0f}, {0, 1, 2}, 3},
        {{0.0f, 0.1f, 0.2f, 0.3f}, {3, 2, 1, 0}, 0},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.alphas));
        BoxRecorder boxes;
        Scene s;
        uint32_t n = uint32_t(c.alphas.size());
        s.InitMaterials(n);
        s.InitObjects(n);
        for (uint32_t i = 0; i < n; ++i) {
            s.SetMaterial(i, MaterialWithAlpha(c.alphas[i]));
            // The name records the order of arrival. The index passed does not choose the slot: in
            // the first case object 1 ends up in slot 2.
            s.SetObject(i, NamedObject(std::to_string(i).c_str(), int32_t(i)));
        }
        EXPECT_TRUE(boxes.Boxes().empty());
        for (uint32_t slot = 0; slot < n; ++slot)
            EXPECT_EQ(std::string(s.Object(slot).name), std::to_string(c.arrayOrder[slot])) << "slot " << slot;
        // The opaque range grows up from the front and the translucent one down from the back, so
        // in a full array both numbers are equal.
        EXPECT_EQ(s.opaqueCount, c.opaque);
        EXPECT_EQ(s.translucentStart, c.opaque);
        s.Unload();
    }
}

// No material to look at (no reference, a reference past the array, or a
// scene without materials): stored as opaque and linked to no material.
TEST(SceneModel, ObjectsWithoutAValidMaterialAreOpaqueAndLinkToNothing)
{
    BoxRecorder boxes;
    Scene s;
    InitWithOneTranslucentMaterial(s, 4);
    // The references -1, 7 and -5 name no material, so those objects fill slots 0 to 2 in order of
    // arrival. Only "glass", with reference 0 and alpha 0.5, goes to the back, slot 3.
    s.SetObject(0, NamedObject("none", -1));
    s.SetObject(1, NamedObject("glass", 0));
    s.SetObject(2, NamedObject("past", 7));
    s.SetObject(3, NamedObject("negative", -5));
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_STREQ(s.Object(0).name, "none");
    EXPECT_STREQ(s.Object(1).name, "past");
    EXPECT_STREQ(s.Object(2).name, "negative");
    EXPECT_STREQ(s.Object(3).name, "glass");
    EXPECT_EQ(s.opaqueCount, 3u);

    // Stored before linking: no material yet.
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(s.Object(i).material, nullptr);
    // Turns each valid reference into a pointer into the scene's own material array and leaves the
    // others null.
    s.LinkMaterials();
    EXPECT_EQ(s.Object(0).material, nullptr);
    EXPECT_EQ(s.Object(1).material, nullptr);
    EXPECT_EQ(s.Object(2).material, nullptr);
    EXPECT_EQ(s.Object(3).material, &s.MaterialAt(0));
    s.Unload();

    // Reference 0 would be valid in a scene with one material; here there is no array to look
    // into, so the object is stored as opaque.
    Scene bare;  // materials never created
    bare.InitObjects(1);
    bare.SetObject(0, NamedObject("lonely", 0));
    bare.LinkMaterials();
    EXPECT_EQ(bare.opaqueCount, 1u);
    EXPECT_EQ(bare.Object(0).material, nullptr);
    bare.Unload();
}

TEST(SceneModel, StoringMoreObjectsThanSlotsIsRefused)
{
    BoxRecorder boxes;
    Scene s;
    InitWithOneTranslucentMaterial(s, 2);
    s.SetObject(0, NamedObject("a", -1));
    // Index 0 a second time does not overwrite "a": this object is translucent and goes to the
    // last slot, 1.
    s.SetObject(0, NamedObject("b", 0));
    s.SetObject(1, NamedObject("c", -1));  // both ranges have met: no free slot
    // Index 1 is within the array, so the refusal comes from the lack of a free slot, although the
    // text is the one for a bad index.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, kAccess);
    EXPECT_EQ(boxes.Boxes()[0].text, kOut);
    EXPECT_STREQ(s.Object(0).name, "a");
    EXPECT_STREQ(s.Object(1).name, "b");
    EXPECT_EQ(s.opaqueCount, 1u);
    EXPECT_EQ(s.translucentStart, 1u);
    s.Unload();
}

TEST(SceneModel, ConstructionDefaults)
{
    Scene s;
    EXPECT_EQ(s.info.name[0], '\0');
    EXPECT_EQ(s.info.frameSpeed, 0);
    EXPECT_EQ(s.info.fogEnabled, 0);
    EXPECT_EQ(s.clearBackground, 1);
    EXPECT_EQ(s.visible, 0);
    EXPECT_EQ(s.display, nullptr);
    EXPECT_EQ(s.translucentStart, 0u);

    GeomObject o;
    // The default is 0 and not -1, so an object whose reference is never set refers to the scene's
    // first material.
    EXPECT_EQ(o.MaterialRef(), 0);
    EXPECT_EQ(o.material, nullptr);
    EXPECT_EQ(o.vertices, nullptr);
    EXPECT_EQ(o.deformStep, 0.0);

    Camera c;
    // A Camera's own key starts as filled, while a bare CameraKey, and so each new sample, starts
    // as not filled.
    EXPECT_EQ(c.GetKey().filled, 1);
    EXPECT_EQ(c.GetKey().fieldOfView, 0.0f);
    EXPECT_EQ(c.SampleCount(), 0u);
    EXPECT_EQ(CameraKey().filled, 0);

    Light l;
    EXPECT_EQ(l.GetKey().lightNumber, 0);
    EXPECT_EQ(l.flareFile[0], '\0');
    EXPECT_EQ(l.hasFlare, 0);

    Material m;
    EXPECT_EQ(m.GetInfo().textureCount, 0u);
    EXPECT_EQ(m.GetMap(0).glName, 0u);
    EXPECT_EQ(m.GetMap(1).loaded, 0);
    // Tiling 1 and offset 0 leave a texture coordinate as it is, since it is multiplied by the
    // tiling before the offset is added.
    EXPECT_EQ(m.GetMap(0).uTiling, 1.0f);
    EXPECT_EQ(m.GetMap(1).vOffset, 0.0f);
}

TEST(SceneModel, NameSettersCopyAtMostWhatTheFieldHolds)
{
    // Longer than the name fields below, so each setter has to cut it and still leave room for the
    // terminating zero.
    std::string longName(400, 'x');
    Scene s;
    s.SetName(longName.c_str());
    EXPECT_EQ(strlen(s.info.name), sizeof s.info.name - 1);
    s.SetName("intro");
    EXPECT_STREQ(s.info.name, "intro");
    // "intro" and its terminator fill indices 0 to 5, so index 6 would still hold an 'x' if the
    // rest of the field were not cleared.
    EXPECT_EQ(s.info.name[6], '\0');  // no tail of the longer name left behind
    // Null is accepted and gives an empty name.
    s.SetName(nullptr);
    EXPECT_STREQ(s.info.name, "");

    GeomObject o;
    o.SetName(longName.c_str());
    EXPECT_EQ(strlen(o.name), sizeof o.name - 1);
    Material m;
    m.SetName(longName.c_str());
    EXPECT_EQ(strlen(m.info.name), sizeof m.info.name - 1);
    m.SetName("Material #1");
    EXPECT_STREQ(m.GetInfo().name, "Material #1");
    Light l;
    l.SetFlareFile(longName.c_str());
    EXPECT_EQ(strlen(l.flareFile), sizeof l.flareFile - 1);
    l.SetFlareFile("data\\texturas\\flare1.jpg");
    EXPECT_STREQ(l.flareFile, "data\\texturas\\flare1.jpg");
}

TEST(SceneModel, SampleAllocation)
{
    Camera c;
    c.AllocSamples(5);
    EXPECT_EQ(c.SampleCount(), 5u);
    EXPECT_EQ(c.GetSample(4).filled, 0);
    CameraKey k;
    k.fieldOfView = 45;
    c.SetSample(4, k);
    EXPECT_EQ(c.GetSample(4).fieldOfView, 45.0f);
    // A Camera does not free its samples itself; inside a scene Unload does that, here the test
    // has to.
    delete[] c.samples;

    Light l;
    l.AllocSamples(0);
    EXPECT_EQ(l.SampleCount(), 0u);
    // Zero samples allocate nothing and leave the pointer null, so the second call has no earlier
    // array to lose.
    EXPECT_EQ(l.samples, nullptr);
    l.AllocSamples(3);
    EXPECT_EQ(l.SampleCount(), 3u);
    EXPECT_EQ(l.GetSample(2).position[3], 0.0f);
    delete[] l.samples;
}

TEST(SceneModel, UnloadFreesOnceAndTheDestructorWarnsOnlyWhenStillLoaded)
{
    BoxRecorder boxes;
    {
        Scene fresh;
        // Unload reports whether there was something to unload, so a scene without arrays returns
        // false.
        EXPECT_FALSE(fresh.Unload());
    }
    EXPECT_TRUE(boxes.Boxes().empty());

    {
        Scene s;
        s.InitObjects(0);
        s.InitMaterials(0);
        s.InitCameras(0);
        s.InitLights(0);
        EXPECT_TRUE(s.Unload());  // empty vectors were still ready
        EXPECT_FALSE(s.objectsReady || s.materialsReady || s.camerasReady || s.lightsReady);
        EXPECT_FALSE(s.Unload());
    }
    EXPECT_TRUE(boxes.Boxes().empty());

    {
        // One ready array is enough for the warning. The braces run the destructor before the box
        // is checked.
        Scene s;
        s.InitCameras(1);
    }
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Atencion");
    EXPECT_EQ(boxes.Boxes()[0].text, "Escena liberada por el destructor de la clase");
}

namespace {

// Fills a scene the way the readers do: local elements, created once, stored
// by copy, so the array elements own what was allocated.
void Populate(Scene& s)
{
    // Alphas 1.0 and 0.4 make one material of each kind, so both object ranges are used.
    s.InitMaterials(2);
    s.SetMaterial(0, MaterialWithAlpha(1.0f));
    s.SetMaterial(1, MaterialWithAlpha(0.4f));
    s.InitObjects(3);
    for (uint32_t i = 0; i < 3; ++i) {
        // The references come out as 0, 1, 0, so only "obj1" is translucent and it lands in the
        // last slot.
        GeomObject o = NamedObject(("obj" + std::to_string(i)).c_str(), int32_t(i % 2));
        o.InitVertices(4);
        o.InitFaces(2);
        o.InitTexVertices(4);
        o.InitTexFaces(2);
        for (uint32_t v = 0; v < 4; ++v) {
            // GetVertex returns a copy, so a change takes effect only when SetVertex stores it
            // back.
            MeshVertex mv = o.GetVertex(v);
            mv.position[0] = float(v);
            mv.faceUseCount = 2;
            // The list has as many entries as faceUseCount says, and they start as null. Once
            // stored, the vertex in the array owns it.
            mv.faceNormals = new float*[2]();
            o.SetVertex(v, mv);
        }
        for (uint32_t f = 0; f < 2; ++f) {
            MeshFace mf;
            TexFace tf;
            for (int k = 0; k < 3; ++k) {
                // Face 0 uses corners 0, 1, 2 and face 1 uses 1, 2, 3, all within the four
                // vertices.
                mf.vertexIndex[k] = tf.vertexIndex[k] = int32_t(f + k);
                mf.vertexPtr[k] = o.VertexAddress(f + k);
                tf.vertexPtr[k] = o.TexVertexAddress(f + k);
            }
            o.SetFace(f, mf);
            o.SetTexFace(f, tf);
        }
        // The stored copy takes over the same mesh arrays, so the face pointers stay good. The
        // local must not be released, or the slot would refer to freed memory.
        s.SetObject(i, o);
    }
    s.InitCameras(2);
    for (uint32_t i = 0; i < 2; ++i) {
        Camera c;
        // The second camera has no samples, so Unload also meets a null sample array.
        c.AllocSamples(i == 0 ? 10 : 0);
        s.SetCamera(i, c);
    }
    s.InitLights(2);
    for (uint32_t i = 0; i < 2; ++i) {
        Light l;
        l.AllocSamples(11);
        l.SetFlareFile("flare.jpg");
        s.SetLight(i, l);
    }
    s.LinkMaterials();
}

}  // namespace

TEST(SceneModel, LoadAndUnloadOfAPopulatedSceneFreesEverything)
{
    BoxRecorder boxes;
    Scene* s = new Scene();
    Populate(*s);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(s->ObjectCount(), 3u);
    EXPECT_EQ(s->opaqueCount, 2u);
    EXPECT_STREQ(s->Object(2).name, "obj1");
    EXPECT_EQ(s->Object(2).material, &s->MaterialAt(1));
    EXPECT_EQ(s->CameraAt(0).SampleCount(), 10u);

    EXPECT_TRUE(s->Unload());
    EXPECT_EQ(s->objects, nullptr);
    EXPECT_EQ(s->materials, nullptr);
    EXPECT_EQ(s->cameras, nullptr);
    EXPECT_EQ(s->lights, nullptr);
    EXPECT_EQ(s->ObjectCount() + s->MaterialCount() + s->CameraCount() + s->LightCount(), 0u);
    EXPECT_FALSE(s->Unload());
    // Everything is already freed, so this destructor stays silent, as the empty box list
    // confirms.
    delete s;
    EXPECT_TRUE(boxes.Boxes().empty());
#ifdef TESMAR_LSAN
    // Returns nonzero when memory is unreachable, and lets the program go on either way. It runs
    // after the delete, when nothing of the scene should be left.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif

    // The destructor path frees the same.
    Scene* late = new Scene();
    Populate(*late);
    // Deleted without Unload: the destructor shows its warning, the only box of this test, and has
    // to free as much as Unload did.
    delete late;
    EXPECT_EQ(boxes.Boxes().size(), 1u);
#ifdef TESMAR_LSAN
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

// A second creation of a mesh array frees the first and repoints whatever
// referred into it.
TEST(SceneModel, SecondMeshArrayCreationNeitherLeaksNorDangles)
{
    BoxRecorder boxes;
    GeomObject o;
    o.InitVertices(3);
    o.InitFaces(1);
    o.InitTexVertices(3);
    o.InitTexFaces(1);
    // Vertices 0..count-1, each listing face 0's normal.
    auto listFaceZero = [&o](uint32_t count) {
        // Needs the faces to exist already, because each list stores the address of face 0's
        // normal.
        for (uint32_t v = 0; v < count; ++v) {
            MeshVertex mv;
            mv.faceUseCount = 1;
            mv.faceNormals = new float*[1];
            mv.faceNormals[0] = o.faces[0].normal;
            mv.faceNormalFill = 1;
            o.SetVertex(v, mv);
        }
    };
    listFaceZero(3);
    MeshFace f;
    TexFace tf;
    f.vertexIndex[0] = 0, f.vertexIndex[1] = 1, f.vertexIndex[2] = 2;
    tf.vertexIndex[0] = 2, tf.vertexIndex[1] = 1, tf.vertexIndex[2] = 0;
    for (int k = 0; k < 3; ++k) {
        f.vertexPtr[k] = o.VertexAddress(uint32_t(f.vertexIndex[k]));
        tf.vertexPtr[k] = o.TexVertexAddress(uint32_t(tf.vertexIndex[k]));
    }
    o.SetFace(0, f);
    o.SetTexFace(0, tf);

    // The old vertices go, together with the lists they own. Each face corner is then pointed into
    // the new array by its index; index 2 is outside two vertices, so that pointer becomes null.
    o.InitVertices(2);  // corner 2 now lies past the array
    EXPECT_EQ(o.VertexCount(), 2u);
    EXPECT_EQ(o.faces[0].vertexPtr[0], &o.vertices[0]);
    EXPECT_EQ(o.faces[0].vertexPtr[1], &o.vertices[1]);
    EXPECT_EQ(o.faces[0].vertexPtr[2], nullptr);

    // Fresh vertices with lists pointing at the face, then new faces.
    listFaceZero(2);
    // The lists still hold addresses inside the faces being freed, so creating new faces has to
    // empty them. The list itself stays allocated: its entry is read below.
    o.InitFaces(4);
    EXPECT_EQ(o.FaceCount(), 4u);
    for (uint32_t v = 0; v < 2; ++v) {
        EXPECT_EQ(o.vertices[v].faceNormalFill, 0u);
        EXPECT_EQ(o.vertices[v].faceNormals[0], nullptr);
    }

    o.InitTexVertices(5);
    // Texture face 0 has the indices 2, 1, 0, so its corner 0 must follow texture vertex 2 into
    // the new array.
    EXPECT_EQ(o.texFaces[0].vertexPtr[0], &o.texVertices[2]);
    EXPECT_EQ(o.texFaces[0].vertexPtr[2], &o.texVertices[0]);
    o.InitTexFaces(2);
    EXPECT_EQ(o.TexFaceCount(), 2u);
    EXPECT_EQ(o.texFaces[1].vertexPtr[0], nullptr);
    EXPECT_TRUE(boxes.Boxes().empty());
    // Frees the arrays created last, so a leak found after this must come from one of the arrays
    // that were replaced.
    o.Release();
#ifdef TESMAR_LSAN
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}
