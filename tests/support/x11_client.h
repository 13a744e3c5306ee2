#pragma once
// A small X client for tests: finds top-level windows by title and owner
// process, reads their properties and asks them to close as a window
// manager would. Every call opens and closes its own connection.
#include <string>
#include <vector>

// The first viewable window whose WM_NAME is `name` (and whose _NET_WM_PID is
// `pid`, when pid is not 0), waiting up to timeoutMs for it. 0 when none.
unsigned long WaitForX11Window(const std::string& name, long pid, int timeoutMs);

// WM_DELETE_WINDOW, the close button of the window's frame.
bool SendX11WindowClose(unsigned long window);

// A STRING property as its bytes (WM_CLASS: its two strings joined by a NUL).
std::string X11StringProperty(unsigned long window, const char* property);
// An ATOM property as the atom names.
std::vector<std::string> X11AtomProperty(unsigned long window, const char* property);

bool X11WindowSize(unsigned long window, int* width, int* height);

// How many pixels of the window's rectangle (x, y, width, height) are dark
// (each of red, green and blue below 64). -1 when it cannot be read.
int X11DarkPixels(unsigned long window, int x, int y, int width, int height);

// The window's pixels as 8-bit RGB rows from the bottom up (as GL reads
// them and as PngFrame holds them). False when it cannot be read.
bool X11WindowRgb(unsigned long window, int width, int height, std::vector<unsigned char>* rgb);

// A display name no X server answers on (":4321" or the next free one).
std::string DeadDisplay();

// The size of the default screen of $DISPLAY.
bool X11ScreenSize(int* width, int* height);

// A key event sent to the window itself (XSendEvent), as `xdotool key
// --window` does for a window without the focus. Unlike XTEST input it
// leaves the server's keyboard alone: a key sent down is not left down for
// the next program on the display. `key` is a keysym name ("Escape").
bool SendX11Key(unsigned long window, const char* key, bool press);

// The left mouse button pressed, the pointer moved with it held, or the
// button released, at the window's pixel (x, y) from its top left; sent to
// the window itself as SendX11Key's keys are.
enum class X11Mouse { Press, Move, Release };
bool SendX11Mouse(unsigned long window, X11Mouse what, int x, int y);

// Brings the window to the top of the stack (other tests' windows share the
// display and may cover it).
bool RaiseX11Window(unsigned long window);
