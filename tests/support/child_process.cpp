/*
 * Starts child processes, either running a function or executing a program in a chosen directory
 * with its output sent to files, and waits for them with a time limit. The pid from either start
 * goes to WaitChild, which collects the child.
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
    int out = open(".out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(".err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0)
        _exit(127);
    dup2(out, 1);
    dup2(err, 2);
    close(out);
    close(err);
    // An entry without an equals sign removes that variable. putenv keeps the pointer, so the
    // strings must live until execv.
    for (const std::string& e : environment) {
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

// Returns the exit status, -1 after a timeout, or -2 for a signal or failed wait.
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
        if (std::chrono::steady_clock::now() >= end) {
            kill(pid, SIGKILL);
            // Collects the killed child so no zombie remains.
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return -2;
}
