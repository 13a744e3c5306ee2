#pragma once

// Modal message boxes: one OK button, the caption as the title, the text in
// Latin-1. Every box is also written to stderr as "caption: text".
// The desktop box works before the SDL window exists; when no X display can
// be opened only the stderr line is written.
void ShowMessageBox(const char* caption, const char* text);

// Tests and the capture tool replace the desktop box. A sink receives every
// box instead of the desktop window (stderr still gets its line).
using MessageBoxSink = void (*)(const char* caption, const char* text);
void SetMessageBoxSink(MessageBoxSink sink);  // null restores the desktop box

// No desktop box at all: stderr only (the capture tool never blocks).
void SetMessageBoxStderrOnly(bool stderrOnly);
