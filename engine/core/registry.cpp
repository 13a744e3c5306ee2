// What the registries need of their entries, and their one message.
#include "core/registry.h"

#include "core/config_messages.h"
#include "layers/layer2d.h"
#include "particles/particle_system.h"
#include "platform/pbuffer.h"
#include "scene/scene.h"

#include <cstdio>

// These overloads sit where the entry types are complete, so the registry template manages with
// forward declarations. They dereference unchecked, since registries store no null.
const char* RegistryName(const Scene* scene) { return scene->info.name; }
const char* RegistryName(const PBuffer* buffer) { return buffer->name; }
const char* RegistryName(const Layer2D* layer) { return layer->Name(); }
const char* RegistryName(const ParticleSystem* system) { return system->name; }

std::string RegistryFullReason(const char* what, uint32_t limit, bool fromConfiguration)
{
    char message[128];
    // For "layers", 8 and true: "no room for more layers (at most 8 from the configuration), line
    // ignored".
    snprintf(message, sizeof message, "no room for more %s (at most %u%s), line ignored", what, unsigned(limit),
             fromConfiguration ? " from the configuration" : "");
    return message;
}

void ReportRegistryFull(const char* what, uint32_t limit, bool fromConfiguration, const char* object)
{
    // The temporary string outlives the call, so the pointer stays valid throughout.
    ConfigError(RegistryFullReason(what, limit, fromConfiguration).c_str(), object);
}
