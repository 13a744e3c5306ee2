#pragma once
// The renderer's verbs for the hubs: finishing a loaded scene for drawing,
// the SCENE events of the timeline, the per-frame scene updates and the
// scene pass of a frame.
#include "platform/pass_mode.h"

#include <cstdint>

class Display;
class Scene;
struct ScriptEvent;

// Where a scene was read from: the set-up differs by format.
enum class SceneFormat { Ase, Bin };

// Finishes a scene the reader filled: names it, centres (ASE) and prepares
// its meshes, loads its textures, links its materials. It starts hidden,
// clearing the background.
void SetUpLoadedScene(Scene& scene, Display* display, const char* name, SceneFormat format);

// The GL-free part of that set-up for a scene read from ASE that is to be
// written as BIN (WriteBinScene): centred, materials linked, each vertex's
// face uses counted. No texture is loaded; no GL context is needed.
void PrepareSceneForWriting(Scene& scene);

// FX_SHOW, FX_HIDE, FX_CHANGE_CAM, FX_ROLL_CAM, FX_ROTATE_OBJ,
// FX_DINAMIC_OBJ and FX_PB_ACTIVE on one scene, whose parameters the
// dispatch has checked were read; other codes do nothing. False when the
// event changed nothing (an object or camera the scene does not have).
bool FireSceneEvent(Scene& scene, const ScriptEvent& e);

// The scene clocks and spins of the visible scenes, in registry order.
void UpdateScenes(Scene* const* scenes, uint32_t count);

// The visible scenes through their cameras, in registry order. Each scene's
// camera stays in force after it, so what is drawn next without a camera of
// its own sees through the last visible scene's. Undrawn, the scenes and the
// display change as they do drawn, and nothing reaches the GL.
void DrawScenes(Scene* const* scenes, uint32_t count, PassMode mode = PassMode::Drawn);

// How mesh objects reach the GL: vertex arrays prepared at load (buffer
// objects where the GL has them), or immediate mode, one call per corner
// value. Both draw the same frames; vertex arrays are the default.
enum class ObjectSubmission { VertexArrays, Immediate };
void SetObjectSubmission(ObjectSubmission submission);
ObjectSubmission CurrentObjectSubmission();
