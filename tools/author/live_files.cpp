/*
 * Hands newly resolved paths to the file watch and gathers the changes it reports until they
 * settle.
 */
#include "live_files.h"

#include "platform/paths.h"

#include <algorithm>

void LiveFiles::WatchResolved()
{
    const std::vector<std::string>& paths = ResolvedPaths();
    // Relies on the list growing only at its end, so that the index marks what is already watched.
    for (; watched < paths.size(); ++watched)
        watch.Add(paths[watched]);  // a folder that does not exist holds nothing to reload
}

std::vector<std::string> LiveFiles::TakeSaved()
{
    const auto now = std::chrono::steady_clock::now();
    for (const std::string& path : watch.Changed()) {
        lastSave = now;
        if (std::find(pending.begin(), pending.end(), path) == pending.end())
            pending.push_back(path);
    }
    std::vector<std::string> saved;
    // Saves at 0 and 30 ms come out together, from 80 ms on.
    if (!pending.empty() && now - lastSave >= std::chrono::milliseconds(LIVE_FILES_SETTLE_MS))
        saved.swap(pending);
    return saved;
}
