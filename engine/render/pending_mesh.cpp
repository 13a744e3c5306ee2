// Scaffold until mesh processing and scene loading land: delete when replaced.
#include "core/demo.h"
#include "scene/scene.h"
void GeomObject::CenterOnBounds() {}
void GeomObject::PrepareMesh() {}
void GeomObject::PrepareStoredMesh() {}
void GeomObject::SaveVertices() {}
void GeomObject::ComputeFaceNormals() {}
void GeomObject::AverageVertexNormals() {}
void GeomObject::Deform() {}
bool GeomObject::Release() { return false; }
void Scene::LoadTextures() {}
uint32_t Demo::LoadAseScene(const char*, const char*) { return sceneCount; }
