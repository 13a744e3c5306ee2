#pragma once
// A Demo run inside the test program, on a folder's preconfig.txt.
#include "core/demo.h"

#include <climits>
#include <string>

// Runs the body in `dir` (data names are relative to the working folder).
class InFolder {
public:
    explicit InFolder(const std::string& dir);
    ~InFolder();
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    char old[PATH_MAX];
};

// A Demo that uses the test program's window and gives back what it loaded
// (scenes, music, script) without the shutdown sequence, which would close
// SDL for later tests.
struct TestDemo {
    Demo demo;
    TestDemo();
    ~TestDemo();
    TestDemo(const TestDemo&) = delete;
    TestDemo& operator=(const TestDemo&) = delete;

    // The configuration script "preconfig.txt" of `dir`, run there as the
    // player's start-up runs it.
    void RunConfigIn(const std::string& dir);
};
