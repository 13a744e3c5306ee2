/*
 * Pipes raw frames to an ffmpeg process that encodes them into a scratch Matroska file, then has a
 * second ffmpeg run mux that with the sound, and gives the result its final name. Prepare comes
 * first, then AddBackBuffer for each frame, then Finish; Join needs only Prepare and muxes videos
 * already encoded. AddBackBuffer reads pixels into a ring of slots while a sender thread feeds the
 * pipe; the two meet in queuedBytes and sentBytes, guarded by one lock. What is unfinished at
 * destruction is killed and removed by Abandon.
 */
#include "video_writer.h"

#include "support/tool_support.h"

#include "platform/exit.h"
#include "platform/stop_signals.h"
#include "render/output_size.h"

#include <GL/gl.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// Tries the entries of PATH in order and returns the first hit. An empty entry means the current
// directory: "/usr/bin::/opt/bin" tries /usr/bin/ffmpeg, ./ffmpeg, then /opt/bin/ffmpeg.
std::string FindFfmpeg(std::string* error)
{
    const char* path = getenv("PATH");
    std::string dirs = path ? path : "";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t colon = dirs.find(':', start);
        if (colon == std::string::npos)
            colon = dirs.size();
        std::string dir = dirs.substr(start, colon - start);
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/ffmpeg";
        struct stat st;
        // Directories usually pass the X_OK test as well, hence the check for a regular file.
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = colon + 1;
    }
    *error = "--video needs ffmpeg, which is not on PATH: install it (on Debian or Ubuntu: sudo apt-get install "
             "ffmpeg), or capture PNG frames with --out DIR instead";
    return "";
}

// The null at the end stops the loop in IsVideoPreset, so a new name goes before it.
const char* const kVideoPresets[] = {"ultrafast", "superfast", "veryfast", "faster", "fast", "medium",
                                     "slow",      "slower",    "veryslow", "placebo", nullptr};

bool IsVideoPreset(const std::string& name)
{
    for (const char* const* p = kVideoPresets; *p; ++p)
        if (name == *p)
            return true;
    return false;
}

// Half of the processors this process may run on (its affinity mask, not the machine's total), and
// at least one: 8 give 4, 3 give 1, and a failed query gives 1.
unsigned VideoEncoderThreads()
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    unsigned n = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? unsigned(CPU_COUNT(&cpus)) : 1u;
    return n > 1 ? n / 2 : 1;
}

std::vector<std::string> VideoEncoderArgs(const VideoEncoding& encoding, unsigned threads)
{
    char crf[32];
    // %g drops trailing zeros: a quality of 18 is passed as "18", 18.5 as "18.5".
    snprintf(crf, sizeof crf, "%g", encoding.quality);
    return {"-c:v", "libx264", "-preset", encoding.preset, "-crf", crf, "-threads",
            std::to_string(threads ? threads : 1u), "-pix_fmt", "yuv420p"};
}

namespace {

bool Exists(const std::string& path)
{
    // lstat does not follow links, so a dangling symbolic link counts as a name already taken.
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Runs ffmpeg with `args` (no shell) and its stdin from `stdinFd` (-1: none).
pid_t Spawn(const std::string& ffmpeg, const std::vector<std::string>& args, int stdinFd, int closeFd,
            std::string* error)
{
    // The pointers borrow the strings of `ffmpeg` and `args`, which therefore must stay unchanged
    // until posix_spawn returns.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(ffmpeg.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdinFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdinFd, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // `closeFd` is the pipe's write end. Were it left open in ffmpeg itself, closing ours would
    // not give ffmpeg the end of its input, and Reap would wait forever.
    if (closeFd >= 0)
        posix_spawn_file_actions_addclose(&actions, closeFd);
    // A process group of its own: a Ctrl-C at the terminal stops the
    // capture, which then decides what becomes of ffmpeg's output.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, ffmpeg.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns the error number itself; errno is not the place to look.
    if (rc != 0) {
        *error = "cannot start " + ffmpeg + ": " + strerror(rc);
        return -1;
    }
    return pid;
}

// Waits for ffmpeg; false with a message unless it ended with status 0.
bool Reap(pid_t pid, const char* what, std::string* error)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            *error = std::string("lost ffmpeg while ") + what + ": " + strerror(errno);
            return false;
        }
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    *error = std::string("ffmpeg failed while ") + what +
             (WIFEXITED(status) ? " (exit status " + std::to_string(WEXITSTATUS(status)) + ")"
                                : std::string(" (ended by a signal)")) +
             "; its messages are above";
    return false;
}

