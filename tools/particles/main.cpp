// tesmar-particles: makes a particle file from a text description, and
// prints a particle file back as a description that makes the same bytes.
#include "particle_text.h"

#include "support/tool_support.h"

#include "particles/particle_system.h"
#include "particles/particle_writer.h"
#include "platform/paths.h"
#include "platform/text_file.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

static const char* const kUsage =
    "usage: tesmar-particles [-C DIR] FILE.txt OUT.bin\n"
    "       tesmar-particles [-C DIR] --dump FILE.bin\n"
    "Makes the particle file OUT.bin (for LOAD PARTICULAS) from the description\n"
    "FILE.txt, or prints the particle file FILE.bin as a description of its\n"
    "particles that makes the same file again. A description:\n"
    "  kind helix|ring|column|fall   radius R   size S   blend N\n"
    "  billboard yes|no              texture NAME (up to 10)\n"
    "  count N  seed N  base X Y Z  spread X Y Z  phase spread|random|V\n"
    "  height H (fall)  size-range A B  brightness-range A B  speed-range A B\n"
    "  offset-z-range A B  texture-index cycle|random|N\n"
    "  particle BX BY BZ SX SY SZ PX PY PZ SIZE BRIGHTNESS TEXTURE PHASE SPEED OFFSETZ\n"
    "'count' particles are generated from the seeded rules (phases spread along\n"
    "the path, values drawn from the ranges); 'particle' lines follow them as\n"
    "written. '#' starts a comment.\n"
    "  -C DIR      work in DIR (the production's folder) first\n"
    "  -h, --help  this help\n"
    "Exit status: 0 done, 1 a file could not be read or written, 2 a bad\n"
    "command line.\n";

static int Dump(const std::string& path)
{
    struct stat st;
    if (stat(ResolvePath(path.c_str()).c_str(), &st) != 0) {
        ToolError(path + ": no such particle file");
        return TOOL_EXIT_FAILED;
    }
    ParticleSystem system;
    // A damaged file is printed as far as it could be read, and said to be.
    bool whole = system.ReadFile(path.c_str(), false);
    std::string text, error;
    // Unlike damage, an error here prints nothing of the description, because an image name could
    // not be put into it.
    if (!DumpParticleText(system, path, &text, &error)) {
        ToolError(path + ": " + error);
        return TOOL_EXIT_FAILED;
    }
    fputs(text.c_str(), stdout);
    // Reported after the text and with a failing exit status, so a script does not take a partial
    // description for a complete one.
    if (!whole) {
        ToolError(path + ": the file is damaged (above); what could be read is printed");
        return TOOL_EXIT_FAILED;
    }
    return TOOL_EXIT_OK;
}

// Reads and checks the whole description before WriteParticleFile is called, so a fault in
// FILE.txt leaves an existing OUT.bin untouched.
static int Make(const std::string& in, const std::string& out)
{
    std::string text;
    if (!ReadTextFile(in.c_str(), &text)) {
        ToolError(in + ": cannot be read");
        return TOOL_EXIT_FAILED;
    }
    ParticleSystem system;
    std::string warnings, error;
    bool ok = ReadParticleText(in, text, &system, &warnings, &error);
    // Printed before ok is looked at, so warnings collected ahead of a fault are shown along with
    // it.
    fputs(warnings.c_str(), stderr);
    if (!ok) {
        ToolError(error);
        return TOOL_EXIT_FAILED;
    }
    // A missing image gives a warning and no failure: the particle file can be made without
    // opening the images. They are looked up from the current folder, so after -C has taken
    // effect.
    for (uint32_t i = 0; i < system.textureCount; ++i) {
        struct stat st;
        if (stat(ResolvePath(system.textureFiles[i]).c_str(), &st) != 0)
            fprintf(stderr, "%s: warning: image \"%s\" is not found from here; the player draws it untextured\n",
                    in.c_str(), system.textureFiles[i]);
    }
    if (!WriteParticleFile(out.c_str(), system, &error)) {
        ToolError(out + ": " + error);
        return TOOL_EXIT_FAILED;
    }
    struct stat st;
    long long bytes = stat(out.c_str(), &st) == 0 ? (long long)st.st_size : 0;
    printf("wrote %s: %u particles, kind %u, %u image%s, %lld bytes\n", out.c_str(), system.particleCount,
           system.kind, system.textureCount, system.textureCount == 1 ? "" : "s", bytes);
    return TOOL_EXIT_OK;
}

int main(int argc, char** argv)
{
    StartTool("tesmar-particles");
    CommonOptions common;
    bool dump = false;
    std::vector<std::string> files;
    // Zero or more is already the exit status; a negative value lets the run go on.
    int status = ParseToolCommandLine(argc, argv, {{"--dump", &dump}}, kUsage, &common, &files);
    if (status >= 0)
        return status;
    // With --dump the single name is the file to read; without it the two names are the
    // description and the output, in that order.
    if (dump ? files.size() != 1 : files.size() != 2)
        return UsageError(dump ? "--dump takes one particle file" : "give the description and the file to write",
                          kUsage);
    // Entered before Dump or Make opens a file, so their names count from the -C folder.
    if (!EnterDirectory(common))
        return TOOL_EXIT_USAGE;
    return dump ? Dump(files[0]) : Make(files[0], files[1]);
}
