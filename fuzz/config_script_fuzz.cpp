// The configuration language on any bytes: each line of the input, cut as
// the runner reads preconfig.txt (at most 149 characters with the line feed,
// longer lines refused, a last line without one not run), goes through the
// command table into a Demo that holds the process's window, so that every
// command runs: scenes, layers, the loading screen, particle systems and
// off-screen buffers are loaded into GL, and the SET lines act on them.
// The files the lines name are looked up in the fuzz build's copy of the
// sample production, the working directory; the music is decoded but opens
// no device. A LOAD DISPLAY line reopens the window as a second one would.
#include "audio/music.h"
#include "config/config.h"
#include "config/config_line.h"
#include "core/demo.h"
#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Music::SetOutputDisabled(true);  // decoded as always, played to no device
    if (chdir(fuzz::SampleDir().c_str()) != 0)
        return 1;
    fuzz::OpenWindow("LOAD DISPLAY 800 600 32 NO\n");  // the sample's: its own line reopens nothing
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Demo* demo = fuzz::NewDemoWithWindow();
    fuzz::BeginInput();
    if (setjmp(*fuzz::CatchExits()) == 0) {
        char line[CONFIG_LINE_MAX + 1];
        size_t n = 0;
        bool tooLong = false;
        for (size_t i = 0; i < size; ++i) {
            char c = char(data[i]);
            if (n < size_t(CONFIG_LINE_MAX))
                line[n++] = c;
            else
                tooLong = true;
            if (c != '\n')
                continue;
            line[n] = '\0';
            if (!tooLong)
                ExecuteConfigLine(*demo, line);
            n = 0;
            tooLong = false;
        }
        fuzz::EndInput();
    } else {
        // A line ended the program (a scene file that cannot be opened, a
        // buffer the window system refuses): the Demo owns what was loaded.
        fuzz::EndInput();
    }
    fuzz::EndDemoWithWindow(demo);
    return 0;
}
