/*
 * Turns the farm's command line into a FarmOptions and derives from it where the output and its
 * segments go. The first word picks the mode, and the rest is sorted into the farm's own options
 * and those kept, in order, for the capture. Rules that join several options are checked after the
 * last word, since options may come in any order. The output's name is held apart from the other
 * capture options, because FarmOutput and StagingFolder build on it.
 */
#include "farm_options.h"

#include "support/tool_support.h"

#include <cstdlib>
#include <cstring>

const char* const kFarmUsage =
    "usage: tesmar-farm local [-C DIR] --segments N [--jobs M] CAPTURE-OPTIONS\n"
    "       tesmar-farm slurm [-C DIR] --segments N [--partition P] [--sbatch ARG]... CAPTURE-OPTIONS\n"
    "       tesmar-farm join [-C DIR] CAPTURE-OPTIONS\n"
    "       tesmar-farm task K [-C DIR] --segments N CAPTURE-OPTIONS\n"
    "Cuts the capture tesmar-capture CAPTURE-OPTIONS makes into N segments, each\n"
    "captured by its own tesmar-capture --segment K/N into OUT.segments/K-of-N/\n"
    "(OUT the --out folder or the --video file), then joins them into the files one\n"
    "capture writes. Nothing takes the output's names before the whole is complete,\n"
    "and an existing output is never overwritten.\n"
    "  local        run the segments on this machine, M at a time, then join them\n"
    "  slurm        submit a Slurm job array (one task a segment) and a join job\n"
    "               that runs once they all succeed; the production, the output and\n"
    "               the tools must be on a file system the nodes share\n"
    "  join         join segments already captured (N is read from OUT.segments)\n"
    "  task K       capture segment K alone (what each task of the array runs)\n"
    "  --segments N  the number of segments, 1 to 100000\n"
    "  --jobs M     segments run at once (default: one a core, up to N); each gets\n"
    "               a fair share of LP_NUM_THREADS (default: the cores)\n"
    "  --partition P  the Slurm partition\n"
    "  --sbatch ARG   one more argument for sbatch (repeat it for more)\n"
    "  CAPTURE-OPTIONS  tesmar-capture's (--fps, --from, --to, --out DIR, --video\n"
    "               FILE, ...), passed on as given; not --frame or --segment\n"
    "A segment that fails is tried once more, then reported with its log; a run\n"
    "started again skips the segments already complete. The segments run the\n"
    "tesmar-capture beside this tool, or the one $TESMAR_CAPTURE names.\n";

static bool ParseCount(const std::string& name, const std::string& text, uint32_t* value, std::string* error)
{
    // Digits only, so signs, blanks and fractions are refused, and six at most, enough for 100000
    // and too few to overflow strtoul. Anything else becomes 0, which the range test below turns
    // away; 999999 passes here and fails there.
    bool digits = !text.empty() && text.size() <= 6 && strspn(text.c_str(), "0123456789") == text.size();
    unsigned long v = digits ? strtoul(text.c_str(), nullptr, 10) : 0;
    if (v < 1 || v > 100000) {
        *error = name + ": \"" + text + "\" is not a whole number from 1 to 100000";
        return false;
    }
    *value = uint32_t(v);
    return true;
}

