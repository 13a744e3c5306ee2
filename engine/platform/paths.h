#pragma once
#include <cstdio>
#include <string>
#include <vector>

// The one path resolver for every file the data or the system names.
// Backslashes become separators, and each component that does not exist as
// written is matched without regard to ASCII letter case
// ("DATA\texturas\font.jpg" finds data/texturas/font.jpg).
// Components are matched from the left while they exist; from the first one
// that matches nothing the rest comes back as written (separators converted),
// so that creating a new file in an existing folder works and error messages
// show a sensible path.
std::string ResolvePath(const char* name);

// Every path ResolvePath has returned since RecordResolvedPaths, each once,
// in the order first asked for: the files a production reads (and writes),
// for a tool that watches them. A name that resolves to nothing is there as
// written. Not recorded otherwise (a fuzzer resolves names without end).
void RecordResolvedPaths();
const std::vector<std::string>& ResolvedPaths();

// fopen through the resolver.
FILE* OpenDataFile(const char* name, const char* mode);

// The size in bytes of the file the resolver finds, 0 when there is none.
size_t DataFileSize(const char* name);

// Reads `f` to its end into `contents` and closes it. False on a read error
// (`contents` is then left as it was).
bool ReadAndCloseStream(FILE* f, std::string* contents);
