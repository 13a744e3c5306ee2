/*
 * Turns the command line into AuthorOptions, one argument at a time. The shared options get the
 * first try at each argument, then --paused and --start; whatever is left is an error. Parsing
 * stops at the first problem, with its message in error and the options read before it already
 * stored.
 */
#include "author_options.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

const char* const kAuthorUsage =
    "usage: tesmar-author [-C DIR] [--start T] [--paused]\n"
    "  plays the production in the working directory with its sound, for authoring;\n"
    "  every file it reads is reloaded when saved and shown from the same moment\n"
    "  -C DIR     change to DIR first\n"
    "  --start T  begin at T seconds (0 to 86400)\n"
    "  --paused   begin paused, showing that frame\n"
    "  keys: Space pause/resume, Left/Right 1 s back/forward, Down/Up 10 s back/forward,\n"
    "        Home back to 0, R reload the event script, H time display, Escape quit\n";

// Takes the text only as a whole: empty text, trailing characters as in "5s", nan, inf and values
// outside 0 to 86400 return false and leave value untouched.
static bool ReadSeconds(const char* text, double* value)
{
    // Made once and kept; with it "1.5" reads the same whatever locale the process runs in.
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    char* end = nullptr;
    double v = strtod_l(text, &end, c);
    if (end == text || *end != '\0' || !std::isfinite(v) || v < 0.0 || v > 86400.0)
        return false;
    *value = v;
    return true;
}

bool ParseAuthorOptions(int argc, char** argv, AuthorOptions* options, std::string* error)
{
    for (int i = 1; i < argc; ++i) {
        if (TakeCommonOption(argc, argv, &i, &options->common, error))
            continue;
        // Not taken can also mean a bad shared option, told apart by its message, so error must be
        // empty on entry.
        if (!error->empty())
            return false;
        const char* arg = argv[i];
        if (strcmp(arg, "--paused") == 0) {
            options->paused = true;
        } else if (strcmp(arg, "--start") == 0) {
            if (i + 1 >= argc) {
                *error = "--start needs a time in seconds";
                return false;
            }
            if (!ReadSeconds(argv[++i], &options->start)) {
                *error = std::string("--start: \"") + argv[i] + "\" is not a time from 0 to 86400 seconds";
                return false;
            }
        } else {
            *error = std::string(arg[0] == '-' ? "unknown option \"" : "unknown argument \"") + arg + "\"";
            return false;
        }
    }
    return true;
}
