#pragma once
#include <cstdint>

// When no X display is set, runs this same command again under xvfb-run with
// a screen at least width x height (and never smaller than 1920x1080).
// Returns only when a display is already set; ends the process when
// xvfb-run cannot be started.
void EnsureDisplay(int argc, char** argv, uint32_t width, uint32_t height);
