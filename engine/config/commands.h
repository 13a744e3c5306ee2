#pragma once
// Inside the configuration runner: the rows of the command table, one file
// per subsystem, and what they share.
#include "core/config_messages.h"  // ConfigError: "file:line: what: detail" for a refused line

#include <cstdint>

class Demo;
struct ConfigLine;

// Keyword comparison, ignoring ASCII case.
bool IsKeyword(const char* word, const char* keyword);

// The rows of the command table (config/commands.cpp), one file per
// subsystem. Each gets its line's arguments converted and, for SET, the
// object found; it says whether it ran or refused the line.
enum class LineOutcome;
struct ConfigArgs;
LineOutcome RunDisplayCommand(Demo& demo, const ConfigArgs& a);          // LOAD DISPLAY
// While the configuration runs again in an open window, LOAD DISPLAY keeps
// that window; `refusedLine` gets the line of one that asks for another.
void KeepDisplayOpen(bool keep, int* refusedLine);
LineOutcome RunLoadAseScene(Demo& demo, const ConfigArgs& a);            // LOAD ESCENA_ASE
LineOutcome RunLoadBinScene(Demo& demo, const ConfigArgs& a);            // LOAD ESCENA_BIN
LineOutcome RunSetSceneFog(Demo& demo, const ConfigArgs& a);             // SET ESCENA ... FOG
LineOutcome RunSetScenePBuffer(Demo& demo, const ConfigArgs& a);         // SET ESCENA ... PBUFFER
LineOutcome RunSetSceneClear(Demo& demo, const ConfigArgs& a);           // SET ESCENA ... CLEAR
LineOutcome RunLoadLayer(Demo& demo, const ConfigArgs& a);               // LOAD LAYER2D
LineOutcome RunLoadScreen(Demo& demo, const ConfigArgs& a);              // LOAD LOAD_SCREEN
LineOutcome RunSetLayerAlphaFunc(Demo& demo, const ConfigArgs& a);       // SET LAYER2D ... ALPHA_FUNC
LineOutcome RunSetLayerAlpha(Demo& demo, const ConfigArgs& a);           // ... ALPHA
LineOutcome RunSetLayerAlphaAnimation(Demo& demo, const ConfigArgs& a);  // ... ALPHA_ANIMATION
LineOutcome RunSetLayerMoveAnimation(Demo& demo, const ConfigArgs& a);   // ... MOVE_ANIMATION
LineOutcome RunSetLayerSize(Demo& demo, const ConfigArgs& a);            // ... SIZE
LineOutcome RunSetLayerMove(Demo& demo, const ConfigArgs& a);            // ... MOVE
LineOutcome RunSetLayerFps(Demo& demo, const ConfigArgs& a);             // ... FPS
LineOutcome RunSetLayerPBuffer(Demo& demo, const ConfigArgs& a);         // ... PBUFFER
LineOutcome RunSetLayerMapRotation(Demo& demo, const ConfigArgs& a);     // ... MAP_ROTATION
LineOutcome RunLoadParticles(Demo& demo, const ConfigArgs& a);           // LOAD PARTICULAS
LineOutcome RunSetParticlesScene(Demo& demo, const ConfigArgs& a);       // SET PARTICULAS ... ESCENA
LineOutcome RunLoadPBuffer(Demo& demo, const ConfigArgs& a);             // LOAD PBUFFER
LineOutcome RunLoadSound(Demo& demo, const ConfigArgs& a);               // LOAD SOUND
LineOutcome RunLoadScript(Demo& demo, const ConfigArgs& a);              // LOAD SCRIPT
