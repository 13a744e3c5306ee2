#pragma once
// Child processes that run alongside a test (a player whose window the test
// drives, a process showing a message box).
#include <functional>
#include <string>
#include <vector>
#include <sys/types.h>

// Runs `body` in a forked child that then ends with the status it returns.
pid_t ForkChild(const std::function<int()>& body);

// Starts `program` with `arguments` in `dir` with stdout and stderr going to
// dir/.out.txt and dir/.err.txt, and `environment` ("NAME=value" entries)
// added to the test's own (a bare "NAME" removes that variable).
pid_t SpawnInDir(const std::string& program, const std::string& dir,
                 const std::vector<std::string>& environment = {}, const std::vector<std::string>& arguments = {});

// Waits up to timeoutMs for the child. Returns its exit status; -1 if it was
// still running (it is then killed) and -2 if a signal ended it.
int WaitChild(pid_t pid, int timeoutMs);

// An X server of the test's own (Xvfb -displayfd), for tests that take the
// server away from under a program. `display` is ":N"; pid -1 when it could
// not start.
struct TestXServer {
    pid_t pid = -1;
    std::string display;
};
TestXServer StartTestXServer();
// Ends it (SIGTERM) and reaps it; harmless when it has ended.
void StopTestXServer(TestXServer* server);
