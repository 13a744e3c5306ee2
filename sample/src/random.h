// A small seeded generator, so every run of make-sample writes the same data.
#pragma once

#include <cstdint>

class Random {
public:
    explicit Random(uint32_t seed) : state_(seed) {}
    // Uniform in [0, 1).
    float Next()
    {
        state_ = state_ * 1664525u + 1013904223u;
        return float(state_ >> 8) / float(1 << 24);
    }
    float Between(float low, float high) { return low + (high - low) * Next(); }

private:
    uint32_t state_;
};
