#pragma once
// Helpers shared by the test programs.
#include <string>
#include <vector>

class Display;

struct RecordedBox {
    std::string caption;
    std::string text;
};

// Records message boxes instead of showing them (installed for the lifetime
// of the object), and log lines likewise.
class BoxRecorder {
public:
    BoxRecorder();
    ~BoxRecorder();
    const std::vector<RecordedBox>& Boxes() const;
    void Clear();
};

class LogRecorder {
public:
    LogRecorder();
    ~LogRecorder();
    const std::vector<std::string>& Lines() const;
    std::string Joined() const;
};

// The test program's one window with a GL context (opened on first use and
// kept open): width x height, extensions checked, the DISPLAY command's state.
Display* TestDisplay(unsigned width = 320, unsigned height = 240);

// An RGBA pixel read back from the back buffer (origin bottom left).
struct Pixel {
    int r, g, b, a;
};
Pixel ReadPixel(int x, int y);

// A fresh empty folder under the build tree, removed by the destructor.
class TempDir {
public:
    explicit TempDir(const char* tag = "t");
    ~TempDir();
    const std::string& Path() const { return path; }
    std::string File(const std::string& name) const { return path + "/" + name; }
    void Write(const std::string& name, const std::string& contents) const;  // creates sub-folders
private:
    std::string path;
};

std::string ReadFileBytes(const std::string& path);
std::string SourcePath(const std::string& relative);  // path under the source tree

// Runs a command through /bin/sh in `dir`; returns its exit status (or -1)
// and captures stderr / stdout when asked.
int RunCommand(const std::string& command, const std::string& dir, std::string* err = nullptr,
               std::string* out = nullptr, int timeoutSeconds = 60);

// The built executables.
std::string PlayerPath();
std::string ToolPath(const std::string& name);  // e.g. "tesmar-capture"
