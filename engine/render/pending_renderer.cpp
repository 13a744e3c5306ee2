// Scaffold until the scene renderer and frame composition land: delete when replaced.
#include "core/demo.h"
#include "scene/scene.h"
void Material::Apply() const {}
void Camera::Apply(float&) const {}
float Camera::FieldOfViewAt(float&) const { return 0; }
void Light::Apply(float&) const {}
void Light::DrawFlare(float&) const {}
void GeomObject::Draw() {}
void Scene::Update() {}
int Scene::Draw() { return 1; }
void Scene::ApplyCamera() {}
void Scene::ApplyFog() const {}
void Demo::DrawFrame() {}