// What every run shares: quiet but for errors, never reading the terminal.
const std::vector<std::string> kQuiet = {"-hide_banner", "-nostdin", "-loglevel", "error"};

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The extension with its dot, or "" when the last part of the path has none. "out/clip.mkv" gives
// ".mkv"; "a.b/clip", "clip." and the hidden name ".mp4" give "".
std::string Extension(const std::string& path)
{
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == path.size() ||
        dot == (slash == std::string::npos ? 0 : slash + 1))
        return "";
    return path.substr(dot);
}

}  // namespace

VideoWriter::~VideoWriter() { Abandon(); }

// Picks an unused hidden name in the output's own folder, since Name links or renames the file and
// neither works across file systems. For "out/clip.mp4", process 42 and "-frames.mkv" it is
// "out/.clip.mp4.partial-42-frames.mkv", or with "-42-1" if that is taken. The suffix stays last
// because ffmpeg chooses the container by it.
std::string VideoWriter::ScratchPath(const char* suffix) const
{
    std::string dir = ".", name = outPath;
    size_t slash = outPath.rfind('/');
    if (slash != std::string::npos) {
        dir = slash == 0 ? "/" : outPath.substr(0, slash);
        name = outPath.substr(slash + 1);
    }
    for (int n = 0;; ++n) {
        std::string candidate = dir + "/." + name + ".partial-" + std::to_string(getpid()) +
                                (n ? "-" + std::to_string(n) : "") + suffix;
        if (!Exists(candidate))
            return candidate;
    }
}

bool VideoWriter::Prepare(const std::string& ffmpegPath, const std::string& out, const VideoEncoding& how,
                          std::string* error)
{
    ffmpeg = ffmpegPath;
    encoding = how;
    // Set before the ScratchPath calls below, which build their names from it.
    outPath = out;
    if (out.empty() || out.back() == '/') {
        *error = "--video: \"" + out + "\" names no file";
        return false;
    }
    if (Exists(out)) {
        *error = "--video: \"" + out + "\" exists; remove it or choose another name (it is not overwritten)";
        return false;
    }
    size_t slash = out.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : out.substr(0, slash);
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || access(dir.c_str(), W_OK) != 0) {
        *error = "--video: cannot write into the folder \"" + dir + "\"";
        return false;
    }
    std::string ext = Extension(out);
    videoOnlyPath = ScratchPath("-frames.mkv");
    partialPath = ScratchPath(ext.empty() ? ".mp4" : ext.c_str());
    // An end at once (a lost display, a second signal) leaves neither behind.
    videoOnlySlot = RemoveOnAbandon(videoOnlyPath.c_str());
    partialSlot = RemoveOnAbandon(partialPath.c_str());
    return true;
}

