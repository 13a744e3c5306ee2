/*
 * Runs configuration scripts on a Demo inside the test process: the working folder is switched for
 * the length of the script, and the destructor then gives back what the run loaded.
 */
#include "support/test_demo.h"
#include "config/config.h"

#include "audio/music.h"
#include "layers/layers.h"
#include "platform/pbuffer.h"
#include "scene/scene.h"
#include "scene/scene_files.h"
#include "support/test_support.h"
#include "timeline/event_script.h"

#include <gtest/gtest.h>

#include <unistd.h>

InFolder::InFolder(const std::string& dir)
{
    // An empty string marks a failed getcwd; the destructor then leaves the working folder alone.
    if (!getcwd(old, sizeof old))
        old[0] = 0;
    EXPECT_EQ(chdir(dir.c_str()), 0);
}

InFolder::~InFolder()
{
    if (old[0]) {
        EXPECT_EQ(chdir(old), 0);
    }
}

TestDemo::TestDemo() { demo.display = TestDisplay(); }

TestDemo::~TestDemo()
{
    demo.scenes.ReleaseAll(ReleaseScene);
    if (demo.music) {
        demo.music->Release();
        delete demo.music;
        demo.music = nullptr;
    }
    delete demo.eventScript;
    demo.eventScript = nullptr;
    demo.layers.ReleaseAll(DestroyLayer);
    demo.pbuffers.ReleaseAll(DestroyPBuffer);
    // Only the pointer is cleared: the window is TestDisplay's and later tests go on using it.
    demo.display = nullptr;
}

void TestDemo::RunConfigIn(const std::string& dir)
{
    InFolder in(dir);
    RunConfigScript(demo, "preconfig.txt");
}
