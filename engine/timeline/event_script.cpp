// The event script: one FX event per line, loaded once, sorted by time and
// handed out in that order.
#include "timeline/event_script.h"

#include "timeline/fx_words.h"

#include "platform/paths.h"
#include "platform/read_budget.h"
#include "platform/text_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <new>
#include <strings.h>

namespace {

// The storage always has room for this many events; scripts with more lines
// that can fire get room for all of them.
const uint32_t kMinCapacity = 500;

const int kParamTokens = 20;
const int kFirstParamToken = 4;  // time, kind, name, FX come first

struct Keyword {
    const char* word;
    int32_t code;
};

const Keyword kKinds[] = {
    {"DEMO", TARGET_DEMO},
    {"SCENE", TARGET_SCENE},
    {"LAYER", TARGET_LAYER},
    {"PARTICLE", TARGET_PARTICLE},
};


template <size_t N>
bool LookUp(const Keyword (&table)[N], const char* word, int32_t* code)
{
    for (const Keyword& k : table)
        if (strcasecmp(word, k.word) == 0) {
            *code = k.code;
            return true;
        }
    return false;
}

bool LookUpFx(const char* word, int32_t* code)
{
    for (size_t i = 0; i < kFxWordCount; ++i)
        if (strcasecmp(word, kFxWords[i].word) == 0) {
            *code = kFxWords[i].code;
            return true;
        }
    return false;
}

// Scripts are written with '.' decimals whatever the process locale is.
locale_t NumericLocale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

void ApplyToken(int position, const char* token, ScriptEvent* e)
{
    switch (position) {
    case 0: {
        EventNumber n = ReadEventNumber(token, &e->time);
        if (n == EventNumber::Finite)
            e->fieldsSet |= EVENT_HAS_TIME;
        else if (n == EventNumber::NotFinite)
            e->fieldsSet |= EVENT_TIME_NOT_FINITE;
        break;
    }
    case 1:
        if (LookUp(kKinds, token, &e->targetKind))
            e->fieldsSet |= EVENT_HAS_KIND;
        break;
    case 2: {
        size_t n = strlen(token);
        if (n > sizeof e->targetName - 1)
            n = sizeof e->targetName - 1;
        memcpy(e->targetName, token, n);
        e->targetName[n] = '\0';
        e->fieldsSet |= EVENT_HAS_NAME;
        break;
    }
    case 3:
        if (LookUpFx(token, &e->fxCode))
            e->fieldsSet |= EVENT_HAS_FX;
        break;
    default: {
        int p = position - kFirstParamToken;
        float v = 0.0f;
        EventNumber n = ReadEventNumber(token, &v);
        if (n == EventNumber::Finite) {
            e->params[p] = v;
            e->paramsSet |= 1u << p;
        } else if (n == EventNumber::NotFinite && e->Has(EVENT_HAS_FX) && uint32_t(p) < FxParamCount(e->fxCode)) {
            e->fieldsSet |= EVENT_PARAM_NOT_FINITE;  // one its FX reads: the event is not kept
        }
        break;
    }
    }
}

// What an event costs: its record, and its share of the scratch the stable
// sort takes (half as many records as it sorts).
const size_t kEventBytes = sizeof(ScriptEvent) + (sizeof(ScriptEvent) + 1) / 2;

// The shortest line that can fire, "0 DEMO x FX_STOP" and its line end: the
// room for the events of a script stays within what the file brings to the
// budget.
const size_t kShortestFiringLine = 17;
static_assert(kEventBytes <= kShortestFiringLine * READ_BYTES_PER_FILE_BYTE,
              "an event costs more than the text that asks for it may");


// True when the file is not empty and its last byte is no line end.
bool EndsWithoutLineEnd(const char* path)
{
    FILE* f = OpenDataFile(path, "rb");
    if (!f)
        return false;
    bool open = false;
    if (fseek(f, -1, SEEK_END) == 0) {
        int c = fgetc(f);
        open = c != EOF && c != '\n';
    }
    fclose(f);
    return open;
}

}  // namespace

EventNumber ReadEventNumber(const char* token, float* value)
{
    char* end = nullptr;
    locale_t c = NumericLocale();
    float v = c ? strtof_l(token, &end, c) : strtof(token, &end);
    if (end == token)
        return EventNumber::None;
    // A NaN compares with nothing and would hold up every event after it;
    // an infinity or a value beyond the float range reaches the GL.
    if (!std::isfinite(v))
        return EventNumber::NotFinite;
    *value = v;
    return EventNumber::Finite;
}

const char* EventRefusal(const ScriptEvent& e)
{
    if (e.fieldsSet & EVENT_TIME_NOT_FINITE)
        return "the time is not a finite number";
    if (e.fieldsSet & EVENT_PARAM_NOT_FINITE)
        return "a parameter its FX reads is not a finite number";
    return nullptr;
}

bool KeepsEvent(const ScriptEvent& e)
{
    return e.Has(EVENT_HAS_TIME | EVENT_HAS_KIND | EVENT_HAS_FX) && !(e.fieldsSet & EVENT_PARAM_NOT_FINITE);
}

