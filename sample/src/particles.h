// The sample's particle systems, one or more of each emitter kind.
#pragma once

#include <string>

// Writes data/particulas/*.bin under `root`.
bool WriteParticles(const std::string& root);
