#include "frame_writer.h"

#include <FreeImage.h>
#include <GL/gl.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>

std::string FramePath(const std::string& dir, uint64_t frame)
{
    char name[32];
    snprintf(name, sizeof name, "%06" PRIu64 ".png", frame);
    return dir + "/" + name;
}

FrameWriter::FrameWriter(unsigned workers)
{
    if (workers == 0)
        workers = std::max(1u, std::thread::hardware_concurrency());
    limit = size_t(workers) * 2;
    for (unsigned i = 0; i < workers; ++i)
        threads.emplace_back([this] { Work(); });
}

FrameWriter::~FrameWriter()
{
    Finish();
    {
        std::lock_guard<std::mutex> hold(lock);
        stopping = true;
    }
    changed.notify_all();
    for (std::thread& t : threads)
        t.join();
}

void FrameWriter::Fail(const std::string& message)
{
    if (!failed) {
        failed = true;
        error = message;
    }
}

bool FrameWriter::Queue(uint32_t width, uint32_t height, const std::string& path)
{
    {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return failed || waiting.size() < limit; });
        if (failed)
            return false;
    }
    if (width == 0 || height == 0) {
        std::lock_guard<std::mutex> hold(lock);
        Fail("the window has no pixels to read");
        return false;
    }
    FIBITMAP* bitmap = FreeImage_Allocate(int(width), int(height), 24);
    if (!bitmap) {
        std::lock_guard<std::mutex> hold(lock);
        Fail("out of memory for a " + std::to_string(width) + "x" + std::to_string(height) + " image");
        return false;
    }
    // Straight into the bitmap: GL's rows come bottom-up, FreeImage's own row
    // order, its rows are padded to 4 bytes like GL's at the default pack
    // alignment, and BGR is its byte order on little-endian machines.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), FI_RGBA_RED == 2 ? GL_BGR : GL_RGB, GL_UNSIGNED_BYTE,
                 FreeImage_GetBits(bitmap));
    {
        std::lock_guard<std::mutex> hold(lock);
        waiting.push_back(Job{queued++, bitmap, path});
    }
    changed.notify_all();
    return true;
}

// Encodes into memory, then waits for its turn to write, so the files appear
// in frame order and a failure leaves no later frame behind it.
void FrameWriter::Work()
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> hold(lock);
            changed.wait(hold, [&] { return stopping || !waiting.empty(); });
            if (waiting.empty())
                return;
            job = std::move(waiting.front());
            waiting.pop_front();
        }
        changed.notify_all();  // room in the queue

        // A fresh bitmap carries no metadata, and FreeImage writes no time
        // chunk: the same picture always gives the same bytes. The fastest
        // deflate level halves the time per frame for a quarter more bytes;
        // the frames are an intermediate for the video encoder.
        FIMEMORY* memory = FreeImage_OpenMemory();
        bool encoded = memory && FreeImage_SaveToMemory(FIF_PNG, job.bitmap, memory, PNG_Z_BEST_SPEED) != 0;
        FreeImage_Unload(job.bitmap);
        BYTE* bytes = nullptr;
        DWORD size = 0;
        if (encoded)
            encoded = FreeImage_AcquireMemory(memory, &bytes, &size) != 0;

        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return nextToWrite == job.sequence; });
        if (!failed) {
            bool ok = false;
            if (encoded) {
                FILE* f = fopen(job.path.c_str(), "wb");
                if (f) {
                    ok = fwrite(bytes, 1, size, f) == size;
                    ok = fclose(f) == 0 && ok;
                }
            }
            if (!ok)
                Fail("cannot write \"" + job.path + "\"");
        }
        ++nextToWrite;
        hold.unlock();
        changed.notify_all();
        if (memory)
            FreeImage_CloseMemory(memory);
    }
}

bool FrameWriter::Finish()
{
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [&] { return nextToWrite == queued; });
    return !failed;
}

std::string FrameWriter::Error()
{
    std::lock_guard<std::mutex> hold(lock);
    return error;
}
