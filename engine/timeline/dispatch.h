#pragma once

class Demo;

// Fires every due event, then runs the per-frame updates of the visible
// scenes and active particle systems. Returns -1 when the demo must end.
int DispatchEvents(Demo& demo);

// The timeline clock in seconds: the music position when there is music,
// else the demo timer.
float TimelineNow(Demo& demo);
