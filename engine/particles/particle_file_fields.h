#pragma once
// The particle file's records, each laid out once as a list of fields at
// their offsets, walked by the reader (RecordDecoder) and by the writer
// (RecordEncoder), so the two cannot disagree. The file, packed without
// padding: header (25) | textureCount image names (255 each) |
// particleCount particle records (60 each).
#include "particles/particle_system.h"
#include "platform/little_endian.h"

#include <cstdint>

// The header as it stands in the file, before the reader holds it against
// the bytes that follow.
struct ParticleFileHeader {
    uint32_t particleCount = 0;
    float sizeParameter = 0;
    float radius = 0;
    uint8_t billboard = 0;
    uint32_t kind = 0;
    uint32_t blendMode = 0;
    uint32_t textureCount = 0;
};

template <class Io>
void ParticleHeaderFields(Io& io, ParticleFileHeader& h)
{
    io.U32(0, h.particleCount);
    io.Floats(4, &h.sizeParameter, 1);
    io.Floats(8, &h.radius, 1);
    io.Byte(12, h.billboard);
    io.U32(13, h.kind);
    io.U32(17, h.blendMode);
    io.U32(21, h.textureCount);
}

// One image name: NUL-terminated inside its field.
template <class Io, class Name>
void ParticleImageNameFields(Io& io, Name& name)
{
    io.Text(0, PARTICLE_NAME_FIELD, name, sizeof name);
}

template <class Io>
void ParticleFields(Io& io, Particle& p)
{
    io.Floats(0, p.base, 3);
    io.Floats(12, p.start, 3);
    io.Floats(24, p.position, 3);
    io.Floats(36, &p.size, 1);
    io.Floats(40, &p.brightness, 1);
    io.U32(44, p.textureIndex);
    io.Floats(48, &p.phase, 1);
    io.Floats(52, &p.speed, 1);
    io.Floats(56, &p.offsetZ, 1);
}
