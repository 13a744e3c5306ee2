// The particle file into a ParticleSystem: a packed little-endian header,
// 255-byte image names and 60-byte particle records. Every count in the file
// is held against the bytes the file really has, so a damaged file can
// neither make the reader allocate more than it backs nor read past it.
#include "particles/particle_system.h"

#include "particles/particle_file_fields.h"
#include "platform/fixed_name.h"
#include "platform/mapped_file.h"
#include "platform/read_budget.h"
#include "platform/texture.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// "tesmar: particle file "NAME": what happened; what the system keeps".
void Report(const char* fileName, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The name goes through %s, so a percent sign in it is printed and not read as a format.
    fprintf(stderr, "tesmar: particle file \"%s\": ", fileName);
    vfprintf(stderr, format, args);
    fputc('\n', stderr);
    va_end(args);
}

}  // namespace

ParticleSystem::ParticleSystem() : ParticleSystemRecord() {}

ParticleSystem::~ParticleSystem() { delete[] particles; }

ParticleSystem* ParticleSystem::Load(const char* fileName, const char* systemName, ReadBudget* budget)
{
    ParticleSystem* system = new ParticleSystem();
    // The result is dropped: a failed read still gives the caller a system to own, one without
    // particles, and the message on stderr is the only sign.
    system->ReadFile(fileName, true, budget);
    CopyName(system->name, systemName);
    return system;
}

void ParticleSystem::Allocate(uint32_t count, float size, float extent)
{
    // Pointers into the old array die here. A count of 0 leaves null, which Submit checks before
    // drawing.
    delete[] particles;
    particles = count ? new Particle[count]() : nullptr;  // zeroed: every textureIndex 0
    particleCount = count;
    sizeParameter = size;
    radius = extent;
}

void ParticleSystem::Release()
{
    delete[] particles;
    // Null lets the destructor or another Release run afterwards without freeing the array twice.
    particles = nullptr;
    particleCount = 0;
    textureCount = 0;
    billboard = 1;
    active = 0;
    scene = nullptr;
    blendMode = 0;
}

