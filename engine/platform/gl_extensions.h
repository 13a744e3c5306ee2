#pragma once

// The GL and GLX extensions the engine needs, checked once after the window
// opens: multitexturing, mipmap generation, the texture-environment combiner,
// BGR uploads, and GLX 1.3 pbuffers with fbconfigs (or the SGIX pair).
// Entry points are resolved through GLEW. Returns false when one is missing.
bool InitGLExtensions();

// The names found missing by the last check, separated by spaces.
const char* MissingGLExtensions();
