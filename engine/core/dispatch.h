#pragma once
// The timeline's side of the frame loop: the due events and the per-frame
// updates, acting on the whole Demo.
class Demo;
struct ScriptEvent;

enum class FireOutcome { Stop, Acted, NoEffect };
// Fires one event on its target: Stop for the demo's FX_STOP, NoEffect when
// the event changed nothing (a code that does nothing on its kind, a
// parameter it reads missing, a target or an object that is not there).
FireOutcome FireEvent(Demo& demo, const ScriptEvent& e);

// Fires every due event, then runs the per-frame updates of the visible
// scenes and active particle systems. Returns -1 when the demo must end.
int DispatchEvents(Demo& demo);

// The timeline clock in seconds: the music position when there is music,
// else the demo timer. Both read the installed time source when no sound
// device plays (a frame clock, say).
float TimelineNow(Demo& demo);
