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
//
// The text must be followed by a NUL byte, as a C string or a std::string is
// (MappedFile guarantees it too): runs of digits and blanks stop at it, so the
// loops over them need no end test of their own.
//
// The common cases are inline and work on local copies of the position; the
// rest are static functions of a position, so that a reader holding the
// scanner in a local variable keeps the position in a register.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__GNUC__)
#define ASE_INLINE inline __attribute__((always_inline))
#define ASE_INLINE_LAMBDA __attribute__((always_inline))
#else
#define ASE_INLINE inline
#define ASE_INLINE_LAMBDA
#endif

// One load per blank test instead of two compares and branches.
struct AseBlankTable {
    bool is[256];
    constexpr AseBlankTable() : is{}
    {
        is[uint8_t(' ')] = true;
        for (int c = '\t'; c <= '\r'; ++c)
            is[c] = true;
    }
};
inline constexpr AseBlankTable kAseBlank{};

class AseScanner {
public:
    enum : size_t { MAX_TOKEN = 255 };

    AseScanner() : pos(""), end(pos) {}
    AseScanner(const char* begin, const char* finish) : pos(begin), end(finish) {}

    bool AtEnd() const { return pos >= end; }
    size_t Offset(const char* begin) const { return size_t(pos - begin); }

    // "%s": skips blanks, returns up to MAX_TOKEN non-blank characters.
    // Empty only at the end of the text.
    ASE_INLINE std::string_view Token()
    {
        const char* p = SkipBlanksFrom(pos);
        const char* start = p;
        const char* limit = end - p > ptrdiff_t(MAX_TOKEN) ? p + MAX_TOKEN : end;
#if defined(__SSE2__)
        // Sixteen characters at a time while they are all inside the text.
        while (end - p >= 16) {
            unsigned blanks = BlankMask16(p);
            if (blanks) {
                p += __builtin_ctz(blanks);
                pos = p > limit ? limit : p;
                return std::string_view(start, size_t(pos - start));
            }
            p += 16;
            if (p >= limit) {
                pos = limit;
                return std::string_view(start, size_t(limit - start));
            }
        }
#endif
        while (p < limit && !IsBlank(*p))
            ++p;
        pos = p;
        return std::string_view(start, size_t(p - start));
    }

    // The blanks and the token a TokenRepeating call passed over, for the
    // next call: lines of a list start alike, line end and indent included.
    struct Repeat {
        const char* from = nullptr;
        uint32_t span = 0;   // blanks and token; 0 when nothing is remembered
        uint32_t token = 0;
    };

    // "%s" where the text here probably repeats `last` byte for byte (the
    // blanks are then known without a look at each): when it does and a
    // blank follows, the token is known at once and `same` is set.
    // Otherwise this is Token(), and `last` remembers it.
    ASE_INLINE std::string_view TokenRepeating(Repeat* last, bool* same)
    {
#if defined(__SSE2__)
        size_t n = last->span;
        if (n - 1 < 32 && end - pos > 32 && SameStart(pos, last->from, n) && IsBlank(pos[n])) {
            const char* token = pos + (n - last->token);
            pos += n;
            *same = true;
            return std::string_view(token, last->token);
        }
#endif
        *same = false;
        const char* from = pos;
        std::string_view token = Token();
        last->from = from;
        last->span = token.empty() ? 0 : uint32_t(token.data() + token.size() - from);
        last->token = uint32_t(token.size());
        return token;
    }

    // "%d". False (value untouched) at the end of the text or when no digits
    // follow the optional sign; the sign is consumed in that case, the first
    // character that cannot continue the number never is. Out-of-range values
    // saturate to the 64-bit range and keep their low 32 bits, as glibc does.
    ASE_INLINE bool ScanInt(int32_t* value)
    {
        // One to nine digits after an optional minus: the value fits as it is.
        const char* p = SkipBlanksFrom(pos);
        bool negative = *p == '-';
        const char* digits = p + negative;
        const char* q = digits;
        uint32_t v = 0;
        for (unsigned d; (d = DigitValue(*q)) < 10; ++q)
            v = v * 10 + d;  // wraps only past nine digits, which go the long way
        if (size_t(q - digits) - 1 < 9) {
            pos = q;
            *value = negative ? -int32_t(v) : int32_t(v);
            return true;
        }
        Scanned r = ScanIntSlow(p, end, value);
        pos = r.next;
        return r.ok;
    }

