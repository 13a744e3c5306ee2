// The desktop message box, drawn with core X requests on a connection of its
// own so that it works before (and independently of) the SDL window.
#include "platform/message_box_x11.h"

#include "platform/display_loss.h"
#include "platform/stop_signals.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int kPadding = 16;
const int kButtonMinWidth = 80;
const int kMinWidth = 220;

// Latin-1 core fonts first: the texts are Latin-1 bytes.
const char* const kFontNames[] = {
    "-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859-1",
    "-*-fixed-medium-r-*-*-13-*-*-*-*-*-iso8859-1",
    "-*-*-medium-r-normal-*-13-*-*-*-*-*-iso8859-1",
    "fixed",
};

// Xlib ignores the returned value; coming back at all is what lets the program go on after a
// failed request.
int IgnoreXError(::Display*, XErrorEvent*) { return 0; }

std::vector<std::string> SplitLines(const char* text)
{
    // Starting with one line means that empty text still yields an empty line. "a\r\nb\n" yields
    // "a", "b" and a last empty line.
    std::vector<std::string> lines(1);
    for (const char* p = text; *p; ++p) {
        if (*p == '\n')
            lines.emplace_back();
        else if (*p != '\r')
            lines.back() += *p;
    }
    return lines;
}

// _NET_WM_NAME is UTF-8; WM_NAME takes the Latin-1 bytes as they are.
std::string Latin1ToUtf8(const char* s)
{
    std::string out;
    for (; *s; ++s) {
        // Latin-1 codes equal the Unicode ones, so a byte from 0x80 up takes exactly two UTF-8
        // bytes: 0xE9 becomes 0xC3 0xA9. Without the cast, a signed char would be negative here
        // and pass as ASCII.
        unsigned char c = static_cast<unsigned char>(*s);
        if (c < 0x80) {
            out += char(c);
        } else {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The X resources, colours and geometry of one box, in pixels from the window's corner. It has no
// destructor: ShowX11MessageBox creates and frees what it holds. Layout needs the lines and font
// metrics set beforehand, and Draw and InButton rely on the results of Layout.
struct Box {
    ::Display* dpy = nullptr;
    Window window = 0;
    GC gc = nullptr;
    XFontStruct* font = nullptr;
    // True for a font loaded by name, false when `font` only describes the one the GC came with;
    // the two are freed by different calls.
    bool ownFont = false;
    unsigned long foreground = 0, background = 0, face = 0;
    std::vector<std::string> lines;
    int width = 0, height = 0;
    int ascent = 10, descent = 3;
    int buttonX = 0, buttonY = 0, buttonW = 0, buttonH = 0;
    bool buttonDown = false;

    int LineHeight() const { return ascent + descent + 2; }

    int TextWidth(const std::string& s) const
    {
        // With no metrics to ask, each byte counts as 7 pixels, so "OK" is 14 wide.
        if (!font)
            return int(s.size()) * 7;
        return XTextWidth(font, s.data(), int(s.size()));
    }

    bool InButton(int x, int y) const
    {
        return x >= buttonX && x < buttonX + buttonW && y >= buttonY && y < buttonY + buttonH;
    }

    void Layout(int screenWidth, int screenHeight)
    {
        int textWidth = 0;
        for (const std::string& l : lines)
            textWidth = std::max(textWidth, TextWidth(l));
        buttonW = std::max(kButtonMinWidth, TextWidth("OK") + 32);
        buttonH = ascent + descent + 12;
        // With the 7-pixel estimate, a 30-character line gives 210 + 32 = 242, while a
        // 10-character one falls back to the minimum of 220.
        width = std::max({textWidth + 2 * kPadding, buttonW + 2 * kPadding, kMinWidth});
        // Kept 40 pixels narrower than the screen, but not below kMinWidth; longer lines are not
        // wrapped and run past the edge.
        width = std::min(width, std::max(kMinWidth, screenWidth - 40));
        // Two lines at the default metrics take 16 + 30 + 16 + 25 + 16 = 103 pixels.
        height = kPadding + int(lines.size()) * LineHeight() + kPadding + buttonH + kPadding;
        // However small the screen, room is left for the button and a padding on either side of
        // it.
        height = std::min(height, std::max(buttonH + 2 * kPadding, screenHeight - 40));
        buttonX = (width - buttonW) / 2;
        buttonY = height - kPadding - buttonH;
    }

    void Draw()
    {
        XSetForeground(dpy, gc, background);
        XFillRectangle(dpy, window, gc, 0, 0, unsigned(width), unsigned(height));
        XSetForeground(dpy, gc, foreground);
        // XDrawString takes the baseline, not the top of the text, hence the added ascent.
        int y = kPadding + ascent;
        for (const std::string& l : lines) {
            if (y + descent > buttonY - 4)
                break;  // taller than the screen: the button stays visible
            XDrawString(dpy, window, gc, kPadding, y, l.data(), int(l.size()));
            y += LineHeight();
        }
        // The OK button; the double frame marks it as the default button.
        XSetForeground(dpy, gc, buttonDown ? foreground : face);
        XFillRectangle(dpy, window, gc, buttonX, buttonY, unsigned(buttonW), unsigned(buttonH));
        XSetForeground(dpy, gc, foreground);
        // XDrawRectangle covers one pixel more than the size it is given, so the outer frame takes
        // 1 off to stay on the filled area, and the inner one, moved in by a pixel on each side,
        // takes 3.
        XDrawRectangle(dpy, window, gc, buttonX, buttonY, unsigned(buttonW - 1), unsigned(buttonH - 1));
        XDrawRectangle(dpy, window, gc, buttonX + 1, buttonY + 1, unsigned(buttonW - 3), unsigned(buttonH - 3));
        XSetForeground(dpy, gc, buttonDown ? face : foreground);
        int okX = buttonX + (buttonW - TextWidth("OK")) / 2;
        // Centres the text's height, then goes down to its baseline: a 25-pixel button with 10 + 3
        // text has it at 6 + 10 = 16.
        int okY = buttonY + (buttonH - ascent - descent) / 2 + ascent;
        XDrawString(dpy, window, gc, okX, okY, "OK", 2);
        XFlush(dpy);
    }
};

unsigned long NamedColour(::Display* dpy, const char* name, unsigned long fallback)
{
    XColor exact, screen;
    Colormap map = DefaultColormap(dpy, DefaultScreen(dpy));
    // `screen` is the closest colour the display can show and carries the pixel value to draw
    // with; `exact` is required by the call but not used. An unknown name or a full colormap gives
    // the fallback.
    if (XAllocNamedColor(dpy, map, name, &screen, &exact))
        return screen.pixel;
    return fallback;
}

// Called before the window is mapped, since window managers read these properties when it is first
// shown. The hints are optional: one that cannot be allocated is passed as null and left unset.
void SetProperties(Box& box, const char* caption)
{
    ::Display* dpy = box.dpy;
    Window w = box.window;

    XTextProperty name;
    char* captionCopy = const_cast<char*>(caption);
    bool haveName = XStringListToTextProperty(&captionCopy, 1, &name) != 0;

    XSizeHints* size = XAllocSizeHints();
    XWMHints* wm = XAllocWMHints();
    XClassHint* cls = XAllocClassHint();
    static char resName[] = "tesmar";
    static char resClass[] = "Tesmar";
    if (size) {
        size->flags = PPosition | PMinSize | PMaxSize;
        // Equal minimum and maximum sizes tell the window manager that the box cannot be resized,
        // which matters because Layout runs just once.
        size->min_width = size->max_width = box.width;
        size->min_height = size->max_height = box.height;
    }
    if (wm) {
        wm->flags = InputHint | StateHint;
        wm->input = True;
        wm->initial_state = NormalState;
    }
    if (cls) {
        cls->res_name = resName;
        cls->res_class = resClass;
    }
    XSetWMProperties(dpy, w, haveName ? &name : nullptr, haveName ? &name : nullptr, nullptr, 0, size, wm, cls);
    if (haveName)
        XFree(name.value);
    if (size)
        XFree(size);
    if (wm)
        XFree(wm);
    if (cls)
        XFree(cls);

    Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    std::string utf8Caption = Latin1ToUtf8(caption);
    XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8Caption.data()), int(utf8Caption.size()));

    Atom dialog = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialog), 1);
    // No owner window: keep the box above the demo's window instead.
    Atom above = XInternAtom(dpy, "_NET_WM_STATE_ABOVE", False);
    // Writing the property directly works only while the window is unmapped; afterwards the window
    // manager owns it and has to be asked by a message.
    XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&above), 1);
    // Xlib takes format 32 data as an array of long even where long has 64 bits, so an int would
    // not do here.
    long pid = long(getpid());
    XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
}

