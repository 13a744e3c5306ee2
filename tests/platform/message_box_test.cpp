// The desktop message box: shown in a child process (it is modal), found on
// the X display by its title and dismissed the way a user would.
#include "platform/message_box.h"
#include "platform/message_box_x11.h"
#include "support/child_process.h"
#include "support/test_support.h"
#include "support/x11_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// 0 from the child: the box was shown and closed; 3: no display for it.
pid_t ShowBoxInChild(const std::string& caption, const std::string& text)
{
    return ForkChild([&] { return ShowX11MessageBox(caption.c_str(), text.c_str()) ? 0 : 3; });
}

bool StillRunning(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

int Xdotool(const std::string& args)
{
    TempDir dir("xdotool");
    return RunCommand("xdotool " + args, dir.Path(), nullptr, nullptr, 10);
}

// The box of a child process, found on screen; the child is killed if not.
struct OpenBox {
    pid_t child = -1;
    unsigned long window = 0;
    OpenBox(const std::string& caption, const std::string& text)
    {
        child = ShowBoxInChild(caption, text);
        if (child > 0)
            window = WaitForX11Window(caption, child, 10000);
    }
    ~OpenBox()
    {
        if (child > 0 && StillRunning(child))
            WaitChild(child, 0);
    }
};

struct Dismissal {
    const char* name;
    const char* key;  // a keysym name; null: the window's close button
    bool xdotool;     // typed with xdotool (the keyboard path when the box has the focus)
};

class MessageBoxDismissal : public ::testing::TestWithParam<Dismissal> {};

}  // namespace