// Runs on the first AddBackBuffer, whose size becomes the video's. The members are set as each
// resource comes into being, so that after a failure halfway Abandon can still end ffmpeg and free
// the slots.
bool VideoWriter::StartEncoder(uint32_t w, uint32_t h, uint32_t fps, std::string* error)
{
    int fds[2];
    if (pipe(fds) != 0) {
        *error = std::string("cannot make a pipe to ffmpeg: ") + strerror(errno);
        return false;
    }
    // Keeps the write end out of other programs started meanwhile; a copy held there would hide
    // the end of the input from ffmpeg.
    fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    // A stopped encoder must give an error from write, not end the capture.
    signal(SIGPIPE, SIG_IGN);
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    const std::string rate = std::to_string(fps);
    // The pixels as the GL keeps them (four bytes, blue first), whose read
    // back is a plain copy; GL's rows come bottom-up; yuv420p needs even
    // sides, so an odd side gets one black row or column.
    std::string filter = "vflip";
    if (w % 2 || h % 2)
        filter += ",pad=ceil(iw/2)*2:ceil(ih/2)*2";
    std::vector<std::string> args =
        Concat(Concat(kQuiet, {"-f", "rawvideo", "-pixel_format", "bgra", "-video_size", size, "-framerate", rate,
                               "-i", "pipe:0", "-vf", filter}),
               VideoEncoderArgs(encoding, VideoEncoderThreads()));
    args = Concat(args, {"-r", rate, "-y", "-f", "matroska", videoOnlyPath});
    encoder = Spawn(ffmpeg, args, fds[0], fds[1], error);
    // With our copy of the read end closed, ffmpeg holds the last one: once it dies, a blocked
    // send ends with EPIPE instead of hanging.
    close(fds[0]);
    if (encoder < 0) {
        close(fds[1]);
        return false;
    }
    encoderSlot = KillOnAbandon(encoder, SIGKILL);
    pipeFd = fds[1];
    width = w;
    height = h;
    // The larger the pipe, the fewer turns ffmpeg takes to read a frame.
    fcntl(pipeFd, F_SETPIPE_SZ, 1 << 20);
    // The kernel may refuse the size or round it up, so the real capacity is asked for; FreeSlot's
    // arithmetic depends on it.
    const int capacity = fcntl(pipeFd, F_GETPIPE_SZ);
    pipeBytes = capacity > 0 ? size_t(capacity) : size_t(65536);
    frameBytes = size_t(w) * h * 4;
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // aligned_alloc wants a multiple of the alignment, and whole pages keep other data out of what
    // vmsplice lends. With 4096-byte pages, an 800 x 600 frame of 1920000 bytes takes 1921024.
    const size_t slotBytes = (frameBytes + page - 1) / page * page;
    // Enough slots to cover a full pipe, rounded up to whole frames, plus one being sent and one
    // being filled. A 1 MiB pipe and frames of 1920000 bytes give 2 + 1 = 3; frames of 256000
    // bytes give 2 + 5 = 7. With fewer, FreeSlot could wait for bytes that nobody has queued yet.
    slots.resize(2 + (pipeBytes + frameBytes - 1) / frameBytes);
    for (Slot& slot : slots) {
        slot.pixels = static_cast<unsigned char*>(aligned_alloc(page, slotBytes));
        if (!slot.pixels) {
            *error = "out of memory for " + std::to_string(slots.size()) + " frames of " + size;
            return false;
        }
    }
    // Started last: Send reads pipeFd, frameBytes and the slot list without the lock on the
    // understanding that they no longer change.
    sender = std::thread([this] { Send(); });
    return true;
}

// Waits until the slot's pages have left the pipe.
bool VideoWriter::FreeSlot(size_t slot, std::string* error)
{
    std::unique_lock<std::mutex> hold(lock);
    const uint64_t end = slots[slot].end;
    // Sent bytes may still sit in the pipe as references to the slot's pages. The pipe holds at
    // most pipeBytes, so once that many more have gone in after the slot's end, ffmpeg has read
    // all of the slot. An `end` of 0 marks a slot not used yet.
    changed.wait(hold, [&] { return sendFailed || end == 0 || sentBytes >= end + pipeBytes; });
    if (sendFailed) {
        *error = sendError;
        return false;
    }
    return true;
}

bool VideoWriter::AddBackBuffer(uint32_t w, uint32_t h, uint32_t fps, std::string* error)
{
    if (w == 0 || h == 0) {
        *error = "the window has no pixels to read";
        return false;
    }
    if (encoder < 0 && !StartEncoder(w, h, fps, error))
        return false;
    if (w != width || h != height) {
        *error = "the window changed size during the capture; a video has one size";
        return false;
    }
    // Frame n goes to slot n modulo the ring's size. Send works out the same slot from sentBytes,
    // so each frame must add exactly frameBytes to the queue.
    const size_t slot = size_t(frames % slots.size());
    if (!FreeSlot(slot, error))
        return false;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadBuffer(OutputReadBuffer());
    // Done without the lock: the slot is free, and the sender does not look at it until
    // queuedBytes grows below.
    glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_BGRA, GL_UNSIGNED_BYTE, slots[slot].pixels);
    {
        std::lock_guard<std::mutex> hold(lock);
        queuedBytes += frameBytes;
        slots[slot].end = queuedBytes;
    }
    changed.notify_all();
    ++frames;
    return true;
}

