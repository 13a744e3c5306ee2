#pragma once
// The in-memory 3D scene: header block, mesh objects, materials, cameras and
// lights, with the checked vectors the readers fill.
#include "platform/pass_mode.h"
#include "platform/timer.h"
#include "platform/texture.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

class Display;
class PBuffer;
struct CornerArrays;  // the renderer's vertex arrays of an object (scene/corner_arrays.h)

// Stored byte for byte as the BIN scene header.
struct SceneInfo {
    char name[255];
    int32_t lastFrame;
    int32_t frameSpeed;
    int32_t ticksPerFrame;
    float background[3];
    float ambient[3];
    float fogColour[4];
    float fogDensity;
    float fogEnd;
    float fogStart;
    uint8_t fogEnabled;

    SceneInfo();
};
static_assert(sizeof(SceneInfo) == 324, "SceneInfo is stored byte for byte");

struct MeshVertex {
    float position[3];
    float reserved[4];
    float normal[3];
    uint32_t faceUseCount;
    uint32_t faceNormalFill;
    float** faceNormals;  // owned: faceUseCount references to face normals

    MeshVertex();
};

struct MeshFace {
    int32_t vertexIndex[3];
    MeshVertex* vertexPtr[3];
    float normal[3];
    float cornerNormal[3][3];

    MeshFace();
};

struct TexVertex {
    float u, v;
    float tiledU, tiledV;

    TexVertex() : u(0), v(0), tiledU(0), tiledV(0) {}
};
static_assert(sizeof(TexVertex) == 16, "TexVertex is stored byte for byte");

struct TexFace {
    int32_t vertexIndex[3];
    TexVertex* vertexPtr[3];

    TexFace();
};

// Stored byte for byte in BIN scenes.
struct MaterialInfo {
    char name[80];
    int32_t number;
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float selfIllum[3];
    uint8_t twoSided;
    uint32_t textureCount;
    float shininess;
    int32_t blendMode;

    MaterialInfo();
};
static_assert(sizeof(MaterialInfo) == 160, "MaterialInfo is stored byte for byte");

class Material {
public:
    Texture maps[2];
    MaterialInfo info;

    MaterialInfo GetInfo() const { return info; }
    void SetInfo(const MaterialInfo& i) { info = i; }
    Texture GetMap(int i) const { return maps[i]; }
    void SetMap(int i, const Texture& t) { maps[i] = t; }
    void SetName(const char* name);
    // The maps in use: the stored count, of which a material holds at most two.
    uint32_t MapCount() const { return info.textureCount < 2 ? info.textureCount : 2; }

    void Apply() const;  // renderer
};

struct CameraKey {
    float position[3];
    float target[3];
    float fieldOfView;
    uint8_t filled;

    CameraKey();
};
static_assert(sizeof(CameraKey) == 32, "CameraKey is stored byte for byte");

class Camera {
public:
    CameraKey* samples;
    uint32_t sampleCount;
    CameraKey key;
    float roll;

    Camera();

    void SetKey(const CameraKey& k) { key = k; }
    CameraKey GetKey() const { return key; }
    // Creates n default samples. Does not free an earlier array: callers
    // allocate only while sampleCount is 0.
    void AllocSamples(uint32_t n);
    CameraKey GetSample(uint32_t i) const { return samples[i]; }
    void SetSample(uint32_t i, const CameraKey& k) { samples[i] = k; }
    uint32_t SampleCount() const { return sampleCount; }

    // renderer. The state step: the scene's frame position wrapped onto the
    // track (written back). The rest reads a position already on the track
    // and changes nothing; Apply is the GL submission of the view.
    void WrapOnTrack(float& frame) const;
    void Apply(float frame) const;
    CameraKey ViewAt(float frame) const;  // the eye and target Apply looks with
    float FieldOfViewAt(float frame) const;
};

struct LightKey {
    int32_t lightNumber;
    float colour[4];
    float position[4];

    LightKey();
};
static_assert(sizeof(LightKey) == 36, "LightKey is stored byte for byte");

class Light {
public:
    LightKey* samples;
    uint32_t sampleCount;
    LightKey key;
    uint32_t flareTexture;
    char flareFile[255];
    uint8_t hasFlare;

    Light();

    void SetKey(const LightKey& k) { key = k; }
    LightKey GetKey() const { return key; }
    void AllocSamples(uint32_t n);
    LightKey GetSample(uint32_t i) const { return samples[i]; }
    void SetSample(uint32_t i, const LightKey& k) { samples[i] = k; }
    uint32_t SampleCount() const { return sampleCount; }

    // renderer. The state step: key.position from the track (where the
    // flare is drawn too), the frame position wrapped onto it. Submit gives
    // the GL light the key; Apply is the two.
    void Sample(float& frame);
    void Submit() const;
    void Apply(float& frame);
    // Lens flares: the image name (at most 254 characters kept), its texture,
    // and the white square drawn at the light over the finished scene.
    void SetFlareFile(const char* name);
    void LoadFlare();
    void DrawFlare(float& frame) const;  // the frame is not read: the key holds the place
};

