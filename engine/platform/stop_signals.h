#pragma once
// SIGTERM, SIGINT and SIGHUP ask the program to stop as Escape does: the
// frame loop ends after the frame in hand (Display::PollQuit and PollInput
// report it), the shutdown runs and the program exits with 128 + the
// signal's number. A second one ends the process at once (AbandonProcess)
// with the status the first asked for.

// Installs the handlers; called at the start of main, and again once SDL's
// video has started (SDL leaves a handler it did not install alone, but a
// program must not depend on that).
void InstallStopSignals();
// Installs them again if InstallStopSignals ran; for code that starts SDL.
void RenewStopSignals();

// The signal that asked the program to stop, 0 when none did.
int StopSignal();
// 128 + StopSignal() when a signal asked the program to stop, else `status`.
int StatusAfterStop(int status);
// "SIGTERM", "SIGINT", "SIGHUP" or "signal N".
const char* StopSignalName(int signal);
