#include "deflate_runs.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <new>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

const int kMinRun = 3;
const int kMaxRun = 258;
const size_t kBlockTokens = 1 << 16;  // each block gets codes fitted to its own counts
const int kSymbols = 286;              // literals, the end of a block, the run lengths
const int kEndOfBlock = 256;
const int kMaxBits = 15;
const int kMaxLengthBits = 7;  // of the code that sends the code lengths

// Length symbol, extra bits and their value for a run of 3 to 258 bytes (RFC 1951, 3.2.5).
struct LengthCode {
    uint16_t symbol;
    uint8_t extraBits;
    uint16_t extra;
};
const LengthCode* LengthCodes()
{
    static LengthCode codes[kMaxRun + 1];
    static bool made = false;
    if (!made) {
        static const uint16_t base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const uint8_t bits[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        for (int code = 0; code < 29; ++code) {
            const int last = code == 28 ? 258 : std::min(258, base[code] + (1 << bits[code]) - 1);
            for (int length = base[code]; length <= last; ++length)
                if (code == 28 || length < 258)
                    codes[length] = {uint16_t(257 + code), bits[code], uint16_t(length - base[code])};
        }
        made = true;
    }
    return codes;
}

// Code lengths of at most `maxBits` for `count` symbols: Huffman's, then the
// longest codes shortened and others lengthened until the lengths fit.
void FitLengths(const uint32_t* frequency, int count, int maxBits, uint8_t* lengths)
{
    std::fill(lengths, lengths + count, 0);
    struct Node {
        uint32_t weight;
        int left, right;  // -1 for a leaf
        int symbol;
    };
    std::vector<Node> nodes;
    for (int s = 0; s < count; ++s)
        if (frequency[s])
            nodes.push_back({frequency[s], -1, -1, s});
    // A code needs two symbols: a lone one gets a partner of its own length.
    for (int s = 0; nodes.size() < 2; ++s)
        if (!frequency[s])
            nodes.push_back({1, -1, -1, s});
    std::sort(nodes.begin(), nodes.end(), [](const Node& a, const Node& b) {
        return a.weight != b.weight ? a.weight < b.weight : a.symbol < b.symbol;
    });
    const size_t leaves = nodes.size();
    // Two queues: the sorted leaves and the joined nodes, whose weights only grow.
    size_t nextLeaf = 0, nextJoined = leaves;
    auto take = [&]() {
        if (nextLeaf < leaves && (nextJoined >= nodes.size() || nodes[nextLeaf].weight <= nodes[nextJoined].weight))
            return int(nextLeaf++);
        return int(nextJoined++);
    };
    for (size_t joins = 0; joins + 1 < leaves; ++joins) {
        const int a = take(), b = take();
        nodes.push_back({nodes[size_t(a)].weight + nodes[size_t(b)].weight, a, b, -1});
    }
    // Depths from the root down (parents come after their children).
    std::vector<int> depth(nodes.size(), 0);
    int bitsCount[64] = {};
    for (size_t i = nodes.size(); i-- > 0;) {
        if (nodes[i].left >= 0) {
            depth[size_t(nodes[i].left)] = depth[i] + 1;
            depth[size_t(nodes[i].right)] = depth[i] + 1;
        } else {
            ++bitsCount[std::min(depth[i], 63)];
        }
    }
    for (int b = maxBits + 1; b < 64; ++b) {
        bitsCount[maxBits] += bitsCount[b];
        bitsCount[b] = 0;
    }
    uint64_t total = 0;
    for (int b = 1; b <= maxBits; ++b)
        total += uint64_t(bitsCount[b]) << (maxBits - b);
    while (total > (uint64_t(1) << maxBits)) {
        --bitsCount[maxBits];
        for (int b = maxBits - 1; b > 0; --b)
            if (bitsCount[b]) {
                --bitsCount[b];
                bitsCount[b + 1] += 2;
                break;
            }
        --total;
    }
    // The most frequent symbols get the shortest codes.
    int b = 1;
    for (size_t i = leaves; i-- > 0;) {
        while (bitsCount[b] == 0)
            ++b;
        lengths[nodes[i].symbol] = uint8_t(b);
        --bitsCount[b];
    }
}

// Canonical codes for `lengths`, bit-reversed for the LSB-first stream.
void MakeCodes(const uint8_t* lengths, int count, uint16_t* codes)
{
    int bitsCount[kMaxBits + 1] = {};
    for (int s = 0; s < count; ++s)
        ++bitsCount[lengths[s]];
    bitsCount[0] = 0;
    uint16_t next[kMaxBits + 2] = {};
    int code = 0;
    for (int b = 1; b <= kMaxBits; ++b) {
        code = (code + bitsCount[b - 1]) << 1;
        next[b] = uint16_t(code);
    }
    for (int s = 0; s < count; ++s) {
        const int n = lengths[s];
        if (!n) {
            codes[s] = 0;
            continue;
        }
        uint32_t c = next[n]++, reversed = 0;
        for (int i = 0; i < n; ++i)
            reversed |= ((c >> i) & 1u) << (n - 1 - i);
        codes[s] = uint16_t(reversed);
    }
}

// Bits into a buffer sized beforehand for the worst case.
class BitWriter {
public:
    explicit BitWriter(unsigned char* out) : start(out), out(out) {}
    void Put(uint32_t bits, int count)
    {
        buffer |= uint64_t(bits) << used;
        used += count;
        if (used >= 32) {
            const uint32_t word = uint32_t(buffer);
            memcpy(out, &word, 4);  // little-endian, as the stream's bytes go
            out += 4;
            buffer >>= 32;
            used -= 32;
        }
    }
    size_t Flush()
    {
        while (used > 0) {
            *out++ = uint8_t(buffer);
            buffer >>= 8;
            used -= std::min(used, 8);
        }
        buffer = 0;
        used = 0;
        return size_t(out - start);
    }

private:
    unsigned char* start;
    unsigned char* out;
    uint64_t buffer = 0;
    int used = 0;
};

// One dynamic block of `count` tokens (RFC 1951, 3.2.7); the code lengths
// go as plain lengths, without runs.
void WriteBlock(const uint16_t* tokens, size_t count, bool last, BitWriter* bits)
{
    const LengthCode* lengthCodes = LengthCodes();
    uint32_t frequency[kSymbols] = {};
    for (size_t i = 0; i < count; ++i) {
        const uint16_t t = tokens[i];
        ++frequency[t < 256 ? t : lengthCodes[t - 256].symbol];
    }
    frequency[kEndOfBlock] = 1;
    uint8_t lengths[kSymbols + 1];
    FitLengths(frequency, kSymbols, kMaxBits, lengths);
    uint16_t codes[kSymbols];
    MakeCodes(lengths, kSymbols, codes);
    int used = kSymbols;
    while (used > 257 && lengths[used - 1] == 0)
        --used;
    // One distance code, distance 1 (the byte before), of one bit.
    lengths[used] = 1;
    const int lengthCount = used + 1;

    uint32_t lengthFrequency[19] = {};
    for (int i = 0; i < lengthCount; ++i)
        ++lengthFrequency[lengths[i]];
    uint8_t lengthLengths[19];
    FitLengths(lengthFrequency, 19, kMaxLengthBits, lengthLengths);
    uint16_t lengthCodesOut[19];
    MakeCodes(lengthLengths, 19, lengthCodesOut);
    static const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    int sent = 19;
    while (sent > 4 && lengthLengths[order[sent - 1]] == 0)
        --sent;

    bits->Put(last ? 1 : 0, 1);
    bits->Put(2, 2);  // dynamic Huffman codes
    bits->Put(uint32_t(used - 257), 5);
    bits->Put(0, 5);  // one distance code
    bits->Put(uint32_t(sent - 4), 4);
    for (int i = 0; i < sent; ++i)
        bits->Put(lengthLengths[order[i]], 3);
    for (int i = 0; i < lengthCount; ++i)
        bits->Put(lengthCodesOut[lengths[i]], lengthLengths[lengths[i]]);

    // Each token's bits in one piece: a literal's code, or a run's length
    // code, its extra bits and the distance's one bit (0).
    uint32_t tokenBits[256 + kMaxRun + 1];
    uint8_t tokenCount[256 + kMaxRun + 1];
    for (int t = 0; t < 256; ++t) {
        tokenBits[t] = codes[t];
        tokenCount[t] = lengths[t];
    }
    for (int run = kMinRun; run <= kMaxRun; ++run) {
        const LengthCode& c = lengthCodes[run];
        tokenBits[256 + run] = codes[c.symbol] | uint32_t(c.extra) << lengths[c.symbol];
        tokenCount[256 + run] = uint8_t(lengths[c.symbol] + c.extraBits + 1);
    }
    for (size_t i = 0; i < count; ++i)
        bits->Put(tokenBits[tokens[i]], tokenCount[tokens[i]]);
    bits->Put(codes[kEndOfBlock], lengths[kEndOfBlock]);
}

}  // namespace

