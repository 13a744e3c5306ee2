#pragma once
#include <cstdint>

// What the tool needs to know of preconfig.txt before the engine runs it:
// the largest window asked for, to size a virtual screen.
struct ProductionScan {
    bool found = false;  // preconfig.txt could be read
    uint32_t maxWidth = 0;
    uint32_t maxHeight = 0;
};

ProductionScan ScanProduction(const char* configPath);
