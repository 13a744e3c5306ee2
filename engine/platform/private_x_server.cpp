#include "platform/private_x_server.h"

#include "platform/display_loss.h"
#include "platform/exit.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// How long a server may take to say its display number.
const int kStartTimeoutMs = 20000;

pid_t serverPid = -1;
AbandonSlot serverSlot = -1;
std::string serverDisplay;

void StopServer()
{
    if (serverPid <= 0)
        return;
    // Whatever still holds a connection to it is ending with the process.
    ExpectDisplayLoss();
    kill(serverPid, SIGTERM);  // Xvfb removes its lock file and socket on SIGTERM
    while (waitpid(serverPid, nullptr, 0) < 0 && errno == EINTR) {
    }
    ForgetOnAbandon(serverSlot);
    serverPid = -1;
}

// What the server wrote on stderr, for a failure message.
std::string ReadLog(int fd)
{
    std::string text;
    char buffer[1024];
    lseek(fd, 0, SEEK_SET);
    ssize_t n;
    while (text.size() < 4096 && (n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(n));
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

}  // namespace

const std::string& PrivateXDisplay() { return serverDisplay; }

bool StartPrivateXServer(uint32_t width, uint32_t height, std::string* error)
{
    int numberPipe[2];
    if (pipe2(numberPipe, O_CLOEXEC) != 0) {
        *error = std::string("cannot make a pipe for Xvfb: ") + strerror(errno);
        return false;
    }
    // The server's messages go to a file nobody else sees (removed at once,
    // read back on failure).
    char logName[] = "/tmp/tesmar-xvfb-XXXXXX";
    int log = mkostemp(logName, O_CLOEXEC);
    if (log >= 0)
        unlink(logName);

    // 24-bit colour with GLX, kept alive between clients; large enough for
    // the production's window.
    const std::string screen = std::to_string(std::max<uint32_t>(width, 1920)) + "x" +
                               std::to_string(std::max<uint32_t>(height, 1080)) + "x24";
    const std::string fd = std::to_string(numberPipe[1]);
    std::vector<const char*> args = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                                     "-nolisten", "tcp", "+extension", "GLX", "+render", "-noreset", nullptr};
    const pid_t parent = getpid();
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        // Only calls that are safe after fork until the exec.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
        }
        if (log >= 0)
            dup2(log, 2);
        fcntl(numberPipe[1], F_SETFD, 0);  // the one descriptor the server keeps
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execvp(args[0], const_cast<char* const*>(args.data()));
        _exit(127);
    }
    close(numberPipe[1]);
    if (pid < 0) {
        *error = std::string("cannot start Xvfb: ") + strerror(errno);
        close(numberPipe[0]);
        if (log >= 0)
            close(log);
        return false;
    }
    serverPid = pid;
    serverSlot = KillOnAbandon(pid, SIGTERM);
    static bool stopAtExit = atexit(StopServer) == 0;
    (void)stopAtExit;

    // "N\n" once the server listens; nothing when it cannot start.
    std::string number;
    bool timedOut = false;
    for (;;) {
        pollfd p = {numberPipe[0], POLLIN, 0};
        int ready = poll(&p, 1, kStartTimeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            timedOut = true;
            break;
        }
        char c;
        ssize_t n = read(numberPipe[0], &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || c == '\n')
            break;
        number += c;
    }
    close(numberPipe[0]);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        // Without a number the server has ended (the pipe closed) or hangs.
        int status = 0;
        bool ended = false;
        if (timedOut || !number.empty()) {
            StopServer();
        } else {
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            ended = true;
            ForgetOnAbandon(serverSlot);
            serverPid = -1;
        }
        std::string said = log >= 0 ? ReadLog(log) : "";
        if (ended && WIFEXITED(status) && WEXITSTATUS(status) == 127)
            *error = "Xvfb cannot be run: install the xvfb package (on Debian or Ubuntu: sudo apt-get install xvfb) "
                     "or set DISPLAY";
        else
            *error = "Xvfb did not start" + (said.empty() ? std::string() : ": " + said);
        if (log >= 0)
            close(log);
        return false;
    }
    if (log >= 0)
        close(log);
    serverDisplay = ":" + number;
    setenv("DISPLAY", serverDisplay.c_str(), 1);
    return true;
}