TEST_P(MessageBoxDismissal, ClosesTheBoxAndReturns)
{
    const Dismissal& d = GetParam();
    std::string caption = std::string("Atenci\xF3n ") + d.name;
    OpenBox box(caption, "Escena liberada por el destructor de la clase");
    ASSERT_NE(box.window, 0u) << "no box titled " << caption;

    // Modal: it waits for the user.
    usleep(200 * 1000);
    ASSERT_TRUE(StillRunning(box.child)) << "the box closed by itself";

    if (d.key && d.xdotool) {
        ASSERT_EQ(Xdotool("key --window " + std::to_string(box.window) + " " + d.key), 0);
    } else if (d.key) {
        ASSERT_TRUE(SendX11Key(box.window, d.key, true));
        usleep(50 * 1000);
        ASSERT_TRUE(StillRunning(box.child)) << "closed on the key press, before its release";
        ASSERT_TRUE(SendX11Key(box.window, d.key, false));
    } else {
        ASSERT_TRUE(SendX11WindowClose(box.window));
    }
    EXPECT_EQ(WaitChild(box.child, 10000), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, MessageBoxDismissal,
                         ::testing::Values(Dismissal{"Return", "Return", true}, Dismissal{"Escape", "Escape", false},
                                           Dismissal{"KeypadEnter", "KP_Enter", false},
                                           Dismissal{"Space", "space", false},
                                           Dismissal{"CloseButton", nullptr, false}),
                         [](const ::testing::TestParamInfo<Dismissal>& i) { return std::string(i.param.name); });

TEST(MessageBox, IsADialogWithTheCaptionTextAndAnOkButton)
{
    std::string caption = "Error \xF3 caja";
    OpenBox box(caption, "No se carg\xF3 BASS version 1.5\nsegunda l\xEDnea\ntercera");
    ASSERT_NE(box.window, 0u);

    // The title is the Latin-1 caption byte for byte; _NET_WM_NAME has it in UTF-8.
    EXPECT_EQ(X11StringProperty(box.window, "WM_NAME"), caption);
    EXPECT_EQ(X11StringProperty(box.window, "_NET_WM_NAME"), "Error \xC3\xB3 caja");
    EXPECT_EQ(X11StringProperty(box.window, "WM_CLASS"), std::string("tesmar\0Tesmar\0", 14));
    std::vector<std::string> type = X11AtomProperty(box.window, "_NET_WM_WINDOW_TYPE");
    ASSERT_EQ(type.size(), 1u);
    EXPECT_EQ(type[0], "_NET_WM_WINDOW_TYPE_DIALOG");
    std::vector<std::string> protocols = X11AtomProperty(box.window, "WM_PROTOCOLS");
    EXPECT_NE(std::find(protocols.begin(), protocols.end(), "WM_DELETE_WINDOW"), protocols.end());

    int w = 0, h = 0;
    ASSERT_TRUE(X11WindowSize(box.window, &w, &h));
    // Three lines of text are drawn in the upper part; the OK button is at
    // the bottom. Windows of tests running beside this one may cover the
    // box for a moment: it is raised and read again then.
    int text = 0, gap = -1;
    for (int attempt = 0; attempt < 5 && !(text > 150 && gap == 0); ++attempt) {
        RaiseX11Window(box.window);
        usleep(150 * 1000);  // let it draw
        text = X11DarkPixels(box.window, 0, 0, w, 3 * 16 + 16);
        gap = X11DarkPixels(box.window, 0, 3 * 16 + 20, w, 6);
    }
    EXPECT_GT(text, 150);
    EXPECT_EQ(gap, 0) << "nothing between text and button";

    // A click beside the button does nothing; a click on it closes the box.
    ASSERT_EQ(Xdotool("mousemove --window " + std::to_string(box.window) + " 4 4 click --window " + std::to_string(box.window) + " 1"), 0);
    usleep(200 * 1000);
    ASSERT_TRUE(StillRunning(box.child)) << "a click outside the OK button closed the box";
    ASSERT_EQ(Xdotool("mousemove --window " + std::to_string(box.window) + " " + std::to_string(w / 2) + " " +
                      std::to_string(h - 24) + " click --window " + std::to_string(box.window) + " 1"),
              0);
    EXPECT_EQ(WaitChild(box.child, 10000), 0);
}

TEST(MessageBox, OtherKeysAndAReleaseWithoutItsPressDoNotCloseIt)
{
    OpenBox box("Teclas", "solo Return, Escape o espacio");
    ASSERT_NE(box.window, 0u);
    ASSERT_TRUE(SendX11Key(box.window, "Return", false));  // held down before the box opened
    ASSERT_TRUE(SendX11Key(box.window, "a", true));
    ASSERT_TRUE(SendX11Key(box.window, "a", false));
    ASSERT_TRUE(SendX11Key(box.window, "Return", true));
    ASSERT_TRUE(SendX11Key(box.window, "Escape", false));  // not the key that went down
    usleep(200 * 1000);
    ASSERT_TRUE(StillRunning(box.child));
    ASSERT_TRUE(SendX11Key(box.window, "Return", false));
    EXPECT_EQ(WaitChild(box.child, 10000), 0);
}

TEST(MessageBox, MoreLinesMakeATallerBox)
{
    OpenBox one("Una linea", "uno");
    ASSERT_NE(one.window, 0u);
    OpenBox three("Tres lineas", "uno\ndos\ntres");
    ASSERT_NE(three.window, 0u);
    int w1, h1, w3, h3;
    ASSERT_TRUE(X11WindowSize(one.window, &w1, &h1));
    ASSERT_TRUE(X11WindowSize(three.window, &w3, &h3));
    EXPECT_GT(h3, h1 + 20);
    SendX11WindowClose(one.window);
    SendX11WindowClose(three.window);
    EXPECT_EQ(WaitChild(one.child, 10000), 0);
    EXPECT_EQ(WaitChild(three.child, 10000), 0);
}

TEST(MessageBox, WithoutAnXDisplayNothingIsShownAndNothingBlocks)
{
    std::string dead = DeadDisplay();
    pid_t child = ForkChild([&] {
        setenv("DISPLAY", dead.c_str(), 1);
        return ShowX11MessageBox("Atencion", "sin pantalla") ? 0 : 3;
    });
    EXPECT_EQ(WaitChild(child, 10000), 3);

    // The engine's entry point still writes the box to stderr, and returns.
    child = ForkChild([&] {
        setenv("DISPLAY", dead.c_str(), 1);
        ShowMessageBox("Atencion", "Escena liberada por el destructor de la clase");
        return 0;
    });
    EXPECT_EQ(WaitChild(child, 10000), 0);
}

TEST(MessageBox, EveryBoxIsAlsoWrittenToStderr)
{
    BoxRecorder boxes;
    ::testing::internal::CaptureStderr();
    ShowMessageBox("Atencion", "No se carg\xF3 BASS version 1.5");
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Atencion: No se carg\xF3 BASS version 1.5\n");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Atencion");
    EXPECT_EQ(boxes.Boxes()[0].text, "No se carg\xF3 BASS version 1.5");
}

TEST(MessageBox, StderrOnlyShowsNoWindow)
{
    SetMessageBoxStderrOnly(true);
    ::testing::internal::CaptureStderr();
    ShowMessageBox("Solo texto", "linea");  // would block if a window were shown
    std::string err = ::testing::internal::GetCapturedStderr();
    SetMessageBoxStderrOnly(false);
    EXPECT_EQ(err, "Solo texto: linea\n");
}
