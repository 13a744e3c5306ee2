#pragma once
// The timeline's side of the frame loop: the due events and the per-frame
// updates, acting on the whole Demo.
class Demo;

// Fires every due event, then runs the per-frame updates of the visible
// scenes and active particle systems. Returns -1 when the demo must end.
int DispatchEvents(Demo& demo);

// The timeline clock in seconds: the music position when there is music,
// else the demo timer. Both read the installed time source when no sound
// device plays (a frame clock, say).
float TimelineNow(Demo& demo);
