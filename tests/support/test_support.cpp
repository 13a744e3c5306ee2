/*
 * Gives tests one shared GL window, recorders for message boxes and log lines, scratch folders and
 * a way to run built programs. A recorder hooks a callback on construction and unhooks it on
 * destruction, while the recorded entries live in static lists. RunCommand sends a program's
 * output to files in the working folder and reads them back through ReadFileBytes.
 */
#include "support/test_support.h"

#include "platform/log.h"
#include "platform/display.h"
#include "platform/gl_extensions.h"
#include "platform/message_box.h"

#include <GL/glew.h>
#include <SDL/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

// The sink is a plain function with no object to write to, so the list is static: recorders alive
// at the same time would share it.
static std::vector<RecordedBox> boxes;
static void RecordBox(const char* caption, const char* text) { boxes.push_back({caption, text}); }

BoxRecorder::BoxRecorder()
{
    // The list outlives each recorder, so entries from an earlier test are dropped before the sink
    // goes in.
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

// The size counts on the first call only; later calls return the same window whatever size they
// ask for.
Display* TestDisplay(unsigned width, unsigned height)
{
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
            abort();
        }
    }
    return display;
}

Pixel ReadPixel(int x, int y)
{
    unsigned char p[4] = {0, 0, 0, 0};
    // Reads what was drawn but not yet swapped: after a buffer swap the back buffer's contents are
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
    std::vector<char> buf(templ.begin(), templ.end());
    // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer that ends in NUL.
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        abort();
    path = buf.data();
}

TempDir::~TempDir()
{
    // With an error code remove_all reports failure instead of throwing, which would end the
    // program from a destructor.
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
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string SourcePath(const std::string& relative) { return std::string(TESMAR_SOURCE_DIR) + "/" + relative; }

// Pass an absolute dir: the shell opens the output files after the cd, so a relative path would be
// looked up inside dir itself. The single quotes keep spaces in dir intact, while command is left
// unquoted for the shell to split.
int RunCommand(const std::string& command, const std::string& dir, std::string* err, std::string* out,
               int timeoutSeconds)
{
    std::string errFile = dir + "/.stderr.txt";
    std::string outFile = dir + "/.stdout.txt";
    std::string full = "cd '" + dir + "' && timeout -s KILL " + std::to_string(timeoutSeconds) + " " + command +
                       " >'" + outFile + "' 2>'" + errFile + "'";
    int rc = system(full.c_str());
    if (err)
        *err = ReadFileBytes(errFile);
    if (out)
        *out = ReadFileBytes(outFile);
    unlink(errFile.c_str());
    unlink(outFile.c_str());
    // system returns a wait status, not an exit code, so it is decoded; -1 covers a failed start
    // and a shell that did not exit normally.
    if (rc == -1 || !WIFEXITED(rc))
        return -1;
    return WEXITSTATUS(rc);
}

std::string PlayerPath()
{
    // The environment variable names the executable itself and wins over the build tree.
    const char* p = getenv("TESMAR_PLAYER");
    return p ? p : std::string(TESMAR_BINARY_DIR) + "/tesmar";
}

std::string ToolPath(const std::string& name)
{
    // Here the variable names a folder, to which the tool's name is added.
    const char* d = getenv("TESMAR_TOOLS_DIR");
    return (d ? std::string(d) : std::string(TESMAR_BINARY_DIR)) + "/" + name;
}
