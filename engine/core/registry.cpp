// The registry lookups by name.
#include "core/demo.h"

#include "layers/layer2d.h"
#include "particles/particle_system.h"
#include "platform/pbuffer.h"
#include "scene/scene.h"

#include <strings.h>

// One linear search serves all four registries; nameOf hides where each type keeps its name and
// must not return null, because strcasecmp reads it. A null name finds nothing. With "City" and
// "CITY" registered in that order, "city" gives the first, and the second cannot be reached by
// name.
template <typename T>
static T* FindByName(T* const* registry, uint32_t count, const char* name, const char* (*nameOf)(const T*))
{
    if (!name)
        return nullptr;
    // Slots from count upwards are not read, so entries below it must be non-null.
    for (uint32_t i = 0; i < count; ++i)
        if (strcasecmp(nameOf(registry[i]), name) == 0)
            return registry[i];
    return nullptr;
}

static const char* SceneName(const Scene* s) { return s->info.name; }
static const char* LayerName(const Layer2D* l) { return l->Name(); }
static const char* ParticleSystemName(const ParticleSystem* p) { return p->name; }
static const char* PBufferName(const PBuffer* p) { return p->name; }

Scene* Demo::FindScene(const char* name) const { return FindByName(scenes, sceneCount, name, SceneName); }
Layer2D* Demo::FindLayer(const char* name) const { return FindByName(layers, layerCount, name, LayerName); }
PBuffer* Demo::FindPBuffer(const char* name) const { return FindByName(pbuffers, pbufferCount, name, PBufferName); }
ParticleSystem* Demo::FindParticleSystem(const char* name) const
{
    return FindByName(particleSystems, particleSystemCount, name, ParticleSystemName);
}
