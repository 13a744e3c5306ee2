/*
 * Finds, inspects and drives the windows of other processes through Xlib. Window ids belong to the
 * server, not to a connection, so the id WaitForX11Window returns can be handed to the other
 * calls, each with a connection of its own. X errors are swallowed while a Connection lives: a
 * window that has gone shows as a failed return value where the request has a reply. The sending
 * calls end with XSync, so the server has handled their requests before they return.
 */
#include "support/x11_client.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace {

// Xlib's default handler prints the error and exits the process, which would end the test run;
// after this one the request merely fails.
int IgnoreXError(::Display*, XErrorEvent*) { return 0; }

// Times that go forward: a release and a press of one key at the same time
// read as the key held down (auto-repeat) to SDL.
Time NextEventTime()
{
    // Kept across calls and connections: the first event gets 1020, the next 1040.
    static Time stamp = 1000;
    stamp += 20;
    return stamp;
}

// Windows come and go while we walk the tree: ignore their errors.
struct Connection {
    ::Display* dpy;
    // The handler is process-wide, not per connection, so the one found here is put back at the
    // end.
    XErrorHandler previous;
    Connection() : dpy(XOpenDisplay(nullptr)), previous(XSetErrorHandler(IgnoreXError)) {}
    ~Connection()
    {
        if (dpy) {
            // Waits for the server's answers, so that errors of the last requests arrive while
            // IgnoreXError is still installed.
            XSync(dpy, False);
            XCloseDisplay(dpy);
        }
        XSetErrorHandler(previous);
    }
};

// A window property read whole (up to `longs` 32-bit units), freed with the
// object; no data when the window has no such property of that type.
struct Property {
    unsigned char* data = nullptr;
    unsigned long count = 0;
    int format = 0;
    Property(::Display* dpy, Window w, const char* name, long longs, Atom type)
    {
        Atom actual;
        unsigned long after;
        if (XGetWindowProperty(dpy, w, XInternAtom(dpy, name, False), 0, longs, False, type, &actual, &format, &count,
                               &after, &data) != Success)
            data = nullptr;
        if (!data)
            count = 0;
    }
    ~Property()
    {
        if (data)
            XFree(data);
    }
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;
};

long WindowPid(::Display* dpy, Window w)
{
    // The count is checked as well as the data, since a property of another type comes back with
    // no items. A result of 0 means the owner is unknown.
    Property p(dpy, w, "_NET_WM_PID", 1, XA_CARDINAL);
    // Xlib hands out format 32 items as C longs, 8 bytes each on 64-bit systems, hence the cast to
    // long and not to a 32-bit type.
    return p.data && p.count == 1 && p.format == 32 ? *reinterpret_cast<long*>(p.data) : 0;
}

// Walks the tree depth first and returns the first match, a parent before its children. The root
// is depth 0; windows at depth 3 are still tested, but their children are not visited, so a client
// inside a window manager's frame is found without walking the insides of each program.
Window Find(::Display* dpy, Window w, const std::string& name, long pid, int depth)
{
    char* title = nullptr;
    if (XFetchName(dpy, w, &title) && title) {
        bool match = name == title;
        XFree(title);
        XWindowAttributes a;
        // IsViewable requires the window and its ancestors to be mapped, so a window created but
        // not yet shown does not match.
        if (match && XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable &&
            (pid == 0 || WindowPid(dpy, w) == pid))
            return w;
    }
    if (depth >= 3)
        return 0;
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    Window found = 0;
    if (XQueryTree(dpy, w, &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && !found; ++i)
            found = Find(dpy, children[i], name, pid, depth + 1);
        if (children)
            XFree(children);
    }
    return found;
}

}  // namespace

