// What a jump keeps across a reloaded script: the time from which two
// scripts may fire something different, and the kept blur pictures and stop
// frame that stay good before it.
#include "core/replay.h"
#include "support/test_support.h"
#include "timeline/event_script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Variants of one base script are written to disk, loaded, sorted and compared with the base in
// both directions, to find the time of their first difference. The second test hands such times to
// a cache filled by hand, where frame numbers become seconds at 60 fps. No demo is run: the times
// and frames are plain numbers that can be checked by hand.
const char* const kScript =
    "0.0 SCENE intro FX_SHOW\n"
    "2.0 SCENE intro FX_DINAMIC_OBJ 2 1 20 3 0 0.3\n"
    "5.5 DEMO demo FX_BLUR 1\n"
    "6.5 DEMO demo FX_BLUR 0\n"
    "19.5 DEMO demo FX_STOP\n";

// Sorting is part of loading here: the 9.0 line that one case appends after the 19.5 line must
// count as a difference at 9, not at 19.5.
void Load(const TempDir& dir, const std::string& name, const std::string& text, EventScript* script)
{
    dir.Write(name, text);
    script->Load(dir.File(name).c_str());
    script->Sort();
}

TEST(ReplayCache, ScriptsAgreeUntilTheirFirstDifferentEvent)
{
    TempDir dir("agree");
    EventScript old;
    Load(dir, "old.txt", kScript, &old);
    const double never = std::numeric_limits<double>::infinity();
    // The first line of kScript is 24 characters long with its newline, so substr(24) drops just
    // that line and the last but one case differs only in the capital of "Intro".
    struct Case {
        const char* name;
        std::string text;
        double until;
    } cases[] = {
        {"the same", kScript, never},
        {"an event added at the end of the file, at 9 s", std::string(kScript) + "9.0 SCENE intro FX_HIDE\n", 9.0},
        {"an event added first in the file, at 7 s", "7.0 SCENE intro FX_HIDE\n" + std::string(kScript), 7.0},
        {"a parameter changed at 2 s",
         "0.0 SCENE intro FX_SHOW\n2.0 SCENE intro FX_DINAMIC_OBJ 2 1 20 4 0 0.3\n5.5 DEMO demo FX_BLUR 1\n"
         "6.5 DEMO demo FX_BLUR 0\n19.5 DEMO demo FX_STOP\n",
         2.0},
        {"the last event removed", "0.0 SCENE intro FX_SHOW\n2.0 SCENE intro FX_DINAMIC_OBJ 2 1 20 3 0 0.3\n"
                                   "5.5 DEMO demo FX_BLUR 1\n6.5 DEMO demo FX_BLUR 0\n", 19.5},
        {"a name changed at 0 s", "0.0 SCENE Intro FX_SHOW\n" + std::string(kScript).substr(24), 0.0},
        {"a line that cannot fire (not kept)", "nada\n" + std::string(kScript), never},
    };
    for (const Case& c : cases) {
        EventScript fresh;
        Load(dir, "new.txt", c.text, &fresh);
        // With the last event removed, one list is the beginning of the other, and 19.5 must come
        // out whichever side holds the extra event.
        EXPECT_EQ(ScriptsAgreeUntil(&old, &fresh), c.until) << c.name;
        EXPECT_EQ(ScriptsAgreeUntil(&fresh, &old), c.until) << c.name << ", the other way";
    }
    EXPECT_EQ(ScriptsAgreeUntil(nullptr, &old), 0.0) << "no script before: from the first event";
}

// A picture kept after frame n stands on the dispatches of frames before n:
// it stays while n / fps is before the first difference.
TEST(ReplayCache, ForgetFromDropsWhatLaterFramesLearnt)
{
    ReplayCache cache;
    for (uint64_t frame : {60u, 299u, 300u, 900u})
        cache.blurPictures[frame] = std::vector<unsigned char>(3, 1);
    cache.stopKnown = true;
    // 1170 / 60 is 19.5 s, the time of the stop.
    cache.stopFrame = 1170;
    cache.ForgetFrom(30.0, 60);
    EXPECT_TRUE(cache.stopKnown) << "the stop at 19.5 s is before 30 s";
    EXPECT_EQ(cache.blurPictures.size(), 4u);
    // Frame 300 lies exactly on 5.0 s and goes, because the limit itself is not before the
    // difference; 299 / 60 is about 4.98 and stays.
    cache.ForgetFrom(5.0, 60);
    EXPECT_FALSE(cache.stopKnown);
    ASSERT_EQ(cache.blurPictures.size(), 2u);
    EXPECT_TRUE(cache.blurPictures.count(60));
    EXPECT_TRUE(cache.blurPictures.count(299));
    // No frame comes before minus infinity, so even frame 60 goes.
    cache.ForgetFrom(-std::numeric_limits<double>::infinity(), 60);
    EXPECT_TRUE(cache.blurPictures.empty());
}

}  // namespace
