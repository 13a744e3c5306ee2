#pragma once
// 32-bit little-endian words of the binary files (BIN scenes, particle files),
// whatever the host's byte order, and the walkers that read and write a
// record from its one list of fields.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

inline uint32_t ReadU32LE(const void* at)
{
    const unsigned char* p = static_cast<const unsigned char*>(at);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void WriteU32LE(void* at, uint32_t value)
{
    unsigned char* p = static_cast<unsigned char*>(at);
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(value >> (8 * i));
}

// A float as the bits of its word.
inline float ReadF32LE(const void* at)
{
    uint32_t bits = ReadU32LE(at);
    float value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

inline void WriteF32LE(void* at, float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    WriteU32LE(at, bits);
}

// A record's layout is written once, as a function template that names each
// field at its offset through an `io` (see the BIN scene and particle files),
// and walked by RecordEncoder (into a zeroed record) or RecordDecoder (out of
// one), so that a file's reader and writer cannot disagree. The decoder
// takes non-const references; the encoder only reads them.
struct RecordEncoder {
    unsigned char* record;
    void U32(size_t at, const uint32_t& v) { WriteU32LE(record + at, v); }
    void I32(size_t at, const int32_t& v) { WriteU32LE(record + at, uint32_t(v)); }
    void Floats(size_t at, const float* f, int n)
    {
        for (int i = 0; i < n; ++i)
            WriteF32LE(record + at + 4 * size_t(i), f[i]);
    }
    void Byte(size_t at, const uint8_t& b) { record[at] = b; }
    // The text up to its terminator, at most the field; the rest stays zero.
    void Text(size_t at, size_t fieldSize, const char* text, size_t) { memcpy(record + at, text, strnlen(text, fieldSize)); }
};

struct RecordDecoder {
    const unsigned char* record;
    void U32(size_t at, uint32_t& v) { v = ReadU32LE(record + at); }
    void I32(size_t at, int32_t& v) { v = int32_t(ReadU32LE(record + at)); }
    void Floats(size_t at, float* f, int n)
    {
        for (int i = 0; i < n; ++i)
            f[i] = ReadF32LE(record + at + 4 * size_t(i));
    }
    void Byte(size_t at, uint8_t& b) { b = record[at]; }
    // At most the field, terminated or not, and at most what `text` holds;
    // zeros after it.
    void Text(size_t at, size_t fieldSize, char* text, size_t capacity)
    {
        const char* field = reinterpret_cast<const char*>(record + at);
        size_t n = std::min(strnlen(field, fieldSize), capacity - 1);
        memcpy(text, field, n);
        memset(text + n, 0, capacity - n);
    }
};