unsigned long WaitForX11Window(const std::string& name, long pid, int timeoutMs)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        {
            Connection c;
            // Without a server there is nothing to wait for, so this returns at once and not after
            // the timeout.
            if (!c.dpy)
                return 0;
            if (Window w = Find(c.dpy, DefaultRootWindow(c.dpy), name, pid, 0))
                return w;
        }
        // Tested after the search, so that a timeout of 0 still looks once.
        if (std::chrono::steady_clock::now() >= end)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool SendX11WindowClose(unsigned long window)
{
    Connection c;
    if (!c.dpy)
        return false;
    XEvent ev = {};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = XInternAtom(c.dpy, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    // A WM_PROTOCOLS message carries the protocol's atom in its first item and a time in the
    // second.
    ev.xclient.data.l[0] = long(XInternAtom(c.dpy, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the message goes to the client that created the window. Success
    // means that it was sent, not that the window has closed.
    Status s = XSendEvent(c.dpy, window, False, NoEventMask, &ev);
    XSync(c.dpy, False);
    return s != 0;
}

std::string X11StringProperty(unsigned long window, const char* property)
{
    Connection c;
    if (!c.dpy)
        return {};
    // The length is in 32-bit units: at most 4096 x 4 = 16384 bytes are read, and a longer value
    // is cut.
    Property p(c.dpy, window, property, 4096, AnyPropertyType);
    if (!p.data || p.format != 8)
        return {};
    return std::string(reinterpret_cast<const char*>(p.data), p.count);
}

std::vector<std::string> X11AtomProperty(unsigned long window, const char* property)
{
    Connection c;
    std::vector<std::string> names;
    if (!c.dpy)
        return names;
    Property p(c.dpy, window, property, 64, XA_ATOM);
    const long* atoms = reinterpret_cast<const long*>(p.data);
    // A missing property has count 0, so the null `atoms` is never read.
    for (unsigned long i = 0; i < p.count; ++i) {
        if (char* n = XGetAtomName(c.dpy, Atom(atoms[i]))) {
            names.emplace_back(n);
            XFree(n);
        }
    }
    return names;
}

bool X11WindowSize(unsigned long window, int* width, int* height)
{
    Connection c;
    XWindowAttributes a;
    // On failure width and height keep the caller's values.
    if (!c.dpy || !XGetWindowAttributes(c.dpy, window, &a))
        return false;
    *width = a.width;
    *height = a.height;
    return true;
}

int X11DarkPixels(unsigned long window, int x, int y, int width, int height)
{
    Connection c;
    if (!c.dpy)
        return -1;
    // The rectangle must lie inside a viewable window; otherwise the server refuses the request
    // and the result is -1.
    XImage* image = XGetImage(c.dpy, window, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image)
        return -1;
    int dark = 0;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            unsigned long p = XGetPixel(image, i, j);
            // Moves the channel down by the mask's trailing zeros: mask 0xff0000 gives a shift of
            // 16, and pixel 0x123456 gives red 0x12. The added top bit keeps the argument
            // non-zero, as the count is undefined for 0; a zero mask then yields channel 0.
            unsigned long r = (p & image->red_mask) >> __builtin_ctzl(image->red_mask | 1ul << 63);
            unsigned long g = (p & image->green_mask) >> __builtin_ctzl(image->green_mask | 1ul << 63);
            unsigned long b = (p & image->blue_mask) >> __builtin_ctzl(image->blue_mask | 1ul << 63);
            if (r < 64 && g < 64 && b < 64)
                ++dark;
        }
    XDestroyImage(image);
    return dark;
}

bool X11WindowRgb(unsigned long window, int width, int height, std::vector<unsigned char>* rgb)
{
    Connection c;
    if (!c.dpy)
        return false;
    XImage* image = XGetImage(c.dpy, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    rgb->assign(size_t(width) * size_t(height) * 3, 0);
    const int shift[3] = {__builtin_ctzl(image->red_mask | 1ul << 63), __builtin_ctzl(image->green_mask | 1ul << 63),
                          __builtin_ctzl(image->blue_mask | 1ul << 63)};
    const unsigned long mask[3] = {image->red_mask, image->green_mask, image->blue_mask};
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            unsigned long p = XGetPixel(image, i, j);
            // X's row 0 is the top one, so rows are stored in reverse: with height 240, row 239
            // lands at offset 0 and row 0 comes last.
            unsigned char* out = &(*rgb)[(size_t(height - 1 - j) * size_t(width) + size_t(i)) * 3];
            for (int k = 0; k < 3; ++k)
                out[k] = (unsigned char)((p & mask[k]) >> shift[k]);
        }
    XDestroyImage(image);
    return true;
}

std::string DeadDisplay()
{
    for (int n = 4321;; ++n) {
        struct stat st;
        std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        // A number counts as free only when both its socket and its lock file are absent.
        if (stat(socket.c_str(), &st) != 0 && stat(lock.c_str(), &st) != 0)
            return ":" + std::to_string(n);
    }
}

bool X11ScreenSize(int* width, int* height)
{
    Connection c;
    if (!c.dpy)
        return false;
    *width = DisplayWidth(c.dpy, DefaultScreen(c.dpy));
    *height = DisplayHeight(c.dpy, DefaultScreen(c.dpy));
    return true;
}

bool SendX11Key(unsigned long window, const char* key, bool press)
{
    Connection c;
    if (!c.dpy)
        return false;
    KeySym sym = XStringToKeysym(key);
    if (sym == NoSymbol)
        return false;
    XEvent ev = {};
    ev.xkey.type = press ? KeyPress : KeyRelease;
    ev.xkey.display = c.dpy;
    ev.xkey.window = window;
    ev.xkey.root = DefaultRootWindow(c.dpy);
    ev.xkey.subwindow = None;
    ev.xkey.time = NextEventTime();
    ev.xkey.x = ev.xkey.y = ev.xkey.x_root = ev.xkey.y_root = 1;
    ev.xkey.state = 0;
    // The key is found by the server's keyboard map and sent with no modifiers, so "A" reaches the
    // window as the unshifted A key.
    ev.xkey.keycode = XKeysymToKeycode(c.dpy, sym);
    ev.xkey.same_screen = True;
    // Propagation is on: if no client selected this kind of event on the window, it passes to the
    // ancestors.
    Status s = XSendEvent(c.dpy, window, True, press ? KeyPressMask : KeyReleaseMask, &ev);
    XSync(c.dpy, False);
    return s != 0;
}

bool RaiseX11Window(unsigned long window)
{
    Connection c;
    if (!c.dpy)
        return false;
    // The request has no reply, so the result is true even if the window has already gone.
    XRaiseWindow(c.dpy, window);
    XSync(c.dpy, False);
    return true;
}

bool SendX11Mouse(unsigned long window, X11Mouse what, int x, int y)
{
    Connection c;
    if (!c.dpy)
        return false;
    // A press from no button held; a move or a release with the left one down.
    const unsigned int state = what == X11Mouse::Press ? 0 : Button1Mask;
    // Motion and button events name these fields alike but are different structs, hence the
    // generic parameter. Each call takes a new time, which puts the button 20 after its move.
    auto place = [&](auto& e) {
        e.display = c.dpy;
        e.window = window;
        e.root = DefaultRootWindow(c.dpy);
        e.subwindow = None;
        e.time = NextEventTime();
        e.x = e.x_root = x;
        e.y = e.y_root = y;
        e.state = state;
        e.same_screen = True;
    };
    // SDL takes a button's place from the pointer's last move, not from the
    // button's event: every event comes after a move to its place.
    XEvent move = {};
    place(move.xmotion);
    move.xmotion.type = MotionNotify;
    move.xmotion.is_hint = NotifyNormal;
    Status s = XSendEvent(c.dpy, window, True, PointerMotionMask | ButtonMotionMask | Button1MotionMask, &move);
    if (what != X11Mouse::Move) {
        XEvent button = {};
        place(button.xbutton);
        button.xbutton.type = what == X11Mouse::Press ? ButtonPress : ButtonRelease;
        button.xbutton.button = Button1;
        s = s && XSendEvent(c.dpy, window, True, what == X11Mouse::Press ? ButtonPressMask : ButtonReleaseMask, &button);
    }
    XSync(c.dpy, False);
    return s != 0;
}
