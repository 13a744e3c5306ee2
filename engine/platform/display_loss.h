#pragma once
// A lost X connection ends the program within the call that finds it:
// "NAME: lost the X display :N" on stderr, then AbandonProcess(1). No SDL,
// GL or Xlib call runs on the dead connection (SDL's shutdown would wait on
// it for ever), and nothing returns into the caller.

// Installs the handler (Xlib has one for every connection); called once the
// SDL window is open and before a message box opens its own connection.
void WatchForLostDisplay();

// The program is ending and takes its own X server away: a connection lost
// from now on ends the process with the status it is ending with.
void ExpectDisplayLoss();
