#pragma once
// Saved files taken into the running production in the cheapest way that
// gives what a fresh start on the edited files gives: an image decoded into
// the texture that shows it, the event script read again, anything else
// (preconfig.txt, a scene, a particle file, the music) the configuration run
// again in the same window. A file in which tesmar-check finds an error is
// refused and the production stays as it was.
#include <cstdint>
#include <string>
#include <vector>

class Demo;
struct DemoState;

struct ReloadResult {
    bool taken = false;  // the production changed: show it again where it was
    // Nothing fires differently before this time (seconds): only an edited
    // script leaves earlier frames alone, and a production shown before it
    // may go on as it is (its timeline moved over to the new script).
    double unchangedUntil = 0.0;
    std::vector<std::string> refused;  // "file:line: message" of each error that refused a file
    std::string finding;               // the first finding in what was taken, or ""
};

// `configured` is the production's configured state; it becomes the new
// one's. `framesPerSecond` is the frame clock start-up runs on.
ReloadResult ReloadSavedFiles(Demo& demo, DemoState* configured, const std::vector<std::string>& saved,
                              uint32_t framesPerSecond);
