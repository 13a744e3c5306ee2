#pragma once
#include <cstdio>
#include <string>

// Text files (preconfig.txt, event scripts, ASE scenes) are read the way a
// Windows C library reads text mode: a CR LF pair is one line end ('\n').
// A CR not followed by LF is kept.

// A read-only stream over the file (found through the path resolver) that
// delivers CR LF as LF; use it with fgets/fscanf like any FILE. Null on failure.
FILE* OpenTextFile(const char* name);

// The whole file, CR LF turned into LF. False when it cannot be read.
bool ReadTextFile(const char* name, std::string* contents);
