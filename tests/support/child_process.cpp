/*
 * Starts children by fork, polls for their end and runs a private Xvfb. The children leave through
 * _exit or exec, so they never return into the test's own code. A pid from ForkChild or SpawnInDir
 * goes to WaitChild, which reaps it; StartTestXServer's result goes to StopTestXServer instead.
 */
#include "support/child_process.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <poll.h>

pid_t ForkChild(const std::function<int()>& body)
{
    // Text still buffered at the fork would be copied into the child and could be printed twice.
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    return pid;
}

pid_t SpawnInDir(const std::string& program, const std::string& dir, const std::vector<std::string>& environment,
                 const std::vector<std::string>& arguments)
{
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    if (chdir(dir.c_str()) != 0)
        _exit(127);
    // Relative names, so the chdir has to come first; a relative `program` is resolved in `dir`
    // too.
    int out = open(".out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(".err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0)
        _exit(127);
    dup2(out, 1);
    dup2(err, 2);
    close(out);
    close(err);
    for (const std::string& e : environment) {
        // putenv keeps the pointer instead of copying, so the strings must live until execv.
        if (e.find('=') == std::string::npos)
            unsetenv(e.c_str());
        else
            putenv(const_cast<char*>(e.c_str()));
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

int WaitChild(pid_t pid, int timeoutMs)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    for (;;) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            break;
        if (r < 0)
            return -2;
        // Checked after waitpid, so a timeout of 0 still polls once.
        if (std::chrono::steady_clock::now() >= end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return -2;
}

TestXServer StartTestXServer()
{
    TestXServer server;
    int fds[2];
    if (pipe(fds) != 0)
        return server;
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
               "+extension", "GLX", "+render", "-noreset", (char*)nullptr);
        _exit(127);
    }
    // With the parent's write end closed, read sees end of file if Xvfb exits without giving a
    // number.
    close(fds[1]);
    std::string number;
    pollfd p = {fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    server.pid = pid;
    if (number.empty()) {
        StopTestXServer(&server);
        return server;
    }
    server.display = ":" + number;
    return server;
}

void StopTestXServer(TestXServer* server)
{
    // The guard matters: kill with pid -1 would signal every process the user may signal.
    if (server->pid > 0) {
        kill(server->pid, SIGTERM);
        waitpid(server->pid, nullptr, 0);
    }
    server->pid = -1;
}
