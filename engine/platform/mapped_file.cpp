#include "platform/mapped_file.h"

#include "platform/paths.h"

#include <cstdio>
#include <sys/mman.h>
#include <sys/stat.h>

bool MappedFile::Open(const char* name)
{
    Close();
    FILE* f = OpenDataFile(name, "rb");
    if (!f)
        return false;
    struct stat st;
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        void* map = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fileno(f), 0);
        if (map != MAP_FAILED) {
            fclose(f);
            mapping = map;
            mappingSize = size_t(st.st_size);
            data = static_cast<const char*>(map);
            size = mappingSize;
            return true;
        }
    }
    std::string bytes;
    char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.append(chunk, got);
    bool ok = !ferror(f);
    fclose(f);
    if (!ok)
        return false;
    copy.swap(bytes);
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
