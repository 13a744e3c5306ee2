#include "scene/ase_scanner.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) { return IsDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c | 0x20) : c; }

// The C library's own conversion of a complete number item; used for the
// forms std::from_chars does not take alike (hexadecimal, inf, nan) and for
// results outside the float range, where strtof gives inf or 0 and from_chars
// refuses.
float CLibraryFloat(const char* begin, const char* finish)
{
    size_t n = size_t(finish - begin);
    char small[64];
    if (n < sizeof small) {
        memcpy(small, begin, n);
        small[n] = 0;
        return strtof(small, nullptr);
    }
    std::string copy(begin, n);
    return strtof(copy.c_str(), nullptr);
}

}  // namespace

bool AseScanner::ScanIntSlow(int32_t* value)
{
    if (pos >= end)
        return false;
    const char* p = pos;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    const char* digits = p;
    uint64_t magnitude = 0;
    bool overflow = false;
    while (p < end && IsDigit(*p)) {
        unsigned d = unsigned(*p - '0');
        if (magnitude < 1000000000000000000ULL)  // 18 digits: the next one cannot overflow
            magnitude = magnitude * 10 + d;
        else if (magnitude > (std::numeric_limits<uint64_t>::max() - d) / 10)
            overflow = true;
        else if (!overflow)
            magnitude = magnitude * 10 + d;
        ++p;
    }
    pos = p;
    if (p == digits)
        return false;
    const uint64_t int64Max = uint64_t(std::numeric_limits<int64_t>::max());
    int64_t wide;
    if (!negative)
        wide = (overflow || magnitude > int64Max) ? std::numeric_limits<int64_t>::max() : int64_t(magnitude);
    else if (overflow || magnitude > int64Max + 1)
        wide = std::numeric_limits<int64_t>::min();
    else
        wide = int64_t(0 - magnitude);  // two's complement, exact down to INT64_MIN
    *value = int32_t(uint32_t(uint64_t(wide)));
    return true;
}

bool AseScanner::ScanFloatSlow(float* value)
{
    if (pos >= end)
        return false;
    const char* start = pos;
    const char* p = pos;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    const char* body = p;
    bool complete = false;
    bool decimal = false;

    if (p < end && Lower(*p) == 'i') {
        static const char word[] = "infinity";
        size_t k = 0;
        while (k < 8 && p + k < end && Lower(p[k]) == word[k])
            ++k;
        p += k;
        complete = k == 3 || k == 8;
    } else if (p < end && Lower(*p) == 'n') {
        static const char word[] = "nan";
        size_t k = 0;
        while (k < 3 && p + k < end && Lower(p[k]) == word[k])
            ++k;
        p += k;
        complete = k == 3;
        if (complete && p < end && *p == '(') {
            ++p;
            while (p < end && (IsDigit(*p) || (Lower(*p) >= 'a' && Lower(*p) <= 'z') || *p == '_'))
                ++p;
            complete = p < end && *p == ')';
            if (complete)
                ++p;
        }
    } else if (p + 1 < end && p[0] == '0' && Lower(p[1]) == 'x') {
        p += 2;
        bool mantissa = false;
        while (p < end && IsHexDigit(*p)) {
            ++p;
            mantissa = true;
        }
        if (p < end && *p == '.') {
            ++p;
            while (p < end && IsHexDigit(*p)) {
                ++p;
                mantissa = true;
            }
        }
        complete = mantissa;
        if (mantissa && p < end && Lower(*p) == 'p') {
            ++p;
            if (p < end && (*p == '+' || *p == '-'))
                ++p;
            complete = p < end && IsDigit(*p);
            while (p < end && IsDigit(*p))
                ++p;
        }
    } else {
        decimal = true;
        bool mantissa = false;
        while (p < end && IsDigit(*p)) {
            ++p;
            mantissa = true;
        }
        if (p < end && *p == '.') {
            ++p;
            while (p < end && IsDigit(*p)) {
                ++p;
                mantissa = true;
            }
        }
        complete = mantissa;
        if (mantissa && p < end && Lower(*p) == 'e') {
            ++p;
            if (p < end && (*p == '+' || *p == '-'))
                ++p;
            complete = p < end && IsDigit(*p);
            while (p < end && IsDigit(*p))
                ++p;
        }
    }

    pos = p;
    if (!complete)
        return false;
    if (decimal) {
        float v;
        auto [ptr, ec] = std::from_chars(body, p, v, std::chars_format::general);
        if (ec == std::errc() && ptr == p) {
            *value = negative ? -v : v;
            return true;
        }
    }
    *value = CLibraryFloat(start, p);
    return true;
}

size_t AseScanner::ReadLine(char* out, size_t limit)
{
    size_t n = 0;
    while (n + 1 < limit && pos < end) {
        char c = *pos++;
        if (c == '\r' && pos < end && *pos == '\n') {
            c = '\n';
            ++pos;
        }
        if (out)
            out[n] = c;
        ++n;
        if (c == '\n')
            break;
    }
    if (out && limit > 0)
        out[n] = 0;
    return n;
}

bool AseScanner::SkipIgnorableRestOfLine(const std::string_view* harmless, size_t count)
{
    size_t room = size_t(end - pos) < MAX_TOKEN ? size_t(end - pos) : MAX_TOKEN - 1;
    const char* lineEnd = static_cast<const char*>(memchr(pos, '\n', room));
    if (!lineEnd)
        return false;
    const char* p = pos;
    while (p < lineEnd) {
#if defined(__SSE2__)
        if (end - p >= 16) {
            // Jump to the next brace or '*' sixteen characters at a time.
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            __m128i brace = _mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(2)), _mm_set1_epi8(0x7F));  // { or }
            __m128i star = _mm_cmpeq_epi8(v, _mm_set1_epi8('*'));
            unsigned hits = unsigned(_mm_movemask_epi8(_mm_or_si128(brace, star)));
            if (!hits) {
                p += 16;
                continue;
            }
            p += __builtin_ctz(hits);
            if (p >= lineEnd)
                break;
        }
#endif
        char c = *p;
        if (c == '{' || c == '}')
            return false;
        if (c != '*') {
            ++p;
            continue;
        }
        const char* t = p;
        while (t < lineEnd && !IsBlank(*t))
            ++t;
        std::string_view key(p, size_t(t - p));
        bool known = false;
        for (size_t i = 0; i < count && !known; ++i)
            known = key == harmless[i];
        if (!known)
            return false;
        p = t;
    }
    pos = lineEnd;
    return true;
}

void AseScanner::QuotedString(char* out, size_t size)
{
    SkipBlanks();
    Match('"');
    char line[100];
    size_t n = ReadLine(line, sizeof line);
    // The closing quote and the line end; a line shorter than that gives an
    // empty value rather than reaching before the buffer.
    n = n >= 2 ? n - 2 : 0;
    if (size == 0)
        return;
    if (n > size - 1)
        n = size - 1;
    memcpy(out, line, n);
    out[n] = 0;
}
