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

}  // namespace fuzz
