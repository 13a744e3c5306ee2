// Writes particle files: the records of particle_file_fields.h, which
// ParticleSystem::ReadFile reads.
#include "particles/particle_writer.h"

#include "particles/particle_file_fields.h"
#include "particles/particle_system.h"
#include "platform/file_replacement.h"

#include <cstring>

// Checks the whole system before building anything; *bytes is assigned only at the end, so a false
// return leaves it as it was.
bool EncodeParticleFile(const ParticleSystem& system, std::string* bytes, std::string* error)
{
    // Comes first because the loop below indexes textureFiles, which has only
    // PARTICLE_MAX_TEXTURES rows.
    if (system.textureCount > PARTICLE_MAX_TEXTURES) {
        *error = "a particle file holds at most 10 images, the system has " + std::to_string(system.textureCount);
        return false;
    }
    for (uint32_t i = 0; i < system.textureCount; ++i)
        if (!memchr(system.textureFiles[i], 0, PARTICLE_NAME_FIELD)) {
            *error = "image name " + std::to_string(i) + " has no room for its terminator in 255 bytes";
            return false;
        }
    // A count of 0 passes with a null array and gives a file without particle records.
    if (system.particleCount && !system.particles) {
        *error = "the system has no particle array for its " + std::to_string(system.particleCount) + " particles";
        return false;
    }

    // With 2 images and 3 particles the records start at 25 + 2 * 255 = 535 and the file takes 535
    // + 3 * 60 = 715 bytes. The size_t casts widen before multiplying, so the products are not cut
    // to 32 bits on a 64-bit build.
    const size_t recordsAt = PARTICLE_HEADER_SIZE + size_t(system.textureCount) * PARTICLE_NAME_FIELD;
    std::string out(recordsAt + size_t(system.particleCount) * PARTICLE_RECORD_SIZE, '\0');
    unsigned char* p = reinterpret_cast<unsigned char*>(out.data());

    ParticleFileHeader header;
    header.particleCount = system.particleCount;
    header.sizeParameter = system.sizeParameter;
    header.radius = system.radius;
    header.billboard = system.billboard;
    header.kind = system.kind;
    header.blendMode = system.blendMode;
    header.textureCount = system.textureCount;
    RecordEncoder headerEncoder{p};
    ParticleHeaderFields(headerEncoder, header);
    // Each name and zeros after it: nothing of the memory behind the name.
    for (uint32_t i = 0; i < system.textureCount; ++i) {
        RecordEncoder name{p + PARTICLE_HEADER_SIZE + size_t(i) * PARTICLE_NAME_FIELD};
        // The row is passed as an array, so sizeof in the field list sees 255 bytes and not a
        // pointer's size.
        ParticleImageNameFields(name, system.textureFiles[i]);
    }
    for (uint32_t i = 0; i < system.particleCount; ++i) {
        // The field list takes a mutable reference because the reader fills particles through it
        // too; encoding a copy keeps the system's own particle out of reach.
        Particle particle = system.particles[i];
        RecordEncoder record{p + recordsAt + size_t(i) * PARTICLE_RECORD_SIZE};
        ParticleFields(record, particle);
    }
    *bytes = std::move(out);
    return true;
}

bool WriteParticleFile(const char* path, const ParticleSystem& system, std::string* error)
{
    std::string bytes;
    if (!EncodeParticleFile(system, &bytes, error))
        return false;
    int failure = 0;
    bool created = false;
    if (ReplaceFile(path, bytes, &failure, &created))
        return true;
    // The flag tells a failure to create the new file from a later one, so the message names the
    // step that failed.
    if (!created)
        *error = std::string("cannot create a file beside \"") + path + "\": " + strerror(failure);
    else
        *error = std::string("cannot write \"") + path + "\": " + strerror(failure);
    return false;
}
