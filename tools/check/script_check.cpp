// The event script read as the player reads it, each event checked against
// what firing it would do.
#include "check.h"
#include "data_files.h"
#include "support/near_miss.h"

#include "platform/paths.h"
#include "platform/text_file.h"
#include "core/fx_language.h"
#include "timeline/event_script.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <strings.h>

namespace {

// Indexed by an event's targetKind when CheckEvent words a message, so the order must follow the
// numbering of the target kinds. The whole list also goes to SuggestWord for a misspelt kind.
const char* const kKindWords[] = {"DEMO", "SCENE", "LAYER", "PARTICLE"};

// What the row's parameters are, for messages: "an object number, a speed and y".
std::string Meaning(const FxRow& row)
{
    const uint32_t n = FxParamCount(row.code);
    std::string text;
    for (uint32_t i = 0; i < n; ++i) {
        // Three names a, b and c come out as "a, b and c": only the separator before the last one
        // is " and ".
        if (i > 0)
            text += i + 1 == n ? " and " : ", ";
        // A row may leave a parameter unnamed; appending a null pointer to a string is undefined,
        // hence the "?".
        text += row.params[i].name ? row.params[i].name : "?";
    }
    return text;
}

const char* Word(const FxRow& row) { return FxCodeWord(row.code); }

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// True when the whole token is the number the parser read from its front.
bool WholeToken(const std::string& token)
{
    // Made on the first call and kept for the life of the process. The "C" locale fixes the
    // decimal point as '.', whatever locale the process runs in.
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    char* end = nullptr;
    strtod_l(token.c_str(), &end, c);
    // For "12x" the conversion stops at the x, so the answer is false; for a token without a
    // number end stays at the start, which is false too.
    return end != token.c_str() && *end == '\0';
}

std::string Number(float v)
{
    char text[32];
    // Six significant digits at most: 0.5 shows as 0.5, 1234567 as 1.23457e+06.
    snprintf(text, sizeof text, "%g", double(v));
    return text;
}

std::string Seconds(double t)
{
    char text[32];
    snprintf(text, sizeof text, "%.3f s", t);
    return text;
}

// The blank-separated tokens of a line as the parser sees them (its last
// character, the line end, turned into a blank).
std::vector<std::string> Tokens(std::string line)
{
    // The last character goes whatever it is, so callers pass the line with its line end still on.
    // The line is taken by value, so the caller's copy keeps it.
    if (!line.empty())
        line.back() = ' ';
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < line.size()) {
        // Only spaces separate: a tab stays inside its token, which is what ExplainTabs explains
        // in a message.
        while (i < line.size() && line[i] == ' ')
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        // Blanks at the end of the line leave start at the end with nothing after it; the test
        // keeps that from becoming an empty token.
        if (i > start)
            tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

// One line of the script, or one piece of an overlong line, with the parsed event.
// CheckEventScript fills it while reading; fires stays false until CheckReachable has seen the
// whole script.
struct Event {
    ScriptEvent e;
    int line = 0;
    bool reported = false;  // a piece of a long line, already reported
    bool fires = false;     // comes due before the demo ends
};

// The state of one pass over the script. CheckEvent judges each line alone as it is read;
// CheckReachable runs once afterwards, because whether an event comes due depends on all the
// others. Findings go straight into the ProductionCheck it refers to, which must outlive it.
struct ScriptChecker {
    ScriptChecker(ProductionCheck& c, const std::string& f) : check(c), file(f) {}
    ProductionCheck& check;
    std::string file;
    // Add stamps each finding with this number, so it has to be set before an event is judged,
    // both while reading and in CheckReachable.
    int line = 0;
    std::vector<Event> events;

    void Add(const char* kind, const std::string& message) { check.Add(file, line, kind, message); }

    // Null means that the kind has no list of loaded things to look a name up in, as for DEMO;
    // CheckTarget then stops without a finding.
    const std::vector<LoadedObject>* Registry(int32_t kind) const
    {
        switch (kind) {
        case TARGET_SCENE: return &check.scenes;
        case TARGET_LAYER: return &check.layers;
        case TARGET_PARTICLE: return &check.particleSystems;
        default: return nullptr;
        }
    }

    void CheckEvent(const std::string& text, const ScriptEvent& e);
    void CheckParams(const ScriptEvent& e, const FxRow& rule, const std::vector<std::string>& tokens);
    void CheckTarget(const ScriptEvent& e, const FxRow& rule);
    void CheckReachable();
};

// Goes through the fields in the order of the line and returns at the first fault that keeps the
// event from doing anything, so one mistake does not bring a train of findings. Faults that only
// change a value are reported and the checks go on. The text must be the line as read, since
// Tokens drops its last character.
void ScriptChecker::CheckEvent(const std::string& text, const ScriptEvent& e)
{
    std::vector<std::string> tokens = Tokens(text);
    if (tokens.empty())
        return;  // a blank line: an event without fields, which fires nothing
    // The same test leaves these events out of CheckReachable, so a refused event is not also
    // reported as never firing.
    if (const char* why = EventRefusal(e)) {
        Add(kFindingNumber, std::string(why) + ": the player does not keep the event (its message: \"" + why +
                                ", event ignored\")");
        return;
    }
    // The usual reasons for a first word that is no number, a byte-order mark or an attempted
    // comment, get their own advice before the general message.
    if (!e.Has(EVENT_HAS_TIME)) {
        // rfind with position 0 is a starts-with test. The mark is three bytes long, so substr(3)
        // quotes the time as an editor shows it.
        if (tokens[0].rfind("\xEF\xBB\xBF", 0) == 0)
            Add(kFindingNumber, "the file starts with a UTF-8 byte-order mark, which the player reads as part of the "
                                "time " + Quote(tokens[0].substr(3)) + ": the event never fires (save the file "
                                "without the mark)");
        else if (tokens[0][0] == '#' || tokens[0].rfind("//", 0) == 0)
            Add(kFindingNumber, "the event script has no comments: the line is read as an event whose time " +
                                    Quote(tokens[0]) + " is not a number, so it never fires (remove the line)");
        else
            Add(kFindingNumber, "the time " + Quote(tokens[0]) + " is not a number: the event never fires");
        return;
    }
    // The event does have a time here, but only the front of the token was a number: "2.5x" would
    // be reported with the value the parser took, and the checks continue.
    if (!WholeToken(tokens[0]))
        Add(kFindingNumber, "the time " + Quote(tokens[0]) + " is read as " + Number(e.time));
    // One to three tokens are left at this point, and their number picks the first missing field:
    // with two, the time and the kind, the message says "no name or FX keyword". Entry 0 only
    // fills the place of the blank line handled above.
    if (tokens.size() < 4) {
        static const char* const kMissing[] = {"", "target kind, name or FX keyword", "name or FX keyword",
                                               "FX keyword"};
        Add(kFindingMissingArgument, std::string("the event has no ") + kMissing[tokens.size()] + ": it does nothing");
        return;
    }
    if (!e.Has(EVENT_HAS_KIND)) {
        std::vector<std::string> kinds(std::begin(kKindWords), std::end(kKindWords));
        Add(kFindingUnknownWord, "unknown target kind " + Quote(tokens[1]) + SuggestWord(tokens[1], kinds) +
                                     ": the event does nothing (the kinds are DEMO, SCENE, LAYER and PARTICLE)");
        return;
    }
    if (!e.Has(EVENT_HAS_FX)) {
        std::vector<std::string> words;
        for (size_t i = 0; i < kFxWordCount; ++i)
            words.push_back(kFxWords[i].word);
        Add(kFindingUnknownWord, "unknown FX keyword " + Quote(tokens[3]) + SuggestWord(tokens[3], words) +
                                     ": the event does nothing");
        return;
    }
    // Without a row there is nothing to check the event against, so it passes without a finding.
    const FxRow* rule = FindFxRow(e.fxCode);
    if (!rule)
        return;
    // A row with no targets acts on no kind at all; otherwise the message names the kind that was
    // tried. Indexing kKindWords relies on the EVENT_HAS_KIND test above.
    if (!FxActsOn(e.fxCode, e.targetKind)) {
        Add(kFindingNoEffect, std::string(Word(*rule)) + (rule->targets == 0 ? " does nothing when it fires"
                                                                            : std::string(" does nothing for a ") +
                                                                                  kKindWords[e.targetKind] + " target"));
        return;
    }
    // No return here: the event still fires, so its parameters and target are worth checking.
    if (rule->seenByNothing)
        Add(kFindingNoEffect, std::string(Word(*rule)) + " sets a flag that nothing reads: the picture does not change");
    CheckParams(e, *rule, tokens);
    CheckTarget(e, *rule);
}

void ScriptChecker::CheckParams(const ScriptEvent& e, const FxRow& rule, const std::vector<std::string>& tokens)
{
    // The first four tokens are time, kind, name and keyword, so a line of six tokens gives two
    // parameters. CheckEvent has turned away shorter lines, so this is not negative.
    const int given = int(tokens.size()) - 4;
    const int params = int(FxParamCount(rule.code));
    const std::string word = Word(rule);
    if (given < params) {
        Add(kFindingMissingArgument, word + " takes " + Meaning(rule) + ": " + std::to_string(given) + " of " +
                                         std::to_string(params) + " given, so it does nothing");
    } else if (given > params) {
        Add(kFindingSurplusArgument, word + (params ? " takes " + Meaning(rule) + ";" : " takes no parameters;") + " " +
                                         std::to_string(given - params) + " more ignored");
    }
    // A number the event does not read is harmless to the player, but it is
    // not one it could ever read.
    for (int p = params; p < given && p < 20; ++p) {
        float v;
        // Only a value that is not finite is reported; other surplus words are covered by the
        // surplus finding above.
        if (ReadEventNumber(tokens[size_t(4 + p)].c_str(), &v) == EventNumber::NotFinite)
            Add(kFindingNumber, "parameter " + std::to_string(p + 1) + " " + Quote(tokens[size_t(4 + p)]) +
                                    " is not a finite number (" + word + " does not read it)");
    }
    // Stopping at the smaller count keeps the token index in range; parameters that are missing
    // have had their finding already.
    for (int p = 0; p < params && p < given; ++p) {
        const std::string which = "parameter " + std::to_string(p + 1) + " " + Quote(tokens[size_t(4 + p)]);
        // Bit p of paramsSet tells whether parameter p was read. A clear bit makes the event do
        // nothing, while a token read only in part, such as "3abc", still gives a value, which the
        // message shows.
        if (!(e.paramsSet & (1u << p)))
            Add(kFindingNumber, which + " is not a number, so the event does nothing");
        else if (!WholeToken(tokens[size_t(4 + p)]))
            Add(kFindingNumber, which + " is read as " + Number(e.params[p]));
    }
}

// Flags are checked for every kind of target, the name for kinds with a registry, and the numbers
// against the scene's contents only for a loaded scene whose facts are known.
void ScriptChecker::CheckTarget(const ScriptEvent& e, const FxRow& rule)
{
    const float* p = e.params;
    const uint32_t params = FxParamCount(rule.code);
    const std::string word = Word(rule);
    // 0 and 1 pass; 0.5 or 2 gets the finding, since anything but 1 counts as off.
    for (uint32_t i = 0; i < params; ++i)
        if (rule.params[i].kind == FxParamKind::Flag && e.HasParams(i + 1) && p[i] != 0.0f && p[i] != 1.0f)
            Add(kFindingOutOfRange, word + " " + Number(p[i]) + ": only exactly 1 turns it on, so this turns it off");
    const std::vector<LoadedObject>* registry = Registry(e.targetKind);
    if (!registry)
        return;
    const LoadedObject* target = FindLoaded(*registry, e.targetName);
    if (!target) {
        // The loaded names are gathered only for the suggestion of a near match.
        std::vector<std::string> names;
        for (const LoadedObject& o : *registry)
            names.push_back(o.name);
        // Indexed by targetKind; the empty entry keeps the place of the kind that has no registry
        // and so never gets here.
        static const char* const kWhat[] = {"", "scene", "layer", "particle system"};
        Add(kFindingUnknownObject, std::string("no line of the configuration loads a ") + kWhat[e.targetKind] +
                                       " named " + Quote(e.targetName) + SuggestWord(e.targetName, names) +
                                       ": the event does nothing");
        return;
    }
    const SceneFacts& s = target->scene;
    // Past this line every parameter of the row has been read, so the loop below can use p[i]
    // without asking again.
    if (e.targetKind != TARGET_SCENE || !s.known || !e.HasParams(params))
        return;
    if (rule.needsCamera && s.cameras == 0)
        Add(kFindingOutOfRange, "the scene has no camera to roll: the event does nothing");
    for (uint32_t i = 0; i < params; ++i) {
        // Starts at 0 so that the messages below have a defined number to print even when the
        // parameter does not fit.
        int32_t value = 0;
        const bool fits = TruncateParam(p[i], &value);
        switch (rule.params[i].kind) {
        case FxParamKind::Camera:
            // A scene without cameras comes first, or any number would be reported as selecting
            // camera 0. With three cameras, 0 to 2 pass and 3 is reported; the test for a negative
            // value must precede the cast, which would turn -1 into a huge number.
            if (s.cameras == 0)
                Add(kFindingOutOfRange, "the scene has no cameras: it is always drawn from the default view, so the "
                                        "event changes nothing");
            else if (!fits || value < 0 || uint32_t(value) >= s.cameras)
                Add(kFindingOutOfRange, "camera " + std::to_string(value) + " of a scene with " +
                                            std::to_string(s.cameras) + " camera" + (s.cameras == 1 ? "" : "s") +
                                            ": it selects camera 0");
            break;
        case FxParamKind::Object:
            // Same range rule as for cameras: with five objects, 0 to 4 pass.
            if (!fits || value < 0 || uint32_t(value) >= s.objects) {
                Add(kFindingOutOfRange, "object " + std::to_string(value) + " of a scene with " +
                                            std::to_string(s.objects) + " object" + (s.objects == 1 ? "" : "s") +
                                            ": the event does nothing");
                return;  // nothing else of it matters
            }
            break;
        case FxParamKind::DeformBits:
            // Any bit outside the mask is enough for the finding. Were the mask 0x7, a value of 9
            // would leave bit 8 over and be reported, though its bit 1 still deforms.
            if (!fits || value < 0 || (uint32_t(value) & ~kFxDeformBits)) {
                char mask[16];
                snprintf(mask, sizeof mask, "0x%X", unsigned(kFxDeformBits));
                Add(kFindingOutOfRange, "deformation bits " + Number(p[i]) + ": only the bits of " + mask +
                                            " deform, the others do nothing");
            }
            break;
        default:
            break;
        }
    }
}

// Sorted as the player sorts them, the events after its first FX_STOP for
// DEMO and those beyond the end of the music never come due.
void ScriptChecker::CheckReachable()
{
    // Pointers, so that sorting leaves events in file order while fires is still set on the
    // originals. Nothing may be added to events while they are in use.
    std::vector<Event*> order;
    for (Event& ev : events)
        if (ev.e.Has(EVENT_HAS_TIME) && !EventRefusal(ev.e))  // the events the player keeps
            order.push_back(&ev);
    // Stability matters for equal times: an event on the same time as the stop fires if it stands
    // before it in the file, and not if it stands after.
    std::stable_sort(order.begin(), order.end(), [](const Event* a, const Event* b) { return a->e.time < b->e.time; });
    const Event* stop = nullptr;
    const float musicEnd = float(check.musicSeconds);
    for (Event* ev : order) {
        line = ev->line;
        // A negative musicSeconds switches the limit off. With 10 seconds of music an event at 9.9
        // fires and one at 10 does not. The stop itself fires, because stop is set only further
        // down.
        ev->fires = !stop && !(check.musicSeconds >= 0.0 && !(ev->e.time < musicEnd));
        if (stop && !ev->reported) {
            Add(kFindingNeverFires, "comes after the FX_STOP for DEMO at line " + std::to_string(stop->line) + " (" +
                                        Seconds(stop->e.time) + "): the demo has ended by then");
        } else if (ev->reported) {
            // a piece of a line already reported
        } else if (check.musicSeconds >= 0.0 && !(ev->e.time < musicEnd)) {
            Add(kFindingNeverFires, "at " + Seconds(ev->e.time) + ", not before the end of the music (" +
                                        Seconds(check.musicSeconds) +
                                        "), which then starts again: the timeline never gets there");
        } else if (IsDemoStop(ev->e)) {
            // A stop that is due only after the music has ended does not get here, so it does not
            // silence the events behind it. Once stop is set, later stops take the first branch
            // and the first one stands.
            stop = ev;
        }
    }
    // Counts all that was read, including blank lines and refused events, which order leaves out.
    check.eventCount = uint32_t(events.size());
    if (!order.empty()) {
        check.hasLastEvent = true;
        // The latest time among the kept events, whether or not that event fires.
        check.lastEventTime = order.back()->e.time;
    }
    if (stop) {
        check.hasStop = true;
        check.stopTime = stop->e.time;
    }
}

}  // namespace

void CheckEventScript(ProductionCheck& check)
{
    if (check.scriptFile.empty())
        return;
    // Marks where this script's findings begin, so that the sort at the end leaves the earlier
    // ones in place.
    const size_t scriptStart = check.findings.size();
    ScriptChecker checker(check, check.prefix + ResolvePath(check.scriptFile.c_str()));
    FILE* f = OpenTextFile(check.scriptFile.c_str());
    if (!f)
        return;
    // Read as the player reads it: a read that ends before the end of the
    // file is an event, a longer line comes in pieces of EVENT_LINE_READ - 1
    // characters, each an event of its own.
    char buffer[EVENT_LINE_READ];
    bool lineEnded = true;  // the last piece ended its line
    bool pieceOfLongLine = false;
    int physical = 0;
    while (fgets(buffer, sizeof buffer, f)) {
        // fgets sets the end-of-file mark only when it runs out of file before a newline or a full
        // buffer, so a last line with its line end does not count as lost.
        const bool lost = feof(f) != 0;
        const size_t n = strlen(buffer);
        const bool ends = n > 0 && buffer[n - 1] == '\n';
        if (lineEnded) {
            ++physical;
            pieceOfLongLine = false;
        }
        checker.line = physical;
        // Either this read goes on with an unfinished line, or it filled the buffer without
        // reaching a line end. The limit in the message is EVENT_LINE_READ - 2 because the buffer
        // must also hold the newline and the closing zero.
        if (!lineEnded || (!ends && !lost)) {
            // One finding for the whole line, at its first piece.
            if (!pieceOfLongLine)
                checker.Add(kFindingLineTooLong, "line longer than " + std::to_string(EVENT_LINE_READ - 2) +
                                                     " characters: the player cuts it into pieces, each read as an "
                                                     "event of its own");
            pieceOfLongLine = true;
        }
        // Must follow the tests above, which need to know how the previous piece ended.
        lineEnded = ends;
        if (lost) {
            // Trailing blanks alone lose nothing, so they get no finding.
            if (strspn(buffer, " ") != n)
                checker.Add(kFindingUnterminated, "the last line has no line end: the player never reads it");
            break;
        }
        ScriptEvent e;
        // Copied before ParseEventLine gets the buffer, so CheckEvent sees the line as it was read
        // whatever the parse does to it.
        std::string text = buffer;
        EventScript::ParseEventLine(buffer, &e);
        // Pieces of a long line are not checked word by word, but they are still stored below,
        // since the player takes each as an event.
        if (!pieceOfLongLine)
            checker.CheckEvent(text, e);
        Event ev;
        ev.e = e;
        ev.line = physical;
        ev.reported = pieceOfLongLine;
        checker.events.push_back(ev);
    }
    fclose(f);
    // Needs every event read, and must come before the copy below, which takes over the fires
    // values it sets.
    checker.CheckReachable();
    for (const Event& ev : checker.events)
        check.events.push_back({ev.e, ev.line, ev.fires});
    // The script's findings in line order.
    std::stable_sort(check.findings.begin() + long(scriptStart), check.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
}
