/*
 * Builds a file's new contents in a temporary beside it and swaps that in by rename. Begin opens
 * the stream, the caller writes to it, and Commit or Abandon ends the attempt; between calls
 * `temporary` is non-empty only while a file of that name is still to be renamed or removed.
 * ReplaceFile runs the whole sequence for bytes already in memory.
 */
#include "platform/file_replacement.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const mode_t NEW_FILE_MODE = 0644;

mode_t ReplacementMode(const std::string& path)
{
    struct stat st;
    // 07777 keeps the permission, set-id and sticky bits and drops the file type: 0100755 gives
    // 0755.
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : NEW_FILE_MODE;
}

}  // namespace

FILE* FileReplacement::Begin(const std::string& path)
{
    // An attempt still open is dropped first, so one object can serve several files in turn.
    Abandon();
    error = 0;
    target = path;
    temporary = path + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) {
        error = errno;
        temporary.clear();
        return nullptr;
    }
    // mkstemp creates the file with mode 0600, so the final mode has to be set explicitly.
    fchmod(fd, ReplacementMode(path));
    stream = fdopen(fd, "wb");
    if (!stream) {
        error = errno;
        close(fd);
        unlink(temporary.c_str());
        temporary.clear();
    }
    return stream;
}

bool FileReplacement::Commit()
{
    if (!stream) {
        // After a failed Begin its errno is kept; with no attempt under way the error is EBADF.
        if (error == 0)
            error = EBADF;
        return false;
    }
    if (fflush(stream) != 0 && error == 0)
        error = errno;
    // The data reaches the disk before the rename does, so a crash cannot leave the path naming a
    // file whose bytes were never stored.
    if (fsync(fileno(stream)) != 0 && error == 0)
        error = errno;
    if (fclose(stream) != 0 && error == 0)
        error = errno;
    stream = nullptr;
    if (error == 0 && rename(temporary.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        unlink(temporary.c_str());
        temporary.clear();
        return false;
    }
    temporary.clear();
    return true;
}

void FileReplacement::Abandon()
{
    if (stream) {
        fclose(stream);
        stream = nullptr;
    }
    if (!temporary.empty()) {
        unlink(temporary.c_str());
        temporary.clear();
    }
}

bool ReplaceFile(const std::string& path, const std::string& bytes, int* error, bool* created)
{
    FileReplacement replacement;
    FILE* out = replacement.Begin(path);
    *created = out != nullptr;
    if (!out) {
        *error = replacement.Error();
        return false;
    }
    // Cleared so that a short write which sets no errno is reported as EIO, not as some older
    // error.
    errno = 0;
    if (fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
        *error = errno ? errno : EIO;
        replacement.Abandon();
        return false;
    }
    if (!replacement.Commit()) {
        *error = replacement.Error();
        return false;
    }
    *error = 0;
    return true;
}
