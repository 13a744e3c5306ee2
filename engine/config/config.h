#pragma once
// preconfig.txt: the LOAD/SET command language that opens the display and
// loads every resource of the production, run line by line into a Demo.
class Demo;

// The start-up sequence: banner, the configuration "preconfig.txt" of the
// working directory, what follows its last line, the music and the timer.
// `musicHeld` starts the music paused (see Demo::StartClocks).
void StartDemo(Demo& demo, bool musicHeld = false);

// Runs "preconfig.txt" again in the demo's open window, for a tool that
// takes an edited configuration as a fresh start would: what the demo
// loaded is released, the lines run with LOAD DISPLAY keeping the window,
// then what follows the last line and the clocks (the music held). Returns
// the line of a LOAD DISPLAY asking for another window (refused: "restart
// to change the display"), else 0.
int RerunConfiguration(Demo& demo);

// Runs the file and checks that it opened a display; ends the process with
// EXIT_CONFIG_ERROR when it cannot be opened or opens none.
void RunConfigScript(Demo& demo, const char* path);
// Reads and runs every line of the file (no checks after the last line);
// false when it cannot be opened.
bool RunConfigLines(Demo& demo, const char* path);
// Runs one line (modified in place by the tokeniser) and says what it did.
enum class LineOutcome;
LineOutcome ExecuteConfigLine(Demo& demo, char* line);
