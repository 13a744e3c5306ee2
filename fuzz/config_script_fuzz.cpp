// The configuration language on any bytes: each line of the input, cut as
// the runner reads preconfig.txt (at most 149 characters with the line feed,
// longer lines refused, a last line without one not run), goes through the
// command table into a Demo without a display. The lines that load GL
// resources end the program there (their display check); LOAD SOUND and
// LOAD SCRIPT load the files they name, from the sample production, which
// is the working directory; the music is decoded but opens no device.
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
    std::string sample = fuzz::SourceDir() + "/sample";
    if (chdir(sample.c_str()) != 0)
        return 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Demo* demo = new Demo();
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
        fuzz::EndInput();  // a line needing the display ended the program; the Demo owns the rest
    }
    demo->Shutdown();
    delete demo;
    return 0;
}
