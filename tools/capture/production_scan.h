#pragma once
#include <cstdint>
#include <string>

// What the tool needs to know of preconfig.txt before the engine runs it:
// the largest window asked for (to size a virtual screen) and the music file.
struct ProductionScan {
    bool found = false;  // preconfig.txt could be read
    uint32_t maxWidth = 0;
    uint32_t maxHeight = 0;
    std::string soundPath;  // as written on the last LOAD SOUND line
};

ProductionScan ScanProduction(const char* configPath);
