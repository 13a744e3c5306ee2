// The scene model: records, checked vectors and the scene's lifetime.
#include "platform/exit.h"
#include "platform/fixed_name.h"
#include "platform/message_box.h"
#include "scene/corner_arrays.h"
#include "scene/scene.h"
#include "scene/scene_arrays.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <type_traits>

namespace {

const char* const kInitCaption = "Error de inicializacion";
const char* const kAccessCaption = "Error de acceso";
const char* const kOutOfRange = "Acceso fuera del vector IMPEDIDO";
const char* const kTruncated = "Acceso fuera del vector IMPEDIDO.\nSe ha truncado el acceso.";

}  // namespace

namespace {

// Arrays this large are laid on huge pages where the system gives them
// (one fault per 2 MB instead of per 4 kB while the constructors first touch
// them), and their pages are made present in one call.
const size_t kHugePageBytes = size_t(2) << 20;
const size_t kBulkArrayBytes = size_t(256) << 10;

// madvise over the whole pages of [block, block + bytes) aligned to `unit`.
void Advise(void* block, size_t bytes, size_t unit, int advice)
{
    uintptr_t begin = (uintptr_t(block) + unit - 1) & ~uintptr_t(unit - 1);
    uintptr_t end = (uintptr_t(block) + bytes) & ~uintptr_t(unit - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, advice);
}

void AdviseBulk(void* block, size_t bytes)
{
    Advise(block, bytes, kHugePageBytes, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    Advise(block, bytes, size_t(sysconf(_SC_PAGESIZE)), MADV_POPULATE_WRITE);  // refused before Linux 5.14
#endif
}

// count default elements, or null for 0. A count the heap cannot hold gives
// an empty vector (every store then reports the out-of-range message) rather
// than ending the program from inside a reader. Freed with delete[]: for
// these trivially destructible records that is exactly operator delete[] of
// the block, however the elements were constructed in it.
template <class T>
T* NewArray(uint32_t count, uint32_t& storedCount)
{
    static_assert(std::is_trivially_destructible_v<T>, "freed with delete[] whatever way it was built");
    storedCount = 0;
    if (count == 0)
        return nullptr;
    const size_t bytes = size_t(count) * sizeof(T);
    T* array = nullptr;
    if (bytes >= kBulkArrayBytes) {
        void* block = ::operator new[](bytes, std::nothrow);
        if (block) {
            AdviseBulk(block, bytes);
            array = static_cast<T*>(block);
            for (uint32_t i = 0; i < count; ++i)
                new (&array[i]) T();
        }
    } else {
        array = new (std::nothrow) T[count];
    }
    if (array)
        storedCount = count;
    return array;
}

template <class T>
bool CheckedStore(T* array, uint8_t ready, uint32_t count, uint32_t index, const T& element,
                  const char* notReadyText)
{
    if (!ready) {
        ShowMessageBox(kInitCaption, notReadyText);
        return false;
    }
    if (index >= count || !array) {
        ShowMessageBox(kAccessCaption, kOutOfRange);
        return false;
    }
    array[index] = element;
    return true;
}

// Reading a mesh array that was never created ends the program; an index past
// the end returns the last element, and an empty vector a default element.
template <class T>
T CheckedFetch(const T* array, uint8_t ready, uint32_t count, uint32_t index, const char* notReadyText)
{
    if (!ready) {
        ShowMessageBox(kInitCaption, notReadyText);
        ExitDemo(1);
    }
    if (index >= count || !array) {
        ShowMessageBox(kAccessCaption, kTruncated);
        if (count == 0 || !array)
            return T();
        return array[count - 1];
    }
    return array[index];
}

// A scene vector is created once: a second creation shows its box and keeps
// the first array. True when the vector was created.
template <class T>
bool InitOnce(T*& array, uint32_t& count, uint8_t& ready, uint32_t n, const char* alreadyText)
{
    if (ready) {
        ShowMessageBox("Atencion", alreadyText);
        return false;
    }
    array = NewArray<T>(n, count);
    ready = 1;
    return true;
}

}  // namespace

// ---------------------------------------------------------------- records

SceneInfo::SceneInfo() { memset(this, 0, sizeof *this); }

MeshVertex::MeshVertex()
    : position{}, reserved{0, 0, 0, 1}, normal{}, faceUseCount(0), faceNormalFill(0), faceNormals(nullptr)
{
}

MeshFace::MeshFace() : vertexIndex{}, vertexPtr{}, normal{}, cornerNormal{} {}

TexFace::TexFace() : vertexIndex{}, vertexPtr{} {}

MaterialInfo::MaterialInfo() { memset(this, 0, sizeof *this); }

void Material::SetName(const char* name) { CopyName(info.name, sizeof info.name, name); }

CameraKey::CameraKey() { memset(this, 0, sizeof *this); }

Camera::Camera() : samples(nullptr), sampleCount(0), key(), roll(0) { key.filled = 1; }

void Camera::AllocSamples(uint32_t n) { samples = NewArray<CameraKey>(n, sampleCount); }

LightKey::LightKey() { memset(this, 0, sizeof *this); }

Light::Light() : samples(nullptr), sampleCount(0), key(), flareTexture(0), flareFile{}, hasFlare(0) {}

void Light::AllocSamples(uint32_t n) { samples = NewArray<LightKey>(n, sampleCount); }

// ---------------------------------------------------------------- GeomObject

GeomObject::GeomObject()
    : vertices(nullptr), verticesReady(0), vertexCount(0), faces(nullptr), facesReady(0), faceCount(0),
      texVertices(nullptr), texVerticesReady(0), texVertexCount(0), texFaces(nullptr), texFacesReady(0),
      texFaceCount(0), materialRef(0), material(nullptr), name{}, savedVertices(nullptr), verticesSaved(0),
      deformPhase(0), textured(0), deformFlags(0), deformFrequency(0), deformAmplitude(0), deformOffset(0),
      deformStep(0), spinAxis{}, spinAngle(0), spinSpeed(0), center{}, cornerArrays(nullptr)
{
}

// A second creation replaces the array. Everything that pointed into the old
// one is repointed or dropped, so nothing leaks and nothing dangles.
void GeomObject::InitVertices(uint32_t count)
{
    DropCornerArrays(cornerArrays);
    if (verticesReady) {
        for (uint32_t i = 0; vertices && i < vertexCount; ++i)
            delete[] vertices[i].faceNormals;
        delete[] vertices;
        vertices = nullptr;
        // The saved copy mirrors the old vertices and shares their lists.
        if (verticesSaved) {
            delete[] savedVertices;
            savedVertices = nullptr;
            verticesSaved = 0;
        }
    }
    vertices = NewArray<MeshVertex>(count, vertexCount);
    verticesReady = 1;
    LinkCorners(faces, faceCount, vertices, vertexCount);
}

void GeomObject::InitFaces(uint32_t count)
{
    DropCornerArrays(cornerArrays);
    if (facesReady) {
        delete[] faces;
        faces = nullptr;
        // The vertices' face-normal lists pointed into the old faces: empty
        // them (the mesh preparation fills them again).
        auto forget = [](MeshVertex* list, uint32_t n) {
            for (uint32_t i = 0; list && i < n; ++i) {
                if (list[i].faceNormals)
                    for (uint32_t j = 0; j < list[i].faceUseCount; ++j)
                        list[i].faceNormals[j] = nullptr;
                list[i].faceNormalFill = 0;
            }
        };
        forget(vertices, vertexCount);
        if (verticesSaved)
            forget(savedVertices, vertexCount);
    }
    faces = NewArray<MeshFace>(count, faceCount);
    facesReady = 1;
}

void GeomObject::InitTexVertices(uint32_t count)
{
    DropCornerArrays(cornerArrays);
    if (texVerticesReady) {
        delete[] texVertices;
        texVertices = nullptr;
    }
    texVertices = NewArray<TexVertex>(count, texVertexCount);
    texVerticesReady = 1;
    LinkCorners(texFaces, texFaceCount, texVertices, texVertexCount);
}

void GeomObject::InitTexFaces(uint32_t count)
{
    DropCornerArrays(cornerArrays);
    if (texFacesReady) {
        delete[] texFaces;
        texFaces = nullptr;
    }
    texFaces = NewArray<TexFace>(count, texFaceCount);
    texFacesReady = 1;
}

void GeomObject::SetVertexChecked(uint32_t index, const MeshVertex& v)
{
    CheckedStore(vertices, verticesReady, vertexCount, index, v, "No esta iniciado el vector de vertices");
}

void GeomObject::SetFaceChecked(uint32_t index, const MeshFace& f)
{
    CheckedStore(faces, facesReady, faceCount, index, f, "No esta iniciado el vector de caras");
}

void GeomObject::SetTexVertexChecked(uint32_t index, const TexVertex& t)
{
    CheckedStore(texVertices, texVerticesReady, texVertexCount, index, t, "No esta iniciado el vector de Tvertices");
}

void GeomObject::SetTexFaceChecked(uint32_t index, const TexFace& t)
{
    CheckedStore(texFaces, texFacesReady, texFaceCount, index, t, "No esta iniciado el vector de Tcaras");
}

MeshVertex GeomObject::GetVertexChecked(uint32_t index) const
{
    return CheckedFetch(vertices, verticesReady, vertexCount, index, "No esta iniciado el vector de vertices");
}

MeshFace GeomObject::GetFaceChecked(uint32_t index) const
{
    return CheckedFetch(faces, facesReady, faceCount, index, "No esta iniciado el vector de caras");
}

TexVertex GeomObject::GetTexVertexChecked(uint32_t index) const
{
    return CheckedFetch(texVertices, texVerticesReady, texVertexCount, index, "No esta iniciado el vector de Tvertices");
}

TexFace GeomObject::GetTexFaceChecked(uint32_t index) const
{
    return CheckedFetch(texFaces, texFacesReady, texFaceCount, index, "No esta iniciado el vector de Tcaras");
}

void GeomObject::SetName(const char* text) { CopyName(name, sizeof name, text); }

// ---------------------------------------------------------------- Scene

Scene::Scene() : SceneRecord() {}

Scene::~Scene()
{
    if (Unload())
        ShowMessageBox("Atencion", "Escena liberada por el destructor de la clase");
}

void Scene::InitObjects(uint32_t count)
{
    if (InitOnce(objects, objectCount, objectsReady, count, "Vector de objetos ya iniciado para esta escena.")) {
        translucentStart = objectCount;
        opaqueCount = 0;
    }
}

void Scene::InitMaterials(uint32_t count)
{
    InitOnce(materials, materialCount, materialsReady, count, "Vector de materiales ya iniciado para esta escena.");
}

void Scene::InitCameras(uint32_t count)
{
    InitOnce(cameras, cameraCount, camerasReady, count, "Vector de camaras iniciado para esta escena.");
}

void Scene::InitLights(uint32_t count)
{
    InitOnce(lights, lightCount, lightsReady, count, "Vector de luces iniciado para esta escena.");
}

// The material an object refers to, or null when the reference is not an
// index of the material array (no material in the file).
static Material* MaterialOf(Material* materials, uint32_t count, uint8_t ready, int32_t ref)
{
    if (!ready || !materials || ref < 0 || uint32_t(ref) >= count)
        return nullptr;
    return &materials[ref];
}

// Opaque objects fill the array from the front in arrival order, translucent
// ones from the back in reverse order, so drawing in array order draws every
// opaque object first. An object without a material counts as opaque.
void Scene::SetObject(uint32_t index, const GeomObject& object)
{
    if (!objectsReady) {
        ShowMessageBox(kInitCaption, "No esta iniciado el vector de objetos");
        return;
    }
    // The second test catches an object stored twice, which would otherwise
    // push the two ranges past each other and out of the array.
    if (index >= objectCount || !objects || opaqueCount >= translucentStart) {
        ShowMessageBox(kAccessCaption, kOutOfRange);
        return;
    }
    const Material* m = MaterialOf(materials, materialCount, materialsReady, object.materialRef);
    if (m && m->info.ambient[3] < 1.0f) {
        --translucentStart;
        objects[translucentStart] = object;
    } else {
        objects[opaqueCount] = object;
        ++opaqueCount;
    }
}

void Scene::SetMaterial(uint32_t index, const Material& material)
{
    CheckedStore(materials, materialsReady, materialCount, index, material, "No esta iniciado el vector de materiales");
}

void Scene::SetCamera(uint32_t index, const Camera& camera)
{
    CheckedStore(cameras, camerasReady, cameraCount, index, camera, "No esta iniciado el vector de camaras");
}

void Scene::SetLight(uint32_t index, const Light& light)
{
    CheckedStore(lights, lightsReady, lightCount, index, light, "No esta iniciado el vector de luces");
}

void Scene::SetName(const char* name) { CopyName(info.name, sizeof info.name, name); }

void Scene::LinkMaterials()
{
    for (uint32_t i = 0; objects && i < objectCount; ++i)
        objects[i].material = MaterialOf(materials, materialCount, materialsReady, objects[i].materialRef);
}

bool GeomObject::Release()
{
    DropCornerArrays(cornerArrays);
    bool released = FreeCheckedArray(vertices, vertexCount, verticesReady,
                                     [](MeshVertex& v) { delete[] v.faceNormals; });
    // The saved copy shares the lists freed above and owns nothing else. It
    // goes even when the object never had a vertex array: every object is
    // saved at load, empty ones included.
    if (verticesSaved) {
        delete[] savedVertices;
        savedVertices = nullptr;
        verticesSaved = 0;
        released = true;
    }
    released |= FreeCheckedArray(texVertices, texVertexCount, texVerticesReady);
    released |= FreeCheckedArray(faces, faceCount, facesReady);
    released |= FreeCheckedArray(texFaces, texFaceCount, texFacesReady);
    return released;
}

// GL textures named by materials and lights live on with the GL context.
bool Scene::Unload()
{
    bool any = FreeCheckedArray(objects, objectCount, objectsReady, [](GeomObject& o) { o.Release(); });
    any |= FreeCheckedArray(materials, materialCount, materialsReady);
    any |= FreeCheckedArray(cameras, cameraCount, camerasReady, [](Camera& c) { delete[] c.samples; });
    any |= FreeCheckedArray(lights, lightCount, lightsReady, [](Light& l) { delete[] l.samples; });
    return any;
}
