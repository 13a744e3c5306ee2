/*
 * Asks GLX about the current context and passes its handles out as plain C++ types.
 */
#include "glx_probe.h"

#include <GL/glx.h>

void* CurrentGlxContext() { return glXGetCurrentContext(); }
unsigned long CurrentGlxDrawable() { return glXGetCurrentDrawable(); }

void GlxDrawableSize(unsigned long drawable, unsigned* width, unsigned* height)
{
    // The display comes from the current context, so one must be current.
    glXQueryDrawable(glXGetCurrentDisplay(), drawable, GLX_WIDTH, width);
    glXQueryDrawable(glXGetCurrentDisplay(), drawable, GLX_HEIGHT, height);
}

void ReleaseCurrentGlxContext() { glXMakeContextCurrent(glXGetCurrentDisplay(), None, None, nullptr); }
