// What a production loads, as the player would hold it: the data files with
// the paths the resolver finds, the registries in load order with the
// numbers the events give objects, cameras and lights, the music and the
// events by target kind.
#include "check.h"

#include "layers/layer2d.h"
#include "layers/layers.h"

#include <cstdio>
#include <strings.h>

namespace {

// CountEvents lets only target kinds 0 to 3 through, and ListText and ListJson index this array
// with them, so the order of the words has to follow the kind numbers. In the JSON the words are
// also the keys.
const char* const kTargetWords[] = {"DEMO", "SCENE", "LAYER", "PARTICLE"};

// A kind without a word gives a null pointer, which must not reach the string concatenations of
// ListText, so "none" stands in for it.
const char* KindWord(int32_t kind) { return LayerKindWord(kind) ? LayerKindWord(kind) : "none"; }

const char* PassWord(int8_t alphaFunc)
{
    switch (PassOfAlphaFunc(alphaFunc)) {
    case LayerPass::Background: return "background";
    case LayerPass::Overlay: return "overlay";
    // Main leaves the switch for the return below, which also covers a value the switch does not
    // name, so there is a word in every case.
    case LayerPass::Main: break;
    }
    return "main";
}

// Three decimals, so 83.5 becomes "83.500". ListJson puts the result in unquoted as a JSON number,
// so no unit may be added here; ListText adds its own " s".
std::string Seconds(double t)
{
    char text[32];
    snprintf(text, sizeof text, "%.3f", t);
    return text;
}

// Nothing inside the text is escaped, so this serves the plain listing only. Strings for the JSON
// go through Str.
std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// Where an object comes from: its line, or after the last line.
std::string Origin(const ProductionCheck& check, const LoadedObject& o)
{
    return o.line ? check.prefix + "preconfig.txt:" + std::to_string(o.line) : std::string("made after the last line");
}


// The events counted by target kind and, within a kind, by target name (as
// written the first time).
struct EventCounts {
    // An unread event counts in total as well, so total equals unread plus the sum of byKind.
    uint64_t total = 0, unread = 0;  // unread: no target kind the player knows
    uint64_t byKind[4] = {0, 0, 0, 0};
    // A vector of pairs keeps the names in order of first appearance, which is the order both
    // listings print. The counts of one kind add up to its byKind entry.
    std::vector<std::pair<std::string, uint64_t>> byName[4];
};

EventCounts CountEvents(const ProductionCheck& check)
{
    EventCounts c;
    for (const CheckedEvent& ev : check.events) {
        ++c.total;
        // The flag is tested before the value is used. The range test then keeps k inside the four
        // slots of byKind and byName; what fails either test is counted as unread and has no name
        // recorded.
        if (!ev.e.Has(EVENT_HAS_KIND) || ev.e.targetKind < 0 || ev.e.targetKind > 3) {
            ++c.unread;
            continue;
        }
        const int k = ev.e.targetKind;
        ++c.byKind[k];
        // An event without a name is counted under the empty name rather than dropped, so the
        // names still add up to the count of their kind.
        const std::string name = ev.e.Has(EVENT_HAS_NAME) ? ev.e.targetName : "";
        bool found = false;
        // Names are compared without regard to case: "Intro", "INTRO" and "Logo" give Intro 2 and
        // Logo 1. A name is added only when no entry matches, so at most one entry can match here
        // and the loop needs no early exit.
        for (auto& [n, count] : c.byName[k])
            if (strcasecmp(n.c_str(), name.c_str()) == 0)
                ++count, found = true;
        if (!found)
            c.byName[k].push_back({name, 1});
    }
    return c;
}

// Appends only the start of an item's line, without a line end, so that the caller can add its
// details and close the line. An unnamed item shows just its number, as in "object 3".
void ItemText(std::string& s, const char* what, size_t number, const SceneItem& item)
{
    s += std::string("    ") + what + " " + std::to_string(number);
    if (!item.name.empty())
        s += " " + Quote(item.name);
}

}  // namespace

