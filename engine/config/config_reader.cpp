// Reading preconfig.txt line by line.
#include "config/commands.h"
#include "config/config.h"
#include "config/config_line.h"
#include "config/config_language.h"
#include "config/config_reader.h"
#include "core/demo.h"
#include "platform/exit.h"
#include "platform/text_file.h"

#include <cstdio>
#include <cstdlib>

// Feeds a configuration file to the command runner line by line, and wraps that in the start-up
// and rerun sequences. RunConfigLines numbers each line read here and executes those that fit;
// RunConfigScript ends the process if the file or the display is missing. StartDemo and
// RerunConfiguration then finish loading before the clocks start. The open file sits in a static
// so that an exit handler can close it.
ReadResult ReadConfigLine(FILE* f, char (&line)[CONFIG_LINE_MAX + 1])
{
    size_t n = 0;
    bool tooLong = false;
    for (;;) {
        int c = getc(f);
        if (c == EOF) {
            line[n] = '\0';
            return ReadResult::End;
        }
        if (n < size_t(CONFIG_LINE_MAX))
            line[n++] = char(c);
        else
            tooLong = true;
        if (c == '\n')
            break;
    }
    line[n] = '\0';
    return tooLong ? ReadResult::TooLong : ReadResult::Line;
}

// The file being run. A line may end the process (a fatal start-up error);
// the file is closed on the way out so that nothing of it is left behind.
static FILE* openConfig = nullptr;

static void CloseOpenConfig()
{
    if (openConfig) {
        fclose(openConfig);
        // Cleared so that the exit handler does not close the same file twice after a normal run.
        openConfig = nullptr;
    }
}

bool RunConfigLines(Demo& demo, const char* path)
{
    FILE* f = OpenTextFile(path);
    if (!f)
        return false;
    // The static initialiser runs once, so running the configuration again does not register the
    // handler a second time.
    static bool closeAtExit = atexit(CloseOpenConfig) == 0;
    (void)closeAtExit;
    openConfig = f;
    int lineNumber = 0;
    SetConfigPosition(path, lineNumber);
    char line[CONFIG_LINE_MAX + 1];
    for (;;) {
        ReadResult r = ReadConfigLine(f, line);
        if (r == ReadResult::End)
            break;
        // Counted before the length check, so a refused line still takes a number and later
        // messages match the file.
        SetConfigPosition(path, ++lineNumber);
        if (r == ReadResult::TooLong) {
            ConfigError(kRefusedLineTooLong, nullptr);
            continue;
        }
        ExecuteConfigLine(demo, line);
    }
    CloseOpenConfig();
    SetConfigPosition("preconfig.txt", 0);
    return true;
}

void RunConfigScript(Demo& demo, const char* path)
{
    if (!RunConfigLines(demo, path)) {
        fprintf(stderr, "tesmar: cannot open the configuration \"%s\" in the working directory\n", path);
        ExitDemo(EXIT_CONFIG_ERROR);
    }
    if (!demo.display) {
        fprintf(stderr, "tesmar: \"%s\" has no LOAD DISPLAY line; nothing can be shown\n", path);
        ExitDemo(EXIT_CONFIG_ERROR);
    }
}

int RerunConfiguration(Demo& demo)
{
    demo.ReleaseLoaded();
    demo.scriptPath[0] = '\0';  // as before a first LOAD SCRIPT
    int refusedDisplay = 0;
    KeepDisplayOpen(true, &refusedDisplay);
    RunConfigScript(demo, "preconfig.txt");
    // Must come before the return, because the pointer handed over above refers to a local
    // variable.
    KeepDisplayOpen(false, nullptr);
    demo.FinishLoading();
    demo.StartClocks(true);
    return refusedDisplay;
}

void StartDemo(Demo& demo, bool musicHeld)
{
    demo.LogBanner();
    RunConfigScript(demo, "preconfig.txt");
    demo.FinishLoading();
    demo.StartClocks(musicHeld);
}