class GeomObject {
public:
    MeshVertex* vertices;
    uint8_t verticesReady;
    uint32_t vertexCount;
    MeshFace* faces;
    uint8_t facesReady;
    uint32_t faceCount;
    TexVertex* texVertices;
    uint8_t texVerticesReady;
    uint32_t texVertexCount;
    TexFace* texFaces;
    uint8_t texFacesReady;
    uint32_t texFaceCount;
    int32_t materialRef;
    Material* material;
    char name[256];
    MeshVertex* savedVertices;
    uint8_t verticesSaved;
    float deformPhase;
    uint8_t textured;
    uint32_t deformFlags;
    double deformFrequency, deformAmplitude, deformOffset, deformStep;
    float spinAxis[3];
    float spinAngle;
    float spinSpeed;
    float center[3];
    // Owned; built by the renderer once the object is set up, dropped when an
    // array it copies is created again or released. A GeomObject is copied
    // whole only before that (the readers store fresh records).
    CornerArrays* cornerArrays;

    GeomObject();

    // Checked vectors (scene model). A second Init* frees the old array and
    // repoints (or empties) whatever pointed into it. Getters: a vector never
    // created shows its box and ends the program with status 1; an index past
    // the end shows the truncation box and returns the last element, or a
    // default-constructed one when the vector is empty.
    void InitVertices(uint32_t count);
    void InitFaces(uint32_t count);
    void InitTexVertices(uint32_t count);
    void InitTexFaces(uint32_t count);
    // An index inside a created array is handled in line (the readers do it
    // for every record); the rest, with the boxes, out of line.
    void SetVertex(uint32_t index, const MeshVertex& v)
    {
        if (Inside(vertices, verticesReady, vertexCount, index))
            vertices[index] = v;
        else
            SetVertexChecked(index, v);
    }
    void SetFace(uint32_t index, const MeshFace& f)
    {
        if (Inside(faces, facesReady, faceCount, index))
            faces[index] = f;
        else
            SetFaceChecked(index, f);
    }
    void SetTexVertex(uint32_t index, const TexVertex& t)
    {
        if (Inside(texVertices, texVerticesReady, texVertexCount, index))
            texVertices[index] = t;
        else
            SetTexVertexChecked(index, t);
    }
    void SetTexFace(uint32_t index, const TexFace& t)
    {
        if (Inside(texFaces, texFacesReady, texFaceCount, index))
            texFaces[index] = t;
        else
            SetTexFaceChecked(index, t);
    }
    MeshVertex GetVertex(uint32_t index) const
    {
        return Inside(vertices, verticesReady, vertexCount, index) ? vertices[index] : GetVertexChecked(index);
    }
    MeshFace GetFace(uint32_t index) const
    {
        return Inside(faces, facesReady, faceCount, index) ? faces[index] : GetFaceChecked(index);
    }
    TexVertex GetTexVertex(uint32_t index) const
    {
        return Inside(texVertices, texVerticesReady, texVertexCount, index) ? texVertices[index]
                                                                              : GetTexVertexChecked(index);
    }
    TexFace GetTexFace(uint32_t index) const
    {
        return Inside(texFaces, texFacesReady, texFaceCount, index) ? texFaces[index] : GetTexFaceChecked(index);
    }

    // The records an index may reach in line: the count of a created array,
    // 0 otherwise. A reader that updates records in place checks each index
    // against it and takes the checked operations (and their boxes) for the
    // rest.
    uint32_t VertexRoom() const { return Room(vertices, verticesReady, vertexCount); }
    uint32_t FaceRoom() const { return Room(faces, facesReady, faceCount); }
    uint32_t TexVertexRoom() const { return Room(texVertices, texVerticesReady, texVertexCount); }
    uint32_t TexFaceRoom() const { return Room(texFaces, texFacesReady, texFaceCount); }

    uint32_t VertexCount() const { return vertexCount; }
    uint32_t FaceCount() const { return faceCount; }
    uint32_t TexVertexCount() const { return texVertexCount; }
    uint32_t TexFaceCount() const { return texFaceCount; }
    int32_t MaterialRef() const { return materialRef; }
    void SetMaterialRef(int32_t ref) { materialRef = ref; }
    void SetMaterial(Material* m) { material = m; }
    void SetName(const char* name);
    MeshVertex* VertexAddress(uint32_t index) { return &vertices[index]; }
    TexVertex* TexVertexAddress(uint32_t index) { return &texVertices[index]; }

    // Mesh processing and effects.
    void CenterOnBounds();
    void PrepareMesh();
    void PrepareStoredMesh();
    void SaveVertices();
    void ComputeFaceNormals();
    void AverageVertexNormals();
    void Deform();
    bool Release();

