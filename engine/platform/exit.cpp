// Ending the process with an exit status, and the statuses the sanitizer
// build gives its own reports.
#include "platform/exit.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

static ExitHook exitHook = nullptr;
static int exitingStatus = 0;
static const char* programName = "tesmar";

void SetExitHook(ExitHook hook) { exitHook = hook; }

int ExitingStatus() { return exitingStatus; }

void SetProgramName(const char* name) { programName = name; }

const char* ProgramName() { return programName; }

void ExitDemo(int status)
{
    exitingStatus = status;
    // The hook (the Demo's early-exit release) runs here while every other
    // static object is still alive: static destruction order across files is
    // unspecified.
    // The hook is taken away before it runs, so an exit raised while it
    // runs does not run it again.
    ExitHook hook = exitHook;
    exitHook = nullptr;
    if (hook)
        hook();
    fflush(stdout);
    fflush(stderr);
    exit(status);
}

namespace {

// A slot is filled while `state` is Empty and published by setting Set; a
// signal handler reads only published slots, and a slot is never refilled.
enum SlotState : int { Empty, Set, Forgotten };
struct AbandonEntry {
    std::atomic<int> state{Empty};
    char path[PATH_MAX];  // a file to remove, or
    int pid;              // a child to end, with
    int signal;
};
const int kAbandonSlots = 32;
AbandonEntry abandonEntries[kAbandonSlots];
std::atomic<int> abandonUsed{0};

AbandonSlot TakeSlot()
{
    int slot = abandonUsed.fetch_add(1);
    return slot < kAbandonSlots ? slot : -1;
}

}  // namespace

AbandonSlot RemoveOnAbandon(const char* path)
{
    AbandonSlot slot = TakeSlot();
    if (slot < 0 || strlen(path) >= PATH_MAX)
        return -1;
    AbandonEntry& e = abandonEntries[slot];
    strcpy(e.path, path);
    e.pid = 0;
    e.state.store(Set);
    return slot;
}

AbandonSlot KillOnAbandon(int pid, int signal)
{
    AbandonSlot slot = TakeSlot();
    if (slot < 0)
        return -1;
    AbandonEntry& e = abandonEntries[slot];
    e.path[0] = '\0';
    e.pid = pid;
    e.signal = signal;
    e.state.store(Set);
    return slot;
}

void ForgetOnAbandon(AbandonSlot slot)
{
    if (slot >= 0 && slot < kAbandonSlots)
        abandonEntries[slot].state.store(Forgotten);
}

void AbandonProcess(int status)
{
    // Only calls that are safe in a signal handler from here on.
    int used = abandonUsed.load();
    if (used > kAbandonSlots)
        used = kAbandonSlots;
    for (int i = 0; i < used; ++i) {
        AbandonEntry& e = abandonEntries[i];
        if (e.state.load() != Set)
            continue;
        if (e.pid > 0)
            kill(e.pid, e.signal);
        else
            unlink(e.path);
    }
    for (int i = 0; i < used; ++i) {
        AbandonEntry& e = abandonEntries[i];
        if (e.state.load() == Set && e.pid > 0)
            while (waitpid(e.pid, nullptr, 0) < 0 && errno == EINTR) {
            }
    }
    _exit(status);
}

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

// Sanitizer reports must never be mistaken for one of the player's own
// statuses (0, 1, 2, 3, 255): memory errors end with 86, leaks with 87 and
// undefined behaviour with 88, also when the binary is run by hand.
// ASan and LSan share one exit code in the combined runtime, so a memory
// error is told apart by ASan's report callback.
// The leak check does not follow __tls_get_addr: its record of the dynamic
// TLS of the libraries the GL loads can hold a stale block, and its scan of
// the threads at exit then crashes now and then (a capture that reaches its
// first frame by replay met it about one exit in four).
extern "C" const char* __asan_default_options() { return "exitcode=86:detect_leaks=1:intercept_tls_get_addr=0"; }
extern "C" const char* __lsan_default_options() { return "exitcode=87:print_suppressions=0"; }
extern "C" const char* __ubsan_default_options() { return "exitcode=88:halt_on_error=1:print_stacktrace=1"; }

static volatile int memoryErrorReported = 0;
static void OnMemoryErrorReport(const char*) { memoryErrorReported = 1; }
static void OnSanitizerDeath()
{
    if (memoryErrorReported)
        _exit(86);
}

__attribute__((constructor)) static void InstallSanitizerStatuses()
{
    __asan_set_error_report_callback(OnMemoryErrorReport);
    __sanitizer_set_death_callback(OnSanitizerDeath);
}
#endif
