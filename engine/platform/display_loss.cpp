/*
 * Ends the process inside Xlib's I/O error handler: quietly with the exit status under way if the
 * loss was expected, otherwise with a message and status 1.
 */
#include "platform/display_loss.h"

#include "platform/exit.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace {

std::atomic<bool> lossExpected{false};

int OnLostDisplay(::Display* dpy)
{
    // _exit does not flush stdio buffers.
    fflush(stdout);
    if (lossExpected.load()) {
        fflush(stderr);
        _exit(ExitingStatus());
    }
    fprintf(stderr, "%s: lost the X display %s\n", ProgramName(), dpy ? DisplayString(dpy) : "");
    fflush(stderr);
    AbandonProcess(1);
}

}  // namespace

void WatchForLostDisplay() { XSetIOErrorHandler(OnLostDisplay); }

void ExpectDisplayLoss() { lossExpected.store(true); }
