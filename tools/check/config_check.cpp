// preconfig.txt read line by line as the player reads it, each line checked
// against the command it runs.
#include "check.h"
#include "data_files.h"
#include "support/near_miss.h"

#include "config/config_language.h"
#include "config/config_line.h"
#include "config/config_reader.h"
#include "core/demo.h"
#include "core/registry.h"
#include "layers/layer2d.h"
#include "platform/text_file.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <strings.h>

namespace {

// Opened by this bare name, while findings carry check.prefix before it, so the check expects to
// run with the production's folder as the current one.
const char* const kConfigFile = "preconfig.txt";
const char* const kByteOrderMark = "\xEF\xBB\xBF";

const char* const kLayerKinds[] = {"BOARD", "BACKGROUND", "OVERLAY", "PBUFFER"};

// The registries' room, as the player keeps it (a slot of the layers and of
// the off-screen buffers is the blur pass's).
const size_t kSceneRoom = SceneRegistry::CONFIG_ROOM, kLayerRoom = LayerRegistry::CONFIG_ROOM,
             kParticleRoom = ParticleSystemRegistry::CONFIG_ROOM, kPBufferRoom = PBufferRegistry::CONFIG_ROOM;

// Ignores case, so "load", "Load" and "LOAD" are the same word. Keywords, YES/NO, layer kinds and
// attributes are compared through it.
bool Is(const char* word, const char* keyword) { return strcasecmp(word, keyword) == 0; }

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// %g keeps six significant digits and drops trailing zeros, so 0.5 shows as "0.5" and 2.0 as "2".
// The longest result is far below 32 characters.
std::string FormatNumber(double v)
{
    char text[32];
    snprintf(text, sizeof text, "%g", v);
    return text;
}

// The object words that the table's rows pair with this command, for suggestions and for telling a
// wrong object word from a wrong attribute. A word is compared with the last one added, so repeats
// drop out when rows of one object follow each other; a repeat elsewhere would merely be listed
// twice.
std::vector<std::string> Objects(const char* command)
{
    std::vector<std::string> words;
    for (size_t i = 0; i < kConfigRowCount; ++i)
        if (Is(command, kConfigRows[i].command) && (words.empty() || words.back() != kConfigRows[i].object))
            words.push_back(kConfigRows[i].object);
    return words;
}

// No command is asked for: a row without an attribute is skipped, which leaves those that set
// something on the object.
std::vector<std::string> Attributes(const char* object)
{
    std::vector<std::string> words;
    for (size_t i = 0; i < kConfigRowCount; ++i)
        if (kConfigRows[i].attribute && Is(object, kConfigRows[i].object))
            words.push_back(kConfigRows[i].attribute);
    return words;
}

// Made on the first call and kept until the process ends. Parsing with it makes "." the decimal
// point whatever locale the process runs in.
locale_t CLocale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

// A whole number as atoi reads it: the whole argument must be one.
bool WholeNumber(const char* text, long* value)
{
    // strtol sets errno on overflow but never clears it, so a value left by an earlier call would
    // make a good number look out of range.
    errno = 0;
    char* end = nullptr;
    long v = strtol(text, &end, 10);
    // Refuses an empty argument (nothing consumed), "12abc" and "4.5" (text left over), and
    // whatever does not fit 32 bits, since long may be wider than the player's int. `value` stays
    // untouched on failure.
    if (end == text || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return false;
    *value = v;
    return true;
}

// The whole argument must be a finite decimal number: "1.5x" leaves text over, and strtod itself
// accepts "inf" and "nan" and turns "1e999" into infinity, which isfinite then refuses. `value` is
// written on success alone.
bool RealNumber(const char* text, double* value)
{
    char* end = nullptr;
    double v = strtod_l(text, &end, CLocale());
    if (end == text || *end != '\0' || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// The state of one pass over preconfig.txt. CheckLine sorts out lines that match no command,
// CheckCommand checks the arguments of those that do, and CheckRange looks at the values and
// registers what a LOAD line makes. `line` must be set before each line is checked, because Add
// reports there. The checker keeps a reference to the ProductionCheck, which must outlive it.
struct ConfigChecker {
    ConfigChecker(ProductionCheck& c, const std::string& f) : check(c), file(f) {}
    ProductionCheck& check;
    std::string file;
    int line = 0;
    bool displayReported = false;
    // Objects loaded by any line, to tell "later" from "never".
    std::vector<LoadedObject> allScenes, allLayers, allParticles, allPBuffers;

    // Reports at the current line with the kind's own severity. Findings that stop the player call
    // check.Add directly to pass Severity::Error.
    void Add(const char* kind, const std::string& message) { check.Add(file, line, kind, message); }

    // With `all` false, the objects loaded by the lines checked so far, which is what a lookup at
    // this point can find; with `all` true, the names CollectLoads gathered from the whole file.
    // The result is a reference because Load appends to it. Any kind not listed falls to the
    // off-screen buffers.
    std::vector<LoadedObject>& Registry(ArgKind kind, bool all)
    {
        switch (kind) {
        case ArgKind::Scene: return all ? allScenes : check.scenes;
        case ArgKind::Layer: return all ? allLayers : check.layers;
        case ArgKind::ParticleSystem: return all ? allParticles : check.particleSystems;
        default: return all ? allPBuffers : check.pbuffers;
        }
    }

    static const char* What(ArgKind kind)
    {
        switch (kind) {
        case ArgKind::Scene: return "scene";
        case ArgKind::Layer: return "layer";
        case ArgKind::ParticleSystem: return "particle system";
        default: return "off-screen buffer";
        }
    }

    // A name an earlier line must have loaded. False when none did.
    bool CheckReference(ArgKind letter, const std::string& name, const char* effect)
    {
        if (FindLoaded(Registry(letter, false), name))
            return true;
        std::string message = "no earlier line loads " + WithArticle(What(letter)) + " named " + Quote(name);
        if (const LoadedObject* later = FindLoaded(Registry(letter, true), name)) {
            message += later->line > 0 ? " (line " + std::to_string(later->line) + " loads it later)"
                                       : " (it is made after the last line)";
        } else {
            std::vector<std::string> names;
            for (const LoadedObject& o : Registry(letter, true))
                names.push_back(o.name);
            message += SuggestWord(name, names);
        }
        // `effect` ends the message, since the outcome differs by caller: a SET line does nothing,
        // while a LOAD line with a missing link still runs.
        Add(kFindingUnknownObject, message + ": " + effect);
        return false;
    }

    void Load(ArgKind letter, const std::string& name, size_t room, const SceneFacts& facts, const std::string& dataFile,
              bool named = true)
    {
        std::vector<LoadedObject>& registry = Registry(letter, false);
        // An object beyond the room is not registered, so later lines that name it get an
        // unknown-object finding as well. With a room of 10, the tenth load passes and the
        // eleventh is reported.
        if (registry.size() >= room) {
            Add(kFindingTooMany, RegistryFullReason((std::string(What(letter)) + "s").c_str(), uint32_t(room), true));
            return;
        }
        // `named` is false for loading screens, which all share one name; without it each further
        // one would be reported as a duplicate.
        const LoadedObject* first = named ? FindLoaded(registry, name) : nullptr;
        if (first)
            Add(kFindingDuplicateName, WithArticle(What(letter)) + " named " + Quote(name) +
                                           " is already loaded at line " + std::to_string(first->line) +
                                           ": lookups by this name always find that one");
        // A duplicate is registered all the same: it takes up a place in the room, and lookups
        // still stop at the earlier entry because the new one goes to the end. `first` points into
        // the vector, so it must not be used after the push_back, which may move the elements.
        LoadedObject o;
        o.name = name;
        o.line = line;
        o.scene = facts;
        o.file = dataFile;
        registry.push_back(o);
    }

    // Every line that names an object, for the "loads it later" notes.
    void CollectLoads();
    void CheckLine(char* text);
    void CheckCommand(const ConfigLine& cl, const ConfigRow& row);
    bool CheckArgument(ArgKind kind, int index, const char* arg);
    bool CheckRange(const ConfigRow& row, const ConfigArgs& a);  // false: the player refuses the line
};

// Reads the file line by line as the runner does; calls `each` with the
// line number, the read result and the line.
template <typename Each>
bool ReadLines(const char* path, Each each)
{
    FILE* f = OpenTextFile(path);
    if (!f)
        return false;
    // One buffer serves all lines, so `each` must not keep pointers into it after it returns. A
    // callback may change the text, since the next read fills the buffer again.
    char line[CONFIG_LINE_MAX + 1];
    for (int number = 1;; ++number) {
        ReadResult r = ReadConfigLine(f, line);
        // `each` is called before the test for the end, so it also sees the End result with the
        // text left in the buffer; CheckConfiguration finds an unterminated last line that way. A
        // line that is too long goes to `each` too and is counted like any other.
        each(number, r, line);
        if (r == ReadResult::End)
            break;
    }
    fclose(f);
    return true;
}

// A first pass over the file, run before any line is checked, that records names and line numbers
// without judging them. The name sits at a different argument for each object word: the second for
// scenes and particle systems, the third for layers, the first for off-screen buffers.
void ConfigChecker::CollectLoads()
{
    ReadLines(kConfigFile, [&](int number, ReadResult r, char* text) {
        ConfigLine cl;
        // The read result is tested first, so that the unterminated text of the End result and an
        // overlong line are not tokenized.
        if (r != ReadResult::Line || TokenizeConfigLine(text, &cl) != ConfigLineStatus::Ok || !Is(cl.command, "LOAD"))
            return;
        LoadedObject o;
        o.line = number;
        if (Is(cl.object, "ESCENA_ASE") || Is(cl.object, "ESCENA_BIN"))
            o.name = cl.Arg(2), allScenes.push_back(o);
        else if (Is(cl.object, "LAYER2D"))
            o.name = cl.Arg(3), allLayers.push_back(o);
        else if (Is(cl.object, "LOAD_SCREEN"))
            o.name = "LOADSCREEN", allLayers.push_back(o);
        else if (Is(cl.object, "PARTICULAS"))
            o.name = cl.Arg(2), allParticles.push_back(o);
        else if (Is(cl.object, "PBUFFER"))
            o.name = cl.Arg(1), allPBuffers.push_back(o);
    });
    LoadedObject blur;
    blur.name = "PBUFFER";
    allPBuffers.push_back(blur);
    blur.name = "LPBUFFER";
    allLayers.push_back(blur);
}

// Handles the lines that never reach a command and says why; a line that matches a row of the
// table goes on to CheckCommand. The tests under Ignored run from the specific to the general, and
// the first that fits ends the check.
void ConfigChecker::CheckLine(char* text)
{
    std::string original = text;
    ConfigLine cl;
    switch (TokenizeConfigLine(text, &cl)) {
    case ConfigLineStatus::Comment:
        return;
    case ConfigLineStatus::TooManyArgs:
        Add(kFindingSurplusArgument, kRefusedTooManyArgs);
        return;
    case ConfigLineStatus::ArgTooLong:
        Add(kFindingLineTooLong, kRefusedArgTooLong);
        return;
    case ConfigLineStatus::Ignored: {
        // With no argument after it, the command word still carries the line end, which has to go
        // before the word is compared or quoted.
        std::string word = cl.command;
        while (!word.empty() && (word.back() == '\n' || word.back() == '\r'))
            word.pop_back();
        if (word.empty())
            return;  // a blank line
        // Must come before the general test for "//" below: "//LOAD" gets a finding because it
        // looks like a command switched off, while "//hello" passes silently.
        if (word.rfind("//", 0) == 0 && (Is(word.c_str() + 2, "LOAD") || Is(word.c_str() + 2, "SET"))) {
            Add(kFindingJoinedComment, Quote(word) + " is neither the comment mark \"//\" nor a command: the "
                                       "line is ignored (write \"// " + word.substr(2) + "\" to comment it out)");
            return;
        }
        // The command word stands alone here. Without this test it would be reported as unknown,
        // with itself as the suggestion.
        if (Is(word.c_str(), "LOAD") || Is(word.c_str(), "SET")) {
            Add(kFindingMissingArgument, word + " without an object word: the line does nothing");
            return;
        }
        // Tested before the general unknown word, whose message would quote the mark's invisible
        // bytes. substr(3) skips the mark, which is three bytes long, and leaves the word the
        // maker sees.
        if (word.rfind(kByteOrderMark, 0) == 0) {
            Add(kFindingUnknownWord, "the file starts with a UTF-8 byte-order mark, which the player reads as part of "
                                     "the first word " + Quote(word.substr(3)) + ": the line is ignored (save the file "
                                     "without the mark)");
            return;
        }
        if (word.rfind("//", 0) == 0)
            return;  // meant as a comment, ignored as one
        Add(kFindingUnknownWord, "unknown command " + Quote(word) + SuggestWord(word, {"LOAD", "SET"}) +
                                     ": the line is ignored (commands are LOAD and SET; \"//\" starts a comment)");
        return;
    }
    case ConfigLineStatus::Ok:
        break;
    }
    // One spelling for messages and table lookups, whatever case the line uses.
    std::string command = Is(cl.command, "LOAD") ? "LOAD" : "SET";
    if (cl.argCount == 0) {
        // The line end stayed on the object word, which then matches nothing.
        std::string object = cl.object;
        while (!object.empty() && (object.back() == '\n' || object.back() == '\r'))
            object.pop_back();
        // A known object word lacks its arguments; an unknown one is a spelling matter and gets
        // suggestions from the words this command takes.
        bool known = false;
        for (const std::string& o : Objects(command.c_str()))
            known |= Is(object.c_str(), o.c_str());
        if (known)
            Add(kFindingMissingArgument, command + " " + object + " without arguments: the line does nothing");
        else
            Add(kFindingUnknownWord, "unknown object word " + Quote(object) + " after " + command +
                                         SuggestWord(object, Objects(command.c_str())) +
                                         ": the line does nothing");
        return;
    }
    // No row can mean a wrong object word or a wrong attribute. The object word is looked up by
    // itself first, so that the message blames the right one.
    const ConfigRow* row = FindConfigRow(cl);
    if (!row) {
        bool objectKnown = false;
        for (const std::string& o : Objects(command.c_str()))
            objectKnown |= Is(cl.object, o.c_str());
        if (!objectKnown) {
            Add(kFindingUnknownWord, "unknown object word " + Quote(cl.object) + " after " + command +
                                         SuggestWord(cl.object, Objects(command.c_str())) + ": the line does nothing");
            return;
        }
        // SET with an attribute no row has.
        std::string object = cl.object;
        // With fewer than two arguments there is at most the object's name, so the attribute is
        // missing rather than misspelt.
        if (cl.argCount < 2) {
            Add(kFindingMissingArgument, "SET " + object + " " + cl.Arg(1) + " without an attribute: the line does nothing");
            return;
        }
        Add(kFindingUnknownWord, "unknown attribute " + Quote(cl.Arg(2)) + " for SET " + object +
                                     SuggestWord(cl.Arg(2), Attributes(cl.object)) +
                                     ": the line does nothing");
        return;
    }
    CheckCommand(cl, *row);
}

// Checks a line in the player's order: the display, the object a SET line names, the argument
// count, each argument, then the values. A wrong count is reported but does not end the check, so
// one line can give several findings. Settings are recorded when the player would carry the line
// out.
void ConfigChecker::CheckCommand(const ConfigLine& cl, const ConfigRow& row)
{
    const bool set = row.attribute != nullptr;
    const int first = row.FirstValue();  // the first argument the meaning describes
    const int wanted = row.argCount;
    const std::string meaning = ConfigRowMeaning(row);
    const std::string title = std::string(row.command) + " " + row.object + (set ? std::string(" ") + row.attribute : "");

    // Reported once per file, at the first line that needs the display; the flag also keeps
    // CheckConfiguration from adding its own finding for the whole file. Checking goes on past the
    // point where the player stops, so that later mistakes show in the same run.
    if (row.needsDisplay && !check.displayLine && !displayReported) {
        displayReported = true;
        int later = 0;
        // Reads the file again from the start with a buffer of its own, so the line being checked
        // is not disturbed. `later` keeps the first LOAD DISPLAY below the current line, or 0.
        ReadLines(kConfigFile, [&](int number, ReadResult r, char* text) {
            ConfigLine l;
            if (!later && number > line && r == ReadResult::Line && TokenizeConfigLine(text, &l) == ConfigLineStatus::Ok &&
                Is(l.command, "LOAD") && Is(l.object, "DISPLAY"))
                later = number;
        });
        Add(kFindingDisplay, std::string(kStopsWithoutDisplay) + ": " + title + " needs the display, but " +
                                 (later ? "LOAD DISPLAY comes only at line " + std::to_string(later)
                                        : std::string("no line opens it")) +
                                 ": the player stops here (exit status 3)");
    }
    // Argument 1 of a SET line is the object's name, and args[0] gives its kind. Leaving here also
    // means that CheckRange sees no SET line whose object is unknown.
    if (set && !CheckReference(row.args[0].kind, cl.Arg(1), "the line does nothing"))
        return;

    // Optional arguments may be left out without a finding. The message counts from the first
    // value, leaving out what precedes it: with first 3, wanted 5 and three arguments on the line,
    // it says "1 of 3 given".
    if (cl.argCount < wanted - row.optional) {
        Add(kFindingMissingArgument, title + " takes " + meaning + ": " + std::to_string(cl.argCount - first + 1) +
                                         " of " + std::to_string(wanted - first + 1) + " given");
    } else if (cl.argCount > wanted) {
        // Exactly one argument too many, and an empty one, comes from a trailing space; it gets
        // its own wording because the maker cannot see the cause in the line.
        bool trailingSpace = cl.argCount == wanted + 1 && cl.Arg(cl.argCount)[0] == '\0';
        Add(kFindingSurplusArgument,
            trailingSpace ? "a space after the last argument: the player reads an empty extra argument"
                          : title + " takes " + meaning + "; " + std::to_string(cl.argCount - wanted) +
                                " more argument" + (cl.argCount - wanted > 1 ? "s" : "") + " ignored");
    }
    bool taken = true;
    // `&=` does not short-circuit, so the remaining arguments are checked after a refused one. The
    // loop ends at the shorter of what the row takes and what the line gives; surplus arguments
    // were reported above.
    for (int i = first; i <= wanted && i <= cl.argCount; ++i)
        taken &= CheckArgument(row.args[i - 1].kind, i, cl.Arg(i));
    // The player converts every argument, given or not, as here; a refused
    // one leaves the line without effect.
    ConfigArgs values;
    int refused = 0;
    const char* reason = nullptr;
    if (!taken || !ConvertArgs(row, cl, &values, &refused, &reason))
        return;
    if (CheckRange(row, values))
        RecordSettings(check, values, line);
}

// False when the player refuses the line for this argument.
bool ConfigChecker::CheckArgument(ArgKind kind, int index, const char* arg)
{
    const std::string which = "argument " + std::to_string(index) + " " + Quote(arg);
    switch (kind) {
    case ArgKind::Integer: {
        int v;
        long whole;
        double real;
        // Two grades of trouble: a value that cannot be converted refuses the line, while one that
        // converts but is not cleanly written is reported with the number the player reads and the
        // line stays in force. "1.5" is called no whole number, "abc" not a number.
        if (!ConvertInteger(arg, &v)) {
            Add(kFindingNumber, which + ": " + kRefusedNotInt);
            return false;
        }
        if (!WholeNumber(arg, &whole))
            Add(kFindingNumber, which + (RealNumber(arg, &real) ? " is no whole number" : " is not a number") +
                                    ": the player reads " + std::to_string(v));
        break;
    }
    case ArgKind::Number: {
        float v;
        double real;
        // Refuses the line like the integer case; text that converts but is not entirely a number
        // gets a finding alone.
        if (!ConvertNumber(arg, &v)) {
            Add(kFindingNumber, which + ": " + kRefusedNotFinite);
            return false;
        }
        if (!RealNumber(arg, &real))
            Add(kFindingNumber, which + " is not a number: the player reads " + FormatNumber(v));
        break;
    }
    case ArgKind::Yes:
        if (!Is(arg, "YES") && !Is(arg, "NO"))
            Add(kFindingUnknownWord, which + " is neither YES nor NO: it is read as NO");
        break;
    case ArgKind::LayerKind: {
        bool known = false;
        for (const char* k : kLayerKinds)
            known |= Is(arg, k);
        // The argument still counts as taken, so the layer is registered and later lines can name
        // it.
        if (!known) {
            std::vector<std::string> kinds(std::begin(kLayerKinds), std::end(kLayerKinds));
            Add(kFindingUnknownWord, "unknown layer kind " + Quote(arg) + SuggestWord(arg, kinds) +
                                         ": the layer gets no picture (the kinds are BOARD, BACKGROUND, OVERLAY "
                                         "and PBUFFER)");
        }
        break;
    }
    case ArgKind::Scene: case ArgKind::Layer: case ArgKind::ParticleSystem: case ArgKind::PBuffer:
        // The result is dropped on purpose: an unresolved link is reported, but the line still
        // loads its object.
        CheckReference(kind, arg, kind == ArgKind::PBuffer ? "no buffer is used" : "the link is empty");
        break;
    default:
        break;  // files and new names are handled with the whole line
    }
    return true;
}

// Works on the converted values, so it must run after ConvertArgs. For LOAD lines it also does the
// registering: it checks the data file, adds the object to its registry and notes the display, the
// music and the script. A false result keeps RecordSettings from running.
bool ConfigChecker::CheckRange(const ConfigRow& row, const ConfigArgs& a)
{
    const ConfigLine& cl = *a.line;
    if (row.attribute) {
        if (Is(row.attribute, "ALPHA_FUNC")) {
            // The number is cut to a whole one and then to its low 8 bits. 3.7 is kept as 3 and
            // passes, since the fraction is not compared; 200 becomes -56 and is reported as not
            // fitting; 50 fits but lies in no blend table. The clamp to 2e9 keeps the conversion
            // to int32_t defined for huge values.
            double v = a.number[3];
            int stored = int8_t(int32_t(std::trunc(std::fmax(std::fmin(v, 2e9), -2e9))));
            if (std::trunc(v) != stored)
                Add(kFindingOutOfRange, "blend number " + Quote(cl.Arg(3)) + " does not fit 8 bits: it is kept as " +
                                            std::to_string(stored));
            else if (stored < 0 || (stored > 13 && stored < 90))
                Add(kFindingOutOfRange, "blend number " + std::to_string(stored) +
                                            " is in no blend table (0 to 13, or 90 and above for none): the "
                                            "layer blends as whatever was drawn before it");
        } else if (Is(row.attribute, "ALPHA_ANIMATION") || Is(row.attribute, "MOVE_ANIMATION")) {
            // Counted on the layer the player's lookup finds, as it counts them.
            const LoadedObject* found = FindLoaded(check.layers, cl.Arg(1));
            // FindLoaded returns a pointer to const, so its offset in the vector gives the same
            // entry for writing. CheckCommand has already left for a name that is not found.
            LoadedObject& layer = check.layers[size_t(found - check.layers.data())];
            const bool fade = Is(row.attribute, "ALPHA_ANIMATION");
            uint32_t& keys = fade ? layer.fadeKeys : layer.moveKeys;
            // `keys` holds the number already taken, so the key that reaches MAX_LAYER_KEYS is
            // accepted and the next is refused. Refused keys are not counted, and fade and move
            // keys have separate counts.
            if (keys >= MAX_LAYER_KEYS) {
                Add(kFindingTooMany, "layer " + Quote(cl.Arg(1)) + " has " + std::to_string(keys) + " " +
                                         (fade ? "fade" : "move") + " keys already: " + kRefusedKeysFull);
                return false;
            }
            ++keys;
        }
        return true;
    }
    const char* object = row.object;
    if (Is(object, "DISPLAY")) {
        long w = a.integer[1], h = a.integer[2], bits = a.integer[3];
        const std::string size = "a window of " + std::to_string(w) + " x " + std::to_string(h);
        // Negative sizes stop the player and are raised to errors; zero in either direction is
        // valid but means the screen's size, so it keeps the kind's severity. -1 x 0 gives the
        // first finding, not both.
        if (w < 0 || h < 0)
            check.Add(file, line, kFindingOutOfRange, size + " cannot be opened: the player stops here (exit status 2)",
                      Severity::Error);
        else if (w == 0 || h == 0)
            Add(kFindingOutOfRange, size + ": the player opens the window at the size of the screen");
        if (bits < 0)
            check.Add(file, line, kFindingOutOfRange, std::to_string(bits) + " bits per pixel cannot be asked for: the "
                                                      "player stops here (exit status 2)", Severity::Error);
        if (check.displayLine) {
            // Once a scene, layer, particle system or off-screen buffer is loaded, the player
            // refuses another display and the line sets nothing. Before that it opens the window
            // again and the line counts as carried out.
            const bool loaded = !check.scenes.empty() || !check.layers.empty() || !check.particleSystems.empty() ||
                                !check.pbuffers.empty();
            const std::string first = " (the first is at line " + std::to_string(check.displayLine) + ")";
            Add(kFindingRepeated, loaded ? kRefusedSecondDisplay + first
                                         : "a second LOAD DISPLAY" + first + ": the player opens the window again");
            return !loaded;
        }
        // Noted even when the size or depth was reported above, so the lines that follow are not
        // also reported as lacking a display.
        check.displayLine = line;
        check.width = int(w), check.height = int(h), check.bits = int(bits);
        check.fullscreen = Is(cl.Arg(4), "YES");
    } else if (Is(object, "PBUFFER")) {
        long w = a.integer[2], h = a.integer[3];
        if (w <= 0 || h <= 0)
            check.Add(file, line, kFindingOutOfRange, "an off-screen buffer of " + std::to_string(w) + " x " +
                                                          std::to_string(h) + " cannot be made: the player stops "
                                                          "here (exit status 255)",
                      Severity::Error);
        // Registered even when its size is impossible, so later lines that name the buffer do not
        // add unknown-object findings to the real one.
        Load(ArgKind::PBuffer, cl.Arg(1), kPBufferRoom, SceneFacts(), "");
    } else if (Is(object, "ESCENA_ASE")) {
        // The scene file is read while the arguments are evaluated, before Load runs, so its
        // findings come ahead of one about a full registry or a repeated name.
        Load(ArgKind::Scene, cl.Arg(2), kSceneRoom, CheckAseScene(check, file, line, cl.Arg(1)), cl.Arg(1));
    } else if (Is(object, "ESCENA_BIN")) {
        Load(ArgKind::Scene, cl.Arg(2), kSceneRoom, CheckBinScene(check, file, line, cl.Arg(1)), cl.Arg(1));
    } else if (Is(object, "LAYER2D")) {
        const char* kind = cl.Arg(2);
        // A PBUFFER layer, or one of unknown kind, has no image file to check; its first argument
        // is still kept as written for the summary.
        if (Is(kind, "BOARD") || Is(kind, "BACKGROUND") || Is(kind, "OVERLAY"))
            CheckImageFile(check, file, line, cl.Arg(1), "layer image");
        Load(ArgKind::Layer, cl.Arg(3), kLayerRoom, SceneFacts(), cl.Arg(1));
    } else if (Is(object, "LOAD_SCREEN")) {
        CheckImageFile(check, file, line, cl.Arg(1), "loading screen image");
        // Every loading screen is a layer of that name; the first one is found.
        Load(ArgKind::Layer, "LOADSCREEN", kLayerRoom, SceneFacts(), cl.Arg(1), false);
    } else if (Is(object, "PARTICULAS")) {
        CheckParticleFile(check, file, line, cl.Arg(1));
        Load(ArgKind::ParticleSystem, cl.Arg(2), kParticleRoom, SceneFacts(), cl.Arg(1));
    } else if (Is(object, "SOUND")) {
        // The later line wins: musicLine and musicFile are overwritten, so a third LOAD SOUND
        // names the second as the one it replaces.
        if (check.musicLine)
            Add(kFindingRepeated, "a second LOAD SOUND: it replaces the music of line " + std::to_string(check.musicLine));
        check.musicLine = line;
        check.musicFile = cl.Arg(1);
        CheckMusic(check, file, line, cl.Arg(1));
    } else if (Is(object, "SCRIPT")) {
        if (check.scriptLine)
            Add(kFindingRepeated, "a second LOAD SCRIPT: it replaces the script of line " + std::to_string(check.scriptLine));
        std::string path;
        check.scriptLine = line;
        // Cleared before the new name is checked, so that a second LOAD SCRIPT that fails does not
        // leave the first one's file behind. A name of 255 characters is accepted, one of 256 is
        // not.
        check.scriptFile = "";
        if (strlen(cl.Arg(1)) > 255)
            Add(kFindingLineTooLong, kRefusedScriptNameTooLong);
        else if (ResolveDataFile(check, file, line, cl.Arg(1), "event script", &path))
            check.scriptFile = cl.Arg(1);
    }
    return true;
}

}  // namespace

// Reads the file twice: once to collect the names of all loads, then to check each line against
// what has been loaded by then. The results go into `check`, where the checks of the event script
// and of the settings find them.
void CheckConfiguration(ProductionCheck& check)
{
    ConfigChecker checker(check, check.prefix + kConfigFile);
    checker.CollectLoads();
    bool opened = ReadLines(kConfigFile, [&](int number, ReadResult r, char* text) {
        checker.line = number;
        if (r == ReadResult::TooLong) {
            checker.Add(kFindingLineTooLong, kRefusedLineTooLong);
        } else if (r == ReadResult::End) {
            // Text before the end of the file means a last line without a line end. Spaces and
            // carriage returns alone are no loss and are not reported; "LOAD" is, because strspn
            // gives 0 against a length of 4.
            if (strspn(text, " \r") != strlen(text))
                checker.Add(kFindingUnterminated, "the last line has no line end: the player never runs it");
        } else {
            checker.CheckLine(text);
        }
    });
    if (!opened) {
        check.Add(checker.file, 0, kFindingMissingFile, "no preconfig.txt in the production's folder: the player stops "
                                                         "at once (exit status 3)", Severity::Error);
        return;
    }
    check.configRead = true;
    // Said once: at the line where the player stops, else for the file.
    if (!check.displayLine && !checker.displayReported)
        check.Add(checker.file, 0, kFindingDisplay, "no LOAD DISPLAY line: the player has nothing to show on and "
                                                     "stops (exit status 3)");
    // Added after the last line has been checked, so no line of the file can refer to them, just
    // as in the player. They bypass Load and its room test, since the room leaves a slot for the
    // blur pass.
    check.layers.push_back(checker.allLayers.back());      // LPBUFFER
    check.pbuffers.push_back(checker.allPBuffers.back());  // PBUFFER
}
