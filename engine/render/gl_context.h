#pragma once
// The initial state of each GL context the engine draws into, set in one
// place. Drawing code after this changes state only where its pass orders
// it, and later passes read what earlier ones left.
#include <cstdint>

class Display;
class Scene;

// The window's context, right after the window opens: viewport, texturing,
// a cleared window (black, opaque), depth test with GL_LESS, smooth shading,
// perspective-correct hints, a local viewer for lighting, back-face culling,
// and the 3D projection.
void SetWindowInitialState(Display& display);

// The off-screen buffers' contexts start from a state of their own, set where
// each buffer is created; it differs from the window's and stays different.

// Sphere-map texture generation for every map of every scene marked for it,
// in the context current when called (each context keeps its own texture
// units' state), once after loading.
void SetupEnvironmentMaps(Scene* const* scenes, uint32_t sceneCount);
