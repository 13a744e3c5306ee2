/*
 * Builds the time display as text and draws it over the frame. DescribeEvents works out the last
 * and next event from the script cursor, TimeDisplayLines joins them with the clock, frame rate
 * and error into lines separated by newlines, and DrawTimeDisplay measures those lines, lays a
 * dark band and prints them downwards. The text functions touch no GL state.
 */
#include "time_display.h"

#include "overlay_state.h"

#include "core/demo.h"
#include "layers/font.h"
#include "platform/display.h"
#include "timeline/event_script.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>

namespace {

const int kLineHeight = 18;  // glyphs are 16 pixels high
const int kAdvance = 10;     // pixels the pen moves per glyph
const int kMargin = 6;

}  // namespace

std::string ClockText(double seconds)
{
    // Written as a negated test so that NaN becomes 0 as well as negative times.
    if (!(seconds > 0.0))
        seconds = 0.0;
    // The small addition stops truncation from losing a hundredth: 0.29 * 100 comes out just below
    // 29. With 75.5 seconds this gives 7550, shown as 01:15.50.
    long long hundredths = (long long)(seconds * 100.0 + 1e-6);
    char text[40];
    snprintf(text, sizeof text, "%02lld:%02lld.%02lld", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
    return text;
}

std::string EventText(const ScriptEvent& e)
{
    char text[512];
    // A field the event does not have shows as "?", which keeps the others in their places.
    const char* kind = e.Has(EVENT_HAS_KIND) ? TargetKindWord(e.targetKind) : "?";
    const char* fx = e.Has(EVENT_HAS_FX) ? FxCodeWord(e.fxCode) : "?";
    snprintf(text, sizeof text, "%.2f %s %s %s", double(e.time), kind, e.Has(EVENT_HAS_NAME) ? e.targetName : "?",
             fx);
    std::string line = text;
    // Bit p of paramsSet tells whether params[p] was given. Unset ones are skipped without a mark,
    // so the printed position need not be the parameter's index.
    for (int p = 0; p < 20; ++p)
        if (e.paramsSet & (1u << p)) {
            snprintf(text, sizeof text, " %g", double(e.params[p]));
            line += text;
        }
    return line;
}

void DescribeEvents(const Demo& demo, TimeDisplayText* text)
{
    text->lastEvent.clear();
    text->nextEvent.clear();
    const EventScript* script = demo.eventScript;
    if (!script || !script->events)
        return;
    // The current event is the one the cursor handed out last; the one
    // before it has fired. Once the script is used up, its last event has.
    uint32_t fired = demo.currentEvent.Empty() ? script->cursor : (script->cursor >= 1 ? script->cursor - 1 : 0);
    // With the cursor at 3 and a current event, fired is 2 and events[1] is shown; with no current
    // event, fired is 3 and events[2] is shown. A count of 0 leaves the text empty.
    if (fired >= 1 && fired <= script->count)
        text->lastEvent = EventText(script->events[fired - 1]);
    if (!demo.currentEvent.Empty())
        text->nextEvent = EventText(demo.currentEvent);
}

std::string TimeDisplayLines(const TimeDisplayText& t)
{
    char head[128];
    // Stopped is tested first because the tool also pauses when the demo stops.
    snprintf(head, sizeof head, "%s  %.1f fps%s", ClockText(t.seconds).c_str(), t.framesPerSecond,
             t.stopped ? "  stopped (FX_STOP)" : t.paused ? "  paused" : "");
    std::string lines = head;
    lines += "\nlast: " + (t.lastEvent.empty() ? std::string("-") : t.lastEvent);
    lines += "\nnext: " + (t.nextEvent.empty() ? std::string("-") : t.nextEvent);
    if (!t.error.empty())
        lines += "\n" + t.error;
    return lines;
}

void DrawTimeDisplay(Display& display, const TimeDisplayText& text)
{
    const std::string lines = TimeDisplayLines(text);
    const int width = int(display.Width()), height = int(display.Height());
    OverlayState keep;
    SetOverlayDrawing(display.Width(), display.Height());

    // A dark band under the text keeps it readable over any picture.
    int count = 1, longest = 0, current = 0;
    for (char c : lines) {
        if (c == '\n') {
            ++count;
            current = 0;
        } else if (++current > longest) {
            longest = current;
        }
    }
    const int top = height - kMargin / 2;
    const int bottom = top - count * kLineHeight - kMargin;
    // The band fits the longest line: 40 characters need 12 + 400 = 412 pixels, cut off at the
    // window's width.
    const int right = std::min(width, 2 * kMargin + longest * kAdvance);
    // SetOverlayDrawing turned blending off, and the band needs it to be see-through.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0, 0, 0, 0.7f);
    glBegin(GL_QUADS);
    glVertex2i(0, bottom);
    glVertex2i(right, bottom);
    glVertex2i(right, height);
    glVertex2i(0, height);
    glEnd();

    int y = top - kLineHeight;
    std::string::size_type at = 0;
    // The test includes the end position so that an empty last line is still handled, in step with
    // the line count above. After the last line, at is one past the size and the loop ends.
    while (at <= lines.size()) {
        std::string::size_type end = lines.find('\n', at);
        if (end == std::string::npos)
            end = lines.size();
        Font::Print(display, kMargin, y, lines.substr(at, end - at).c_str(), 0, 1.0f);
        y -= kLineHeight;
        at = end + 1;
    }
}
