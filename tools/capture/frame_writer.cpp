/*
 * Turns back-buffer reads into PNG files on disk through a bounded queue of jobs. Queue starts a
 * read, CollectOldest maps the oldest one once enough are in flight, Hand numbers it, and Work
 * encodes it and writes it when its number comes up. One mutex and one condition variable guard
 * the queue, the counters, the failure state and the lists of pixels to give back. GL calls stay
 * on the thread that calls Queue and Finish, so workers return mapped buffers through a list that
 * UnmapEncoded empties. Finish belongs before the destructor, which drops reads not yet collected.
 */
#include "frame_writer.h"

#include "png_encoder.h"

#include "platform/exit.h"
#include "render/output_size.h"

#include <GL/glew.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

std::string FramePath(const std::string& dir, uint64_t frame)
{
    // Six digits are a minimum: frame 1234567 becomes "1234567.png". The longest 64-bit number
    // takes 20 digits, so the name still fits.
    char name[32];
    snprintf(name, sizeof name, "%06" PRIu64 ".png", frame);
    return dir + "/" + name;
}

// Frames read back and not yet collected: the GL finishes each one while
// the next ones are drawn.
static const size_t kReadDepth = 2;

FrameWriter::FrameWriter(unsigned workers)
{
    pixelBuffers = GLEW_ARB_pixel_buffer_object && glGenBuffersARB && glMapBufferARB;
    writeReadback = getenv("TESMAR_CAPTURE_READBACK") != nullptr;
    if (workers == 0)
        workers = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < workers; ++i)
        threads.emplace_back([this, i] { Work(i); });
}

unsigned FrameWriter::EncodersFor(uint64_t pixels, unsigned workers)
{
    // A pixel costs 27 bytes, so 3840x2160 takes 223948800 bytes per encoder and 9 fit in the 2
    // GiB: 16 workers give 9 encoders, 4 give 4. The inner max keeps zero pixels from dividing by
    // zero.
    const uint64_t fit = FRAME_PIPELINE_BYTES / std::max<uint64_t>(1, pixels * FRAME_PIPELINE_BYTES_PER_PIXEL);
    return unsigned(std::max<uint64_t>(1, std::min<uint64_t>(fit, workers)));
}

FrameWriter::~FrameWriter()
{
    reading.clear();  // the GL context may be gone: its buffers went with it
    {
        std::unique_lock<std::mutex> hold(lock);
        // Waits until every numbered job has had its turn before stopping is set; the workers are
        // joined only after that.
        changed.wait(hold, [&] { return nextToWrite == queued; });
        stopping = true;
    }
    changed.notify_all();
    for (std::thread& t : threads)
        t.join();
}

// The caller holds the lock. Only the first failure's message is kept, since later ones may merely
// follow from it.
void FrameWriter::Fail(const std::string& message)
{
    if (!failed) {
        failed = true;
        error = message;
    }
}

FrameWriter::Job FrameWriter::Fresh(uint32_t width, uint32_t height, const std::string& path)
{
    Job job;
    job.width = width;
    job.height = height;
    job.path = path;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (!spare.empty()) {
            job.bgra = std::move(spare.back());
            spare.pop_back();
        }
    }
    job.bgra.resize(size_t(width) * height * 4);
    return job;
}

bool FrameWriter::Hand(Job job)
{
    {
        std::unique_lock<std::mutex> hold(lock);
        // A failure also ends the wait, so the main thread is not held back by a full queue whose
        // frames will not be written.
        changed.wait(hold, [&] { return failed || waiting.size() < limit; });
        if (failed)
            return false;
        // Numbered under the same lock as the push, so queue order and sequence agree. A refused
        // job takes no number, which would otherwise leave nextToWrite short of queued forever.
        job.sequence = queued++;
        waiting.push_back(std::move(job));
    }
    changed.notify_all();
    return true;
}

bool FrameWriter::Queue(uint32_t width, uint32_t height, const std::string& path)
{
    {
        std::lock_guard<std::mutex> hold(lock);
        if (failed)
            return false;
        if (width == 0 || height == 0) {
            Fail("the window has no pixels to read");
            return false;
        }
        // Decided once, by the first frame. Until then encoders is 0 and every worker sleeps,
        // because no index is below it.
        if (encoders == 0) {
            encoders = EncodersFor(uint64_t(width) * height, unsigned(threads.size()));
            limit = size_t(encoders) * 2;
        }
    }
    changed.notify_all();  // the workers that take frames are known
    // Done before a buffer is chosen below, so those just released can be reused for this frame.
    UnmapEncoded();
    if (writeReadback)
        WriteReadback(width, height, path);
    // Four bytes a pixel in the order the GL keeps them, rows bottom-up; the
    // workers repack them.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadBuffer(OutputReadBuffer());
    if (!pixelBuffers) {
        Job job = Fresh(width, height, path);
        glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_BGRA, GL_UNSIGNED_BYTE, job.bgra.data());
        return Hand(std::move(job));
    }
    Reading r = {width, height, path, 0};
    if (!freeBuffers.empty()) {
        r.buffer = freeBuffers.back();
        freeBuffers.pop_back();
    } else {
        glGenBuffersARB(1, &r.buffer);
    }
    glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, r.buffer);
    glBufferDataARB(GL_PIXEL_PACK_BUFFER_ARB, GLsizeiptrARB(size_t(width) * height * 4), nullptr, GL_STREAM_READ_ARB);
    // With a pixel buffer bound, the null pointer means offset 0 inside it, and the call need not
    // wait for the pixels.
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    // Unbound again, or a later read into client memory would have its pointer taken as an offset.
    glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
    reading.push_back(std::move(r));
    // The first two calls only leave their reads in flight; the third collects the first frame.
    return reading.size() <= kReadDepth || CollectOldest();
}

