#pragma once
// Inside the configuration runner: the rows of the command table, one file
// per subsystem, and what they share.
#include "core/config_messages.h"  // ConfigError: "file:line: what: detail" for a refused line

#include <cstdint>

class Demo;
struct ConfigLine;

// Keyword comparison, ignoring ASCII case.
bool IsKeyword(const char* word, const char* keyword);

// The rows. Each gets the tokenised line; cl.object says which row it is.
void RunDisplayCommand(Demo& demo, const ConfigLine& cl);    // LOAD DISPLAY
void RunLoadScene(Demo& demo, const ConfigLine& cl);         // LOAD ESCENA_ASE, ESCENA_BIN
void RunSetScene(Demo& demo, const ConfigLine& cl);          // SET ESCENA
void RunLoadLayer(Demo& demo, const ConfigLine& cl);         // LOAD LAYER2D, LOAD_SCREEN
void RunSetLayer(Demo& demo, const ConfigLine& cl);          // SET LAYER2D
void RunLoadParticles(Demo& demo, const ConfigLine& cl);     // LOAD PARTICULAS
void RunSetParticles(Demo& demo, const ConfigLine& cl);      // SET PARTICULAS
void RunLoadPBuffer(Demo& demo, const ConfigLine& cl);       // LOAD PBUFFER
void RunLoadSound(Demo& demo, const ConfigLine& cl);         // LOAD SOUND
void RunLoadScript(Demo& demo, const ConfigLine& cl);        // LOAD SCRIPT