bool RunDeflater::Compress(const unsigned char* data, size_t size, std::vector<unsigned char>* out)
{
    try {
        tokens.resize(size + 1);
        uint16_t* token = tokens.data();
        size_t i = 0;
        if (size > 0)
            *token++ = data[i++];
        while (i < size) {
#ifdef __SSE2__
            // Sixteen bytes at a time while no run of kMinRun starts among
            // the first fourteen: those are all literals.
            while (i + 16 <= size) {
                const __m128i here = _mm_loadu_si128((const __m128i*)(data + i));
                const __m128i before = _mm_loadu_si128((const __m128i*)(data + i - 1));
                const unsigned same = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(here, before)));
                const unsigned starts = same & (same >> 1) & (same >> 2) & 0x3FFFu;
                const size_t literals = starts ? size_t(__builtin_ctz(starts)) : 14;
                const __m128i zero = _mm_setzero_si128();
                _mm_storeu_si128((__m128i*)token, _mm_unpacklo_epi8(here, zero));
                _mm_storeu_si128((__m128i*)(token + 8), _mm_unpackhi_epi8(here, zero));
                token += literals;
                i += literals;
                if (starts)
                    break;
            }
            if (i >= size)
                break;
#endif
            const unsigned char previous = data[i - 1];
            size_t run = 0;
            const size_t most = std::min<size_t>(kMaxRun, size - i);
            while (run < most && data[i + run] == previous)
                ++run;
            if (run >= size_t(kMinRun)) {
                *token++ = uint16_t(256 + run);
                i += run;
            } else {
                *token++ = data[i++];
            }
        }
        const size_t count = size_t(token - tokens.data());
        // At most 15 bits a literal, a header of some 200 bytes a block.
        const size_t bound = 2 + size * 2 + (count / kBlockTokens + 1) * 512 + 8 + 4;
        if (packed.size() < bound)
            packed.resize(bound);
        unsigned char* p = packed.data();
        p[0] = 0x78;  // deflate, a 32 kB window
        p[1] = 0x01;  // the fastest level, no dictionary
        BitWriter bits(p + 2);
        size_t start = 0;
        do {
            const size_t n = std::min(kBlockTokens, count - start);
            WriteBlock(tokens.data() + start, n, start + n == count, &bits);
            start += n;
        } while (start < count);
        size_t written = 2 + bits.Flush();
        const uint32_t adler = libdeflate_adler32(1, data, size);
        for (int shift = 24; shift >= 0; shift -= 8)
            p[written++] = uint8_t(adler >> shift);
        out->insert(out->end(), p, p + written);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
