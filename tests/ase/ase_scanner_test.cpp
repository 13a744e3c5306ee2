#include "scan_agreement.h"
#include "scene/ase_scanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// What follows a conversion: the next token, or "" at the end.
std::string Rest(AseScanner& s) { return std::string(s.Token()); }

}  // namespace

// "%f": the longest number-like prefix is consumed; the variable changes only
// when that prefix is a whole number. On broken forms ("100e", "infin",
// "nan(") this is the C standard's rule; glibc converts a shorter prefix of
// some of them instead.
TEST(AseScanner, FloatsConsumeLikeFormattedInput)
{
    struct Case {
        const char* input;
        bool ok;
        float value;  // expected when ok
        const char* rest;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<Case> cases = {
        {"  1.5 x", true, 1.5f, "x"},
        {"\t-24.7863\t", true, -24.7863f, ""},
        {"+7", true, 7.0f, ""},
        {".5}", true, 0.5f, "}"},
        {"5.}", true, 5.0f, "}"},
        {"1e3,", true, 1000.0f, ","},
        {"2.5E-1", true, 0.25f, ""},
        {"100ergs", false, 0, "rgs"},  // "100e" is taken and is not a number
        {"1e+ 2", false, 0, "2"},
        {"-x", false, 0, "x"},
        {". 3", false, 0, "3"},
        {"abc", false, 0, "abc"},
        {"}", false, 0, "}"},
        {"", false, 0, ""},
        {"1.0}", true, 1.0f, "}"},
        {"0x1.8p1 z", true, 3.0f, "z"},
        {"0x10", true, 16.0f, ""},
        {"inf", true, inf, ""},
        {"-Infinity!", true, -inf, "!"},
        {"infin ", false, 0, ""},
        {"1e50", true, inf, ""},     // beyond float: the C library's inf
        {"1e-50", true, 0.0f, ""},   // and its zero
        {"1e-40", true, 1e-40f, ""}, // subnormal
        {"0.1", true, 0.1f, ""},
        {"3.40282347e+38", true, std::numeric_limits<float>::max(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        AseScanner s(c.input, c.input + strlen(c.input));
        float v = -123.0f;
        EXPECT_EQ(s.ScanFloat(&v), c.ok);
        if (c.ok)
            EXPECT_EQ(v, c.value);
        else
            EXPECT_EQ(v, -123.0f);
        EXPECT_EQ(Rest(s), c.rest);
    }

    const char* nan = " nan(7) -nan q nan(x";
    AseScanner s(nan, nan + strlen(nan));
    float v = 0;
    EXPECT_TRUE(s.ScanFloat(&v));
    EXPECT_TRUE(std::isnan(v));
    EXPECT_TRUE(s.ScanFloat(&v));
    EXPECT_TRUE(std::isnan(v) && std::signbit(v));
    EXPECT_FALSE(s.ScanFloat(&v));
    EXPECT_EQ(Rest(s), "q");
    v = 2;
    EXPECT_FALSE(s.ScanFloat(&v));  // no closing parenthesis
    EXPECT_EQ(v, 2.0f);
}

// On every well-formed number, whatever follows it, the scanner takes what
// fscanf takes and gives the same bits.
TEST(AseScanner, AgreesWithTheCLibraryOnWellFormedNumbers)
{
    const char* numbers[] = {"0.0000", "-0.0000", "45.8689", "-24.7863", "38.7464", "0.7854", "+1.5707963",
                             "123456789", "0.000001", "16777217", "3.4e38", "1.17549435e-38", "9.999999E-5",
                             "0.30000001192092896", "2.7182818284590452353602874713527", "1e50", "-1e-50",
                             "7", "-12", "2147483647", "-2147483648", ".25", "25.", "0x1.8p1", "inf", "-nan"};
    const char* tails[] = {"", " 1", "\t-2.5\n", "}", ":\tA:", ",x", "#IND00", "*KEY"};
    for (const char* number : numbers) {
        for (const char* tail : tails)
            ExpectScansAgree(std::string("  ") + number + tail);
    }
}

// Decimal text as exporters write it, over the whole range of digit counts
// and magnitudes: the same bits as strtof.
TEST(AseScanner, DecimalsRoundLikeStrtof)
{
    uint64_t state = 0x9E3779B97F4A7C15ULL;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    char text[64];
    int mismatches = 0;
    for (int i = 0; i < 200000 && mismatches < 5; ++i) {
        uint64_t r = next();
        int whole = int(r % 9);          // integer digits
        int frac = int((r >> 8) % 12);   // fraction digits
        int n = 0;
        if (r & (1ULL << 20))
            text[n++] = '-';
        for (int d = 0; d < whole; ++d)
            text[n++] = char('0' + next() % 10);
        if (frac > 0 || whole == 0) {
            text[n++] = '.';
            for (int d = 0; d < (frac > 0 ? frac : 1); ++d)
                text[n++] = char('0' + next() % 10);
        }
        text[n] = 0;
        AseScanner s(text, text + n);
        float v = 0;
        ASSERT_TRUE(s.ScanFloat(&v)) << text;
        float expected = strtof(text, nullptr);
        if (memcmp(&v, &expected, sizeof v) != 0) {
            ++mismatches;
            ADD_FAILURE() << text << ": " << v << " instead of " << expected;
        }
        EXPECT_TRUE(s.AtEnd()) << text;
    }
}

TEST(AseScanner, IntegersConsumeLikeFormattedInput)
{
    struct Case {
        const char* input;
        bool ok;
        int32_t value;
        const char* rest;
    };
    const std::vector<Case> cases = {
        {" 12:", true, 12, ":"},
        {"-3\t", true, -3, ""},
        {"+8", true, 8, ""},
        {"007", true, 7, ""},
        {"1.5", true, 1, ".5"},
        {"-x", false, 0, "x"},  // the sign is gone, the x stays
        {"A:", false, 0, "A:"},
        {"", false, 0, ""},
        {"4294967297", true, 1, ""},   // low 32 bits, as glibc stores it
        {"99999999999999999999", true, -1, ""},  // saturates at the 64-bit maximum first
        {"-2147483648", true, std::numeric_limits<int32_t>::min(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        AseScanner s(c.input, c.input + strlen(c.input));
        int32_t v = -77;
        EXPECT_EQ(s.ScanInt(&v), c.ok);
        EXPECT_EQ(v, c.ok ? c.value : -77);
        EXPECT_EQ(Rest(s), c.rest);
    }
}

TEST(AseScanner, TokensLinesAndQuotedStrings)
{
    // Tokens are at most 255 characters; a longer run goes on as the next token.
    std::string longRun(300, 'a');
    std::string text = " \r\n\t" + longRun + "\v\f*KEY";
    AseScanner s(text.data(), text.data() + text.size());
    EXPECT_EQ(s.Token().size(), 255u);
    EXPECT_EQ(s.Token().size(), 45u);
    EXPECT_EQ(s.Token(), "*KEY");
    EXPECT_TRUE(s.Token().empty());
    EXPECT_TRUE(s.AtEnd());

    // CR LF is one line end, a lone CR an ordinary character.
    const char* lines = "ab\r\ncd\re\n";
    AseScanner l(lines, lines + strlen(lines));
    char buf[150];
    EXPECT_EQ(l.ReadLine(buf, sizeof buf), 3u);
    EXPECT_STREQ(buf, "ab\n");
    EXPECT_EQ(l.ReadLine(buf, sizeof buf), 5u);
    EXPECT_STREQ(buf, "cd\re\n");
    EXPECT_EQ(l.ReadLine(buf, sizeof buf), 0u);

    // fgets limit: limit - 1 characters, the rest stays.
    const char* longLine = "0123456789\n";
    AseScanner f(longLine, longLine + strlen(longLine));
    EXPECT_EQ(f.ReadLine(buf, 5), 4u);
    EXPECT_STREQ(buf, "0123");
    EXPECT_EQ(f.Token(), "456789");

    struct Quoted {
        const char* input;
        const char* value;
        const char* rest;
    };
    const std::vector<Quoted> quoted = {
        {" \"Box 01\"\nnext", "Box 01", "next"},
        {"\t\"C:\\maps\\a b.jpg\"\r\nnext", "C:\\maps\\a b.jpg", "next"},
        {" \"trailing\" \nnext", "trailing\"", "next"},  // the last two characters go, whatever they are
        {" noquote\n", "noquot", ""},
        {" \"\n", "", ""},
        {" \"end\"", "en", ""},  // no line end at the end of the text
        {"", "", ""},
    };
    for (const Quoted& q : quoted) {
        SCOPED_TRACE(q.input);
        AseScanner qs(q.input, q.input + strlen(q.input));
        char name[100];
        strcpy(name, "junk");
        qs.QuotedString(name, sizeof name);
        EXPECT_STREQ(name, q.value);
        EXPECT_EQ(Rest(qs), q.rest);
    }
}
