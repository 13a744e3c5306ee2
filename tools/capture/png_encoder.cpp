#include "png_encoder.h"

#include <libdeflate.h>

#include <cstdlib>
#include <cstring>

namespace {

// libdeflate's fastest level: with the Paeth filter, on the sample's frames,
// files 0.91 times the size of zlib's fastest level with libpng's filters
// (FreeImage's save) in about half the time; levels 2 to 4 save another 2 to
// 4 % for 1.3 to 1.8 times the time.
const int kDeflateLevel = 1;

void PutU32(unsigned char* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Appends a chunk of `type` whose data is already at the end of `png`
// (`size` bytes after the room left for its length and type).
void CloseChunk(std::vector<unsigned char>* png, size_t start, const char type[4])
{
    const uint32_t size = uint32_t(png->size() - start - 8);
    PutU32(png->data() + start, size);
    memcpy(png->data() + start + 4, type, 4);
    const uint32_t crc = libdeflate_crc32(0, png->data() + start + 4, size + 4);
    unsigned char tail[4];
    PutU32(tail, crc);
    png->insert(png->end(), tail, tail + 4);
}

// The predictor of PNG's Paeth filter, without branches.
inline unsigned char Paeth(int a, int b, int c)
{
    int pa = abs(b - c), pb = abs(a - c), pc = abs(a + b - 2 * c);
    int bc = pb <= pc ? b : c;
    return uint8_t(pa <= pb && pa <= pc ? a : bc);
}

}  // namespace

PngEncoder::PngEncoder() : compressor(libdeflate_alloc_compressor(kDeflateLevel)) {}

PngEncoder::~PngEncoder() { libdeflate_free_compressor(compressor); }

bool PngEncoder::Encode(uint32_t width, uint32_t height, const unsigned char* bgra, std::vector<unsigned char>* png)
{
    if (!compressor)
        return false;
    const size_t stride = size_t(width) * 3;
    rows.resize((stride + 1) * height);
    line[0].assign(stride, 0);
    line[1].assign(stride, 0);
    for (uint32_t r = 0; r < height; ++r) {
        // PNG rows go top-down.
        const unsigned char* in = bgra + size_t(height - 1 - r) * width * 4;
        unsigned char* cur = line[r & 1].data();
        const unsigned char* up = line[(r & 1) ^ 1].data();
        for (uint32_t x = 0; x < width; ++x) {
            cur[x * 3] = in[x * 4 + 2];
            cur[x * 3 + 1] = in[x * 4 + 1];
            cur[x * 3 + 2] = in[x * 4];
        }
        unsigned char* out = &rows[(stride + 1) * r];
        out[0] = 4;  // Paeth
        for (size_t i = 0; i < 3 && i < stride; ++i)
            out[1 + i] = uint8_t(cur[i] - up[i]);  // no left neighbours: Paeth is Up
        for (size_t i = 3; i < stride; ++i)
            out[1 + i] = uint8_t(cur[i] - Paeth(cur[i - 3], up[i], up[i - 3]));
    }

    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png->assign(signature, signature + 8);
    size_t start = png->size();
    png->resize(start + 8 + 13);
    unsigned char* header = png->data() + start + 8;
    PutU32(header, width);
    PutU32(header + 4, height);
    header[8] = 8;   // bits per sample
    header[9] = 2;   // RGB
    header[10] = 0;  // deflate
    header[11] = 0;  // adaptive filtering
    header[12] = 0;  // not interlaced
    CloseChunk(png, start, "IHDR");

    start = png->size();
    const size_t bound = libdeflate_zlib_compress_bound(compressor, rows.size());
    png->resize(start + 8 + bound);
    const size_t packed = libdeflate_zlib_compress(compressor, rows.data(), rows.size(), png->data() + start + 8, bound);
    if (packed == 0)
        return false;
    png->resize(start + 8 + packed);
    CloseChunk(png, start, "IDAT");

    start = png->size();
    png->resize(start + 8);
    CloseChunk(png, start, "IEND");
    return true;
}