template <size_t N>
static const char* WordOf(const Keyword (&table)[N], int32_t code)
{
    for (const Keyword& k : table)
        if (k.code == code)
            return k.word;
    return "";
}

const char* TargetKindWord(int32_t kind) { return WordOf(kKinds, kind); }
const char* FxCodeWord(int32_t code)
{
    const FxWord* w = FindFxWord(code);
    return w ? w->word : "";
}

EventScript::~EventScript() { delete[] events; }

void EventScript::ParseEventLine(char* line, ScriptEvent* event)
{
    if (!line || !event)
        return;
    // Nothing of an earlier event survives: unsupplied fields are 0 and unflagged.
    *event = ScriptEvent();
    event->fieldsSet = EVENT_FROM_LINE;

    size_t length = strlen(line);
    if (length > 0)
        line[length - 1] = ' ';  // the line end, or the last character of a piece

    // Tokens are cut in place; only blanks separate them.
    char* p = line;
    for (int position = 0; position < kFirstParamToken + kParamTokens; ++position) {
        while (*p == ' ')
            ++p;
        if (*p == '\0')
            break;
        char* token = p;
        while (*p != '\0' && *p != ' ')
            ++p;
        if (*p != '\0')
            *p++ = '\0';
        ApplyToken(position, token, event);
    }
}

void EventScript::Load(const char* path, ReadBudget* shared)
{
    if (!path)
        return;
    FILE* f = OpenTextFile(path);
    if (!f)
        return;
    ReadBudget own;
    ReadBudget& budget = shared ? *shared : own;
    budget.AddFile(DataFileSize(path));
    char buffer[EVENT_LINE_READ];
    ScriptEvent event;

    // Every read that ends before end of file is a line: a last line without
    // its line end is read but not taken. Only the lines that can fire take
    // room, so what the script costs follows what it does, not its length.
    uint32_t lines = 0;
    uint32_t firing = 0;
    bool more = fgets(buffer, sizeof buffer, f) != nullptr;
    while (!feof(f) && !ferror(f) && lines < UINT32_MAX) {
        ++lines;
        if (more) {
            ParseEventLine(buffer, &event);
            firing += KeepsEvent(event);
        }
        more = fgets(buffer, sizeof buffer, f) != nullptr;
    }
    fclose(f);

    uint32_t room = std::max(firing, kMinCapacity);
    const uint32_t held = budget.Take(room, kEventBytes);
    if (held < firing) {
        fprintf(stderr, "%s: %u events, only the first %u kept: more memory than the production's files may cost\n",
                path, firing, held);
        firing = held;
    }
    ScriptEvent* storage = new (std::nothrow) ScriptEvent[room];
    if (!storage)
        return;
    delete[] events;
    events = storage;
    capacity = room;
    count = 0;
    recordedCount = 0;
    cursor = 0;

    f = OpenTextFile(path);
    if (!f)
        return;
    // The file may have changed since it was counted: keep what can be read.
    // Messages name the line of the file (a long line's pieces share it).
    uint32_t fileLine = 1;
    for (uint32_t line = 0; line < lines && count < firing && fgets(buffer, sizeof buffer, f); ++line) {
        const size_t n = strlen(buffer);
        const bool ends = n > 0 && buffer[n - 1] == '\n';
        ParseEventLine(buffer, &events[count]);
        if (const char* why = EventRefusal(events[count]))
            fprintf(stderr, "%s:%u: %s, event ignored\n", path, unsigned(fileLine), why);
        if (KeepsEvent(events[count]))
            ++count;
        fileLine += ends;
    }
    fclose(f);
}

void EventScript::Sort()
{
    if (!events)
        return;
    // Stable, so events of equal time fire in file order. Events without a
    // readable time go first: they fire nothing and must hold up nothing.
    std::stable_sort(events, events + count, [](const ScriptEvent& a, const ScriptEvent& b) {
        bool ta = a.Has(EVENT_HAS_TIME), tb = b.Has(EVENT_HAS_TIME);  // a read time is never NaN
        if (ta != tb)
            return !ta;
        return ta && a.time < b.time;
    });
}

bool EventScript::Next(ScriptEvent* destination)
{
    if (!events || cursor >= count || !destination)
        return false;
    *destination = events[cursor];
    ++cursor;
    return true;
}

void EventScript::SaveRecordedTimes(const char* path)
{
    // Nothing recorded, nothing to write: the file is not even opened, so a
    // script that could not be read is not created either.
    uint32_t recorded = std::min(recordedCount, count);
    if (recorded == 0 || !events || !path)
        return;
    // A last line without its line end must not run into the first time.
    bool separate = EndsWithoutLineEnd(path);
    FILE* f = OpenDataFile(path, "a");
    if (!f)
        return;
    if (separate)
        fputc('\n', f);
    for (uint32_t i = count - recorded; i < count; ++i)
        fprintf(f, "%f\n", double(events[i].time));
    fclose(f);
}

bool FindDemoStop(const EventScript& script, float* time)
{
    for (uint32_t i = 0; i < script.count; ++i)
        if (IsDemoStop(script.events[i])) {
            *time = script.events[i].time;
            return true;
        }
    return false;
}
