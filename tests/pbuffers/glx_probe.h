#pragma once
// What the window system says about the current context and a drawable,
// asked directly of GLX (kept apart: its Display type is not the engine's).
#include <cstdint>

void* CurrentGlxContext();
unsigned long CurrentGlxDrawable();
// The size GLX reports for a drawable.
void GlxDrawableSize(unsigned long drawable, unsigned* width, unsigned* height);
// Leaves no context current.
void ReleaseCurrentGlxContext();
