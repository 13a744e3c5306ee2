/*
 * Turns inotify events on folders into a list of the watched files that changed. Add records a
 * name under its folder and asks for a watch the first time it meets that folder; Changed drains
 * the descriptor, finds the folder by the event's watch descriptor and keeps only the recorded
 * names. Stop closes the descriptor, which ends the kernel's watches, and empties the maps that
 * mirror them.
 */
#include "platform/file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

FileWatch::~FileWatch() { Stop(); }

bool FileWatch::Add(const std::string& path)
{
    // "a/b.txt" splits into "a" and "b.txt", "b.txt" into "." and "b.txt", and "/b.txt" into "/"
    // and "b.txt".
    std::string::size_type slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    if (folder.empty())
        folder = "/";
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (fd < 0)
        fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return false;
    if (!watchOf.count(folder)) {
        // A write in place (or a copy over) ends with the writer closing the
        // file; an editor that writes a new file and renames it over the old
        // one gives a move.
        int wd = inotify_add_watch(fd, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
        if (wd < 0)
            return false;
        watchOf[folder] = wd;
        folders[wd] = folder;
    }
    names[folder].insert(name);
    return true;
}

void FileWatch::Stop()
{
    if (fd >= 0)
        close(fd);
    fd = -1;
    folders.clear();
    watchOf.clear();
    names.clear();
}

std::vector<std::string> FileWatch::Changed()
{
    std::vector<std::string> changed;
    if (fd < 0)
        return changed;
    std::set<std::string> seen;
    // Aligned because the events are read in place; a read returns whole events, so none is split
    // between two rounds.
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;  // EAGAIN: nothing more for now
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
            const inotify_event* e = reinterpret_cast<const inotify_event*>(buffer + at);
            // Stepped before the filters below, so that a `continue` moves on to the next event.
            // `len` includes the padding after the name.
            at += ssize_t(sizeof(inotify_event)) + ssize_t(e->len);
            auto folder = folders.find(e->wd);
            if (e->len == 0 || folder == folders.end())
                continue;
            const std::string name = e->name;  // NUL-padded
            if (!names[folder->second].count(name))
                continue;
            const std::string& dir = folder->second;
            const std::string path = dir == "." ? name : dir == "/" ? dir + name : dir + "/" + name;
            // `seen` drops repeats while `changed` keeps the order in which the files first
            // appeared.
            if (seen.insert(path).second)
                changed.push_back(path);
        }
    }
    return changed;
}
