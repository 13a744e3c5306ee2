// The check's findings as text or JSON, and the summary of what loads.
#include "check.h"

#include "platform/paths.h"

#include <cstdio>
#include <strings.h>

// These words are part of the output: FindingsText prints them in brackets and FindingsJson as the
// kind field, so renaming one changes what a program reading either sees. The kind also selects
// the severity when Add is called without one.
const char* const kFindingUnknownWord = "unknown-word";
const char* const kFindingJoinedComment = "joined-comment";
const char* const kFindingMissingArgument = "missing-argument";
const char* const kFindingSurplusArgument = "surplus-argument";
const char* const kFindingNumber = "number";
const char* const kFindingUnterminated = "unterminated-line";
const char* const kFindingLineTooLong = "line-too-long";
const char* const kFindingMissingFile = "missing-file";
const char* const kFindingBadFile = "bad-file";
const char* const kFindingUnknownObject = "unknown-object";
const char* const kFindingDuplicateName = "duplicate-name";
const char* const kFindingNeverFires = "never-fires";
const char* const kFindingOutOfRange = "out-of-range";
const char* const kFindingNoEffect = "no-effect";
const char* const kFindingDisplay = "display";
const char* const kFindingRepeated = "repeated";
const char* const kFindingTooMany = "too-many";

// Takes the severity that belongs to the kind and leaves the rest to the other Add.
void ProductionCheck::Add(const std::string& file, int line, const char* kind, const std::string& message)
{
    Add(file, line, kind, message, SeverityOfKind(kind));
}

void ProductionCheck::Add(const std::string& file, int line, const char* kind, const std::string& message,
                          Severity severity)
{
    Finding f;
    f.file = file;
    f.line = line;
    f.kind = kind;
    // Done here, in the one place both forms of Add pass through, so that callers hand over their
    // message as it is. Findings keep the order in which they were added.
    f.message = ExplainTabs(message);
    f.severity = severity;
    findings.push_back(f);
}

// Returns the first match, compared without regard to case, so a later object of the same name is
// never found. The pointer leads into the registry and is no longer valid once the vector grows;
// null means the name is not there.
const LoadedObject* FindLoaded(const std::vector<LoadedObject>& registry, const std::string& name)
{
    for (const LoadedObject& o : registry)
        if (strcasecmp(o.name.c_str(), name.c_str()) == 0)
            return &o;
    return nullptr;
}

// One line per finding, in the order they were added; without findings the text is empty.
std::string FindingsText(const std::vector<Finding>& findings)
{
    std::string text;
    for (const Finding& f : findings)
        text += f.file + ":" + std::to_string(f.line) + ": " + SeverityWord(f.severity) + ": " + f.message + " [" +
                f.kind + "]\n";
    return text;
}

namespace {

// The length of the UTF-8 sequence at s[i], or 0 when none starts there.
size_t Utf8Length(const std::string& s, size_t i)
{
    // A plain char may be signed, and then a byte such as 0xE9 would be negative and miss the
    // comparisons below.
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    // A sequence cut off by the end of the string does not count, and the test keeps the loop
    // below within the string.
    if (n == 0 || i + n > s.size())
        return 0;
    // Each following byte must have 10 as its top bits. The Latin-1 byte 0xE9 before an ordinary
    // letter fails here, so JsonString treats it as a single letter.
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
            return 0;
    return n;
}

}  // namespace

// A JSON string. Data files are Latin-1 as often as UTF-8: valid UTF-8
// passes as it is, any other byte is taken as the Latin-1 letter.
std::string JsonString(const std::string& s)
{
    std::string out = "\"";
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char escape[8];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else if (c < 0x80) {
            out += char(c);
        } else if (size_t n = Utf8Length(s, i)) {
            out.append(s, i, n);
            // The loop adds one itself, so only the remaining bytes of the sequence are skipped.
            i += n - 1;
        } else {
            snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        }
    }
    return out + "\"";
}

