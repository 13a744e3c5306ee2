#include "fuzz_support.h"

#include "config/config.h"
#include "core/demo.h"
#include "platform/display.h"
#include "platform/exit.h"
#include "platform/message_box.h"
#include "platform/texture.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <unistd.h>

namespace fuzz {
namespace {

// Every block carries this header; the live blocks of an input form a list.
struct alignas(16) Block {
    Block* prev;
    Block* next;
    bool tracked;
};

// The list head points at itself when empty, so linking and unlinking need no null checks.
Block live = {&live, &live, false};
bool tracking = false;
std::jmp_buf exitJump;

void* Allocate(size_t size)
{
    // malloc, since new would come back here; a zero size still gets a byte of its own.
    Block* b = static_cast<Block*>(malloc(sizeof(Block) + (size ? size : 1)));
    if (!b)
        return nullptr;
    // The block remembers whether it was linked, so Release is right even after tracking has
    // changed.
    b->tracked = tracking;
    if (b->tracked) {
        b->prev = &live;
        b->next = live.next;
        live.next->prev = b;
        live.next = b;
    }
    return b + 1;
}

void Release(void* p)
{
    if (!p)
        return;
    Block* b = static_cast<Block*>(p) - 1;
    if (b->tracked) {
        b->prev->next = b->next;
        b->next->prev = b->prev;
    }
    free(b);
}

// Runs no destructors on the way out, which is why abandoned blocks need the list.
void JumpBack() { longjmp(exitJump, 1); }

// Boxes go nowhere but the stderr line (which fuzz runs close): a target
// on an X server must never wait on one.
void NoBox(const char*, const char*) {}
[[maybe_unused]] const bool noBoxes = (SetMessageBoxSink(NoBox), true);

}  // namespace

const char* WriteInput(const uint8_t* data, size_t size, const char* suffix)
{
    static std::string path;
    if (path.empty()) {
        const char* tmp = getenv("TMPDIR");
        path = std::string(tmp && *tmp ? tmp : "/tmp") + "/tesmar-fuzz-" + std::to_string(getpid()) + suffix;
    }
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        abort();
    if (size && fwrite(data, 1, size, f) != size)
        abort();
    fclose(f);
    return path.c_str();
}

std::string SourceDir() { return TESMAR_SOURCE_DIR; }

std::string SampleDir() { return TESMAR_FUZZ_SAMPLE_DIR; }

namespace {

// The Demo that opened the window and runs its LOAD DISPLAY line again when
// an input changed the window; it never loads anything else.
Demo* windowOwner = nullptr;
char displayLine[160];
Display opened;  // the window's fields as OpenWindow left them

void RunDisplayLine()
{
    char line[sizeof displayLine];
    snprintf(line, sizeof line, "%s", displayLine);
    SetExitHook(nullptr);  // a window that cannot be opened again ends the run
    ExecuteConfigLine(*windowOwner, line);
    opened = *windowOwner->display;
}

bool SameSize(const Display& a, const Display& b)
{
    return a.width == b.width && a.height == b.height && a.bitsPerPixel == b.bitsPerPixel &&
           a.fullscreen == b.fullscreen;
}

// GL hands out ever larger names (Mesa does not reuse freed ones): each
// clean-up deletes the names made since the last, but `keep`. Names below
// the last clean-up's mean a new context, whose names start again.
GLuint nextTexture = 1;
GLuint nextBuffer = 1;

template <typename Gen, typename Del>
void DeleteNamesSince(GLuint* from, Gen gen, Del del, GLuint keep)
{
    GLuint next = 0;
    gen(1, &next);
    if (next < *from)
        *from = 1;
    for (GLuint name = *from; name <= next; ++name) {
        if (name != keep)
            del(1, &name);
    }
    *from = next + 1;
}

}  // namespace

Display* OpenWindow(const char* line)
{
    if (!windowOwner) {
        windowOwner = new Demo();
        snprintf(displayLine, sizeof displayLine, "%s", line);
        RunDisplayLine();
    }
    return windowOwner->display;
}

Demo* NewDemoWithWindow()
{
    Demo* demo = new Demo();
    demo->display = windowOwner->display;
    return demo;
}

void EndDemoWithWindow(Demo* demo)
{
    demo->ReleaseLoaded();
    demo->display = nullptr;  // the window's, not the input's
    delete demo;
    Display* window = windowOwner->display;
    const GLuint oldFont = opened.fontTexture;
    if (!SameSize(*window, opened))
        RunDisplayLine();  // an input's LOAD DISPLAY changed the window
    else
        opened = *window;  // or only built the font again
    if (window->fontTexture != oldFont)
        glDeleteTextures(1, &oldFont);  // a second DISPLAY leaves the first font's texture behind
    // Textures and buffer objects are never deleted one by one in the player
    // (they end with its context); here they end with the input.
    DeleteNamesSince(&nextTexture, glGenTextures, glDeleteTextures, window->fontTexture);
    if (glGenBuffersARB)
        DeleteNamesSince(&nextBuffer, glGenBuffersARB, glDeleteBuffersARB, 0);
    // The loader's shared images went with them, and its count of the
    // pixels decoded since the window opened starts again: every input
    // loads as in a player of its own.
    ForgetLoadedTextures();
}

void BeginInput()
{
    tracking = true;
}

void EndInput() { tracking = false; }

void FreeAbandoned()
{
    tracking = false;
    while (live.next != &live) {
        Block* b = live.next;
        live.next = b->next;
        b->next->prev = &live;
        free(b);
    }
}

std::jmp_buf* CatchExits()
{
    SetExitHook(JumpBack);  // ExitDemo removes it before it runs
    return &exitJump;
}

}  // namespace fuzz

void* operator new(size_t size)
{
    void* p = fuzz::Allocate(size);
    if (!p)
        throw std::bad_alloc();
    return p;
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return fuzz::Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return fuzz::Allocate(size); }
void operator delete(void* p) noexcept { fuzz::Release(p); }
void operator delete[](void* p) noexcept { fuzz::Release(p); }
void operator delete(void* p, size_t) noexcept { fuzz::Release(p); }
void operator delete[](void* p, size_t) noexcept { fuzz::Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { fuzz::Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { fuzz::Release(p); }
