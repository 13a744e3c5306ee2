/*
 * Presents a file as one read-only block with a NUL behind it, mapping a non-empty regular file
 * and reading anything else whole. Open fills either the mapping or the copy, and data and size
 * describe whichever is in use. Close releases both, and Open calls it first, so one object can
 * serve several files in turn.
 */
#include "platform/mapped_file.h"

#include "platform/paths.h"

#include <cstdio>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

bool MappedFile::Open(const char* name)
{
    Close();
    FILE* f = OpenDataFile(name, "rb");
    if (!f)
        return false;
    struct stat st;
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        size_t length = size_t(st.st_size);
        size_t page = size_t(sysconf(_SC_PAGESIZE));
        void* map = MAP_FAILED;
        size_t mapped = length;
        if (length % page != 0) {
            // The rest of the last page reads as zeros: that is the NUL.
            map = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fileno(f), 0);
        } else {
            // The file ends on a page boundary: map it in front of a zero page
            // of our own.
            mapped = length + page;
            void* area = mmap(nullptr, mapped, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (area != MAP_FAILED) {
                // MAP_FIXED replaces the front of the reserved area and leaves its last page zero:
                // with 4096-byte pages, an 8192-byte file reserves 12288 bytes and byte 8192 is
                // the NUL.
                map = mmap(area, length, PROT_READ, MAP_PRIVATE | MAP_FIXED, fileno(f), 0);
                if (map == MAP_FAILED)
                    munmap(area, mapped);
            }
        }
        if (map != MAP_FAILED) {
            // The mapping stays valid after its descriptor is closed.
            fclose(f);
            mapping = map;
            mappingSize = mapped;
            data = static_cast<const char*>(map);
            size = length;
            return true;
        }
    }
    if (!ReadAndCloseStream(f, &copy))
        return false;
    data = copy.data();
    size = copy.size();
    return true;
}

void MappedFile::Close()
{
    if (mapping)
        munmap(mapping, mappingSize);
    mapping = nullptr;
    mappingSize = 0;
    std::string().swap(copy);
    data = nullptr;
    size = 0;
}
