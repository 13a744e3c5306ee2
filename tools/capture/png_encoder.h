#pragma once
// PNG files of captured frames: 8-bit RGB, every row through PNG's Paeth
// filter, deflated as literals and runs (deflate_runs.h) or, for pictures
// that are nearly flat, by libdeflate.
// The same pixels always give the same bytes; no chunk but IHDR, pHYs (72
// dots an inch), IDAT and IEND is written.
#include "deflate_runs.h"

#include <cstdint>
#include <vector>

class PngEncoder {
public:
    PngEncoder();
    ~PngEncoder();
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;

    // `bgra`: width x height pixels of four bytes (blue, green, red, unused),
    // rows bottom-up as the GL reads them back. False when memory runs out.
    bool Encode(uint32_t width, uint32_t height, const unsigned char* bgra, std::vector<unsigned char>* png);

private:
    struct libdeflate_compressor* compressor;
    struct libdeflate_compressor* strong;  // for nearly flat pictures
    RunDeflater runs;
    std::vector<unsigned char> rows;     // filtered rows, each after its filter byte
    std::vector<unsigned char> line[2];  // this row and the one above, as RGB
};
