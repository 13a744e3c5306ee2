/*
 * Computes an MD5 digest in one call. Md5Hex feeds the whole 64-byte blocks straight from the
 * input, then a padded copy of the rest, through Block, which folds each into the four-word state.
 * Blocks must go in order, since each starts from the state the last one left.
 */
#include "support/md5.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const uint32_t kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                             5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                             4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                             6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// `n` must stay within 1..31, as a shift by 32 is undefined; kShift holds 4 to 23.
uint32_t Rotate(uint32_t x, uint32_t n) { return (x << n) | (x >> (32 - n)); }

void Block(uint32_t state[4], const unsigned char* p)
{
    // The table of the RFC: floor(2^32 * |sin(i + 1)|).
    static uint32_t k[64];
    static bool made = false;
    if (!made) {
        // For i = 0, |sin(1)| is about 0.84147, giving 0xd76aa478.
        for (int i = 0; i < 64; ++i)
            k[i] = uint32_t(std::floor(std::fabs(std::sin(double(i + 1))) * 4294967296.0));
        made = true;
    }
    uint32_t m[16];
    // Assembled low byte first, whatever the host's byte order: 01 02 03 04 becomes 0x04030201.
    for (int i = 0; i < 16; ++i)
        m[i] = uint32_t(p[i * 4]) | uint32_t(p[i * 4 + 1]) << 8 | uint32_t(p[i * 4 + 2]) << 16 |
               uint32_t(p[i * 4 + 3]) << 24;
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (uint32_t i = 0; i < 64; ++i) {
        uint32_t f, g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const uint32_t next = d;
        d = c;
        c = b;
        b = b + Rotate(a + f + k[i] + m[g], kShift[i]);
        a = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace

std::string Md5Hex(const unsigned char* data, size_t size)
{
    uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    size_t whole = size / 64 * 64;
    for (size_t i = 0; i < whole; i += 64)
        Block(state, data + i);
    // The tail, a 1 bit, zeros and the length in bits.
    std::vector<unsigned char> tail(data + whole, data + size);
    tail.push_back(0x80);
    // Leaves 8 bytes for the length. A 60-byte tail is 61 with the marker, so it pads to 120 and
    // fills two blocks.
    while (tail.size() % 64 != 56)
        tail.push_back(0);
    const uint64_t bits = uint64_t(size) * 8;
    for (int i = 0; i < 8; ++i)
        tail.push_back(uint8_t(bits >> (8 * i)));
    for (size_t i = 0; i < tail.size(); i += 64)
        Block(state, tail.data() + i);
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // Low byte first again: 0x67452301 would print as "01234567".
    for (uint32_t word : state)
        for (int i = 0; i < 4; ++i) {
            const uint8_t byte = uint8_t(word >> (8 * i));
            hex += digits[byte >> 4];
            hex += digits[byte & 15];
        }
    return hex;
}
