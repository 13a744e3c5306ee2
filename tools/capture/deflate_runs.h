#pragma once
// A zlib stream of PNG rows made of literals and runs (a byte repeating the
// one before it), each block with Huffman codes of its own counts: on
// filtered pictures of noise-like textures it is smaller than deflate's
// matches at their fastest level, in a fraction of their time.
#include <cstddef>
#include <cstdint>
#include <vector>

class RunDeflater {
public:
    // Appends the zlib stream of `size` bytes to `out`; false when memory runs out.
    bool Compress(const unsigned char* data, size_t size, std::vector<unsigned char>* out);

private:
    std::vector<uint16_t> tokens;  // a literal byte, or 256 + the length of a run
    std::vector<unsigned char> packed;  // the stream, in room for the worst case
};
