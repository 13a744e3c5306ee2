#pragma once
#include "timeline/script_event.h"

#include <cstdint>

// The script's words for a target kind and an FX code ("" for none).
const char* TargetKindWord(int32_t kind);
const char* FxCodeWord(int32_t code);

// Script lines are read into a buffer of this many characters: a read takes
// at most EVENT_LINE_READ - 1 characters, and a longer line comes in pieces
// that count as lines of their own.
enum : int { EVENT_LINE_READ = 255 };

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

    // Keeps the lines that can fire (a time, a target kind and an FX
    // keyword); blank lines and the others take no room.
    void Load(const char* path);
    static void ParseEventLine(char* line, ScriptEvent* event);
    void Sort();
    bool Next(ScriptEvent* destination);  // false when exhausted
    void SaveRecordedTimes(const char* path);
};