bool ParseFarmOptions(int argc, char** argv, FarmOptions* options, std::string* error)
{
    // Filled aside and copied out at the end, so a refused command line leaves the caller's
    // options unchanged.
    FarmOptions o;
    int i = 1;
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "local")
        o.mode = FarmMode::Local;
    else if (mode == "slurm")
        o.mode = FarmMode::Slurm;
    else if (mode == "join")
        o.mode = FarmMode::Join;
    else if (mode == "task")
        o.mode = FarmMode::Task;
    else if (mode == "-h" || mode == "--help") {
        options->help = true;
        return true;
    } else {
        *error = mode.empty() ? "no mode given: local, slurm, join or task" : "unknown mode \"" + mode + "\"";
        return false;
    }
    ++i;
    // K has a fixed place right after the word task; options come only behind it.
    if (o.mode == FarmMode::Task) {
        if (i >= argc) {
            *error = "task needs the segment's number K";
            return false;
        }
        if (!ParseCount("task", argv[i], &o.task, error))
            return false;
        ++i;
    }
    for (; i < argc; ++i) {
        if (TakeCommonOption(argc, argv, &i, &o.help, &o.directory, error))
            continue;
        // A false return with no error text only means that the word is not a common option. The
        // caller should therefore pass error in empty, or a good word could be taken for a
        // failure.
        if (!error->empty())
            return false;
        const std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0) {
            *error = "unexpected argument \"" + arg + "\"";
            return false;
        }
        // Only the first '=' splits, so "--sbatch=--mem=4G" gives the name "--sbatch" and the
        // value "--mem=4G". Without one, substr up to npos gives the whole word.
        const size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        const bool joined = eq != std::string::npos;
        // An option's value is the next word, unless that is an option itself
        // (the capture's flags take none); --sbatch always takes the next.
        const bool nextIsValue = i + 1 < argc && (name == "--sbatch" || argv[i + 1][0] != '-');
        // Moves i past the word it takes, so it may be called only once for an option.
        auto value = [&](std::string* v) {
            if (joined)
                *v = arg.substr(eq + 1);
            else if (nextIsValue)
                *v = argv[++i];
            else {
                *error = name + " needs a value";
                return false;
            }
            return true;
        };
        std::string v;
        if (name == "--frame" || name == "--segment") {
            *error = name + " is not for the farm: it cuts the whole capture into segments itself";
            return false;
        } else if (name == "--segments" || name == "--jobs") {
            if (!value(&v) || !ParseCount(name, v, name == "--jobs" ? &o.jobs : &o.segments, error))
                return false;
        } else if (name == "--partition") {
            if (!value(&o.partition))
                return false;
        } else if (name == "--sbatch") {
            if (!value(&v))
                return false;
            o.sbatchArgs.push_back(v);
        } else if (name == "--out" || name == "--video") {
            if (!value(&v))
                return false;
            if (v.empty()) {
                *error = name + ": the name is empty";
                return false;
            }
            if (name == "--out") {
                // Without this "out/" would stage into "out/.segments", inside the output, instead
                // of "out.segments" beside it. The size test keeps a lone "/".
                while (v.size() > 1 && v.back() == '/')
                    v.pop_back();
                o.outDir = v;
                o.hasOut = true;
            } else {
                o.videoPath = v;
            }
        } else {
            // An option the farm does not know goes to the capture as written: "--fps 60" becomes
            // two arguments, "--fps=60" stays one. A value that begins with '-' needs the form
            // with '='.
            o.captureArgs.push_back(arg);
            if (!joined && nextIsValue)
                o.captureArgs.push_back(argv[++i]);
        }
    }
    // Help is answered before the checks below, so it works without --segments.
    if (o.help) {
        *options = o;
        return true;
    }
    const bool runs = o.mode != FarmMode::Join;
    // Zero stands for not given, a value ParseCount never stores.
    if (runs && o.segments == 0) {
        *error = "--segments N is needed";
        return false;
    }
    if (!runs && o.segments) {
        *error = "join reads the number of segments from the staging folder: no --segments";
        return false;
    }
    // Segments count from 1, so with 4 of them K runs from 1 to 4 and 5 is refused; ParseCount has
    // already refused 0.
    if (o.mode == FarmMode::Task && o.task > o.segments) {
        *error = "task " + std::to_string(o.task) + " is not one of the " + std::to_string(o.segments) + " segments";
        return false;
    }
    if (o.jobs && o.mode != FarmMode::Local) {
        *error = "--jobs is for local";
        return false;
    }
    if ((!o.partition.empty() || !o.sbatchArgs.empty()) && o.mode != FarmMode::Slurm) {
        *error = "--partition and --sbatch are for slurm";
        return false;
    }
    *options = o;
    return true;
}

std::string FarmOutput(const FarmOptions& o)
{
    // --out wins when both it and --video were given.
    if (o.hasOut)
        return o.outDir;
    return o.videoPath.empty() ? "capture" : o.videoPath;
}

// For the video "film.mp4" this gives "film.mp4.segments", beside the output.
std::string StagingFolder(const FarmOptions& o) { return FarmOutput(o) + ".segments"; }
