#include "platform/gl_driver_pin.h"

#include <cstring>
#include <dlfcn.h>
#include <link.h>

static bool IsGLDriver(const char* path)
{
    return strstr(path, "_dri.so") || strstr(path, "libGLX_") || strstr(path, "libgallium");
}

static int PinModule(dl_phdr_info* info, size_t, void*)
{
    const char* path = info->dlpi_name;
    // RTLD_NOLOAD takes a library that is already loaded; RTLD_NODELETE
    // makes every later dlclose of it leave it in place.
    if (path && *path && IsGLDriver(path))
        dlopen(path, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

void KeepGLDriverLoaded() { dl_iterate_phdr(PinModule, nullptr); }
