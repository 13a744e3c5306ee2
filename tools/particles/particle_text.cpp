/*
 * Turns the line-based text description of a particle system into a filled ParticleSystem, and
 * prints a system back as such text. Reading has two stages: ReadParticleText walks the lines
 * once, putting header values straight into the system and generation settings into Rules, and
 * only after the last line does it allocate and fill the particles. A `count` may therefore stand
 * before the `texture` or `height` lines its particles depend on. Faults in a statement go through
 * TextReader, which knows the current line. Printing checks its numbers with the same float parser
 * that reading uses, so both directions must change together.
 */
#include "particle_text.h"

#include "support/near_miss.h"

#include "particles/particle_system.h"
#include "platform/fixed_name.h"

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <strings.h>
#include <vector>

namespace {

const uint32_t kMaxGenerated = 1000000;  // 60 MB of records: more is a typing error

// The order matters: index + 1 is the number stored in the system, both when a name is read and
// when DumpParticleText prints one, so "ring" stands for 2.
const char* const kKinds[] = {"helix", "ring", "column", "fall"};

// Used only to suggest a near match for an unknown word. A new statement needs its own branch in
// ReadParticleText; an entry here just lets a misspelling of it be recognised.
const char* const kStatements[] = {"kind",        "radius",         "size",           "blend",       "billboard",
                                   "texture",     "count",          "seed",           "base",        "spread",
                                   "phase",       "height",         "size-range",     "brightness-range",
                                   "speed-range", "offset-z-range", "texture-index",  "particle"};

// The same numbers on every machine: an LCG and exact float steps.
struct Sequence {
    // Unsigned, so the multiplication in Next wraps modulo 2^32; a signed type would make that
    // overflow undefined.
    uint32_t state;
    float Next()
    {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly, so the result runs from 0 up to but not including
        // 1. With seed 1 the state becomes 1015568748, the shift leaves 3967065, and about 0.2365
        // comes back.
        return float(state >> 8) / 16777216.0f;
    }
    // Equal ends give exactly that value, and the ends may come in either order. One number of the
    // sequence is used up in each case.
    float Between(float a, float b) { return a + (b - a) * Next(); }
};

struct Range {
    float low = 0, high = 0;
};

// Shared by two settings: for the phase, Spread means evenly along the path; for the image index,
// it means cycling through the images.
enum class Placement { Spread, Random, Fixed };

// The generation settings with the values that hold when the description leaves them out.
// phaseValue and textureValue count only while their Placement is Fixed, and height only while
// hasHeight is set.
struct Rules {
    uint32_t count = 0;
    uint32_t seed = 1;
    float base[3] = {0, 0, 0};
    float spread[3] = {0, 0, 0};
    Placement phase = Placement::Spread;
    float phaseValue = 0;
    bool hasHeight = false;
    float height = 0;
    Range size{1, 1}, brightness{1, 1}, speed{1, 1}, offsetZ;
    Placement texture = Placement::Spread;  // Spread: cycle through the images
    uint32_t textureValue = 0;
};

locale_t CLocale()
{
    // Created on the first call and kept for the life of the program, so number parsing expects a
    // '.' whatever locale the process has set.
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

// Reads a whole token as a decimal number or as the raw bits of a float. `value` is written only
// on success, which lets a caller pass a setting's own field.
bool ParseFloat(const std::string& token, float* value)
{
    // "bits:" and eight hex digits make 13 characters; "bits:3f800000" gives 1.0. This form skips
    // the finite check below, so it is the one way to enter a NaN or an infinity.
    if (token.size() == 13 && strncasecmp(token.c_str(), "bits:", 5) == 0) {
        if (strspn(token.c_str() + 5, "0123456789abcdefABCDEF") != 8)
            return false;
        unsigned long bits = strtoul(token.c_str() + 5, nullptr, 16);
        uint32_t b = uint32_t(bits);
        memcpy(value, &b, sizeof *value);
        return true;
    }
    char* end = nullptr;
    float v = strtof_l(token.c_str(), &end, CLocale());
    // The end pointer must reach the terminator, which refuses trailing text such as "1.5x". An
    // empty token would pass that test, hence its own check. The finite check turns away "inf",
    // "nan" and decimals too large for a float.
    if (token.empty() || *end != '\0' || !std::isfinite(v))  // tiny values are kept as they come
        return false;
    *value = v;
    return true;
}

bool ParseUnsigned(const std::string& token, uint64_t limit, uint64_t* value)
{
    // Digits only, because strtoull would accept a sign and wrap "-1" to a huge value. Ten digits
    // hold 4294967295, the largest 32-bit value, and cannot overflow the 64-bit result, so the
    // limit test below is reliable.
    if (token.empty() || token.size() > 10 || strspn(token.c_str(), "0123456789") != token.size())
        return false;
    uint64_t v = strtoull(token.c_str(), nullptr, 10);
    if (v > limit)
        return false;
    *value = v;
    return true;
}

std::vector<std::string> Split(const std::string& line)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        // isspace is undefined for negative values, which plain char can give for non-ASCII bytes;
        // hence the cast.
        while (i < line.size() && isspace(static_cast<unsigned char>(line[i])))
            ++i;
        size_t start = i;
        while (i < line.size() && !isspace(static_cast<unsigned char>(line[i])))
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::string Trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

bool Is(const std::string& word, const char* keyword) { return strcasecmp(word.c_str(), keyword) == 0; }

// Reads the description into the header fields, the rules and the explicit
// particles; reports the first fault.
struct TextReader {
    std::string fileName;
    int line = 0;
    std::string* error;
    std::string* warnings;

    // Returns false so that a caller can report and leave in one statement, `return Fail(...)`.
    bool Fail(const std::string& what)
    {
        *error = fileName + ":" + std::to_string(line) + ": " + what;
        return false;
    }
    void Warn(const std::string& what) { *warnings += fileName + ":" + std::to_string(line) + ": warning: " + what + "\n"; }

    // Parses the words after the statement's name, so `w` must hold at least that name: with an
    // empty list the unsigned size - 1 would wrap. `out` needs room for `most` floats and may be
    // partly written when a later word fails.
    bool Numbers(const std::vector<std::string>& w, size_t least, size_t most, float* out)
    {
        if (w.size() - 1 < least || w.size() - 1 > most)
            return Fail(w[0] + " takes " + std::to_string(least) +
                        (least == most ? "" : " or " + std::to_string(most)) + " number" + (most > 1 ? "s" : "") +
                        ", not " + std::to_string(w.size() - 1));
        for (size_t i = 1; i < w.size(); ++i)
            if (!ParseFloat(w[i], &out[i - 1]))
                return Fail("\"" + w[i] + "\" is not a number");
        return true;
    }
    bool Whole(const std::vector<std::string>& w, uint64_t limit, uint64_t* out)
    {
        if (w.size() != 2)
            return Fail(w[0] + " takes one whole number");
        if (!ParseUnsigned(w[1], limit, out))
            return Fail("\"" + w[1] + "\" is not a whole number from 0 to " + std::to_string(limit));
        return true;
    }
    bool RangeOf(const std::vector<std::string>& w, Range* r)
    {
        float v[2];
        if (!Numbers(w, 1, 2, v))
            return false;
        r->low = v[0];
        // A single number makes both ends equal, so "size-range 2" gives every generated particle
        // size 2.
        r->high = w.size() == 3 ? v[1] : v[0];
        return true;
    }
};

// The path a particle's phase runs along, by kind.
float PathLength(const ParticleSystem& s, const Rules& r)
{
    switch (s.kind) {
    case EMITTER_RING: return 360.0f;
    // Without a `height` statement the fall drops from the radius. Whether one was given is
    // tracked by a flag, so an explicit height of 0 is kept.
    case EMITTER_FALL: return r.hasHeight ? r.height : s.radius;
    default: return s.radius;
    }
}

// Fills out[0] to out[count - 1], which the caller must have allocated. Kind, radius and images
// must be final by now, since path length and image index are worked out from them.
void Generate(ParticleSystem& s, const Rules& r, Particle* out)
{
    // One sequence serves all particles, so the order of the draws below is part of the result:
    // adding, dropping or moving one changes what existing descriptions generate from the same
    // seed.
    Sequence random{r.seed};
    const float length = PathLength(s, r);
    for (uint32_t i = 0; i < r.count; ++i) {
        Particle& p = out[i];
        p = Particle();
        // An axis with no spread draws nothing. Giving it one therefore shifts all the draws that
        // follow, not just this coordinate.
        for (int a = 0; a < 3; ++a)
            p.base[a] = r.base[a] + (r.spread[a] != 0 ? random.Between(-r.spread[a], r.spread[a]) : 0.0f);
        // These four draw even when their range is a single value, so widening a range leaves the
        // other random values as they were.
        p.size = random.Between(r.size.low, r.size.high);
        p.brightness = random.Between(r.brightness.low, r.brightness.high);
        p.speed = random.Between(r.speed.low, r.speed.high);
        p.offsetZ = random.Between(r.offsetZ.low, r.offsetZ.high);
        // Dividing by the count rather than count - 1 keeps the last particle short of the path's
        // end. On a ring of 4 the phases are 0, 90, 180 and 270; a particle at 360 would lie on
        // the first one.
        float along = r.phase == Placement::Spread   ? length * float(i) / float(r.count)
                      : r.phase == Placement::Random ? random.Between(0.0f, length)
                                                     : r.phaseValue;
        for (int a = 0; a < 3; ++a)
            p.start[a] = p.position[a] = p.base[a];
        if (s.kind == EMITTER_FALL) {
            // The phase is where it restarts; it starts `along` below that.
            p.phase = length;
            // With height 10, base y 0 and 4 evenly spread particles, `along` is 0, 2.5, 5 and
            // 7.5, and the particles start at y 10, 7.5, 5 and 2.5.
            p.position[1] = p.start[1] = p.base[1] + length - along;
        } else {
            p.phase = along;
        }
        // A fixed index is stored as written, even beyond the images; ReadParticleText warns about
        // that later. The test for no images must come before the other two cases, which would
        // otherwise compute textureCount - 1 from 0 or take a remainder by 0.
        if (r.texture == Placement::Fixed)
            p.textureIndex = r.textureValue;
        else if (s.textureCount == 0)
            p.textureIndex = 0;
        else if (r.texture == Placement::Random)
            p.textureIndex = std::min(uint32_t(random.Next() * float(s.textureCount)), s.textureCount - 1);
        else
            p.textureIndex = i % s.textureCount;
    }
}

}  // namespace

// Works on the caller's system directly, so after a false return it may hold the header values
// read up to the fault and must not be used. A repeated setting replaces the earlier one, while
// `texture` and `particle` add to their lists.
bool ReadParticleText(const std::string& fileName, const std::string& text, ParticleSystem* system,
                      std::string* warnings, std::string* error)
{
    TextReader in{fileName, 0, error, warnings};
    Rules rules;
    std::vector<Particle> listed;
    ParticleSystem& s = *system;
    s.billboard = 1;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string raw = text.substr(start, end - start);
        start = end + 1;
        // Counted before blank and comment lines are skipped, so messages give the line number an
        // editor shows.
        ++in.line;
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        std::string trimmed = Trim(raw);
        if (trimmed.empty() || trimmed[0] == '#')
            continue;
        std::vector<std::string> first = Split(trimmed);
        const std::string word = first[0];
        // Handled before the line is split into words, because an image name may contain spaces
        // and, when quoted, " #" as well.
        if (Is(word, "texture")) {
            std::string name = Trim(trimmed.substr(word.size()));
            if (!name.empty() && name[0] == '"') {
                // The last quote on the line closes the name, so quotes inside it are kept.
                // DumpParticleText relies on this, as it writes names without escaping.
                size_t close = name.rfind('"');
                // Only the opening quote was found.
                if (close == 0)
                    return in.Fail("the image name has no closing quote");
                std::string after = Trim(name.substr(close + 1));
                if (!after.empty() && after[0] != '#')
                    return in.Fail("text after the quoted image name");
                name = name.substr(1, close - 1);
            } else {
                size_t comment = name.find(" #");
                name = Trim(comment == std::string::npos ? name : name.substr(0, comment));
            }
            if (name.empty())
                return in.Fail("texture needs an image name");
            // The name must be strictly shorter than its field.
            if (name.size() >= PARTICLE_NAME_FIELD)
                return in.Fail("the image name is " + std::to_string(name.size()) +
                               " bytes long; the file holds at most 254");
            // Tested before the copy, since textureCount is the index written next and must stay
            // inside the array.
            if (s.textureCount == PARTICLE_MAX_TEXTURES)
                return in.Fail("more than 10 images");
            CopyName(s.textureFiles[s.textureCount], name.c_str());
            ++s.textureCount;
            continue;
        }
        // Only a space directly before '#' starts a comment here. The first word always survives
        // the cut, because the trimmed line starts with neither a space nor '#'; w[0] therefore
        // exists in the branches below.
        size_t comment = trimmed.find(" #");
        std::vector<std::string> w = Split(comment == std::string::npos ? trimmed : trimmed.substr(0, comment));
        uint64_t whole = 0;
        // Sized for `particle`, the statement with the most values.
        float v[15];
        if (Is(word, "kind")) {
            if (w.size() != 2)
                return in.Fail("kind takes one word: helix, ring, column, fall or a number");
            uint32_t k = 0;
            for (uint32_t i = 0; i < 4; ++i)
                if (Is(w[1], kKinds[i]))
                    k = i + 1;
            // Zero means that no name matched. A number is then accepted as it is, so "kind 2"
            // equals "kind ring", and values outside 1 to 4 are kept with a warning.
            if (k == 0) {
                if (!ParseUnsigned(w[1], UINT32_MAX, &whole))
                    return in.Fail("unknown kind \"" + w[1] + "\"" +
                                   SuggestWord(w[1], {kKinds[0], kKinds[1], kKinds[2], kKinds[3]}) +
                                   ": helix, ring, column, fall or a number");
                k = uint32_t(whole);
                if (k < 1 || k > 4)
                    in.Warn("kind " + w[1] + " is none of the four emitters: the particles stay still");
            }
            s.kind = k;
        } else if (Is(word, "radius") || Is(word, "size") || Is(word, "height")) {
            if (!in.Numbers(w, 1, 1, v))
                return false;
            if (Is(word, "radius"))
                s.radius = v[0];
            else if (Is(word, "size"))
                s.sizeParameter = v[0];
            else
                rules.hasHeight = true, rules.height = v[0];
        } else if (Is(word, "blend")) {
            if (!in.Whole(w, UINT32_MAX, &whole))
                return false;
            s.blendMode = uint32_t(whole);
            if (whole > 10)
                in.Warn("blend " + w[1] + " is outside the table's 0 to 10");
        } else if (Is(word, "billboard")) {
            if (w.size() == 2 && (Is(w[1], "yes") || Is(w[1], "no")))
                s.billboard = Is(w[1], "yes") ? 1 : 0;
            else if (w.size() == 2 && ParseUnsigned(w[1], 255, &whole))
                s.billboard = uint8_t(whole);
            else
                return in.Fail("billboard takes yes, no or a number from 0 to 255");
        } else if (Is(word, "count")) {
            if (!in.Whole(w, kMaxGenerated, &whole))
                return false;
            rules.count = uint32_t(whole);
        } else if (Is(word, "seed")) {
            if (!in.Whole(w, UINT32_MAX, &whole))
                return false;
            rules.seed = uint32_t(whole);
        } else if (Is(word, "base") || Is(word, "spread")) {
            if (!in.Numbers(w, 3, 3, v))
                return false;
            // Both targets are arrays of three floats, so the one size fits either.
            memcpy(Is(word, "base") ? rules.base : rules.spread, v, sizeof rules.base);
        } else if (Is(word, "phase")) {
            if (w.size() == 2 && Is(w[1], "spread"))
                rules.phase = Placement::Spread;
            else if (w.size() == 2 && Is(w[1], "random"))
                rules.phase = Placement::Random;
            else if (w.size() == 2 && ParseFloat(w[1], &rules.phaseValue))
                rules.phase = Placement::Fixed;
            else
                return in.Fail("phase takes spread, random or a number");
        } else if (Is(word, "texture-index")) {
            if (w.size() == 2 && Is(w[1], "cycle"))
                rules.texture = Placement::Spread;
            else if (w.size() == 2 && Is(w[1], "random"))
                rules.texture = Placement::Random;
            else if (w.size() == 2 && ParseUnsigned(w[1], UINT32_MAX, &whole))
                rules.texture = Placement::Fixed, rules.textureValue = uint32_t(whole);
            else
                return in.Fail("texture-index takes cycle, random or a whole number");
        } else if (Is(word, "size-range") || Is(word, "brightness-range") || Is(word, "speed-range") ||
                   Is(word, "offset-z-range")) {
            Range* r = Is(word, "size-range")         ? &rules.size
                       : Is(word, "brightness-range") ? &rules.brightness
                       : Is(word, "speed-range")      ? &rules.speed
                                                      : &rules.offsetZ;
            if (!in.RangeOf(w, r))
                return false;
        } else if (Is(word, "particle")) {
            if (w.size() != 16)
                return in.Fail("particle takes 15 values (base, start and position x y z, size, brightness, "
                               "texture, phase, speed, offset z), not " + std::to_string(w.size() - 1));
            Particle p;
            uint64_t texture = 0;
            for (size_t i = 1; i < w.size(); ++i) {
                // Word 12 is the image index and goes through the integer parser, as a float
                // cannot hold every 32-bit value. Its slot v[11] stays unset, which is why the
                // copies below go from v[10] to v[12].
                bool ok = i == 12 ? ParseUnsigned(w[i], UINT32_MAX, &texture) : ParseFloat(w[i], &v[i - 1]);
                if (!ok)
                    return in.Fail("\"" + w[i] + "\" is not " + (i == 12 ? "an image index" : "a number"));
            }
            memcpy(p.base, v, sizeof p.base);
            memcpy(p.start, v + 3, sizeof p.start);
            memcpy(p.position, v + 6, sizeof p.position);
            p.size = v[9];
            p.brightness = v[10];
            p.textureIndex = uint32_t(texture);
            p.phase = v[12];
            p.speed = v[13];
            p.offsetZ = v[14];
            if (listed.size() + rules.count >= kMaxGenerated)
                return in.Fail("too many particles");
            listed.push_back(p);
        } else {
            std::vector<std::string> words(std::begin(kStatements), std::end(kStatements));
            return in.Fail("unknown word \"" + word + "\"" + SuggestWord(word, words));
        }
    }
    const uint32_t total = rules.count + uint32_t(listed.size());
    s.Allocate(total, s.sizeParameter, s.radius);
    if (total == 0)
        return true;
    // Generated particles take indices 0 to count - 1, and the explicit ones follow in the order
    // they were listed.
    Generate(s, rules, s.particles);
    for (size_t i = 0; i < listed.size(); ++i)
        s.particles[rules.count + i] = listed[i];
    // Stops at the first index beyond the images, so a description gives at most one such warning
    // however many particles share the fault.
    for (uint32_t i = 0; i < total; ++i)
        if (s.textureCount && s.particles[i].textureIndex >= s.textureCount) {
            in.line = 0;
            *warnings += fileName + ": warning: particle " + std::to_string(i) + " uses image " +
                         std::to_string(s.particles[i].textureIndex) + " of " + std::to_string(s.textureCount) +
                         ": it is drawn untextured\n";
            break;
        }
    return true;
}

