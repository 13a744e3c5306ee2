#pragma once
// Reading preconfig.txt one line at a time, as the runner does.
#include "config/config_line.h"

#include <cstdio>

enum class ReadResult { Line, TooLong, End };

// One line as fgets(buf, 150, f) reads it, the line feed kept. A line longer
// than a line may be is consumed up to its line feed and refused whole
// (TooLong; `line` then holds its first CONFIG_LINE_MAX characters).
// End: the end of the file was reached while reading; a last line without a
// terminator is never run, and `line` holds what was read of it ("" when
// nothing was).
ReadResult ReadConfigLine(FILE* f, char (&line)[CONFIG_LINE_MAX + 1]);