    // "%f". False (value untouched) at the end of the text or when the longest
    // number-like prefix (decimal, hexadecimal, inf, infinity, nan, nan(...))
    // is not a complete number; that prefix is consumed either way.
    ASE_INLINE bool ScanFloat(float* value)
    {
        // What exporters write, [-]digits.dddd and a blank, inline; every
        // other form (and values above 2^24 ten-thousandths) in
        // ScanFloatGeneral, which gives these the same result.
        const char* p = SkipBlanksFrom(pos);
        bool negative = *p == '-';
        const char* digits = p + negative;
        static constexpr double signedScale[2] = {1e-4, -1e-4};
        uint32_t four;
        // One digit before the point (normals, texture coordinates): no
        // loop, and the value is below 2^24 whatever the digits.
        unsigned first = DigitValue(digits[0]);
        if (first < 10 && digits[1] == '.' && end - digits >= 7 && FourDigits(digits + 2, &four) &&
            IsBlank(digits[6])) {
            pos = digits + 6;
            *value = float(double(int32_t(first * 10000 + four)) * signedScale[negative]);
            return true;
        }
        const char* q = digits;
        uint64_t m = 0;
        for (unsigned d; (d = DigitValue(*q)) < 10; ++q)
            m = m * 10 + d;
        if (end - q >= 6 && *q == '.' && FourDigits(q + 1, &four) && IsBlank(q[5]) && q - digits <= 15) {
            m = m * 10000 + four;
            if (m <= (1u << 24)) {
                // The sign comes with the scale (exactly: rounding is
                // symmetric, and -0.0000 stays -0): signs of normals look
                // random, and a branch on them would guess wrong.
                pos = q + 5;
                *value = float(double(int64_t(m)) * signedScale[negative]);
                return true;
            }
        }
        Scanned r = ScanFloatGeneral(p, end, value);
        pos = r.next;
        return r.ok;
    }

    // Reads up to `count` floats in sequence like "%f %f %f": stops at the
    // first that does not match, leaving it and the rest untouched.
    // Returns how many were read.
    ASE_INLINE int ScanFloats(float* values, int count)
    {
        int n = 0;
        while (n < count && ScanFloat(&values[n]))
            ++n;
        return n;
    }

    // An ordinary character of a format (never NUL): matches only the very
    // next character.
    bool Match(char c)
    {
        if (*pos == c) {
            ++pos;
            return true;
        }
        return false;
    }

    // A blank in a format: any number of blanks, none included.
    void SkipBlanks() { pos = SkipBlanksFrom(pos); }

    // fgets with a buffer of `limit` bytes: up to limit - 1 characters, or
    // through the first line end. Writes them (line end as '\n') to `out` when
    // it is not null and returns the number of characters taken.
    size_t ReadLine(char* out, size_t limit)
    {
        size_t n;
        pos = ReadLineAt(pos, end, out, limit, &n);
        return n;
    }
    void SkipLine(size_t limit)
    {
        // Usually nothing but the line end (LF or CR LF) is left.
        if (limit > 1) {
            if (*pos == '\n') {
                ++pos;
                return;
            }
            if (*pos == '\r' && pos[1] == '\n') {
                pos += 2;
                return;
            }
        }
        size_t n;
        pos = ReadLineAt(pos, end, nullptr, limit, &n);
    }

    // Passes over the rest of the line, leaving its line end, when the caller
    // would skip every token on it one by one anyway: the line is shorter
    // than a token can be, holds no brace and no key other than `harmless`.
    // False, with nothing consumed, when that is not certain.
    bool SkipIgnorableRestOfLine(const std::string_view* harmless, size_t count)
    {
        const char* lineEnd = IgnorableLineEnd(pos, end, harmless, count);
        if (!lineEnd)
            return false;
        pos = lineEnd;
        return true;
    }
    // The same, remembering in `last` the rest of line it passed over: a rest
    // that repeats it byte for byte up to a line end (the face lines of a
    // mesh mostly end alike) is passed over without looking into it.
    ASE_INLINE bool SkipIgnorableRestOfLine(const std::string_view* harmless, size_t count, std::string_view* last)
    {
#if defined(__SSE2__)
        size_t n = last->size();
        if (n >= 16 && end - pos > ptrdiff_t(n) && pos[n] == '\n' && SameBytes(pos, last->data(), n)) {
            pos += n;
            return true;
        }
#endif
        const char* lineEnd = IgnorableLineEnd(pos, end, harmless, count);
        if (!lineEnd)
            return false;
        *last = std::string_view(pos, size_t(lineEnd - pos));
        pos = lineEnd;
        return true;
    }

