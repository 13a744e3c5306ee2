/*
 * Writes each box to stderr, then hands it to the sink if one is set, otherwise to the X11 window
 * unless stderr-only mode or a stop signal rules that out. Null strings become empty before they
 * are used.
 */
#include "platform/message_box.h"

#include "platform/message_box_x11.h"
#include "platform/stop_signals.h"

#include <cstdio>

static MessageBoxSink messageBoxSink = nullptr;
static bool stderrOnly = false;

void ShowMessageBox(const char* caption, const char* text)
{
    if (!caption)
        caption = "";
    if (!text)
        text = "";
    fprintf(stderr, "%s: %s\n", caption, text);
    fflush(stderr);
    if (messageBoxSink) {
        messageBoxSink(caption, text);
        return;
    }
    // A program asked to stop waits on no user.
    if (!stderrOnly && StopSignal() == 0)
        ShowX11MessageBox(caption, text);
}

void SetMessageBoxSink(MessageBoxSink sink) { messageBoxSink = sink; }

void SetMessageBoxStderrOnly(bool only) { stderrOnly = only; }