namespace {

// The format must hold exactly one conversion, for a double; text around it, such as a unit, is
// allowed.
std::string Number(const char* format, double v)
{
    char text[64];
    snprintf(text, sizeof text, format, v);
    return text;
}

}  // namespace

// Puts each object on a line of its own. Without findings the result is "[]" on a single line,
// still a valid array.
std::string FindingsJson(const std::vector<Finding>& findings)
{
    std::string json = "[";
    for (size_t i = 0; i < findings.size(); ++i) {
        const Finding& f = findings[i];
        json += i ? ",\n " : "\n ";
        json += "{\"file\": " + JsonString(f.file) + ", \"line\": " + std::to_string(f.line) +
                ", \"kind\": " + JsonString(f.kind) +
                ", \"severity\": " + JsonString(SeverityWord(f.severity)) + ", \"message\": " +
                JsonString(f.message) + "}";
    }
    return json + (findings.empty() ? "]\n" : "\n]\n");
}

// Reads only what the checks have stored. Music and events get a line even when there are none,
// while the display line is left out if no line sets a display.
std::string SummaryText(const ProductionCheck& check)
{
    std::string s;
    if (check.displayLine)
        s += "display: " + std::to_string(check.width) + " x " + std::to_string(check.height) + ", " +
             std::to_string(check.bits) + " bits, " + (check.fullscreen ? "fullscreen" : "windowed") + "\n";
    // Totals over all scenes, in 64 bits so that large productions do not overflow the sums.
    uint64_t objects = 0, vertices = 0, faces = 0, cameras = 0;
    for (const LoadedObject& o : check.scenes) {
        objects += o.scene.objects;
        vertices += o.scene.vertices;
        faces += o.scene.faces;
        cameras += o.scene.cameras;
    }
    s += "scenes: " + std::to_string(check.scenes.size());
    // The line is left open here; the text appended next begins with the line end.
    if (!check.scenes.empty())
        s += " (" + Counted(objects, "object", "objects") + ", " + Counted(vertices, "vertex", "vertices") + ", " +
             Counted(faces, "face", "faces") + ", " + Counted(cameras, "camera", "cameras") + ")";
    // The blur pass's buffer and layer come after the last line.
    s += "\nlayers: " + std::to_string(check.layers.empty() ? 0 : check.layers.size() - 1) +
         ", particle systems: " + std::to_string(check.particleSystems.size()) +
         ", off-screen buffers: " + std::to_string(check.pbuffers.empty() ? 0 : check.pbuffers.size() - 1) +
         " (and the blur pass's own)\n";
    if (check.musicLine) {
        s += "music: " + check.musicFile;
        // A negative length marks music that cannot be played, as in ListText; rate and channels
        // are printed only for playable music.
        if (check.musicSeconds >= 0.0)
            s += Number(", %.3f s", check.musicSeconds) + ", " + std::to_string(check.musicRate) + " Hz, " +
                 std::to_string(check.musicChannels) + (check.musicChannels == 1 ? " channel" : " channels");
        else
            s += ", not playable: the timeline runs on the clock";
        s += "\n";
    } else {
        s += "music: none, the timeline runs on the clock\n";
    }
    if (check.scriptLine) {
        s += "events: " + std::to_string(check.eventCount);
        if (check.hasLastEvent)
            s += Number(", the last at %.3f s", double(check.lastEventTime));
        s += check.hasStop ? Number(", FX_STOP for DEMO at %.3f s", double(check.stopTime))
                           : std::string(", no FX_STOP for DEMO fires: the demo runs until Escape");
        s += "\n";
    } else {
        s += "events: no script, nothing fires\n";
    }
    // Divides by 1024, so 1536 bytes read as 1.5 kB.
    s += "data files: " + std::to_string(check.fileCount) + Number(", %.1f kB", double(check.fileBytes) / 1024.0) + "\n";
    return s;
}
