#pragma once
// Names held in fixed-size character fields (scene, material, object, layer,
// particle-system and buffer names; image file names).
#include <cstddef>

// Copies `src` into `dst` of `size` bytes: at most size - 1 characters, always
// terminated, and the rest of the field zeroed so that records stored byte for
// byte stay deterministic. A null `src` leaves an empty name.
void CopyName(char* dst, size_t size, const char* src);

template <size_t N>
void CopyName(char (&dst)[N], const char* src)
{
    CopyName(dst, N, src);
}
