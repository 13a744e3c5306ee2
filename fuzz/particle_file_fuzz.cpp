// The particle file on any bytes: reading it, then moving the particles by
// the rule the file names. The images it names are looked up in an empty
// folder (loading one would need a GL context): every name fails to open.
#include "fuzz_support.h"
#include "particles/particle_system.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char folder[] = "/tmp/tesmar-fuzz-images-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0)
        return 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = fuzz::WriteInput(data, size, ".par");
    ParticleSystem system;
    system.ReadFile(path.c_str());
    if (system.particleCount > size / 60 + 1)
        abort();  // more particles than the file has records
    for (int i = 0; i < 3; ++i)
        system.Update();
    system.Release();
    return 0;
}