// Needs a check that CheckConfiguration and CheckEventScript have already filled; it only reads
// from it. Each section prints its registry in stored order, because for scene items the position
// is the number.
std::string ListText(const ProductionCheck& check)
{
    std::string s = "files:\n  " + check.prefix + "preconfig.txt\n";
    for (const DataFileUse& f : check.dataFiles)
        s += "  " + check.prefix + f.path + ": " + f.what + " (" + f.file + ":" + std::to_string(f.line) + ")\n";

    s += "scenes: " + std::to_string(check.scenes.size()) + "\n";
    for (const LoadedObject& o : check.scenes) {
        const SceneFacts& f = o.scene;
        // A scene whose facts are not known says "not read" in place of counts, so that it is not
        // mistaken for an empty one. Clearing the screen is the unremarkable case and is mentioned
        // only when it is off.
        s += "  " + Quote(o.name) + " (" + Origin(check, o) + ", " + o.file + "): " +
             (f.known ? Counted(f.objects, "object", "objects") + ", " + Counted(f.cameras, "camera", "cameras") +
                            ", " + Counted(f.lights, "light", "lights")
                      : std::string("not read")) +
             (o.settings.clearBackground ? "" : ", not clearing the screen") + "\n";
        // The index printed is the number an event parameter uses, counted from 0. Sorting or
        // filtering the list here would print wrong numbers.
        for (size_t i = 0; i < f.objectList.size(); ++i) {
            const SceneItem& item = f.objectList[i];
            ItemText(s, "object", i, item);
            s += ": " + Counted(item.vertices, "vertex", "vertices") + ", " + Counted(item.faces, "face", "faces") +
                 (item.material.empty() ? ", no material" : ", material " + Quote(item.material)) +
                 (item.translucent ? ", translucent" : "") + "\n";
        }
        for (size_t i = 0; i < f.cameraList.size(); ++i) {
            ItemText(s, "camera", i, f.cameraList[i]);
            s += "\n";
        }
        for (size_t i = 0; i < f.lightList.size(); ++i) {
            ItemText(s, "light", i, f.lightList[i]);
            s += f.lightList[i].flare ? ", with a lens flare\n" : "\n";
        }
    }

    // This counts the whole registry, including the layer made after the last line, while
    // SummaryText leaves that one out. With three layers loaded by the file, this says 4 and the
    // summary 3.
    s += "layers: " + std::to_string(check.layers.size()) + "\n";
    for (const LoadedObject& o : check.layers)
        s += "  " + Quote(o.name) + " (" + Origin(check, o) + "): " + KindWord(o.settings.layerKind) + ", " +
             PassWord(o.settings.alphaFunc) + " pass" + (o.file.empty() ? "" : ", " + o.file) + "\n";

    s += "particle systems: " + std::to_string(check.particleSystems.size()) + "\n";
    for (const LoadedObject& o : check.particleSystems)
        s += "  " + Quote(o.name) + " (" + Origin(check, o) + "): " + o.file + "\n";

    // As with the layers, the buffer made after the last line is counted and listed here, and
    // Origin marks it as such.
    s += "buffers: " + std::to_string(check.pbuffers.size()) + "\n";
    for (const LoadedObject& o : check.pbuffers)
        s += "  " + Quote(o.name) + " (" + Origin(check, o) + "): " + std::to_string(o.settings.width) + " x " +
             std::to_string(o.settings.height) + "\n";

    // A music line of 0 means no line loads music. A negative length means the file was named but
    // cannot be played; a length of 0 still counts as playable.
    if (!check.musicLine)
        s += "music: none\n";
    else if (check.musicSeconds < 0.0)
        s += "music: " + check.musicFile + ", not playable\n";
    else
        s += "music: " + check.musicFile + ", " + Seconds(check.musicSeconds) + " s\n";

    const EventCounts c = CountEvents(check);
    s += "events: " + std::to_string(c.total) + "\n";
    // Kinds without events are left out of the text, whereas ListJson writes all four.
    for (int k = 0; k < 4; ++k) {
        if (!c.byKind[k])
            continue;
        // With the counts Intro 2 and Logo 1 for scenes, the line reads SCENE: 3 ("Intro" 2,
        // "Logo" 1).
        s += std::string("  ") + kTargetWords[k] + ": " + std::to_string(c.byKind[k]) + " (";
        for (size_t i = 0; i < c.byName[k].size(); ++i)
            s += (i ? ", " : "") + Quote(c.byName[k][i].first) + " " + std::to_string(c.byName[k][i].second);
        s += ")\n";
    }
    if (c.unread)
        s += "  without a target kind: " + std::to_string(c.unread) + "\n";
    return s;
}

namespace {

// The value has to be finished JSON already, from Str, Int, Bool, Array or Object. The name is not
// escaped, so it must be a plain word.
std::string Field(const char* name, const std::string& json) { return std::string("\"") + name + "\": " + json; }
std::string Str(const std::string& s) { return JsonString(s); }
// Takes a signed 64-bit value, so callers cast their unsigned counts and indices.
std::string Int(int64_t v) { return std::to_string(v); }
std::string Bool(bool v) { return v ? "true" : "false"; }

// The callback receives the item and its index and returns the item's JSON text. The index is
// there for the scene items, which write it as their number. An empty vector gives "[]".
template <typename T, typename Each>
std::string Array(const std::vector<T>& items, Each each)
{
    std::string a = "[";
    for (size_t i = 0; i < items.size(); ++i)
        a += (i ? ", " : "") + each(items[i], i);
    return a + "]";
}

std::string Object(std::initializer_list<std::string> fields)
{
    std::string o = "{";
    // An initializer list is walked without an index, so a flag keeps the comma away from the
    // first field.
    bool first = true;
    for (const std::string& f : fields) {
        o += (first ? "" : ", ") + f;
        first = false;
    }
    return o + "}";
}

}  // namespace

