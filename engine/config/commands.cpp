// The command table of preconfig.txt: which row runs a tokenised line.
#include "config/commands.h"

#include "config/config.h"
#include "config/config_line.h"
#include "core/demo.h"
#include "platform/exit.h"

#include <cstdio>
#include <strings.h>

bool IsKeyword(const char* word, const char* keyword) { return strcasecmp(word, keyword) == 0; }

namespace {

struct CommandRow {
    const char* command;  // LOAD or SET
    const char* object;
    bool needsDisplay;    // creates GL resources: the window's context must exist
    void (*run)(Demo& demo, const ConfigLine& cl);
};

const CommandRow kCommands[] = {
    {"LOAD", "DISPLAY", false, RunDisplayCommand},
    {"LOAD", "ESCENA_ASE", true, RunLoadScene},
    {"LOAD", "ESCENA_BIN", true, RunLoadScene},
    {"LOAD", "LAYER2D", true, RunLoadLayer},
    {"LOAD", "LOAD_SCREEN", true, RunLoadLayer},
    {"LOAD", "PARTICULAS", true, RunLoadParticles},
    {"LOAD", "PBUFFER", true, RunLoadPBuffer},
    {"LOAD", "SOUND", false, RunLoadSound},
    {"LOAD", "SCRIPT", false, RunLoadScript},
    {"SET", "ESCENA", false, RunSetScene},
    {"SET", "LAYER2D", false, RunSetLayer},
    {"SET", "PARTICULAS", false, RunSetParticles},
};

}  // namespace

void ExecuteConfigLine(Demo& demo, char* line)
{
    ConfigLine cl;
    switch (TokenizeConfigLine(line, &cl)) {
    case ConfigLineStatus::Ok:
        break;
    case ConfigLineStatus::TooManyArgs:
        ConfigError("more than 10 arguments, line ignored", nullptr);
        return;
    case ConfigLineStatus::ArgTooLong:
        ConfigError("argument longer than 99 characters, line ignored", nullptr);
        return;
    default:
        return;
    }
    // The tokeniser lets only LOAD and SET through.
    const char* command = IsKeyword(cl.command, "LOAD") ? "LOAD" : "SET";
    for (const CommandRow& row : kCommands) {
        if (!IsKeyword(command, row.command) || !IsKeyword(cl.object, row.object))
            continue;
        if (row.needsDisplay && !demo.display) {
            ConfigError("LOAD DISPLAY must come before this line", cl.object);
            ExitDemo(EXIT_CONFIG_ERROR);
        }
        row.run(demo, cl);
        return;
    }
}
