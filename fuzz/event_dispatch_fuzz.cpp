// The event dispatch on any script: the fuzz build's copy of the sample
// production (three scenes, five particle systems, the layers, the blur
// buffer, the music) is loaded once into the process's window, as the
// player's start-up loads it; each input is then loaded as its script
// (LoadScript and the first event, as LOAD SCRIPT does) over the configured
// state put back, and dispatched frame by frame on the frame clock: the
// events fire on their targets, the visible scenes and active particle
// systems update, and each frame makes the state changes its drawing would
// (an undrawn frame), until FX_STOP or the last frame.
#include "audio/music.h"
#include "config/config.h"
#include "core/demo.h"
#include "core/demo_state.h"
#include "core/dispatch.h"
#include "fuzz_support.h"
#include "platform/frame_clock.h"
#include "timeline/event_script.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

// 4 frames a second for 70 seconds: the sample's whole timeline (66 s).
enum : uint32_t { FRAMES_PER_SECOND = 4, FRAMES = 280 };

Demo* demo = nullptr;
DemoState configured;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Music::SetOutputDisabled(true);  // the music follows the frame clock
    if (chdir(fuzz::SampleDir().c_str()) != 0)
        return 1;
    demo = new Demo();
    if (!RunConfigLines(*demo, "preconfig.txt") || demo->scenes.count == 0 || !demo->music)
        abort();  // the fuzz build's sample production is missing: fail loudly
    demo->FinishLoading();
    demo->StartClocks(true);
    SaveDemoState(*demo, &configured);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = fuzz::WriteInput(data, size, ".txt");
    RestoreDemoState(*demo, configured);
    demo->LoadScript(path);
    demo->eventScript->Next(&demo->currentEvent);
    FrameClockStart(FRAMES_PER_SECOND);
    for (uint32_t n = 0; n < FRAMES; ++n) {
        FrameClockSetFrame(n);
        demo->music->SetPosition(double(n) / double(FRAMES_PER_SECOND));
        demo->ComposeFrame(FrameMode::Undrawn);
        if (DispatchEvents(*demo) == -1)
            break;
    }
    return 0;
}
