// The layout of the city scene's towers, shared by the scene and the
// particles that rise from their roofs.
#pragma once

#include <vector>

struct Tower {
    float x, y;          // centre on the ground, in the scene file's axes (z up)
    float halfWidth, height;
};

std::vector<Tower> CityTowers();
