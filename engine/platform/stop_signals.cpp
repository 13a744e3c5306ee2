/*
 * One atomic links the handler to the code that polls it: the first signal is stored there and
 * never cleared, so it decides the exit status. A later one ends the process from inside the
 * handler. Renewing does nothing until an install has run.
 */
#include "platform/stop_signals.h"

#include "platform/exit.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

const int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};
std::atomic<int> stopSignal{0};
bool installed = false;

void OnStopSignal(int signal)
{
    int expected = 0;
    // On failure the exchange loads the stored signal into `expected`: SIGTERM (15), then SIGINT,
    // ends with 143.
    if (stopSignal.compare_exchange_strong(expected, signal))
        return;  // the first: the frame loop sees it
    // The second: at once, with the status the first asked for.
    char line[160];
    const char* name = ProgramName();
    size_t n = strlen(name);
    // At most 100 + 34 bytes, within `line`.
    if (n > 100)
        n = 100;
    memcpy(line, name, n);
    const char tail[] = ": a second signal; ending at once\n";
    memcpy(line + n, tail, sizeof tail - 1);
    // Not stdio: the interrupted code may hold its lock.
    ssize_t ignored = write(2, line, n + sizeof tail - 1);
    (void)ignored;
    AbandonProcess(128 + expected);
}

}  // namespace

void InstallStopSignals()
{
    installed = true;
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Keeps the three from interrupting each other's handler.
    for (int s : kStopSignals)
        sigaddset(&action.sa_mask, s);
    action.sa_flags = SA_RESTART;
    for (int s : kStopSignals)
        sigaction(s, &action, nullptr);
}

void RenewStopSignals()
{
    if (installed)
        InstallStopSignals();
}

int StopSignal() { return stopSignal.load(); }

int StatusAfterStop(int status)
{
    int s = StopSignal();
    return s ? 128 + s : status;
}

const char* StopSignalName(int signal)
{
    switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: {
        // Overwritten by the next unlisted number.
        static char other[32];
        snprintf(other, sizeof other, "signal %d", signal);
        return other;
    }
    }
}