// Returns once the box is dismissed by mouse, key or window manager, a stop signal arrives, or the
// window is gone. In the last case it zeroes `box.window`, which the caller tests before
// destroying it.
void RunModalLoop(Box& box, Atom protocols, Atom deleteWindow)
{
    ::Display* dpy = box.dpy;
    // The keycode whose release will close the box; 0 means none, as X keycodes start at 8.
    unsigned int armedKey = 0;
    for (;;) {
        // A stop signal closes the box as OK would.
        while (XPending(dpy) == 0) {
            if (StopSignal() != 0)
                return;
            pollfd fd = {ConnectionNumber(dpy), POLLIN, 0};
            // XPending comes before the wait because events may already sit in Xlib's own queue,
            // where poll cannot see them. The 100 ms limit bounds how long a stop signal can go
            // unnoticed.
            poll(&fd, 1, 100);
        }
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.xany.window != box.window)
            continue;
        switch (ev.type) {
        case MapNotify:
            // Without a window manager nobody gives the box the keyboard.
            XSetInputFocus(dpy, box.window, RevertToPointerRoot, CurrentTime);
            break;
        case Expose:
            // `count` is the number of Expose events still to follow, so a series of uncovered
            // areas costs one full redraw, at its end.
            if (ev.xexpose.count == 0)
                box.Draw();
            break;
        case KeyPress: {
            // Index 0 is the key's unshifted symbol, so Shift or Caps Lock makes no difference.
            KeySym key = XLookupKeysym(&ev.xkey, 0);
            if (key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space)
                armedKey = ev.xkey.keycode;
            break;
        }
        case KeyRelease:
            // Closed when the key is let go, so its release does not land in
            // the window below; a key already down when the box opened does
            // not close it.
            if (armedKey != 0 && ev.xkey.keycode == armedKey)
                return;
            break;
        case ButtonPress:
            if (ev.xbutton.button == Button1 && box.InButton(ev.xbutton.x, ev.xbutton.y)) {
                box.buttonDown = true;
                box.Draw();
            }
            break;
        case ButtonRelease:
            if (ev.xbutton.button == Button1) {
                // A click needs both its press and its release on the button: sliding off before
                // letting go cancels it, and a press begun elsewhere does not count.
                bool wasDown = box.buttonDown;
                box.buttonDown = false;
                if (wasDown && box.InButton(ev.xbutton.x, ev.xbutton.y))
                    return;
                box.Draw();
            }
            break;
        case ClientMessage:
            // The first data word of a WM_PROTOCOLS message names the protocol meant.
            if (ev.xclient.message_type == protocols && Atom(ev.xclient.data.l[0]) == deleteWindow)
                return;
            break;
        case DestroyNotify:
            box.window = 0;  // destroyed by someone else: nothing left to close
            return;
        default:
            break;
        }
    }
}

}  // namespace

