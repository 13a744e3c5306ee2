/*
 * Reads an event script from disk and gathers one message for each line that does not parse in
 * full. EventScript::ParseEventLine does the parsing, and the flags it leaves in the ScriptEvent
 * tell which part is missing.
 */
#include "script_errors.h"

#include "timeline/event_script.h"

#include <cstdio>
#include <cstring>

std::vector<std::string> EventScriptErrors(const std::string& path, const std::string& shownPath)
{
    std::vector<std::string> errors;
    FILE* f = fopen(path.c_str(), "r");
    if (!f) {
        errors.push_back(shownPath + ":0: cannot be read");
        return errors;
    }
    // Read in pieces of at most 254 characters, as the script loader reads.
    char buffer[255];
    int line = 0;
    while (fgets(buffer, sizeof buffer, f)) {
        ++line;
        bool blank = strspn(buffer, " \t\r\n") == strlen(buffer);
        if (blank)
            continue;
        ScriptEvent e;
        EventScript::ParseEventLine(buffer, &e);
        // The tests follow the order of the script line, so only the leftmost missing part is
        // reported.
        const char* why = nullptr;
        if (!e.Has(EVENT_HAS_TIME))
            why = "the line does not start with a time in seconds";
        else if (!e.Has(EVENT_HAS_KIND))
            why = "unknown target kind (DEMO, SCENE, LAYER or PARTICLE)";
        else if (!e.Has(EVENT_HAS_NAME))
            why = "no target name";
        else if (!e.Has(EVENT_HAS_FX))
            why = "unknown effect";
        if (why)
            errors.push_back(shownPath + ":" + std::to_string(line) + ": " + why);
    }
    fclose(f);
    return errors;
}
