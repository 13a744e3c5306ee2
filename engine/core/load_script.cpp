// The Demo's side of the event script: the SCRIPT command loads it here.
#include "core/demo.h"
#include "timeline/event_script.h"

#include <cstdio>

void Demo::LoadScript(const char* path)
{
    if (!path)
        path = "";
    EventScript* script = new EventScript();
    script->Load(path, &readBudget);
    script->Sort();
    if (path != scriptPath)
        snprintf(scriptPath, sizeof scriptPath, "%s", path);
    ReplaceScript(script);
}

void Demo::ReplaceScript(EventScript* script)
{
    // A second SCRIPT line replaces the first; nothing of the old script,
    // its current event included, stays behind.
    delete eventScript;
    eventScript = script;
    currentEvent = ScriptEvent();
}