namespace {

// A float as text that reads back to the same bits.
std::string Exact(float v)
{
    char text[32];
    if (std::isfinite(v)) {
        // Nine significant digits are enough to tell any two finite 32-bit floats apart: 0.1f
        // becomes "0.100000001".
        snprintf(text, sizeof text, "%.9g", double(v));
        float back = 0;
        // Comparing bits rather than values keeps -0 distinct from 0. Should the process locale
        // print a decimal comma, ParseFloat rejects the text and the bits form below is used
        // instead.
        if (ParseFloat(text, &back) && memcmp(&back, &v, sizeof v) == 0)
            return text;
    }
    uint32_t bits;
    memcpy(&bits, &v, sizeof bits);
    snprintf(text, sizeof text, "bits:%08" PRIx32, bits);
    return text;
}

}  // namespace

// Writes every particle explicitly and no `count`, so reading the text back generates nothing and
// keeps the particles in order. `text` is assigned only at the end and stays untouched on failure.
bool DumpParticleText(const ParticleSystem& s, const std::string& fileName, std::string* text, std::string* error)
{
    std::string t = "# " + fileName + ": " + std::to_string(s.particleCount) + " particles, " +
                    std::to_string(s.textureCount) + " images\n";
    t += "kind " + (s.kind >= 1 && s.kind <= 4 ? std::string(kKinds[s.kind - 1]) : std::to_string(s.kind)) + "\n";
    t += "radius " + Exact(s.radius) + "\n";
    t += "size " + Exact(s.sizeParameter) + "\n";
    t += "blend " + std::to_string(s.blendMode) + "\n";
    t += "billboard " + (s.billboard <= 1 ? std::string(s.billboard ? "yes" : "no") : std::to_string(s.billboard)) + "\n";
    for (uint32_t i = 0; i < s.textureCount && i < PARTICLE_MAX_TEXTURES; ++i) {
        // The length is bounded by the field, so a name that fills it without a terminator is not
        // read past its end.
        std::string name(s.textureFiles[i], strnlen(s.textureFiles[i], PARTICLE_NAME_FIELD));
        // A statement ends at the line end, so such a name would be cut in two when read back.
        if (name.find_first_of("\n\r") != std::string::npos) {
            *error = "image name " + std::to_string(i) + " holds a line end and cannot be written as text";
            return false;
        }
        t += "texture \"" + name + "\"\n";
    }
    t += "# particle base x y z, start x y z, position x y z, size, brightness, texture, phase, speed, offset z\n";
    for (uint32_t i = 0; i < s.particleCount; ++i) {
        const Particle& p = s.particles[i];
        t += "particle";
        // The order here must match the slots ReadParticleText copies from: eleven floats, the
        // image index, then three more floats.
        for (float f : {p.base[0], p.base[1], p.base[2], p.start[0], p.start[1], p.start[2], p.position[0],
                        p.position[1], p.position[2], p.size, p.brightness})
            t += " " + Exact(f);
        t += " " + std::to_string(p.textureIndex);
        for (float f : {p.phase, p.speed, p.offsetZ})
            t += " " + Exact(f);
        t += "\n";
    }
    *text = std::move(t);
    return true;
}
