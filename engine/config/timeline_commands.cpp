// LOAD SOUND and LOAD SCRIPT: the music that clocks the timeline, and the
// timeline's event script.
#include "audio/music.h"
#include "config/commands.h"
#include "config/config_language.h"
#include "core/demo.h"
#include "timeline/event_script.h"

#include <cstring>

LineOutcome RunLoadSound(Demo& demo, const ConfigArgs& a)
{
    if (demo.music) {  // a second SOUND replaces the first
        demo.music->Release();
        delete demo.music;
    }
    demo.music = new Music();
    demo.music->Init(0);
    demo.music->Load(a.Text(1), &demo.readBudget);
    return LineOutcome::Ran;
}

LineOutcome RunLoadScript(Demo& demo, const ConfigArgs& a)
{
    if (strlen(a.Text(1)) > sizeof demo.scriptPath - 1) {
        ConfigError(kRefusedScriptNameTooLong, nullptr);
        return LineOutcome::Refused;
    }
    // LoadScript releases an earlier script and empties the current event.
    demo.LoadScript(a.Text(1));
    demo.eventScript->Next(&demo.currentEvent);
    return LineOutcome::Ran;
}
