#include "platform/file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>


FileWatch::~FileWatch() { Stop(); }

bool FileWatch::Start(const std::string& path)
{
    Stop();
    std::string::size_type slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    if (folder.empty())
        folder = "/";
    fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return false;
    // A write in place ends with the writer closing the file; an editor that
    // writes a new file and renames it over the old one gives a move.
    if (inotify_add_watch(fd, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
        Stop();
        return false;
    }
    return true;
}

void FileWatch::Stop()
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

bool FileWatch::Changed()
{
    if (fd < 0)
        return false;
    bool changed = false;
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;  // EAGAIN: nothing more for now
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
            const inotify_event* e = reinterpret_cast<const inotify_event*>(buffer + at);
            if (e->len > 0 && fileName == e->name)  // the name is NUL-padded
                changed = true;
            at += ssize_t(sizeof(inotify_event)) + ssize_t(e->len);
        }
    }
    return changed;
}