void FrameWriter::WriteReadback(uint32_t width, uint32_t height, const std::string& path)
{
    std::vector<unsigned char> rgb(size_t(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadBuffer(OutputReadBuffer());
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    FILE* f = fopen((path + ".rgb").c_str(), "wb");
    if (f) {
        fwrite(rgb.data(), 1, rgb.size(), f);
        fclose(f);
    }
}

bool FrameWriter::CollectOldest()
{
    Reading r = std::move(reading.front());
    reading.pop_front();
    glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, r.buffer);
    // Mapping waits for the GL if the read into this buffer is not finished.
    const void* pixels = glMapBufferARB(GL_PIXEL_PACK_BUFFER_ARB, GL_READ_ONLY_ARB);
    glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
    if (!pixels) {
        freeBuffers.push_back(r.buffer);
        std::lock_guard<std::mutex> hold(lock);
        Fail("cannot read back the frame for \"" + r.path + "\"");
        return false;
    }
    // It stays mapped while the frames after it are drawn and read into
    // other buffers, until its worker is done with it.
    Job job;
    job.width = r.width;
    job.height = r.height;
    job.path = r.path;
    job.mapped = static_cast<const unsigned char*>(pixels);
    job.buffer = r.buffer;
    if (Hand(std::move(job)))
        return true;
    std::lock_guard<std::mutex> hold(lock);
    // No worker got the job, but the buffer is still mapped, so it joins the list that
    // UnmapEncoded works through.
    encoded.push_back(r.buffer);
    return false;
}

void FrameWriter::UnmapEncoded()
{
    std::vector<uint32_t> done;
    {
        std::lock_guard<std::mutex> hold(lock);
        // Taken in one swap, so the GL calls below run without holding up the workers.
        done.swap(encoded);
    }
    for (uint32_t buffer : done) {
        glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, buffer);
        glUnmapBufferARB(GL_PIXEL_PACK_BUFFER_ARB);
        glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
        freeBuffers.push_back(buffer);
    }
}

// Encodes into memory, then waits for its turn to write, so the files appear
// in frame order and a failure leaves no later frame behind it.
void FrameWriter::Work(unsigned index)
{
    // The encoders run at the program's own priority: below everything
    // else, other work on the machine would take their cores for as long as
    // it runs.
    PngEncoder encoder;
    std::vector<unsigned char> png;
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> hold(lock);
            changed.wait(hold, [&] { return stopping || (index < encoders && !waiting.empty()); });
            // Workers beyond the encoder count wake here only to stop.
            if (waiting.empty() || index >= encoders)
                return;
            job = std::move(waiting.front());
            waiting.pop_front();
        }
        changed.notify_all();  // room in the queue

        bool encodedOk = encoder.Encode(job.width, job.height, job.mapped ? job.mapped : job.bgra.data(), &png);
        {
            std::lock_guard<std::mutex> hold(lock);
            // Given back before waiting for the turn to write, so the pixels are not tied up
            // meanwhile. It also precedes the step of nextToWrite, so Finish finds every buffer
            // listed when its wait ends.
            if (job.mapped)
                encoded.push_back(job.buffer);
            else
                spare.push_back(std::move(job.bgra));
        }

        std::unique_lock<std::mutex> hold(lock);
        // Jobs leave the queue in sequence order, so each earlier number is already with another
        // worker or written. The lock then stays held through the write, as the shared scratch
        // file needs.
        changed.wait(hold, [&] { return nextToWrite == job.sequence; });
        if (!failed) {
            // Written beside, then renamed: a file under a frame's name is
            // always whole, whenever the process ends.
            const std::string& scratch = ScratchFor(job.path);
            bool ok = false;
            if (encodedOk) {
                FILE* f = fopen(scratch.c_str(), "wb");
                if (f) {
                    ok = fwrite(png.data(), 1, png.size(), f) == png.size();
                    // Closed even after a short write; buffered data may fail to reach the disk
                    // only here.
                    ok = fclose(f) == 0 && ok;
                }
                ok = ok && rename(scratch.c_str(), job.path.c_str()) == 0;
                if (!ok)
                    unlink(scratch.c_str());
            }
            if (!ok)
                Fail("cannot write \"" + job.path + "\"");
        }
        // Advances after a failure too, or the later workers and Finish would wait forever.
        ++nextToWrite;
        hold.unlock();
        changed.notify_all();
    }
}

const std::string& FrameWriter::ScratchFor(const std::string& path)
{
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    if (scratch.empty() || dir != scratchDir) {
        ForgetOnAbandon(scratchSlot);
        scratchDir = dir;
        // In the frame's own folder, so the rename stays within one file system. For
        // "out/000090.png" and process 42 it is "out/.tesmar-capture-42.png.partial".
        scratch = dir + "/.tesmar-capture-" + std::to_string(getpid()) + ".png.partial";
        scratchSlot = RemoveOnAbandon(scratch.c_str());
    }
    return scratch;
}

bool FrameWriter::Finish()
{
    while (!reading.empty())
        if (!CollectOldest())
            reading.clear();
    bool ok;
    {
        std::unique_lock<std::mutex> hold(lock);
        // Only after this wait has no worker a mapping in use, so the unmapping must follow it.
        changed.wait(hold, [&] { return nextToWrite == queued; });
        ok = !failed;
    }
    UnmapEncoded();
    return ok;
}

std::string FrameWriter::Error()
{
    std::lock_guard<std::mutex> hold(lock);
    return error;
}
