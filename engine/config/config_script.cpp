// preconfig.txt: the LOAD/SET command language that opens the display and
// loads every resource of the production.
#include "audio/music.h"
#include "config/config_line.h"
#include "core/demo.h"
#include "core/log.h"
#include "platform/display.h"
#include "platform/gl_extensions.h"
#include "platform/text_file.h"
#include "scene/scene.h"
#include "timeline/event_script.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

static bool Is(const char* word, const char* keyword) { return strcasecmp(word, keyword) == 0; }

template <typename T>
static T* FindByName(T* const* registry, uint32_t count, const char* name, const char* (*nameOf)(const T*))
{
    if (!name)
        return nullptr;
    for (uint32_t i = 0; i < count; ++i)
        if (strcasecmp(nameOf(registry[i]), name) == 0)
            return registry[i];
    return nullptr;
}

static const char* SceneName(const Scene* s) { return s->info.name; }

Scene* Demo::FindScene(const char* name) const { return FindByName(scenes, sceneCount, name, SceneName); }

// Layers, off-screen buffers and particle systems: nothing registers them
// yet. Each lookup becomes FindByName over its registry, as above, when its
// record type (and the name it holds) lands.
Layer2D* Demo::FindLayer(const char* name) const { return nullptr; }
PBuffer* Demo::FindPBuffer(const char* name) const { return nullptr; }
ParticleSystem* Demo::FindParticleSystem(const char* name) const { return nullptr; }

// Where the line being run came from, for the messages of refused lines.
static char configPath[256] = "preconfig.txt";
static int lineNumber = 0;

static void ConfigError(const char* what, const char* detail)
{
    fprintf(stderr, "%s:%d: %s%s%s\n", configPath, lineNumber, what, detail && *detail ? ": " : "",
            detail ? detail : "");
}

enum class ReadResult { Line, TooLong, End };

// One line as fgets(buf, 150, f) reads it, the line feed kept. A line longer
// than a line may be is consumed up to its line feed and refused whole.
// End: the end of the file was reached while reading (a last line without a
// terminator is never run, like one cut short by the end of the file).
static ReadResult ReadConfigLine(FILE* f, char (&line)[CONFIG_LINE_MAX + 1])
{
    size_t n = 0;
    bool tooLong = false;
    for (;;) {
        int c = getc(f);
        if (c == EOF)
            return ReadResult::End;
        if (n < size_t(CONFIG_LINE_MAX))
            line[n++] = char(c);
        else
            tooLong = true;
        if (c == '\n')
            break;
    }
    line[n] = '\0';
    return tooLong ? ReadResult::TooLong : ReadResult::Line;
}

// The file being run. A line may end the process (a fatal start-up error);
// the file is closed on the way out so that nothing of it is left behind.
static FILE* openConfig = nullptr;

static void CloseOpenConfig()
{
    if (openConfig) {
        fclose(openConfig);
        openConfig = nullptr;
    }
}

bool Demo::RunConfigLines(const char* path)
{
    FILE* f = OpenTextFile(path);
    if (!f)
        return false;
    static bool closeAtExit = atexit(CloseOpenConfig) == 0;
    (void)closeAtExit;
    openConfig = f;
    snprintf(configPath, sizeof configPath, "%s", path);
    lineNumber = 0;
    char line[CONFIG_LINE_MAX + 1];
    for (;;) {
        ReadResult r = ReadConfigLine(f, line);
        if (r == ReadResult::End)
            break;
        ++lineNumber;
        if (r == ReadResult::TooLong) {
            ConfigError("line longer than 149 characters, ignored", nullptr);
            continue;
        }
        ExecuteConfigLine(line);
    }
    CloseOpenConfig();
    snprintf(configPath, sizeof configPath, "%s", "preconfig.txt");
    lineNumber = 0;
    return true;
}

