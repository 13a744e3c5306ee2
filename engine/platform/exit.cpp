// Ending the process with an exit status, and the statuses the sanitizer
// build gives its own reports.
#include "platform/exit.h"

#include <cstdio>
#include <cstdlib>

static ExitHook exitHook = nullptr;

void SetExitHook(ExitHook hook) { exitHook = hook; }

void ExitDemo(int status)
{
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

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

// Sanitizer reports must never be mistaken for one of the player's own
// statuses (0, 1, 2, 3, 255): memory errors end with 86, leaks with 87 and
// undefined behaviour with 88, also when the binary is run by hand.
// ASan and LSan share one exit code in the combined runtime, so a memory
// error is told apart by ASan's report callback.
extern "C" const char* __asan_default_options() { return "exitcode=86:detect_leaks=1"; }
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
