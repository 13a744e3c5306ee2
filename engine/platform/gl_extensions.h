#pragma once

// The GL and GLX extensions the engine needs, checked once after the window
// opens: multitexturing, mipmap generation, the texture-environment combiner,
// BGR uploads, and GLX 1.3 pbuffers with fbconfigs (or the SGIX pair).
// Entry points are resolved through GLEW. Returns false when one is missing.
bool InitGLExtensions();

// The space-separated list of names that were found missing by the last check.
const char* MissingGLExtensions();
