#pragma once
// Token and number scanning over an ASE text held in memory.
//
// The ASE format is whitespace-separated: a token is a run of non-blank
// characters, numbers follow their key. The scanner reproduces what the C
// library's formatted input does with such text ("%s" tokens of at most 255
// characters, "%d" and "%f" that skip blanks first, consume the longest
// prefix that could still become a number and leave the variable alone when
// that prefix is not a number), without any per-call overhead of stdio.
//
// A CR LF pair counts as one line end, as a text-mode stream delivers it; a
// lone CR stays an ordinary blank.
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class AseScanner {
public:
    enum : size_t { MAX_TOKEN = 255 };

    AseScanner() : pos(nullptr), end(nullptr) {}
    AseScanner(const char* begin, const char* finish) : pos(begin), end(finish) {}

    bool AtEnd() const { return pos >= end; }
    size_t Offset(const char* begin) const { return size_t(pos - begin); }

    // "%s": skips blanks, returns up to MAX_TOKEN non-blank characters.
    // Empty only at the end of the text.
    std::string_view Token()
    {
        SkipBlanks();
        const char* start = pos;
        const char* limit = end - pos > ptrdiff_t(MAX_TOKEN) ? pos + MAX_TOKEN : end;
#if defined(__SSE2__)
        // Sixteen characters at a time while they are all inside the text.
        while (end - pos >= 16) {
            unsigned blanks = BlankMask16(pos);
            if (blanks) {
                pos += __builtin_ctz(blanks);
                if (pos > limit)
                    pos = limit;
                return std::string_view(start, size_t(pos - start));
            }
            pos += 16;
            if (pos >= limit) {
                pos = limit;
                return std::string_view(start, size_t(pos - start));
            }
        }
#endif
        while (pos < limit && !IsBlank(*pos))
            ++pos;
        return std::string_view(start, size_t(pos - start));
    }

    // "%d". False (value untouched) at the end of the text or when no digits
    // follow the optional sign; the sign is consumed in that case, the first
    // character that cannot continue the number never is. Out-of-range values
    // saturate to the 64-bit range and keep their low 32 bits, as glibc does.
    bool ScanInt(int32_t* value)
    {
        // Up to nine digits after an optional minus: the value fits as it is.
        SkipBlanks();
        const char* p = pos;
        bool negative = p < end && *p == '-';
        p += negative;
        const char* digits = p;
        uint64_t v = 0;
        while (p < end && unsigned(*p - '0') < 10) {
            v = v * 10 + unsigned(*p - '0');
            ++p;
        }
        if (p == digits || p - digits > 9)
            return ScanIntSlow(value);
        pos = p;
        *value = negative ? -int32_t(v) : int32_t(v);  // below 10^9: no overflow
        return true;
    }

    // "%f". False (value untouched) at the end of the text or when the longest
    // number-like prefix (decimal, hexadecimal, inf, infinity, nan, nan(...))
    // is not a complete number; that prefix is consumed either way.
    bool ScanFloat(float* value)
    {
        // The common form first: [-]digits[.digits] with at most 19 digits
        // and 10 after the point, value below 2^24 as an integer. Anything
        // else (a plus sign, an exponent, hexadecimal, inf, nan, more digits)
        // goes the long way.
        SkipBlanks();
        const char* p = pos;
        bool negative = p < end && *p == '-';
        p += negative;
        const char* digits = p;
        uint64_t m = 0;
        while (p < end && unsigned(*p - '0') < 10) {
            m = m * 10 + unsigned(*p - '0');
            ++p;
        }
        ptrdiff_t whole = p - digits;
        ptrdiff_t fraction = 0;
        if (p < end && *p == '.') {
            ++p;
            const char* first = p;
            while (p < end && unsigned(*p - '0') < 10) {
                m = m * 10 + unsigned(*p - '0');
                ++p;
            }
            fraction = p - first;
        }
        bool plain = whole + fraction > 0 && whole + fraction <= 19 && fraction <= 10 && m <= (1u << 24) &&
                     !(p < end && ((*p | 0x20) == 'e' || (*p | 0x20) == 'x'));
        if (!plain)
            return ScanFloatSlow(value);
        float v = ScaledFloat(m, int(fraction));
        pos = p;
        *value = negative ? -v : v;
        return true;
    }

    // Reads up to `count` floats in sequence like "%f %f %f": stops at the
    // first that does not match, leaving it and the rest untouched.
    // Returns how many were read.
    int ScanFloats(float* values, int count)
    {
        int n = 0;
        while (n < count && ScanFloat(&values[n]))
            ++n;
        return n;
    }

    // An ordinary character of a format: matches only the very next character.
    bool Match(char c)
    {
        if (pos < end && *pos == c) {
            ++pos;
            return true;
        }
        return false;
    }

    // A blank in a format: any number of blanks, none included.
    void SkipBlanks()
    {
        // Most gaps are one or two characters: looked at one by one first.
        for (int i = 0; i < 4; ++i) {
            if (pos >= end || !IsBlank(*pos))
                return;
            ++pos;
        }
#if defined(__SSE2__)
        while (end - pos >= 16) {
            unsigned others = ~BlankMask16(pos) & 0xFFFFu;
            if (others) {
                pos += __builtin_ctz(others);
                return;
            }
            pos += 16;
        }
#endif
        while (pos < end && IsBlank(*pos))
            ++pos;
    }

    // fgets with a buffer of `limit` bytes: up to limit - 1 characters, or
    // through the first line end. Writes them (line end as '\n') to `out` when
    // it is not null and returns the number of characters taken.
    size_t ReadLine(char* out, size_t limit);
    void SkipLine(size_t limit)
    {
        // Usually nothing but the line end is left.
        if (pos < end && *pos == '\n' && limit > 1) {
            ++pos;
            return;
        }
        ReadLine(nullptr, limit);
    }

    // Passes over the rest of the line, leaving its line end, when the caller
    // would skip every token on it one by one anyway: the line is shorter
    // than a token can be, holds no brace and no key other than `harmless`.
    // False, with nothing consumed, when that is not certain.
    bool SkipIgnorableRestOfLine(const std::string_view* harmless, size_t count);

    // A quoted value: " \"" then the rest of the line as fgets(buf, 100)
    // reads it, less its last two characters (the closing quote and the line
    // end). Keeps inner blanks. `out` gets at most 97 characters and a NUL.
    void QuotedString(char* out, size_t size);

    static bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

#if defined(__SSE2__)
    // Bit i set when p[i] is a blank (space, or TAB to CR), for i < 16.
    static unsigned BlankMask16(const char* p)
    {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i space = _mm_cmpeq_epi8(v, _mm_set1_epi8(' '));
        __m128i t = _mm_sub_epi8(v, _mm_set1_epi8('\t'));
        __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(4)), t);  // TAB..CR
        return unsigned(_mm_movemask_epi8(_mm_or_si128(space, control)));
    }
#endif

private:
    // m / 10^k rounded to the nearest float exactly as strtof rounds it, for
    // m <= 2^24 and k <= 10: the product with the double nearest 10^-k lies
    // within two double units of the exact quotient, never close enough to a
    // point halfway between two floats to round the other way (checked for
    // every m and k of that range against the correctly rounded quotient of
    // the two exact floats). Keeps a division, slow on its own, out of every
    // number.
    static float ScaledFloat(uint64_t m, int k)
    {
        static constexpr double inverse[11] = {1e0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9, 1e-10};
        return float(double(int64_t(m)) * inverse[k]);
    }

    bool ScanIntSlow(int32_t* value);
    bool ScanFloatSlow(float* value);

    const char* pos;
    const char* end;
};