// Builds each section as a finished string first and joins them at the end. Unlike ListText it
// leaves no field out when it is empty, so a reader finds the same keys in every production.
std::string ListJson(const ProductionCheck& check)
{
    // The entries are finished objects, not names, because the configuration's entry lacks the
    // file and line fields of the others.
    std::vector<std::string> files = {Object({Field("what", Str("configuration")), Field("name", Str("preconfig.txt")),
                                              Field("path", Str(check.prefix + "preconfig.txt"))})};
    for (const DataFileUse& f : check.dataFiles)
        files.push_back(Object({Field("what", Str(f.what)), Field("name", Str(f.name)),
                                Field("path", Str(check.prefix + f.path)), Field("file", Str(f.file)),
                                Field("line", Int(f.line))}));
    // Shared by the cameras alone; objects and lights carry more fields and have callbacks of
    // their own.
    auto item = [](const SceneItem& it, size_t i) {
        return Object({Field("number", Int(int64_t(i))), Field("name", Str(it.name))});
    };
    // Captures by reference because the nested camera array uses the item callback above.
    std::string scenes = Array(check.scenes, [&](const LoadedObject& o, size_t) {
        const SceneFacts& f = o.scene;
        return Object({Field("name", Str(o.name)), Field("line", Int(o.line)), Field("file", Str(o.file)),
                       Field("read", Bool(f.known)), Field("clear", Bool(o.settings.clearBackground)),
                       Field("objects", Array(f.objectList, [](const SceneItem& it, size_t i) {
                                 return Object({Field("number", Int(int64_t(i))), Field("name", Str(it.name)),
                                                Field("vertices", Int(it.vertices)), Field("faces", Int(it.faces)),
                                                Field("material", Str(it.material)),
                                                Field("translucent", Bool(it.translucent))});
                             })),
                       Field("cameras", Array(f.cameraList, item)),
                       Field("lights", Array(f.lightList, [](const SceneItem& it, size_t i) {
                                 return Object({Field("number", Int(int64_t(i))), Field("name", Str(it.name)),
                                                Field("flare", Bool(it.flare))});
                             }))});
    });
    std::string layers = Array(check.layers, [](const LoadedObject& o, size_t) {
        return Object({Field("name", Str(o.name)), Field("line", Int(o.line)), Field("file", Str(o.file)),
                       Field("kind", Str(KindWord(o.settings.layerKind))),
                       Field("pass", Str(PassWord(o.settings.alphaFunc)))});
    });
    std::string particles = Array(check.particleSystems, [](const LoadedObject& o, size_t) {
        return Object({Field("name", Str(o.name)), Field("line", Int(o.line)), Field("file", Str(o.file))});
    });
    std::string buffers = Array(check.pbuffers, [](const LoadedObject& o, size_t) {
        return Object({Field("name", Str(o.name)), Field("line", Int(o.line)), Field("width", Int(o.settings.width)),
                       Field("height", Int(o.settings.height))});
    });
    // There are two different nulls: music itself is null when no line loads any, and only its
    // seconds are null when the file cannot be played.
    std::string music = !check.musicLine ? "null"
                                         : Object({Field("file", Str(check.musicFile)),
                                                   Field("seconds", check.musicSeconds < 0.0
                                                                        ? std::string("null")
                                                                        : Seconds(check.musicSeconds))});
    const EventCounts c = CountEvents(check);
    std::vector<std::string> kinds;
    // A kind without events still gets its key, with a count of 0 and an empty target array.
    for (int k = 0; k < 4; ++k)
        kinds.push_back(Field(kTargetWords[k],
                              Object({Field("count", Int(int64_t(c.byKind[k]))),
                                      Field("targets", Array(c.byName[k], [](const auto& t, size_t) {
                                                return Object({Field("name", Str(t.first)),
                                                               Field("count", Int(int64_t(t.second)))});
                                            }))})));
    // Put together by hand because Object takes a list fixed in the source, while the kinds come
    // from a vector. The brace opened here is closed after the loop.
    std::string events =
        "{" + Field("count", Int(int64_t(c.total))) + ", " + Field("withoutKind", Int(int64_t(c.unread)));
    for (const std::string& k : kinds)
        events += ", " + k;
    events += "}";
    // The file entries are JSON already, so the callback hands them through; Str would quote them
    // a second time.
    return "{" + Field("files", Array(files, [](const std::string& f, size_t) { return f; })) + ",\n " +
           Field("scenes", scenes) + ",\n " + Field("layers", layers) + ",\n " + Field("particleSystems", particles) +
           ",\n " + Field("buffers", buffers) + ",\n " + Field("music", music) + ",\n " + Field("events", events) +
           "}\n";
}