// Hands the queued frames to the pipe in order: vmsplice gives it the
// slot's pages without a copy (write where the kernel refuses that).
void VideoWriter::Send()
{
    bool splice = true;
    for (;;) {
        const unsigned char* p;
        {
            std::unique_lock<std::mutex> hold(lock);
            changed.wait(hold, [&] { return stopSending || queuedBytes > sentBytes; });
            // Reached with nothing queued only when stopping, so a stop request first lets the
            // queued frames go out.
            if (queuedBytes == sentBytes)
                return;
            // Between frames sentBytes is a whole multiple of frameBytes, so the division gives
            // the number of the next frame.
            p = slots[size_t(sentBytes / frameBytes % slots.size())].pixels;
        }
        size_t left = frameBytes;
        while (left > 0) {
            iovec piece = {const_cast<unsigned char*>(p), left};
            ssize_t n = splice ? vmsplice(pipeFd, &piece, 1, 0) : write(pipeFd, p, left);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && splice && (errno == EINVAL || errno == ENOSYS)) {
                // Nothing was taken by the refused call, so the same bytes are tried again with
                // write, and later pieces keep to write.
                splice = false;
                continue;
            }
            if (n <= 0) {
                std::lock_guard<std::mutex> hold(lock);
                sendFailed = true;
                sendError = std::string("ffmpeg stopped taking frames: ") + strerror(n < 0 ? errno : EPIPE);
                changed.notify_all();
                return;
            }
            // A call may take only part of the frame. Counting each part at once lets FreeSlot
            // release older slots in the middle of a frame.
            p += n;
            left -= size_t(n);
            {
                std::lock_guard<std::mutex> hold(lock);
                sentBytes += uint64_t(n);
            }
            changed.notify_all();
        }
    }
}

// Sends what is queued (unless ffmpeg is gone) and ends the sending thread.
void VideoWriter::StopSending()
{
    // False when the thread was not started or has been joined, so EndEncoder and a later Abandon
    // may both call this.
    if (!sender.joinable())
        return;
    {
        std::lock_guard<std::mutex> hold(lock);
        stopSending = true;
    }
    changed.notify_all();
    sender.join();
}

bool VideoWriter::EndEncoder(std::string* error)
{
    // The order matters: the sender must finish before its pipe is closed, and the close is what
    // tells ffmpeg that the input has ended, without which Reap would not return.
    StopSending();
    if (pipeFd >= 0) {
        close(pipeFd);
        pipeFd = -1;
    }
    if (encoder < 0)
        return true;
    pid_t pid = encoder;
    // Cleared before the wait, so that Abandon does not signal or await a process already reaped.
    encoder = -1;
    bool ok = Reap(pid, "encoding the frames", error);
    ForgetOnAbandon(encoderSlot);
    // ffmpeg can end with status 0 and still have stopped reading early. The sender has been
    // joined, so its fields need no lock here.
    if (ok && sendFailed) {
        *error = sendError;
        return false;
    }
    return ok;
}

bool VideoWriter::Finish(const std::string& wavPath, std::string* error)
{
    if (encoder < 0) {
        *error = "no frame was captured for the video";
        return false;
    }
    if (!EndEncoder(error))
        return false;
    if (!Mux({"-i", videoOnlyPath}, wavPath, error))
        return false;
    unlink(videoOnlyPath.c_str());
    // An empty path tells Abandon that there is nothing left to remove.
    videoOnlyPath.clear();
    ForgetOnAbandon(videoOnlySlot);
    return Name(error);
}