    // A quoted value: " \"" then the rest of the line as fgets(buf, 100)
    // reads it, less its last two characters (the closing quote and the line
    // end). Keeps inner blanks. `out` gets at most 97 characters and a NUL.
    void QuotedString(char* out, size_t size) { pos = QuotedStringAt(pos, end, out, size); }

    static bool IsBlank(char c) { return kAseBlank.is[uint8_t(c)]; }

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
    struct Scanned {
        const char* next;
        bool ok;
    };

    static ASE_INLINE const char* SkipBlanksFrom(const char* p)
    {
        // Gaps are mostly a single tab or space: that case costs two tests.
        // The NUL after the text ends a run.
        if (!IsBlank(p[0]))
            return p;
        if (!IsBlank(p[1]))
            return p + 1;
        p += 2;
        while (IsBlank(*p))
            ++p;
        return p;
    }

#if defined(__SSE2__)
    // p[0..n) == q[0..n), for 1 <= n <= 32, with sixteen bytes readable at
    // p and q and 32 at p: one or two (overlapping) compares of sixteen.
    static ASE_INLINE bool SameStart(const char* p, const char* q, size_t n)
    {
        auto equal = [](const char* a, const char* b) {
            __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
            __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
            return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
        };
        if (n <= 16)
            return ((equal(p, q) | (0xFFFFu << n)) & 0xFFFFu) == 0xFFFFu;
        return (equal(p, q) & equal(p + n - 16, q + n - 16)) == 0xFFFFu;
    }

    // p[0..n) == q[0..n) for n >= 16, sixteen bytes at a time, the last
    // sixteen overlapping the ones before.
    static ASE_INLINE bool SameBytes(const char* p, const char* q, size_t n)
    {
        auto differ = [](const char* a, const char* b) {
            __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
            __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
            return _mm_movemask_epi8(_mm_cmpeq_epi8(x, y)) != 0xFFFF;
        };
        for (size_t i = 0; i + 16 < n; i += 16)
            if (differ(p + i, q + i))
                return false;
        return !differ(p + n - 16, q + n - 16);
    }
#endif

    // 0 to 9 for a digit, 10 or more for anything else.
    static unsigned DigitValue(char c) { return unsigned(uint8_t(c)) - '0'; }

    // True when p[0..3] are decimal digits; their value goes to `value`.
    static ASE_INLINE bool FourDigits(const char* p, uint32_t* value)
    {
        uint32_t w;
        memcpy(&w, p, 4);
        // Bit 7 of a byte ends up set when it is above '9' (+0x46), below '0'
        // (-0x30 wraps) or not ASCII; carries and borrows between bytes only
        // start at bytes that are flagged already.
        uint32_t digits = w - 0x30303030u;
        if (((w + 0x46464646u) | digits | w) & 0x80808080u)
            return false;
        uint32_t pairs = (digits * 10 + (digits >> 8)) & 0x00FF00FFu;  // digits 0-1 in byte 0, 2-3 in byte 2
        *value = (pairs * ((100u << 16) + 1)) >> 16;                   // pair 0 * 100 + pair 1, in bits 16 to 31
        return true;
    }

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

    // From the first non-blank p: every form of "%d" beyond nine digits or
    // with a plus sign, and the failures.
    static Scanned ScanIntSlow(const char* p, const char* end, int32_t* value);
    // From the first non-blank p: "%f" in full.
    static Scanned ScanFloatGeneral(const char* p, const char* end, float* value);
    static Scanned ScanFloatSlow(const char* p, const char* end, float* value);
    static const char* ReadLineAt(const char* p, const char* end, char* out, size_t limit, size_t* taken);
    // Where the line end is, or null (see SkipIgnorableRestOfLine).
    static const char* IgnorableLineEnd(const char* p, const char* end, const std::string_view* harmless,
                                        size_t count);
    static const char* QuotedStringAt(const char* p, const char* end, char* out, size_t size);

    const char* pos;
    const char* end;
};
