#pragma once
// The files the production reads, every one the path resolver has found
// (platform/paths.h), watched for saves. Saves come out in batches: a batch
// once no other save came for LIVE_FILES_SETTLE_MS, so that an editor's
// several writes, or files saved together, make one reload.
#include "platform/file_watch.h"

#include <chrono>
#include <string>
#include <vector>

enum : int { LIVE_FILES_SETTLE_MS = 50 };

class LiveFiles {
public:
    // Watches every file resolved since the last call too.
    void WatchResolved();
    // The files saved in a batch that has settled, each once; empty while
    // saves are still coming, or when none came. Never waits.
    std::vector<std::string> TakeSaved();

private:
    FileWatch watch;
    size_t watched = 0;  // entries of ResolvedPaths() given to the watch
    std::vector<std::string> pending;
    std::chrono::steady_clock::time_point lastSave;
};
