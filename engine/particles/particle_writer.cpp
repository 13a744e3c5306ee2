// Writes particle files: the layout ParticleSystem::ReadFile reads.
#include "particles/particle_writer.h"

#include "particles/particle_bytes.h"
#include "particles/particle_system.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// *bytes is assigned only on success, so a refused system leaves the caller's string untouched.
bool EncodeParticleFile(const ParticleSystem& system, std::string* bytes, std::string* error)
{
    if (system.textureCount > PARTICLE_MAX_TEXTURES) {
        *error = "a particle file holds at most 10 images, the system has " + std::to_string(system.textureCount);
        return false;
    }
    // The strlen further down relies on this check to stop inside the field.
    for (uint32_t i = 0; i < system.textureCount; ++i)
        if (!memchr(system.textureFiles[i], 0, PARTICLE_NAME_FIELD)) {
            *error = "image name " + std::to_string(i) + " has no room for its terminator in 255 bytes";
            return false;
        }
    if (system.particleCount && !system.particles) {
        *error = "the system has no particle array for its " + std::to_string(system.particleCount) + " particles";
        return false;
    }

    // Two images and three particles put the records at 25 + 2 * 255 = 535 and make 535 + 3 * 60 =
    // 715 bytes. The zero fill supplies each name's terminator and padding.
    const size_t recordsAt = PARTICLE_HEADER_SIZE + size_t(system.textureCount) * PARTICLE_NAME_FIELD;
    std::string out(recordsAt + size_t(system.particleCount) * PARTICLE_RECORD_SIZE, '\0');
    unsigned char* p = reinterpret_cast<unsigned char*>(out.data());
    WriteU32LE(p + 0, system.particleCount);
    WriteFloatLE(p + 4, system.sizeParameter);
    WriteFloatLE(p + 8, system.radius);
    p[12] = system.billboard;
    WriteU32LE(p + 13, system.kind);
    WriteU32LE(p + 17, system.blendMode);
    WriteU32LE(p + 21, system.textureCount);
    for (uint32_t i = 0; i < system.textureCount; ++i) {
        // The name and zeros after it: nothing of the memory behind the name.
        unsigned char* field = p + PARTICLE_HEADER_SIZE + size_t(i) * PARTICLE_NAME_FIELD;
        memcpy(field, system.textureFiles[i], strlen(system.textureFiles[i]));
    }
    for (uint32_t i = 0; i < system.particleCount; ++i)
        EncodeParticle(system.particles[i], p + recordsAt + size_t(i) * PARTICLE_RECORD_SIZE);
    *bytes = std::move(out);
    return true;
}

bool WriteParticleFile(const char* path, const ParticleSystem& system, std::string* error)
{
    std::string bytes;
    if (!EncodeParticleFile(system, &bytes, error))
        return false;
    // The temporary file shares the target's directory because rename cannot cross file systems.
    std::string temporary = std::string(path) + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) {
        *error = std::string("cannot create a file beside \"") + path + "\": " + strerror(errno);
        return false;
    }
    // mkstemp creates the file readable by its owner alone; this opens it to other readers.
    fchmod(fd, 0644);
    const char* at = bytes.data();
    size_t left = bytes.size();
    int failure = 0;
    // write may accept only part of the data, so the loop advances by what it took. An interrupted
    // call is retried, and a return of 0 becomes EIO so the loop cannot spin forever.
    while (left > 0 && !failure) {
        ssize_t n = write(fd, at, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            failure = n < 0 ? errno : EIO;
        else {
            at += n;
            left -= size_t(n);
        }
    }
    // close can report a write error that surfaced late, so it counts too, but an earlier failure
    // keeps its code.
    if (close(fd) != 0 && !failure)
        failure = errno;
    if (!failure && rename(temporary.c_str(), path) != 0)
        failure = errno;
    // The error code was saved in failure, so unlink changing errno cannot alter the message.
    if (failure) {
        unlink(temporary.c_str());
        *error = std::string("cannot write \"") + path + "\": " + strerror(failure);
        return false;
    }
    return true;
}
