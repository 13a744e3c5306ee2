#pragma once

// Modal message boxes: one OK button, the caption as the title, the text in
// Latin-1. Every box is also written to stderr as "caption: text".
// The desktop box works before the SDL window exists; when no X display can
// be opened only the stderr line is written.
void ShowMessageBox(const char* caption, const char* text);

// A sink receives every box instead of the desktop window (stderr still gets
// its line), for callers that show or record boxes themselves.
using MessageBoxSink = void (*)(const char* caption, const char* text);
void SetMessageBoxSink(MessageBoxSink sink);  // null restores the desktop box

// No desktop box at all: stderr only, for runs that must never wait for a user.
void SetMessageBoxStderrOnly(bool stderrOnly);