void Demo::RunConfigScript(const char* path)
{
    if (!RunConfigLines(path)) {
        fprintf(stderr, "tesmar: cannot open the configuration \"%s\" in the working directory\n", path);
        ExitDemo(EXIT_CONFIG_ERROR);
    }
    if (!display) {
        fprintf(stderr, "tesmar: \"%s\" has no LOAD DISPLAY line; nothing can be shown\n", path);
        ExitDemo(EXIT_CONFIG_ERROR);
    }
    // The blur buffer "PBUFFER" and its layer "LPBUFFER", and the per-buffer
    // environment-map passes, are set up here once off-screen buffers exist.
}

static void OpenDisplay(Demo& demo, const ConfigLine& cl)
{
    uint32_t width = uint32_t(atoi(cl.Arg(1)));
    uint32_t height = uint32_t(atoi(cl.Arg(2)));
    uint32_t bpp = uint32_t(atoi(cl.Arg(3)));
    bool fullscreen = Is(cl.Arg(4), "YES");
    // A second DISPLAY reopens the one Display in place: SDL replaces its
    // window by the new video mode, and whatever keeps the Display's address
    // stays valid. Textures and display lists belong to the window's GL
    // context, which a new colour depth replaces, so once anything has been
    // loaded into it the line is refused instead.
    if (demo.display && (demo.sceneCount || demo.layerCount || demo.particleSystemCount || demo.pbufferCount)) {
        ConfigError("the display is already open and holds loaded resources; second LOAD DISPLAY ignored", nullptr);
        return;
    }
    if (!demo.display)
        demo.display = new Display();
    demo.display->Open(width, height, bpp, fullscreen);
    LogLine("-> La inicializacion grafica fue correcta.\n");
    LogLine("-> Inicializando fuentes.\n");
    // The bitmap font is built here once it lands (a second DISPLAY deletes
    // the first font's display lists before building it again).
    glClearColor(0, 0, 0, 1);
    glClearDepth(1000000.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    if (!InitGLExtensions()) {
        LogLine("Error al inicializar las extensiones GL\n");
        fprintf(stderr, "tesmar: missing OpenGL extensions: %s\n", MissingGLExtensions());
        ExitDemo(-1);
    }
}

// Commands that create GL resources need the window's context.
static bool NeedsDisplay(const ConfigLine& cl)
{
    if (!Is(cl.command, "LOAD"))
        return false;
    static const char* const kinds[] = {"ESCENA_ASE", "ESCENA_BIN", "LAYER2D", "PARTICULAS", "LOAD_SCREEN", "PBUFFER"};
    for (const char* k : kinds)
        if (Is(cl.object, k))
            return true;
    return false;
}

// A line that would overflow a registry is refused and the registry left as
// it is. The last layer and off-screen buffer slots are kept for the blur
// buffer "PBUFFER" and its layer "LPBUFFER", which the runner always adds.
static bool RegistryFull(uint32_t count, uint32_t limit, const char* what, const char* object)
{
    if (count < limit)
        return false;
    char message[128];
    snprintf(message, sizeof message, "no room for more %s (at most %u from the configuration), line ignored",
             what, unsigned(limit));
    ConfigError(message, object);
    return true;
}

static void RunLoad(Demo& demo, const ConfigLine& cl)
{
    const char* object = cl.object;
    if (Is(object, "DISPLAY")) {
        OpenDisplay(demo, cl);
    } else if (Is(object, "ESCENA_ASE")) {
        demo.LoadAseScene(cl.Arg(1), cl.Arg(2));
    } else if (Is(object, "ESCENA_BIN")) {
        // BIN scenes load here once their reader lands.
    } else if (Is(object, "LAYER2D") || Is(object, "LOAD_SCREEN")) {
        if (RegistryFull(demo.layerCount, MAX_LAYERS - 1, "layers", object))
            return;
        // Recognised; takes effect when the layers land.
    } else if (Is(object, "PARTICULAS")) {
        if (RegistryFull(demo.particleSystemCount, MAX_PARTICLE_SYSTEMS, "particle systems", object))
            return;
        // Recognised; takes effect when the particle systems land.
    } else if (Is(object, "PBUFFER")) {
        if (RegistryFull(demo.pbufferCount, MAX_PBUFFERS - 1, "off-screen buffers", object))
            return;
        // Recognised; takes effect when the off-screen buffers land.
    } else if (Is(object, "SOUND")) {
        if (demo.music) {  // a second SOUND replaces the first
            demo.music->Release();
            delete demo.music;
        }
        demo.music = new Music();
        demo.music->Init(0);
        demo.music->Load(cl.Arg(1));
    } else if (Is(object, "SCRIPT")) {
        if (strlen(cl.Arg(1)) > sizeof demo.scriptPath - 1) {
            ConfigError("script file name longer than 255 characters, ignored", nullptr);
            return;
        }
        // LoadScript releases an earlier script and empties the current event.
        demo.LoadScript(cl.Arg(1));
        demo.eventScript->Next(&demo.currentEvent);
    }
}

static void RunSetScene(Demo& demo, Scene* scene, const ConfigLine& cl)
{
    const char* attribute = cl.Arg(2);
    if (Is(attribute, "FOG")) {
        SceneInfo info = scene->GetInfo();
        info.fogEnabled = 1;
        info.fogStart = float(atof(cl.Arg(3)));
        info.fogEnd = float(atof(cl.Arg(4)));
        info.fogDensity = float(atof(cl.Arg(5)));
        info.fogColour[0] = float(atof(cl.Arg(6)));
        info.fogColour[1] = float(atof(cl.Arg(7)));
        info.fogColour[2] = float(atof(cl.Arg(8)));
        scene->SetInfo(info);
    } else if (Is(attribute, "PBUFFER")) {
        scene->SetPBuffer(demo.FindPBuffer(cl.Arg(3)));
    } else if (Is(attribute, "CLEAR")) {
        scene->SetClearBackground(Is(cl.Arg(3), "YES"));
    }
}

void Demo::ExecuteConfigLine(char* line)
{
    ConfigLine cl;
    switch (TokenizeConfigLine(line, &cl)) {
    case ConfigLineStatus::Ok:
        break;
    case ConfigLineStatus::TooManyArgs:
        ConfigError("more than 10 arguments, line ignored", nullptr);
        return;
    case ConfigLineStatus::ArgTooLong:
        ConfigError("argument longer than 99 characters, line ignored", nullptr);
        return;
    default:
        return;
    }
    if (NeedsDisplay(cl) && !display) {
        ConfigError("LOAD DISPLAY must come before this line", cl.object);
        ExitDemo(EXIT_CONFIG_ERROR);
    }
    if (Is(cl.command, "LOAD")) {
        RunLoad(*this, cl);
    } else if (Is(cl.object, "ESCENA")) {
        if (Scene* scene = FindScene(cl.Arg(1)))
            RunSetScene(*this, scene, cl);
    }
    // SET PARTICULAS and SET LAYER2D rows take effect when their subsystems land.
}

void Demo::SetupEnvironmentMaps()
{
    for (uint32_t s = 0; s < sceneCount; ++s) {
        Scene* scene = scenes[s];
        for (uint32_t m = 0; m < scene->materialCount; ++m) {
            const Material& material = scene->materials[m];
            uint32_t maps = material.info.textureCount < 2 ? material.info.textureCount : 2;
            for (uint32_t t = 0; t < maps; ++t) {
                const Texture& texture = material.maps[t];
                if (!texture.sphereMap)
                    continue;
                glActiveTextureARB(GL_TEXTURE0_ARB);
                texture.Bind();
                glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
                glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
                glActiveTextureARB(GL_TEXTURE1_ARB);
                texture.Bind();
                glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
                glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
            }
        }
    }
}
