/*
 * Scans the configuration text without running it and gathers the largest width and height its
 * LOAD DISPLAY lines ask for, which main passes to EnsureDisplay before the engine starts.
 */
#include "production_scan.h"

#include "config/config_line.h"
#include "platform/text_file.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

ProductionScan ScanProduction(const char* configPath)
{
    ProductionScan scan;
    std::string text;
    if (!ReadTextFile(configPath, &text))
        return scan;
    // Set once the file is read, even if no line loads a display.
    scan.found = true;
    size_t start = 0;
    // Only terminated lines run, as in the configuration runner.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        if (end - start + 1 > size_t(CONFIG_LINE_MAX))
            continue;
        std::vector<char> line(text.begin() + long(start), text.begin() + long(end) + 1);
        line.push_back('\0');
        ConfigLine cl;
        if (TokenizeConfigLine(line.data(), &cl) != ConfigLineStatus::Ok || strcasecmp(cl.command, "LOAD") != 0)
            continue;
        if (strcasecmp(cl.object, "DISPLAY") == 0) {
            long w = atol(cl.Arg(1));
            long h = atol(cl.Arg(2));
            // Width and height grow separately: from 640x480, a 320x600 line gives 640x600. Zero,
            // negative and above 65535 are ignored.
            if (w > long(scan.maxWidth) && w < 65536)
                scan.maxWidth = uint32_t(w);
            if (h > long(scan.maxHeight) && h < 65536)
                scan.maxHeight = uint32_t(h);
        }
    }
    return scan;
}
