/*
 * Gives the tests their instruments: sinks that collect message boxes and log lines, one GL window
 * opened on demand, pixel read-back, scratch folders, child processes and a software model of
 * glBlendFunc. The recorders store into file-level vectors because the hooks are plain functions
 * without an object; constructing a recorder empties its vector and destroying it clears the hook,
 * so use one of a kind at a time. The GL helpers need a current context, so TestDisplay has to run
 * before them.
 */
#include "support/test_support.h"

#include "platform/log.h"
#include "platform/display.h"
#include "platform/gl_extensions.h"
#include "platform/message_box.h"

#include <GL/glew.h>
#include <SDL/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

static std::vector<RecordedBox> boxes;
static void RecordBox(const char* caption, const char* text) { boxes.push_back({caption, text}); }

BoxRecorder::BoxRecorder()
{
    boxes.clear();
    SetMessageBoxSink(RecordBox);
}
BoxRecorder::~BoxRecorder() { SetMessageBoxSink(nullptr); }
const std::vector<RecordedBox>& BoxRecorder::Boxes() const { return boxes; }
void BoxRecorder::Clear() { boxes.clear(); }

static std::vector<std::string> logLines;
static void RecordLog(const char* text) { logLines.push_back(text); }

LogRecorder::LogRecorder()
{
    logLines.clear();
    SetLogHook(RecordLog);
}
LogRecorder::~LogRecorder() { SetLogHook(nullptr); }
const std::vector<std::string>& LogRecorder::Lines() const { return logLines; }
std::string LogRecorder::Joined() const
{
    std::string all;
    for (auto& l : logLines)
        all += l;
    return all;
}

Display* TestDisplay(unsigned width, unsigned height)
{
    // The first call fixes the size: later calls return the same window, whatever width and height
    // they pass.
    static Display* display = nullptr;
    if (!display) {
        display = new Display();
        display->Open(width, height, 32, false);
        // The state the DISPLAY command leaves.
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        glDepthFunc(GL_LESS);
        glEnable(GL_DEPTH_TEST);
        glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        if (!InitGLExtensions()) {
            fprintf(stderr, "test display: missing GL extensions: %s\n", MissingGLExtensions());
            // Ends the whole test program, not just the test that asked for the window.
            abort();
        }
    }
    return display;
}

