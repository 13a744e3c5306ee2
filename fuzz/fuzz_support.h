#pragma once
// What the fuzz targets share: the input as a file (the readers read files),
// and a way back from the program's own exits.
//
// Some inputs end the program by design (ExitDemo: a mesh array read before
// it exists, a configuration line that needs the display). A target catches
// them with CatchExits: the exit hook jumps back into the target instead of
// ending the process. What the interrupted code had allocated has no owner
// then; every heap block made while an input runs is tracked, and
// FreeAbandoned releases the ones left over, so that the leak checker only
// ever reports leaks of inputs that end normally.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <string>

class Demo;
class Display;

namespace fuzz {

// Writes the input to a file of its own (one per process) and returns its path.
const char* WriteInput(const uint8_t* data, size_t size, const char* suffix);

// The folder the fuzz targets were built from (fixtures, sample production).
std::string SourceDir();

// Starts tracking heap blocks for one input.
void BeginInput();
// Stops tracking; blocks still alive stay alive.
void EndInput();
// Frees every block made since BeginInput that is still alive, then stops.
void FreeAbandoned();

// The jump target of the exit hook. Use as:
//   if (setjmp(*fuzz::CatchExits()) == 0) { ...run... } else { ...clean up... }
std::jmp_buf* CatchExits();

// The targets that load GL resources need a window: scripts/fuzz.sh runs
// them on an X server of their own (scripts/private-x.sh), and the process
// opens one window, once, by running `displayLine` (a LOAD DISPLAY line)
// through the configuration. Each input then gets a Demo that already has
// that Display, so every command runs, those that need the window included.
Display* OpenWindow(const char* displayLine);
// A Demo holding the window, for one input.
Demo* NewDemoWithWindow();
// After an input: what its Demo loaded released (the window stays), the
// window put back as OpenWindow made it when an input's LOAD DISPLAY line
// reopened it, every GL texture and buffer object the input made deleted
// (the font's kept) and the texture loader's shared images forgotten, so
// that nothing of one input outlives it.
void EndDemoWithWindow(Demo* demo);

// The fuzz build's copy of the sample production (build-fuzz/sample).
std::string SampleDir();

}  // namespace fuzz
