// The Demo's start-up log, the order of its shutdown, and its rule for early
// exits: the shutdown sequence runs on the way out only when scenes were loaded.
#include "audio/music.h"
#include "config/config.h"
#include "core/demo.h"
#include "platform/log.h"
#include "scene/scene.h"
#include "support/sound_files.h"
#include "support/test_support.h"
#include "timeline/event_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Death-test children report their log lines on stderr.
void LogToStderr(const char* text) { fputs(text, stderr); }

// The log of a shutdown, each line followed by what the Demo still holds
// when it is logged: "M" music that still streams, "m" music without a
// stream, "S" the event script.
const Demo* watched = nullptr;
std::string shutdownLog;
void LogWithState(const char* text)
{
    shutdownLog += text;
    if (text[strlen(text) - 1] == '\n')
        return;  // a fragment: "[OK]\n" completes it
    shutdownLog += "{";
    if (watched->music)
        shutdownLog += watched->music->HasStream() ? "M" : "m";
    if (watched->eventScript)
        shutdownLog += "S";
    shutdownLog += "}";
}

}  // namespace

TEST(Demo, ConstructedEmpty)
{
    Demo demo;
    EXPECT_EQ(demo.scenes.count, 0u);
    EXPECT_EQ(demo.pbuffers.count, 0u);
    EXPECT_EQ(demo.layers.count, 0u);
    EXPECT_EQ(demo.particleSystems.count, 0u);
    EXPECT_EQ(demo.display, nullptr);
    EXPECT_EQ(demo.music, nullptr);
    EXPECT_EQ(demo.eventScript, nullptr);
    EXPECT_EQ(demo.blurEnabled, 0);
    EXPECT_EQ(demo.saturationEnabled, 0);
    EXPECT_STREQ(demo.scriptPath, "");
    EXPECT_TRUE(demo.currentEvent.Empty());
    EXPECT_EQ(demo.timer.highResolution, 1);
    for (Scene* s : demo.scenes)
        EXPECT_EQ(s, nullptr);
}

TEST(Demo, StartupLogsItsBannerThenRunsTheConfiguration)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir("startup");
    dir.Write("preconfig.txt", "// no display\n");
    EXPECT_EXIT(
        {
            if (chdir(dir.Path().c_str()) != 0)
                _exit(100);
            SetLogHook(LogToStderr);
            Demo* demo = new Demo();
            Demo::active = demo;
            StartDemo(*demo);
        },
        ::testing::ExitedWithCode(EXIT_CONFIG_ERROR),
        "^Tesmar Engine v2\\.0\n[^\n]+\n=+ LOG v0\\.1\n-> Inicializado sistema de LOG: \\[OK\\]\n"
        "===> Sistema inicializado\\.\ntesmar: \"preconfig\\.txt\" has no LOAD DISPLAY line");
}

TEST(Demo, EarlyExitRunsTheShutdownOnlyWhenScenesWereLoaded)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // With a scene: the whole sequence, once.
    EXPECT_EXIT(
        {
            SetLogHook(LogToStderr);
            Demo* demo = new Demo();
            Demo::active = demo;
            demo->scenes[demo->scenes.count++] = new Scene();
            ExitDemo(2);
        },
        ::testing::ExitedWithCode(2),
        "^-> Cerrando el sistema\\.\\.\\.\n-> Liberando fuentes: \\[OK\\]\n-> Liberando Escenas: \\[OK\\]\n"
        "-> Liberando Layers2D: \\[OK\\]\n-> Liberando Particulas: \\[OK\\]\n-> Liberando PBuffers: \\[OK\\]\n"
        "===> Sistema cerrado correctamente\\.\n$");
    // Without one: nothing is released, nothing logged.
    EXPECT_EXIT(
        {
            SetLogHook(LogToStderr);
            Demo* demo = new Demo();
            Demo::active = demo;
            ExitDemo(1);
        },
        ::testing::ExitedWithCode(1), "^$");
}

TEST(Demo, ShutdownEmptiesTheRegistries)
{
    LogRecorder log;
    BoxRecorder boxes;
    Demo demo;
    demo.scenes[demo.scenes.count++] = new Scene();
    demo.scenes[demo.scenes.count++] = new Scene();
    demo.Shutdown();
    EXPECT_EQ(demo.scenes.count, 0u);
    EXPECT_EQ(boxes.Boxes().size(), 0u) << "a scene was destroyed while still loaded";
    EXPECT_EQ(log.Joined(), "-> Cerrando el sistema...\n-> Liberando fuentes: [OK]\n-> Liberando Escenas: [OK]\n"
                            "-> Liberando Layers2D: [OK]\n-> Liberando Particulas: [OK]\n"
                            "-> Liberando PBuffers: [OK]\n===> Sistema cerrado correctamente.\n");
}

TEST(Demo, ShutdownStopsTheMusicFirstAndReleasesMusicThenScriptLast)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    BoxRecorder boxes;
    TempDir dir("shutdown");
    ASSERT_TRUE(WriteToneWav(dir.File("tone.wav"), 44100, 1, 1.0, 440, 0.5));
    const std::string script = "1 DEMO d FX_BLUR 1\n2 DEMO d FX_STOP\n";
    dir.Write("script.txt", script);

    Demo demo;
    demo.scenes[demo.scenes.count++] = new Scene();
    demo.music = new Music();
    demo.music->Init(0);
    demo.music->Load(dir.File("tone.wav").c_str());
    ASSERT_TRUE(demo.music->HasStream());
    demo.StartMusic();
    demo.LoadScript(dir.File("script.txt").c_str());
    ASSERT_TRUE(demo.eventScript->Next(&demo.currentEvent));

    watched = &demo;
    shutdownLog.clear();
    SetLogHook(LogWithState);
    demo.Shutdown();
    SetLogHook(nullptr);

    // The sound stops before anything else is released; the music and the
    // script are freed last, in that order.
    EXPECT_EQ(shutdownLog, "-> Cerrando el sistema...\n-> Liberando fuentes: {mS}[OK]\n"
                           "-> Liberando Escenas: {mS}[OK]\n-> Liberando Layers2D: {mS}[OK]\n"
                           "-> Liberando Particulas: {mS}[OK]\n-> Liberando PBuffers: {mS}[OK]\n"
                           "-> Liberando sonido: {mS}[OK]\n-> Liberando Script y guardando (y ordenando): {S}[OK]\n"
                           "===> Sistema cerrado correctamente.\n");
    EXPECT_EQ(demo.music, nullptr);
    EXPECT_EQ(demo.eventScript, nullptr);
    EXPECT_EQ(demo.scenes.count, 0u);
    EXPECT_EQ(ReadFileBytes(dir.File("script.txt")), script) << "nothing recorded, nothing appended";
    EXPECT_TRUE(boxes.Boxes().empty());
}
