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

// Equal strings, by two overlapping loads of eight or four bytes where the
// length allows (keys are short), without a library call.
bool SameKey(std::string_view a, std::string_view b)
{
    size_t n = a.size();
    if (n != b.size())
        return false;
    if (n >= 8 && n <= 16) {
        uint64_t a0, a1, b0, b1;
        memcpy(&a0, a.data(), 8);
        memcpy(&b0, b.data(), 8);
        memcpy(&a1, a.data() + n - 8, 8);
        memcpy(&b1, b.data() + n - 8, 8);
        return ((a0 ^ b0) | (a1 ^ b1)) == 0;
    }
    if (n >= 4 && n < 8) {
        uint32_t a0, a1, b0, b1;
        memcpy(&a0, a.data(), 4);
        memcpy(&b0, b.data(), 4);
        memcpy(&a1, a.data() + n - 4, 4);
        memcpy(&b1, b.data() + n - 4, 4);
        return ((a0 ^ b0) | (a1 ^ b1)) == 0;
    }
    return a == b;
}

}  // namespace

AseScanner::Scanned AseScanner::ScanIntSlow(const char* p, const char* end, int32_t* value)
{
    if (p >= end)
        return {p, false};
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
    if (p == digits)
        return {p, false};
    const uint64_t int64Max = uint64_t(std::numeric_limits<int64_t>::max());
    int64_t wide;
    if (!negative)
        wide = (overflow || magnitude > int64Max) ? std::numeric_limits<int64_t>::max() : int64_t(magnitude);
    else if (overflow || magnitude > int64Max + 1)
        wide = std::numeric_limits<int64_t>::min();
    else
        wide = int64_t(0 - magnitude);  // two's complement, exact down to INT64_MIN
    *value = int32_t(uint32_t(uint64_t(wide)));
    return {p, true};
}

AseScanner::Scanned AseScanner::ScanFloatGeneral(const char* p, const char* end, float* value)
{
    // [-]digits[.digits] with at most 19 digits and 10 after the point,
    // value below 2^24 as an integer, goes by ScaledFloat. Anything else (a
    // plus sign, an exponent, hexadecimal, inf, nan, more digits) goes the
    // long way.
    const char* start = p;
    bool negative = *p == '-';
    p += negative;
    const char* digits = p;
    uint64_t m = 0;
    while (IsDigit(*p)) {
        m = m * 10 + unsigned(*p - '0');
        ++p;
    }
    size_t whole = size_t(p - digits);
    size_t fraction = 0;
    if (*p == '.') {
        ++p;
        const char* first = p;
        while (IsDigit(*p)) {
            m = m * 10 + unsigned(*p - '0');
            ++p;
        }
        fraction = size_t(p - first);
    }
    char next = char(*p | 0x20);
    if (whole + fraction - 1 < 19 && fraction <= 10 && m <= (1u << 24) && next != 'e' && next != 'x') {
        float v = ScaledFloat(m, int(fraction));
        *value = negative ? -v : v;
        return {p, true};
    }
    return ScanFloatSlow(start, end, value);
}
// Digits with an optional fraction, then an optional exponent (marker, sign,
// decimal digits), as "%f" takes them for decimal and hexadecimal forms.
// Advances p over what it takes; false when the number is incomplete.
template <typename DigitTest>
static bool ScanMantissaAndExponent(const char*& p, const char* end, DigitTest isDigit, char exponentMarker)
{
    bool mantissa = false;
    while (p < end && isDigit(*p)) {
        ++p;
        mantissa = true;
    }
    if (p < end && *p == '.') {
        ++p;
        while (p < end && isDigit(*p)) {
            ++p;
            mantissa = true;
        }
    }
    if (!mantissa || p >= end || Lower(*p) != exponentMarker)
        return mantissa;
    ++p;
    if (p < end && (*p == '+' || *p == '-'))
        ++p;
    bool complete = p < end && IsDigit(*p);
    while (p < end && IsDigit(*p))
        ++p;
    return complete;
}