Pixel ReadPixel(int x, int y)
{
    unsigned char p[4] = {0, 0, 0, 0};
    // Reads what has been drawn but not yet swapped: after a swap the back buffer's contents are
    // undefined.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

TempDir::TempDir(const char* tag)
{
    std::string base = std::string(TESMAR_BINARY_DIR) + "/test-tmp";
    fs::create_directories(base);
    std::string templ = base + "/" + tag + "-XXXXXX";
    // mkdtemp overwrites the six X's in place, so it needs a writable, NUL-terminated copy of the
    // template.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        abort();
    path = buf.data();
}

TempDir::~TempDir()
{
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    fs::remove_all(path, ec);
}

void TempDir::Write(const std::string& name, const std::string& contents) const
{
    fs::path p = fs::path(path) / name;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << contents;
}

std::string ReadFileBytes(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string SourcePath(const std::string& relative) { return std::string(TESMAR_SOURCE_DIR) + "/" + relative; }

int RunCommand(const std::string& command, const std::string& dir, std::string* err, std::string* out,
               int timeoutSeconds)
{
    std::string errFile = dir + "/.stderr.txt";
    std::string outFile = dir + "/.stdout.txt";
    // The shell opens the redirections after the cd, while the reads below start from the caller's
    // folder, so `dir` must be absolute for both to mean the same files. It is single-quoted and
    // may hold spaces but no single quote. `command` is left unquoted so that it can carry
    // arguments. SIGKILL cannot be caught, so a hanging program still ends at the limit.
    std::string full = "cd '" + dir + "' && timeout -s KILL " + std::to_string(timeoutSeconds) + " " + command +
                       " >'" + outFile + "' 2>'" + errFile + "'";
    int rc = system(full.c_str());
    if (err)
        *err = ReadFileBytes(errFile);
    if (out)
        *out = ReadFileBytes(outFile);
    unlink(errFile.c_str());
    unlink(outFile.c_str());
    if (rc == -1 || !WIFEXITED(rc))
        return -1;
    return WEXITSTATUS(rc);
}

std::string PlayerPath()
{
    // The variable, when set, replaces the build tree's executable; an empty value counts as set.
    const char* p = getenv("TESMAR_PLAYER");
    return p ? p : std::string(TESMAR_BINARY_DIR) + "/tesmar";
}

std::string ToolPath(const std::string& name)
{
    const char* d = getenv("TESMAR_TOOLS_DIR");
    return (d ? std::string(d) : std::string(TESMAR_BINARY_DIR)) + "/" + name;
}

unsigned MakeSolidTexture(int r, int g, int b, int a)
{
    unsigned char texels[4 * 4 * 4];
    for (int i = 0; i < 16; ++i) {
        // The cast keeps the low 8 bits, so 256 would become 0: callers stay within 0..255.
        texels[4 * i] = (unsigned char)r;
        texels[4 * i + 1] = (unsigned char)g;
        texels[4 * i + 2] = (unsigned char)b;
        texels[4 * i + 3] = (unsigned char)a;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // The default minifying filter needs mipmaps; with level 0 alone the texture would be
    // incomplete and draw as if texturing were off.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    return name;
}

namespace {

// One factor for the four channels, in 0..1.
void Factor(unsigned factor, const double s[4], const double d[4], double out[4])
{
    for (int c = 0; c < 4; ++c) {
        switch (factor) {
        case GL_ZERO: out[c] = 0; break;
        case GL_ONE: out[c] = 1; break;
        case GL_SRC_COLOR: out[c] = s[c]; break;
        case GL_ONE_MINUS_SRC_COLOR: out[c] = 1 - s[c]; break;
        case GL_DST_COLOR: out[c] = d[c]; break;
        case GL_ONE_MINUS_DST_COLOR: out[c] = 1 - d[c]; break;
        case GL_SRC_ALPHA: out[c] = s[3]; break;
        case GL_ONE_MINUS_SRC_ALPHA: out[c] = 1 - s[3]; break;
        case GL_DST_ALPHA: out[c] = d[3]; break;
        case GL_ONE_MINUS_DST_ALPHA: out[c] = 1 - d[3]; break;
        // With source alpha 0.75 over destination alpha 0.5 the colour factor is min(0.75, 0.5) =
        // 0.5; the alpha factor is 1.
        case GL_SRC_ALPHA_SATURATE: out[c] = c < 3 ? std::min(s[3], 1 - d[3]) : 1; break;
        default: out[c] = 0; break;
        }
    }
}

}  // namespace

Pixel BlendPixel(Pixel src, Pixel dst, unsigned source, unsigned destination)
{
    const double s[4] = {src.r / 255.0, src.g / 255.0, src.b / 255.0, src.a / 255.0};
    const double d[4] = {dst.r / 255.0, dst.g / 255.0, dst.b / 255.0, dst.a / 255.0};
    double fs[4], fd[4];
    Factor(source, s, d, fs);
    Factor(destination, s, d, fd);
    int out[4];
    for (int c = 0; c < 4; ++c) {
        // Red 200 with alpha 128 over red 100, by GL_SRC_ALPHA and GL_ONE_MINUS_SRC_ALPHA: 100.4 +
        // 49.8 gives 150.
        double v = s[c] * fs[c] + d[c] * fd[c];
        out[c] = int(std::lround(std::min(1.0, std::max(0.0, v)) * 255.0));
    }
    return {out[0], out[1], out[2], out[3]};
}

// Entries 10, 12 and 13 hold the same pair, so factors read back from GL do not tell which of
// these numbers set them.
const BlendRule kBlendRules[14] = {
    {0, GL_ONE, GL_ONE},
    {1, GL_SRC_ALPHA, GL_ONE},
    {2, GL_SRC_ALPHA, GL_ONE_MINUS_DST_COLOR},
    {3, GL_ONE, GL_DST_COLOR},
    {4, GL_ONE_MINUS_DST_COLOR, GL_DST_COLOR},
    {5, GL_ONE, GL_SRC_ALPHA_SATURATE},
    {6, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
    {7, GL_DST_COLOR, GL_SRC_COLOR},
    {8, GL_DST_COLOR, GL_ZERO},
    {9, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR},
    {10, GL_SRC_ALPHA_SATURATE, GL_ZERO},
    {11, GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA},
    {12, GL_SRC_ALPHA_SATURATE, GL_ZERO},
    {13, GL_SRC_ALPHA_SATURATE, GL_ZERO},
};

bool SaturateDestinationAccepted()
{
    // Errors stay recorded until read; one left by earlier code would otherwise pass for a refusal
    // of the call below.
    while (glGetError() != GL_NO_ERROR) {
    }
    glBlendFunc(GL_ONE, GL_SRC_ALPHA_SATURATE);
    bool accepted = glGetError() == GL_NO_ERROR;
    glBlendFunc(GL_ONE, GL_ZERO);
    return accepted;
}

BlendRule CurrentBlendFactors()
{
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    // The number is -1 because GL knows only the factors, not a table entry.
    return {-1, unsigned(source), unsigned(destination)};
}
