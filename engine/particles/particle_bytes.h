#pragma once
// Little-endian fields of the particle file, whatever the host's byte order.
// Shared by the reader and the writer.
#include "particles/particle_system.h"

#include <cstdint>
#include <cstring>

inline uint32_t ReadU32LE(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline float ReadFloatLE(const unsigned char* p)
{
    uint32_t bits = ReadU32LE(p);
    float value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

inline void WriteU32LE(unsigned char* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(value >> (8 * i));
}

inline void WriteFloatLE(unsigned char* p, float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    WriteU32LE(p, bits);
}

// A particle record is fifteen 4-byte fields in the order of Particle, whose
// layout is the record's (asserted beside it): each field's bits are carried
// as a 32-bit little-endian word.
enum : uint32_t { PARTICLE_RECORD_WORDS = 15 };

inline void DecodeParticle(const unsigned char* record, Particle* out)
{
    uint32_t words[PARTICLE_RECORD_WORDS];
    for (uint32_t i = 0; i < PARTICLE_RECORD_WORDS; ++i)
        words[i] = ReadU32LE(record + 4 * i);
    memcpy(out, words, sizeof words);
}

inline void EncodeParticle(const Particle& particle, unsigned char* record)
{
    uint32_t words[PARTICLE_RECORD_WORDS];
    memcpy(words, &particle, sizeof words);
    for (uint32_t i = 0; i < PARTICLE_RECORD_WORDS; ++i)
        WriteU32LE(record + 4 * i, words[i]);
}
