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
// The status an ExitDemo under way ends with (0 when none is).
int ExitingStatus();

// The program's name in the messages it prints as it ends ("tesmar" unless set).
void SetProgramName(const char* name);
const char* ProgramName();

// Ending at once, with no shutdown sequence and no destructor: when the X
// display is lost (every call into SDL, GL or Xlib would then hang or fail)
// or at a second stop signal. What must not outlive the process is listed
// beforehand: files being written are removed, child processes are sent
// their signal and reaped. AbandonProcess runs in signal handlers, so the
// lists are fixed slots of plain values, never reused.
using AbandonSlot = int;  // -1: no slot was free
AbandonSlot RemoveOnAbandon(const char* path);
AbandonSlot KillOnAbandon(int pid, int signal);
void ForgetOnAbandon(AbandonSlot slot);  // the file is whole or gone, the child reaped
[[noreturn]] void AbandonProcess(int status);