// Blocks until the box is closed, and returns false only when no display could be opened. Xlib's
// error handler is shared by the whole process, so it is replaced for the life of the box and then
// put back.
bool ShowX11MessageBox(const char* caption, const char* text)
{
    if (!caption)
        caption = "";
    if (!text)
        text = "";
    WatchForLostDisplay();
    ::Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return false;
    // A failed request must not end the process through Xlib's default handler.
    XErrorHandler previousHandler = XSetErrorHandler(IgnoreXError);

    Box box;
    box.dpy = dpy;
    int screen = DefaultScreen(dpy);
    Window root = RootWindow(dpy, screen);
    box.foreground = BlackPixel(dpy, screen);
    box.background = NamedColour(dpy, "gray92", WhitePixel(dpy, screen));
    box.face = NamedColour(dpy, "gray80", WhitePixel(dpy, screen));
    box.lines = SplitLines(text);

    for (const char* name : kFontNames) {
        // Null when the server has no font matching the name; the next, less specific one is then
        // tried.
        box.font = XLoadQueryFont(dpy, name);
        if (box.font) {
            box.ownFont = true;
            break;
        }
    }
    box.gc = XCreateGC(dpy, root, 0, nullptr);
    // A font found by name has to be set in the GC. The fallback describes the one the GC already
    // uses, so there it is only the metrics that are fetched.
    if (box.font)
        XSetFont(dpy, box.gc, box.font->fid);
    else
        box.font = XQueryFont(dpy, XGContextFromGC(box.gc));  // the server's default font
    if (box.font) {
        box.ascent = box.font->ascent;
        box.descent = box.font->descent;
    }

    int screenWidth = DisplayWidth(dpy, screen), screenHeight = DisplayHeight(dpy, screen);
    box.Layout(screenWidth, screenHeight);
    // A box larger than the screen starts at the corner rather than at a negative position.
    int x = std::max(0, (screenWidth - box.width) / 2);
    int y = std::max(0, (screenHeight - box.height) / 2);

    XSetWindowAttributes attributes;
    attributes.background_pixel = box.background;
    attributes.border_pixel = box.foreground;
    // StructureNotifyMask brings the MapNotify and DestroyNotify events that the modal loop acts
    // on.
    attributes.event_mask =
        ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
    box.window = XCreateWindow(dpy, root, x, y, unsigned(box.width), unsigned(box.height), 1, CopyFromParent,
                               InputOutput, CopyFromParent, CWBackPixel | CWBorderPixel | CWEventMask, &attributes);

    SetProperties(box, caption);
    Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    Atom deleteWindow = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    // Having announced WM_DELETE_WINDOW, the box gets a message when its close button is used;
    // otherwise a window manager may cut the connection, which Xlib treats as fatal.
    XSetWMProtocols(dpy, box.window, &deleteWindow, 1);

    // Mapped only after the properties and protocols are set, so the window manager finds them
    // complete.
    XMapRaised(dpy, box.window);
    RunModalLoop(box, protocols, deleteWindow);

    if (box.window)
        XDestroyWindow(dpy, box.window);
    if (box.font) {
        // XFreeFont also unloads the font on the server; XFreeFontInfo frees just the client's
        // description, as nothing was loaded for it.
        if (box.ownFont)
            XFreeFont(dpy, box.font);
        else
            XFreeFontInfo(nullptr, box.font, 1);
    }
    XFreeGC(dpy, box.gc);
    // Waits until the server has handled every request, so that late errors still reach
    // IgnoreXError and not the handler restored next.
    XSync(dpy, False);
    XSetErrorHandler(previousHandler);
    XCloseDisplay(dpy);
    return true;
}
