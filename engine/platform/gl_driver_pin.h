#pragma once

// Keeps the OpenGL driver libraries that are loaded now in memory until the
// process ends. Closing the display at shutdown would otherwise unload them,
// and a leak checker that runs at exit then stops seeing the driver's own
// globals and reports the blocks they hold as lost.
void KeepGLDriverLoaded();
