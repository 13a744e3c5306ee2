#pragma once
// The initial state of each GL context the engine draws into, set in one
// place. Drawing code after this changes state only where its pass orders
// it, and later passes read what earlier ones left: render/pass_state.h
// holds what each pass relies on and leaves.
#include <cstdint>

class Display;
class Scene;

// The window's context, right after the window opens (its extensions
// resolved): the frame it draws into (render/output_size.h: the window, or a
// framebuffer object F times its size) with the viewport over it, texturing,
// a cleared window (black, opaque), depth test with GL_LESS, smooth shading,
// perspective-correct hints, a local viewer for lighting, back-face culling,
// and the 3D projection.
void SetWindowInitialState(Display& display);

// An off-screen buffer's context, current right after the buffer is made, of
// width x height pixels: a state of its own, not the window's (and it stays
// different): cleared to black with alpha 0.5, depth test with GL_LEQUAL,
// smooth shading, a 70 degree perspective out to 5000 and the full viewport.
void SetPBufferInitialState(int width, int height);

// Sphere-map texture generation for every map of every scene marked for it,
// in the context current when called (each context keeps its own texture
// units' state), once after loading.
void SetupEnvironmentMaps(Scene* const* scenes, uint32_t sceneCount);

// Around drawing that nobody may see (the warm-up of every pass while
// loading): HoldStateUnseen saves the current context's whole state (every
// attribute and client attribute, each matrix stack one level deeper) and
// sets a scissor box of nothing, so that what is drawn reaches no pixel
// while the GL still prepares everything the drawing needs; ReleaseHeldState
// puts the saved state back. One hold per context at a time.
void HoldStateUnseen();
void ReleaseHeldState();
