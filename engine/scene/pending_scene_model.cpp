// Scaffold until the scene model and textures land: delete when replaced.
#include "scene/scene.h"
#include <cstring>
// Clearing the whole object also zeroes its padding, one byte after name and three after
// fogEnabled, so the 324 bytes stored in a file are the same on each run.
SceneInfo::SceneInfo() { memset(this, 0, sizeof *this); }
// A face use count of 0 goes with a null faceNormals: a new vertex owns no references.
MeshVertex::MeshVertex() : position{}, reserved{0, 0, 0, 1}, normal{}, faceUseCount(0), faceNormalFill(0), faceNormals(nullptr) {}
// The zeroed indices name element 0, yet the corner pointers are null until the face is linked.
MeshFace::MeshFace() { memset(this, 0, sizeof *this); }
TexFace::TexFace() { memset(this, 0, sizeof *this); }
// With textureCount at 0, MapCount() gives 0 and neither map counts as in use.
MaterialInfo::MaterialInfo() { memset(this, 0, sizeof *this); }
void Material::SetName(const char*) {}
CameraKey::CameraKey() { memset(this, 0, sizeof *this); }
// Callers of AllocSamples rely on a sampleCount of 0 to know that there is no earlier array to
// lose.
Camera::Camera() : samples(nullptr), sampleCount(0), key(), roll(0) {}
void Camera::AllocSamples(uint32_t) {}
LightKey::LightKey() { memset(this, 0, sizeof *this); }
Light::Light() : samples(nullptr), sampleCount(0), key(), flareTexture(0), flareFile{}, hasFlare(0) {}
void Light::AllocSamples(uint32_t) {}
void Light::SetFlareFile(const char*) {}
// Zeroed ready flags make FreeCheckedArray return at once, and a null cornerArrays is fine for
// DropCornerArrays. materialRef becomes 0, which is a valid index and does not mean "no material";
// material itself is null until linked.
GeomObject::GeomObject() { memset(this, 0, sizeof *this); }
void GeomObject::InitVertices(uint32_t) {}
void GeomObject::InitFaces(uint32_t) {}
void GeomObject::InitTexVertices(uint32_t) {}
void GeomObject::InitTexFaces(uint32_t) {}
void GeomObject::SetVertex(uint32_t, const MeshVertex&) {}
void GeomObject::SetFace(uint32_t, const MeshFace&) {}
void GeomObject::SetTexVertex(uint32_t, const TexVertex&) {}
void GeomObject::SetTexFace(uint32_t, const TexFace&) {}
MeshVertex GeomObject::GetVertex(uint32_t) const { return MeshVertex(); }
MeshFace GeomObject::GetFace(uint32_t) const { return MeshFace(); }
TexVertex GeomObject::GetTexVertex(uint32_t) const { return TexVertex(); }
TexFace GeomObject::GetTexFace(uint32_t) const { return TexFace(); }
void GeomObject::SetName(const char*) {}
// Counts of 0 keep loops over the arrays from running, and materialsReady at 0 makes LoadTextures
// return early.
Scene::Scene() : info(), display(nullptr), objects(nullptr), objectCount(0), objectsReady(0), materials(nullptr), materialCount(0), materialsReady(0), cameras(nullptr), cameraCount(0), camerasReady(0), lights(nullptr), lightCount(0), lightsReady(0), currentCamera(0), currentFrame(0), clearBackground(1), clockStarted(0), clock(), visible(0), frameTimeMs(0), pbuffer(nullptr), pbufferActive(0), translucentStart(0), opaqueCount(0) {}
Scene::~Scene() {}
void Scene::InitObjects(uint32_t) {}
void Scene::InitMaterials(uint32_t) {}
void Scene::InitCameras(uint32_t) {}
void Scene::InitLights(uint32_t) {}
void Scene::SetObject(uint32_t, const GeomObject&) {}
void Scene::SetMaterial(uint32_t, const Material&) {}
void Scene::SetCamera(uint32_t, const Camera&) {}
void Scene::SetLight(uint32_t, const Light&) {}
void Scene::SetName(const char*) {}
void Scene::LinkMaterials() {}
bool Scene::Unload() { return false; }
void Texture::Load() {}
void Texture::SetFileAndLoad(const char*) {}
void Texture::Bind() const {}
void Texture::Release() {}
uint32_t TextureLoader::LoadTexture(const char*, uint8_t) { return 0; }
