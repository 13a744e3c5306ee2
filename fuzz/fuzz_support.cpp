/*
 * Replaces the global operator new and delete so that each block carries a header, and blocks made
 * while tracking is on join one circular list. When the exit hook jumps back into a target, the
 * interrupted code's blocks are still on that list, and FreeAbandoned walks it to release them.
 * WriteInput belongs before BeginInput: its path string lives as long as the process and must not
 * be on the list.
 */
#include "fuzz_support.h"

#include "platform/exit.h"
#include "platform/message_box.h"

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

// Boxes go nowhere but the stderr line (which fuzz runs close).
void NoBox(const char*, const char*) {}

}  // namespace

const char* WriteInput(const uint8_t* data, size_t size, const char* suffix)
{
    static std::string path;
    if (path.empty()) {
        const char* tmp = getenv("TMPDIR");
        path = std::string(tmp && *tmp ? tmp : "/tmp") + "/tesmar-fuzz-" + std::to_string(getpid()) + suffix;
        SetMessageBoxSink(NoBox);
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
