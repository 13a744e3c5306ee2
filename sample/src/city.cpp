/*
 * Lays out towers on a 9 x 9 grid, 70 apart before jitter, without the middle 3 x 3: 81 - 9 = 72
 * towers.
 */
#include "city.h"

#include "random.h"

#include <cstdlib>

std::vector<Tower> CityTowers()
{
    std::vector<Tower> towers;
    // The seed is fixed and the draws follow one order, so reordering them below changes the city.
    Random random(99);
    for (int i = -4; i <= 4; ++i)
        for (int j = -4; j <= 4; ++j) {
            if (std::abs(i) <= 1 && std::abs(j) <= 1)
                continue;  // the square around the spire stays open
            Tower t;
            t.height = 30 + random.Next() * random.Next() * 160;
            t.halfWidth = 12 + random.Next() * 8;
            t.x = float(i) * 70 + (random.Next() - 0.5f) * 14;
            t.y = float(j) * 70 + (random.Next() - 0.5f) * 14;
            towers.push_back(t);
        }
    return towers;
}
