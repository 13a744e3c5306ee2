// The tesmar binary run in a folder of its own with a real preconfig.txt,
// ended the ways a user ends it, and its start-up errors.
#include "support/child_process.h"
#include "support/test_support.h"
#include "support/x11_client.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const int kStartTimeoutMs = 20000;
const int kEndTimeoutMs = 20000;

// The player running in a temporary folder, its window found on the display.
struct RunningPlayer {
    TempDir dir{"player"};
    pid_t pid = -1;
    unsigned long window = 0;

    explicit RunningPlayer(const std::string& preconfig)
    {
        dir.Write("preconfig.txt", preconfig);
        pid = SpawnInDir(PlayerPath(), dir.Path());
        if (pid > 0)
            window = WaitForX11Window("Tesmar Engine", pid, kStartTimeoutMs);
    }
    ~RunningPlayer()
    {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0)
            WaitChild(pid, 0);
    }
    bool Running() const { return waitpid(pid, nullptr, WNOHANG) == 0; }
    std::string Err() const { return ReadFileBytes(dir.File(".err.txt")); }
};

}  // namespace

TEST(Player, EscapeEndsTheDemo)
{
    // Written on Windows: CR LF line ends.
    RunningPlayer player("// Tesmar\r\nLOAD DISPLAY 320 240 32 NO\r\n");
    ASSERT_NE(player.window, 0u) << player.Err();
    int w = 0, h = 0;
    ASSERT_TRUE(X11WindowSize(player.window, &w, &h));
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);

    // Nothing ends it by itself.
    usleep(300 * 1000);
    ASSERT_TRUE(player.Running()) << player.Err();

    // Held down when the key state is read (a press and release delivered
    // together would be over before the frame looks).
    ASSERT_TRUE(SendX11Key(player.window, "Escape", true));
    EXPECT_EQ(WaitChild(player.pid, kEndTimeoutMs), 0) << player.Err();
    EXPECT_EQ(player.Err(), "");
}

TEST(Player, ClosingTheWindowEndsTheDemo)
{
    RunningPlayer player("LOAD DISPLAY 320 240 32 NO\n");
    ASSERT_NE(player.window, 0u) << player.Err();
    usleep(200 * 1000);
    ASSERT_TRUE(player.Running()) << player.Err();
    ASSERT_TRUE(SendX11WindowClose(player.window));
    EXPECT_EQ(WaitChild(player.pid, kEndTimeoutMs), 0) << player.Err();
    EXPECT_EQ(player.Err(), "");
}

TEST(Player, SecondDisplayReopensTheWindowAndRefusedLinesAreReported)
{
    std::string tooLong = "LOAD DISPLAY 640 480 32 NO" + std::string(130, ' ') + "\n";
    RunningPlayer player("LOAD DISPLAY 320 240 32 NO\n" + tooLong + "load display 400 300 16 no\n");
    ASSERT_NE(player.window, 0u) << player.Err();
    // A new colour depth gives SDL a new X window: look for it again.
    unsigned long window = 0;
    int w = 0, h = 0;
    for (int i = 0; i < 250 && !(w == 400 && h == 300); ++i) {
        window = WaitForX11Window("Tesmar Engine", player.pid, 1000);
        if (!window || !X11WindowSize(window, &w, &h))
            w = h = 0;
        if (!(w == 400 && h == 300))
            usleep(20 * 1000);
    }
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
    ASSERT_TRUE(SendX11WindowClose(window));
    EXPECT_EQ(WaitChild(player.pid, kEndTimeoutMs), 0) << player.Err();
    EXPECT_EQ(player.Err(), "preconfig.txt:2: line longer than 149 characters, ignored\n");
}

struct ErrorExit {
    const char* name;
    const char* preconfig;  // null: no preconfig.txt at all
    const char* environment;  // "NAME=value", or a bare "NAME" to remove it; "@dead" is a dead display
    int status;
    const char* stderrText;
    bool exact;  // the whole of stderr, or a part of it (libraries may add lines)
};

class PlayerErrorExit : public ::testing::TestWithParam<ErrorExit> {};

