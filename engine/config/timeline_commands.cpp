// LOAD SOUND and LOAD SCRIPT: the music that clocks the timeline, and the
// timeline's event script.
#include "audio/music.h"
#include "config/commands.h"
#include "config/config_line.h"
#include "core/demo.h"
#include "timeline/event_script.h"

#include <cstring>

void RunLoadSound(Demo& demo, const ConfigLine& cl)
{
    if (demo.music) {  // a second SOUND replaces the first
        demo.music->Release();
        delete demo.music;
    }
    demo.music = new Music();
    demo.music->Init(0);
    demo.music->Load(cl.Arg(1));
}

void RunLoadScript(Demo& demo, const ConfigLine& cl)
{
    if (strlen(cl.Arg(1)) > sizeof demo.scriptPath - 1) {
        ConfigError("script file name longer than 255 characters, ignored", nullptr);
        return;
    }
    // LoadScript releases an earlier script and empties the current event.
    demo.LoadScript(cl.Arg(1));
    demo.eventScript->Next(&demo.currentEvent);
}
