// The event script on any bytes: loading, sorting and handing every event out.
#include "fuzz_support.h"
#include "timeline/event_script.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = fuzz::WriteInput(data, size, ".txt");
    EventScript script;
    script.Load(path);
    script.Sort();
    ScriptEvent e;
    float last = 0;
    bool first = true;
    while (script.Next(&e)) {
        // Handed out in time order, and only events that can fire.
        if (!e.Has(EVENT_HAS_TIME | EVENT_HAS_KIND | EVENT_HAS_FX) || (!first && e.time < last))
            abort();
        last = e.time;
        first = false;
    }
    if (script.count > script.capacity || script.cursor != script.count)
        abort();
    return 0;
}