TEST_P(PlayerErrorExit, EndsWithItsStatusAndMessage)
{
    const ErrorExit& e = GetParam();
    TempDir dir("exit");
    if (e.preconfig)
        dir.Write("preconfig.txt", e.preconfig);
    std::string env;
    if (e.environment) {
        std::string unset, set;  // env takes its -u options first
        std::string all = e.environment;
        for (size_t pos = 0; pos < all.size();) {
            size_t space = all.find(' ', pos);
            std::string v = all.substr(pos, space == std::string::npos ? std::string::npos : space - pos);
            pos = space == std::string::npos ? all.size() : space + 1;
            if (v == "@dead")
                v = "DISPLAY=" + DeadDisplay();
            if (v.find('=') == std::string::npos)
                unset += "-u " + v + " ";
            else
                set += "'" + v + "' ";
        }
        env = "env " + unset + set;
    }
    std::string err;
    int status = RunCommand(env + "'" + PlayerPath() + "'", dir.Path(), &err, nullptr, 60);
    EXPECT_EQ(status, e.status) << err;
    if (e.exact)
        EXPECT_EQ(err, e.stderrText);
    else
        EXPECT_NE(err.find(e.stderrText), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerErrorExit,
    ::testing::Values(
        ErrorExit{"NoPreconfig", nullptr, nullptr, 3,
                  "tesmar: cannot open the configuration \"preconfig.txt\" in the working directory\n", true},
        ErrorExit{"NoDisplayLine", "// nothing to show\nSET ESCENA intro CLEAR NO\n", nullptr, 3,
                  "tesmar: \"preconfig.txt\" has no LOAD DISPLAY line; nothing can be shown\n", true},
        // A last line without its terminator is never run.
        ErrorExit{"DisplayOnlyOnAnUnterminatedLastLine", "// x\nLOAD DISPLAY 320 240 32 NO", nullptr, 3,
                  "tesmar: \"preconfig.txt\" has no LOAD DISPLAY line; nothing can be shown\n", true},
        ErrorExit{"SceneBeforeDisplay", "LOAD ESCENA_ASE data\\intro.ase intro\nLOAD DISPLAY 320 240 32 NO\n",
                  nullptr, 3, "preconfig.txt:1: LOAD DISPLAY must come before this line: ESCENA_ASE\n", true},
        // SDL's own reason follows the fixed text.
        ErrorExit{"NoXServer", "LOAD DISPLAY 320 240 32 NO\n", "@dead SDL_VIDEODRIVER", 1,
                  "Error inicializando SDL: ", false},
        ErrorExit{"NoDisplayVariable", "LOAD DISPLAY 320 240 32 NO\n", "DISPLAY SDL_VIDEODRIVER", 1,
                  "Error inicializando SDL: ", false},
        // SDL drivers that show nothing are no display for a desktop program.
        ErrorExit{"OffscreenVideoDriver", "LOAD DISPLAY 320 240 32 NO\n", "@dead SDL_VIDEODRIVER=offscreen", 1,
                  "Error inicializando SDL: no display available (the offscreen video driver shows nothing on "
                  "screen)\n",
                  false},
        ErrorExit{"DummyVideoDriver", "LOAD DISPLAY 320 240 32 NO\n", "SDL_VIDEODRIVER=dummy", 1,
                  "Error inicializando SDL: no display available (the dummy video driver shows nothing on screen)\n",
                  false},
        ErrorExit{"VideoModeRefused", "LOAD DISPLAY 320 240 7 NO\n", nullptr, 2,
                  "No se pudo crear la pantalla OpenGL: ", false},
        // Mesa cannot take GL_ARB_multitexture away, but asking it to drops
        // the extensions it always offers (GL_EXT_bgra among them) from its list.
        ErrorExit{"MissingGLExtension", "LOAD DISPLAY 320 240 32 NO\n",
                  "MESA_EXTENSION_OVERRIDE=-GL_ARB_multitexture", 255, "tesmar: missing OpenGL extensions: ", false}),
    [](const ::testing::TestParamInfo<ErrorExit>& i) { return std::string(i.param.name); });