AseScanner::Scanned AseScanner::ScanFloatSlow(const char* p, const char* end, float* value)
{
    if (p >= end)
        return {p, false};
    const char* start = p;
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
        complete = ScanMantissaAndExponent(p, end, IsHexDigit, 'p');
    } else {
        decimal = true;
        complete = ScanMantissaAndExponent(p, end, IsDigit, 'e');
    }

    if (!complete)
        return {p, false};
    if (decimal) {
        float v;
        auto [ptr, ec] = std::from_chars(body, p, v, std::chars_format::general);
        if (ec == std::errc() && ptr == p) {
            *value = negative ? -v : v;
            return {p, true};
        }
    }
    *value = CLibraryFloat(start, p);
    return {p, true};
}

const char* AseScanner::ReadLineAt(const char* p, const char* end, char* out, size_t limit, size_t* taken)
{
    size_t n = 0;
    while (n + 1 < limit && p < end) {
        char c = *p++;
        if (c == '\r' && p < end && *p == '\n') {
            c = '\n';
            ++p;
        }
        if (out)
            out[n] = c;
        ++n;
        if (c == '\n')
            break;
    }
    if (out && limit > 0)
        out[n] = 0;
    *taken = n;
    return p;
}

const char* AseScanner::IgnorableLineEnd(const char* p, const char* end, const std::string_view* harmless,
                                         size_t count)
{
    // The line end must come within the first `room` characters.
    size_t room = size_t(end - p) < MAX_TOKEN ? size_t(end - p) : MAX_TOKEN - 1;
    const char* stop = p + room;
    for (;;) {
        // The next line end, brace or '*', sixteen characters at a time.
        const char* hit = nullptr;
#if defined(__SSE2__)
        while (end - p >= 16) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            __m128i newline = _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'));
            __m128i open = _mm_cmpeq_epi8(v, _mm_set1_epi8('{'));
            __m128i close = _mm_cmpeq_epi8(v, _mm_set1_epi8('}'));
            __m128i star = _mm_cmpeq_epi8(v, _mm_set1_epi8('*'));
            __m128i any = _mm_or_si128(_mm_or_si128(newline, star), _mm_or_si128(open, close));
            unsigned hits = unsigned(_mm_movemask_epi8(any));
            if (hits) {
                hit = p + __builtin_ctz(hits);
                break;
            }
            p += 16;
            if (p >= stop)
                return nullptr;
        }
#endif
        if (!hit) {
            hit = p;
            while (hit < end && *hit != '\n' && *hit != '{' && *hit != '}' && *hit != '*')
                ++hit;
            if (hit == end)
                return nullptr;
        }
        if (hit >= stop)
            return nullptr;
        char c = *hit;
        if (c == '\n')
            return hit;
        if (c != '*')
            return nullptr;  // a brace
        // The key runs to the next blank (or to `stop`, where the line is
        // too long anyway).
        const char* t = hit + 1;
#if defined(__SSE2__)
        if (end - hit >= 16) {
            unsigned blanks = BlankMask16(hit);
            if (blanks)
                t = hit + __builtin_ctz(blanks);
            else
                t = hit + 16;
        }
#endif
        while (t < stop && !IsBlank(*t))
            ++t;
        if (t > stop)
            t = stop;
        std::string_view key(hit, size_t(t - hit));
        bool known = false;
        for (size_t i = 0; i < count && !known; ++i)
            known = SameKey(key, harmless[i]);
        if (!known)
            return nullptr;
        p = t;
    }
}

const char* AseScanner::QuotedStringAt(const char* p, const char* end, char* out, size_t size)
{
    p = SkipBlanksFrom(p);
    if (*p == '"')
        ++p;
    char line[100];
    size_t n;
    p = ReadLineAt(p, end, line, sizeof line, &n);
    // The closing quote and the line end; a line shorter than that gives an
    // empty value rather than reaching before the buffer.
    n = n >= 2 ? n - 2 : 0;
    if (size == 0)
        return p;
    if (n > size - 1)
        n = size - 1;
    memcpy(out, line, n);
    out[n] = 0;
    return p;
}
