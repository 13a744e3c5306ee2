#pragma once
#include "timeline/script_event.h"

#include <cstdint>

// The script's words for a target kind and an FX code ("" for none).
const char* TargetKindWord(int32_t kind);
const char* FxCodeWord(int32_t code);

// "%f" on a token: the leading decimal number of the token (leading white
// space skipped, as "%f" does). None when the token does not start with a
// number; NotFinite for a NaN, an infinity or a value beyond the float range
// (the value is then left alone).
enum class EventNumber { None, Finite, NotFinite };
EventNumber ReadEventNumber(const char* token, float* value);

// A line the reader keeps: it has a time, a target kind and an FX keyword,
// and every parameter its FX reads that it gives is finite.
bool KeepsEvent(const ScriptEvent& e);
// Why a parsed line is not kept although it may look like an event (a time
// or a parameter its FX reads that is not finite), as the reader's message
// says it; null otherwise.
const char* EventRefusal(const ScriptEvent& e);

// Script lines are read into a buffer of this many characters: a read takes
// at most EVENT_LINE_READ - 1 characters, and a longer line comes in pieces
// that count as lines of their own.
enum : int { EVENT_LINE_READ = 255 };

class ReadBudget;

// The time-sorted list of timeline events with its cursor.
class EventScript {
public:
    ScriptEvent* events = nullptr;  // owned
    uint32_t capacity = 0;
    uint32_t count = 0;
    uint32_t recordedCount = 0;
    uint32_t cursor = 0;

    EventScript() = default;
    ~EventScript();
    EventScript(const EventScript&) = delete;
    EventScript& operator=(const EventScript&) = delete;

    // Keeps the lines that can fire (KeepsEvent); blank lines and the others
    // take no room. A line refused for a number that is not finite gets a
    // "path:line:" message on stderr. The events and the sort's scratch come
    // from `budget` (the production's, which the file's bytes join; without
    // one a budget of its own): the events past what it holds are cut, with
    // one stderr line.
    void Load(const char* path, ReadBudget* budget = nullptr);
    static void ParseEventLine(char* line, ScriptEvent* event);
    void Sort();
    bool Next(ScriptEvent* destination);  // false when exhausted
    void SaveRecordedTimes(const char* path);
};

// The time of the script's first FX_STOP for DEMO in firing order (a sorted
// script's first); false when it has none.
bool FindDemoStop(const EventScript& script, float* time);
