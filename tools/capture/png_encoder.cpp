#include "png_encoder.h"

#include <libdeflate.h>

#include <cstdlib>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The rows go through RunDeflater (literals and runs, codes fitted to each
// block): on the sample's Paeth-filtered frames, whose textures are
// noise-like, deflate's short matches at its fastest level cost more bits
// than they save. Rows whose runs pack to less than 1 / kMatchRatio of their
// bytes are deflated by libdeflate at kDeflateLevel too, and those that pack
// to less than 1 / kFlatRatio at kStrongLevel as well; the smallest is kept.
const size_t kMatchRatio = 8;
const int kDeflateLevel = 1;
const size_t kFlatRatio = 64;
const int kStrongLevel = 9;

const uint32_t kPixelsPerMetre = 2835;  // 72 an inch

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

// Filters bytes [3, size) of a row: out[i] = cur[i] - Paeth(left, up, up-left).
// The encoder's predictions read only unfiltered bytes, so eight at a time
// go through 16-bit lanes with the same rule.
void FilterPaeth(const unsigned char* cur, const unsigned char* up, size_t size, unsigned char* out)
{
    size_t i = 3;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    auto load = [&](const unsigned char* p) { return _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i*)p), zero); };
    auto absolute = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
    for (; i + 8 <= size; i += 8) {
        const __m128i a = load(cur + i - 3), b = load(up + i), c = load(up + i - 3), x = load(cur + i);
        const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
        const __m128i pa = absolute(bc), pb = absolute(ac), pc = absolute(_mm_add_epi16(bc, ac));
        const __m128i cOverB = _mm_cmpgt_epi16(pb, pc);
        const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
        const __m128i other = _mm_or_si128(_mm_andnot_si128(cOverB, b), _mm_and_si128(cOverB, c));
        const __m128i predicted = _mm_or_si128(_mm_andnot_si128(notA, a), _mm_and_si128(notA, other));
        const __m128i d = _mm_and_si128(_mm_sub_epi16(x, predicted), _mm_set1_epi16(0xFF));
        _mm_storel_epi64((__m128i*)(out + i), _mm_packus_epi16(d, zero));
    }
#endif
    for (; i < size; ++i)
        out[i] = uint8_t(cur[i] - Paeth(cur[i - 3], up[i], up[i - 3]));
}

}  // namespace

PngEncoder::PngEncoder()
    : compressor(libdeflate_alloc_compressor(kDeflateLevel)), strong(libdeflate_alloc_compressor(kStrongLevel))
{
}

PngEncoder::~PngEncoder()
{
    libdeflate_free_compressor(compressor);
    libdeflate_free_compressor(strong);
}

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
        FilterPaeth(cur, up, stride, out + 1);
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

    // 72 dots an inch, as the FreeImage saves of earlier versions say: a
    // video made from the frames keeps its square pixels declared.
    start = png->size();
    png->resize(start + 8 + 9);
    unsigned char* density = png->data() + start + 8;
    PutU32(density, kPixelsPerMetre);
    PutU32(density + 4, kPixelsPerMetre);
    density[8] = 1;  // the unit is the metre
    CloseChunk(png, start, "pHYs");

    start = png->size();
    png->resize(start + 8);
    if (!runs.Compress(rows.data(), rows.size(), png))
        return false;
    size_t packed = png->size() - start - 8;
    // Where the runs leave little (flat areas, fades, a black frame),
    // deflate's matches reach further back, and they take little time on
    // such pictures: the fastest level is tried too, and on a nearly flat
    // picture a strong one (level 9: the strongest, 12, takes a tenth of a
    // second on a black 800 x 600 frame); the smallest stream is kept.
    if (packed < rows.size() / kMatchRatio) {
        const size_t bound = libdeflate_zlib_compress_bound(compressor, rows.size());
        std::vector<unsigned char>& other = line[0];  // free until the next picture
        other.resize(bound);
        for (libdeflate_compressor* c : {compressor, strong}) {
            if (!c || (c == strong && packed >= rows.size() / kFlatRatio))
                continue;
            size_t smaller = libdeflate_zlib_compress(c, rows.data(), rows.size(), other.data(), bound);
            if (smaller != 0 && smaller < packed) {
                png->resize(start + 8 + smaller);
                memcpy(png->data() + start + 8, other.data(), smaller);
                packed = smaller;
            }
        }
    }
    png->resize(start + 8 + packed);
    CloseChunk(png, start, "IDAT");

    start = png->size();
    png->resize(start + 8);
    CloseChunk(png, start, "IEND");
    return true;
}