bool ParticleSystem::ReadFile(const char* fileName, bool loadImages, ReadBudget* shared)
{
    if (!fileName)
        fileName = "";
    // Emptied before the file is opened, so every early return below leaves no images and no
    // particles from an earlier read.
    textureCount = 0;
    Allocate(0, 0, 0);

    MappedFile file;
    if (!file.Open(fileName)) {
        Report(fileName, "cannot be opened or read; the system has no particles");
        return false;
    }
    const unsigned char* data = reinterpret_cast<const unsigned char*>(file.Data());
    const uint64_t size = file.Size();
    ReadBudget own;
    // A caller's budget is shared by the files read with it; without one, this file is held to a
    // budget of its own.
    ReadBudget& budget = shared ? *shared : own;
    budget.AddFile(size);
    if (size < PARTICLE_HEADER_SIZE) {
        Report(fileName, "is shorter than its %u-byte header (%llu bytes); the system has no particles",
               unsigned(PARTICLE_HEADER_SIZE), (unsigned long long)size);
        return false;
    }

    ParticleFileHeader header;
    RecordDecoder decoder{data};
    ParticleHeaderFields(decoder, header);
    const uint32_t announced = header.particleCount;
    const uint32_t names = header.textureCount;
    // These fields are set before the name table is checked, so a file refused there still leaves
    // its header values in the system.
    billboard = header.billboard;
    kind = header.kind;
    blendMode = header.blendMode;
    sizeParameter = header.sizeParameter;
    radius = header.radius;

    // Widened before multiplying: 20,000,000 names of 255 bytes need 5,100,000,000, which 32 bits
    // would wrap to 805,032,704 and let past the check.
    const uint64_t recordsAt = PARTICLE_HEADER_SIZE + uint64_t(names) * PARTICLE_NAME_FIELD;
    if (recordsAt > size) {
        Report(fileName,
               "ends inside its %u image names (they need %llu bytes after the header, the file has %llu); "
               "the system has no particles",
               names, (unsigned long long)(recordsAt - PARTICLE_HEADER_SIZE),
               (unsigned long long)(size - PARTICLE_HEADER_SIZE));
        return false;
    }

    bool whole = true;
    uint32_t used = names;
    if (names > PARTICLE_MAX_TEXTURES) {
        Report(fileName, "names %u images, more than the %u a system holds; only the first %u are used", names,
               unsigned(PARTICLE_MAX_TEXTURES), unsigned(PARTICLE_MAX_TEXTURES));
        // Only the loading is capped. recordsAt still counts all the names, so the particle
        // records are found after the unused ones.
        used = PARTICLE_MAX_TEXTURES;
        whole = false;
    }
    TextureLoader loader;
    for (uint32_t i = 0; i < used; ++i) {
        const unsigned char* field = data + PARTICLE_HEADER_SIZE + uint64_t(i) * PARTICLE_NAME_FIELD;
        RecordDecoder nameDecoder{field};
        ParticleImageNameFields(nameDecoder, textureFiles[i]);
        // Set before the terminator check, so an image that is skipped keeps name 0 and its quads
        // are drawn untextured.
        textures[i] = 0;
        if (!memchr(field, 0, PARTICLE_NAME_FIELD)) {
            // A name that was cut is not the image the file meant.
            Report(fileName, "image name %u has no terminator in its %u bytes; that image is not loaded", i,
                   unsigned(PARTICLE_NAME_FIELD));
            whole = false;
            continue;
        }
        if (loadImages)
            textures[i] = loader.LoadTexture(textureFiles[i], 0);  // 0 when the image fails (the loader logs it)
    }
    textureCount = used;

    // Whole records only: 150 bytes left hold 2 records of 60 and 30 bytes over. An announced 3 is
    // cut to 2, while an announced 2 merely reports the 30 as extra. Extra bytes do not make the
    // result false.
    const uint64_t complete = (size - recordsAt) / PARTICLE_RECORD_SIZE;
    uint32_t kept = announced;
    if (announced > complete) {
        // The cast loses nothing, as complete is below the 32-bit announced count here.
        kept = uint32_t(complete);
        Report(fileName, "announces %u particles, but the file holds whole records for %u; only those are used",
               announced, kept);
        whole = false;
    } else if (uint64_t extra = size - recordsAt - uint64_t(announced) * PARTICLE_RECORD_SIZE) {
        Report(fileName, "has data past its last particle record (%llu bytes); it is ignored",
               (unsigned long long)extra);
    }
    // Asked after the cut to whole records, so the budget is charged for particles the file can
    // fill and not for the announced number.
    if (const uint32_t held = budget.Take(kept, sizeof(Particle)); held < kept) {
        Report(fileName, "holds %u particles, only the first %u are used: more memory than the production's files may cost",
               kept, held);
        kept = held;
        whole = false;
    }
    // Allocate overwrites the size parameter and radius, so the header's values are passed again.
    Allocate(kept, header.sizeParameter, header.radius);
    for (uint32_t i = 0; i < kept; ++i) {
        RecordDecoder record{data + recordsAt + uint64_t(i) * PARTICLE_RECORD_SIZE};
        ParticleFields(record, particles[i]);
    }

    // A file without images draws every quad untextured, as it means to.
    uint32_t unmatched = 0, first = 0;
    // The count goes up only for a bad index, and its old value 0 marks the first. With 2 images,
    // indices 0, 5, 1, 7 give unmatched 2 and first 1. An index to an image beyond the cap counts
    // as bad too.
    for (uint32_t i = 0; i < kept && textureCount > 0; ++i)
        if (particles[i].textureIndex >= textureCount && unmatched++ == 0)
            first = i;
    if (unmatched) {
        Report(fileName,
               "the image index of %u of its particles is not below its image count %u (the first is particle %u, "
               "index %u); those are drawn untextured",
               unmatched, textureCount, first, particles[first].textureIndex);
        whole = false;
    }
    // False here still leaves a usable system with whatever was kept. An image that fails to load
    // does not make it false.
    return whole;
}
