#pragma once
// The staged segments joined into what one capture with the same options
// writes: the PNGs moved into the --out folder with the whole range's WAV,
// the segments' videos joined into the --video file with the whole range's
// music. Everything is made under other names first and takes the final
// names last; the staging folder then goes.
#include "farm_options.h"

#include <string>

bool JoinSegments(const FarmOptions& options, std::string* error);
