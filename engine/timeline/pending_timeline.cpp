// Scaffold until the event script and dispatch land: delete when replaced.
#include "core/demo.h"
#include "timeline/dispatch.h"
#include "timeline/event_script.h"
EventScript::~EventScript() {}
void EventScript::Load(const char*) {}
void EventScript::ParseEventLine(char*, ScriptEvent*) {}
void EventScript::Sort() {}
bool EventScript::Next(ScriptEvent*) { return false; }
void EventScript::SaveRecordedTimes(const char*) {}
void Demo::LoadScript(const char*) { eventScript = new EventScript(); }
int DispatchEvents(Demo&) { return 0; }
float TimelineNow(Demo&) { return 0; }
