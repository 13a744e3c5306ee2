#pragma once
// Ending the process with an exit status. Whoever owns what must be released
// on an early exit (the Demo) installs a hook that runs first.

// Exit statuses of the engine besides 0, 1 (no video) and 2 (no video mode).
enum : int {
    EXIT_CONFIG_ERROR = 3,  // no preconfig.txt, no DISPLAY, a line needing the display before it
    EXIT_MISSING_FILE = 4,  // a scene file named by the configuration cannot be opened
};

using ExitHook = void (*)();
void SetExitHook(ExitHook hook);  // null removes it

// Runs the hook once (it is removed first, so an exit raised while it runs
// does not run it again), flushes the standard streams and ends the process.
[[noreturn]] void ExitDemo(int status);
