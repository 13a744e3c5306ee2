#pragma once
// The particle file of a system: the inverse of ParticleSystem::ReadFile.
#include <string>

class ParticleSystem;

// The file's bytes for `system`: its header fields, its textureCount image
// names and its particleCount particles. False, with the reason in *error,
// for a system no file can hold as it stands (more than 10 images, an image
// name that fills its 255 bytes, particles missing).
bool EncodeParticleFile(const ParticleSystem& system, std::string* bytes, std::string* error);

// Writes that file at `path` (taken as written). The bytes go to a new file
// beside it that replaces `path` only once complete, so a failed write
// leaves whatever was at `path` as it was.
bool WriteParticleFile(const char* path, const ParticleSystem& system, std::string* error);
