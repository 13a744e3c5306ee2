/*
 * Fills a stamp from stat, which follows symbolic links, so a link is stamped as the regular file
 * it leads to.
 */
#include "platform/file_stamp.h"

#include <sys/stat.h>

bool StampFile(const std::string& path, FileStamp* stamp)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    stamp->device = st.st_dev;
    stamp->inode = st.st_ino;
    stamp->size = st.st_size;
    // 2 s and 5 ns give 2000000005.
    stamp->modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}
