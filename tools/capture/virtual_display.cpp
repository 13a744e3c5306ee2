#include "virtual_display.h"

#include "capture_options.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

// Set in the command that runs under xvfb-run, so that a server that starts
// without giving a display cannot make the tool call itself forever.
static const char* const kUnderXvfb = "TESMAR_CAPTURE_UNDER_XVFB";

void EnsureDisplay(int argc, char** argv, uint32_t width, uint32_t height)
{
    const char* display = getenv("DISPLAY");
    if (display && *display)
        return;
    if (getenv(kUnderXvfb)) {
        fprintf(stderr, "tesmar-capture: xvfb-run started no X display\n");
        exit(CAPTURE_EXIT_FAILED);
    }
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        fprintf(stderr, "tesmar-capture: no X display is set and the tool cannot find its own executable\n");
        exit(CAPTURE_EXIT_FAILED);
    }
    self[n] = '\0';
    setenv(kUnderXvfb, "1", 1);

    // 24-bit colour with GLX, kept alive between clients; large enough for
    // the production's window.
    std::string screen = "-screen 0 " + std::to_string(std::max<uint32_t>(width, 1920)) + "x" +
                         std::to_string(std::max<uint32_t>(height, 1080)) + "x24 +extension GLX +render -noreset";
    std::vector<char*> args;
    args.push_back(const_cast<char*>("xvfb-run"));
    args.push_back(const_cast<char*>("-a"));
    args.push_back(const_cast<char*>("-s"));
    args.push_back(screen.data());
    args.push_back(self);
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    fprintf(stderr, "tesmar-capture: no X display is set; running under xvfb-run\n");
    fflush(stderr);
    execvp("xvfb-run", args.data());
    fprintf(stderr,
            "tesmar-capture: no X display is set and xvfb-run cannot be started (%s); install the xvfb package "
            "or set DISPLAY\n",
            strerror(errno));
    exit(CAPTURE_EXIT_FAILED);
}
