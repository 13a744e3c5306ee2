#include "reload.h"
#include "reload_findings.h"

#include "config/config.h"
#include "config/config_language.h"
#include "core/demo.h"
#include "core/demo_state.h"
#include "core/replay.h"
#include "platform/frame_clock.h"
#include "platform/paths.h"
#include "platform/texture.h"
#include "timeline/event_script.h"

#include <algorithm>

namespace {

// The findings as a result: refused when one is an error, else taken with
// the first of them to show.
bool Refuses(const std::vector<Finding>& findings, ReloadResult* result)
{
    for (const Finding& f : findings)
        if (f.severity == Severity::Error)
            result->refused.push_back(FindingLine(f));
    if (!result->refused.empty())
        return true;
    if (!findings.empty())
        result->finding = FindingLine(findings.front());
    return false;
}

void RunConfigurationAgain(Demo& demo, DemoState* configured, uint32_t framesPerSecond, ReloadResult* result)
{
    if (Refuses(ProductionFindings(), result))
        return;
    // The Demo's own fields as start-up left them, then everything loaded
    // again on the frame clock at frame 0, as at start-up.
    RestoreDemoState(demo, *configured);
    FrameClockStart(framesPerSecond);
    if (int line = RerunConfiguration(demo))
        result->finding = "preconfig.txt:" + std::to_string(line) + ": " + kRefusedDisplayChange;
    SaveDemoState(demo, configured);
    result->taken = true;
}

void ReloadScript(Demo& demo, DemoState* configured, ReloadResult* result)
{
    if (Refuses(EventScriptFindings(demo), result))
        return;
    EventScript* fresh = new EventScript();
    fresh->Load(demo.scriptPath, &demo.readBudget);
    fresh->Sort();
    result->unchangedUntil = ScriptsAgreeUntil(demo.eventScript, fresh);
    // The events fired so far, before the current one, which is the next
    // due (empty once all fired).
    const uint32_t fired = demo.eventScript->cursor - (demo.currentEvent.Empty() ? 0 : 1);
    demo.ReplaceScript(fresh);
    demo.eventScript->Next(&demo.currentEvent);
    SaveTimelineState(demo, &configured->timeline);
    // Where the script agrees with the old one up to now, the production
    // goes on from the same place in it: those events fired alike.
    fresh->cursor = std::min(fired, fresh->count);
    if (!fresh->Next(&demo.currentEvent))
        demo.currentEvent = ScriptEvent();
    result->taken = true;
}

}  // namespace

ReloadResult ReloadSavedFiles(Demo& demo, DemoState* configured, const std::vector<std::string>& saved,
                              uint32_t framesPerSecond)
{
    ReloadResult result;
    const std::string script = demo.eventScript && demo.scriptPath[0] ? ResolvePath(demo.scriptPath) : "";
    bool scriptSaved = false;
    std::vector<std::string> images;
    for (const std::string& path : saved) {
        if (!script.empty() && path == script) {
            scriptSaved = true;
        } else if (TextureFileShown(path)) {
            images.push_back(path);
        } else {
            RunConfigurationAgain(demo, configured, framesPerSecond, &result);
            return result;  // everything read again
        }
    }
    for (const std::string& path : images) {
        if (ReloadTextureFile(path) == TextureReload::Failed)
            result.refused.push_back(path + ":0: cannot be read as an image");
        else
            result.taken = true;
    }
    if (scriptSaved) {
        ReloadResult fromScript;
        ReloadScript(demo, configured, &fromScript);
        result.refused.insert(result.refused.end(), fromScript.refused.begin(), fromScript.refused.end());
        result.finding = fromScript.finding;
        if (fromScript.taken && !result.taken)
            result.unchangedUntil = fromScript.unchangedUntil;  // images changed: nothing replayed stays
        result.taken = result.taken || fromScript.taken;
    }
    return result;
}