    // renderer. The state step: the deformation of the frame (the shape and
    // the phase). Submit sends the shape as it stands (refreshing the
    // vertex arrays, a cache of it); Draw is the two.
    void StepShape();
    void Submit();
    void Draw();

private:
    template <class T>
    static uint32_t Room(const T* array, uint8_t ready, uint32_t count)
    {
        return ready && array ? count : 0;
    }
    template <class T>
    static bool Inside(const T* array, uint8_t ready, uint32_t count, uint32_t index)
    {
        return index < Room(array, ready, count);
    }
    void SetVertexChecked(uint32_t index, const MeshVertex& v);
    void SetFaceChecked(uint32_t index, const MeshFace& f);
    void SetTexVertexChecked(uint32_t index, const TexVertex& t);
    void SetTexFaceChecked(uint32_t index, const TexFace& t);
    MeshVertex GetVertexChecked(uint32_t index) const;
    MeshFace GetFaceChecked(uint32_t index) const;
    TexVertex GetTexVertexChecked(uint32_t index) const;
    TexFace GetTexFaceChecked(uint32_t index) const;
};

// Every field of a Scene: a value record, so that what a scene holds can be
// kept and put back whole (scene/scene_state.h). The arrays it points to are
// the scene's (Scene releases them), not the record's.
struct SceneRecord {
    SceneInfo info;
    Display* display = nullptr;
    GeomObject* objects = nullptr;
    uint32_t objectCount = 0;
    uint8_t objectsReady = 0;
    Material* materials = nullptr;
    uint32_t materialCount = 0;
    uint8_t materialsReady = 0;
    Camera* cameras = nullptr;
    uint32_t cameraCount = 0;
    uint8_t camerasReady = 0;
    Light* lights = nullptr;
    uint32_t lightCount = 0;
    uint8_t lightsReady = 0;
    uint32_t currentCamera = 0;
    float currentFrame = 0;
    uint8_t clearBackground = 1;
    uint8_t clockStarted = 0;
    Timer clock;
    uint8_t visible = 0;
    float frameTimeMs = 0;
    PBuffer* pbuffer = nullptr;
    uint8_t pbufferActive = 0;
    uint32_t translucentStart = 0;
    uint32_t opaqueCount = 0;
};

// Fields go into SceneRecord, never here (checked below the class).
class Scene : public SceneRecord {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Checked vectors.
    void InitObjects(uint32_t count);
    void InitMaterials(uint32_t count);
    void InitCameras(uint32_t count);
    void InitLights(uint32_t count);
    // Opaque objects from the front, translucent ones (ambient alpha < 1) from
    // the back; an object without a valid materialRef counts as opaque.
    void SetObject(uint32_t index, const GeomObject& object);
    void SetMaterial(uint32_t index, const Material& material);
    void SetCamera(uint32_t index, const Camera& camera);
    void SetLight(uint32_t index, const Light& light);

    // Unchecked accessors.
    uint32_t ObjectCount() const { return objectCount; }
    uint32_t MaterialCount() const { return materialCount; }
    uint32_t CameraCount() const { return cameraCount; }
    uint32_t LightCount() const { return lightCount; }
    GeomObject& Object(uint32_t i) { return objects[i]; }
    Material& MaterialAt(uint32_t i) { return materials[i]; }
    Camera& CameraAt(uint32_t i) { return cameras[i]; }
    Light& LightAt(uint32_t i) { return lights[i]; }
    SceneInfo GetInfo() const { return info; }
    void SetInfo(const SceneInfo& i) { info = i; }

    void SetName(const char* name);
    void SetDisplay(Display* d) { display = d; }
    void SetClearBackground(bool on) { clearBackground = on ? 1 : 0; }
    void SetPBuffer(PBuffer* p) { pbuffer = p; }
    void SetVisible(bool on) { visible = on ? 1 : 0; }
    void SetCurrentCamera(uint32_t c) { currentCamera = c; }
    void SetPBufferActive(bool on) { pbufferActive = on ? 1 : 0; }

    void LinkMaterials();  // null material for a materialRef outside the array
    bool Unload();  // true when anything was still loaded

    // Scene loading.
    void LoadTextures();

    // renderer. Update is the clock's step (the dispatch's). Draw and
    // ApplyCamera walk their work in order: each state step always, each GL
    // submission only when `mode` draws, so an undrawn pass leaves the scene
    // and its display as a drawn one does.
    void Update();
    int Draw(PassMode mode = PassMode::Drawn);
    void ApplyCamera(PassMode mode = PassMode::Drawn);
    void ApplyFog() const;
    // The steps and submissions they are made of. StepCamera: the current
    // camera (the first when the number is past the end), the frame position
    // wrapped on its track and the display's field of view at it.
    void StepCamera();
    void SubmitCamera() const;
    void StepLights();
    void SubmitLights() const;
    void StepShapes();
    void SubmitObjects();
    void SubmitFlares() const;
    // The camera StepCamera chose; null without cameras.
    const Camera* CurrentCamera() const;
};
// A standard-layout class declares all its fields in one class: the record.
static_assert(std::is_standard_layout_v<Scene> && sizeof(Scene) == sizeof(SceneRecord),
              "every field of a scene lives in its record");
