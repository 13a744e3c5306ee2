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

// A 4 x 4 GL texture of one RGBA colour (0..255), nearest filtering; a new
// name each call, left bound on the active unit.
unsigned MakeSolidTexture(int r, int g, int b, int a = 255);

// What glBlendFunc(source, destination) makes of a fragment `src` over
// `dst` (channels 0..255, alpha included), by the factors' definitions,
// clamped and rounded; the alpha of the result too.
Pixel BlendPixel(Pixel src, Pixel dst, unsigned source, unsigned destination);

// The blend table as the rules give it, entry n at index n: what layers,
// materials and particle systems pass to glBlendFunc for their number n.
struct BlendRule {
    int number;
    unsigned source, destination;
};
extern const BlendRule kBlendRules[14];

// Whether the GL takes GL_SRC_ALPHA_SATURATE as a destination factor (entry
// 5); a refused call leaves the function in force. Leaves (GL_ONE, GL_ZERO).
bool SaturateDestinationAccepted();

// The blend factors in force.
BlendRule CurrentBlendFactors();