bool VideoWriter::Join(const std::vector<std::string>& videos, const std::vector<uint64_t>& frames, uint32_t fps,
                       const std::string& wavPath, std::string* error)
{
    // The concat demuxer's list: one line a file, quoted as it reads quotes,
    // with its length from its frames (the files' own lengths come in whole
    // milliseconds, and each join would lose a part of one).
    const std::string list = ScratchPath("-videos.txt");
    const AbandonSlot listSlot = RemoveOnAbandon(list.c_str());
    FILE* f = fopen(list.c_str(), "wb");
    bool listed = f != nullptr;
    // Each length is frames / fps to the microsecond: 100 frames at 60 a second give "duration
    // 1.666667".
    for (size_t i = 0; i < videos.size(); ++i)
        listed = listed && fprintf(f, "file %s\nduration %.6f\n", ShellQuote(videos[i]).c_str(),
                                   double(frames[i]) / fps) > 0;
    listed = f && fclose(f) == 0 && listed;
    // "-safe 0" lets the list name absolute paths, which the demuxer otherwise rejects.
    bool made = listed && Mux({"-f", "concat", "-safe", "0", "-i", list}, wavPath, error);
    if (!listed)
        *error = "cannot write \"" + list + "\": " + strerror(errno);
    unlink(list.c_str());
    ForgetOnAbandon(listSlot);
    return made && Name(error);
}

// Writes partialPath from the inputs in `video`, copying the encoded pictures as they are; with a
// WAV, its sound is encoded to AAC as the second input. The final name is left to Name.
bool VideoWriter::Mux(const std::vector<std::string>& video, const std::string& wavPath, std::string* error)
{
    std::vector<std::string> args = Concat(kQuiet, video);
    if (!wavPath.empty())
        args = Concat(args, {"-i", wavPath, "-map", "0:v:0", "-map", "1:a:0", "-c:a", "aac", "-b:a", "192k"});
    else
        args = Concat(args, {"-map", "0:v:0"});
    args = Concat(args, {"-c:v", "copy"});
    if (Extension(outPath).empty())
        args = Concat(args, {"-f", "mp4"});
    args = Concat(args, {"-y", partialPath});
    pid_t pid = Spawn(ffmpeg, args, -1, -1, error);
    if (pid < 0)
        return false;
    AbandonSlot muxer = KillOnAbandon(pid, SIGKILL);
    bool muxed = Reap(pid, "muxing the music", error);
    ForgetOnAbandon(muxer);
    return muxed;
}

bool VideoWriter::Name(std::string* error)
{
    // A stop asked for meanwhile: the video stays unnamed (and is removed).
    if (StopSignal() != 0) {
        *error = std::string("stopped by ") + StopSignalName(StopSignal()) + "; the video is not made";
        return false;
    }
    // Whatever appeared under the name since the start is the user's: the
    // link fails rather than replace it.
    bool named = link(partialPath.c_str(), outPath.c_str()) == 0;
    if (!named && errno == EEXIST) {
        *error = "\"" + outPath + "\" appeared during the capture; the video is left in \"" + partialPath + "\"";
        // Forgotten on both sides, here and in the abandon slot, so that the finished video
        // survives for the user.
        partialPath.clear();
        ForgetOnAbandon(partialSlot);
        return false;
    }
    // Unlike link, rename would replace a file already there, so the name is looked at once more.
    if (!named && !Exists(outPath))  // a file system without hard links
        named = rename(partialPath.c_str(), outPath.c_str()) == 0;
    if (!named) {
        *error = "cannot name the video \"" + outPath + "\": " + strerror(errno);
        return false;
    }
    // After a link this removes the second name; after a rename there is nothing left to remove,
    // and the failure is ignored.
    unlink(partialPath.c_str());
    partialPath.clear();
    ForgetOnAbandon(partialSlot);
    return true;
}

// Ends in any state: every step checks what exists and resets it, so a second call finds nothing
// to do. After a successful Finish only the slots remain to be freed.
void VideoWriter::Abandon()
{
    // Its output is not wanted: no need to let it finish the file; the
    // sender then finds the pipe closed.
    if (encoder > 0)
        kill(encoder, SIGKILL);
    StopSending();
    if (pipeFd >= 0) {
        close(pipeFd);
        pipeFd = -1;
    }
    if (encoder > 0) {
        int status;
        while (waitpid(encoder, &status, 0) < 0 && errno == EINTR) {
        }
        encoder = -1;
        ForgetOnAbandon(encoderSlot);
    }
    if (!videoOnlyPath.empty())
        unlink(videoOnlyPath.c_str());
    if (!partialPath.empty())
        unlink(partialPath.c_str());
    // Freed last, once the sender has been joined and can no longer read from them.
    for (Slot& slot : slots)
        free(slot.pixels);
    slots.clear();
}
