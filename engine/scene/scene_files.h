#pragma once
// The scene subsystem's verbs for the hubs: read a scene file into a new
// Scene, release a scene.
class Scene;

// A new Scene filled from an ASE file (not yet set up for drawing). A file
// that cannot be opened ends the program (EXIT_MISSING_FILE).
Scene* ReadAseScene(const char* fileName);

// Unloads and destroys a scene; null is harmless.
void ReleaseScene(Scene* scene);
