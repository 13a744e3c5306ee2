#pragma once

// The desktop message box on Xlib: a modal window titled with the caption,
// showing the Latin-1 text and one OK button; closed by OK, Return, Escape or
// the window's close button. Returns false, showing nothing, when no X display
// can be opened.
bool ShowX11MessageBox(const char* caption, const char* text);
