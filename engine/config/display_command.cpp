// LOAD DISPLAY: opens the window and its GL context.
#include "config/commands.h"
#include "config/config_language.h"
#include "core/config_messages.h"
#include "core/demo.h"
#include "layers/font.h"
#include "platform/display.h"
#include "platform/exit.h"
#include "platform/gl_extensions.h"
#include "platform/log.h"
#include "render/gl_context.h"

#include <cstdio>

namespace {
bool keepingDisplay = false;
int* refusedChangeLine = nullptr;
}  // namespace

void KeepDisplayOpen(bool keep, int* refusedLine)
{
    keepingDisplay = keep;
    refusedChangeLine = keep ? refusedLine : nullptr;
}

LineOutcome RunDisplayCommand(Demo& demo, const ConfigArgs& a)
{
    uint32_t width = uint32_t(a.integer[1]);
    uint32_t height = uint32_t(a.integer[2]);
    uint32_t bpp = uint32_t(a.integer[3]);
    bool fullscreen = IsKeyword(a.Text(4), "YES");
    // A second DISPLAY reopens the one Display in place: SDL replaces its
    // window by the new video mode, and whatever keeps the Display's address
    // stays valid. Textures and display lists belong to the window's GL
    // context, which a new colour depth replaces, so once anything has been
    // loaded into it the line is refused instead.
    if (demo.display && (demo.scenes.count || demo.layers.count || demo.particleSystems.count || demo.pbuffers.count)) {
        ConfigError(kRefusedSecondDisplay, nullptr);
        return LineOutcome::Refused;
    }
    if (keepingDisplay && demo.display) {
        // The window and its GL context (and the textures in it) stay; the
        // state a fresh one starts in is set again.
        const Display& open = *demo.display;
        if (open.width != width || open.height != height || open.bitsPerPixel != bpp ||
            bool(open.fullscreen) != fullscreen) {
            ConfigError(kRefusedDisplayChange, nullptr);
            if (refusedChangeLine)
                *refusedChangeLine = ConfigLineNumber();
        }
        SetWindowInitialState(*demo.display);
        return LineOutcome::Ran;
    }
    if (const char* refused = demo.RefusedPixels(a.integer[1], a.integer[2], true)) {
        ConfigError(refused, a.line->object);
        return LineOutcome::Refused;
    }
    if (!demo.display)
        demo.display = new Display();
    demo.display->Open(width, height, bpp, fullscreen);
    LogLine("-> La inicializacion grafica fue correcta.\n");
    LogLine("-> Inicializando fuentes.\n");
    // A second DISPLAY gives the first font's display lists back first.
    Font::Delete(*demo.display);
    Font::Build(*demo.display);
    // The extensions first: the initial state may draw into a framebuffer object.
    if (!InitGLExtensions()) {
        LogLine("Error al inicializar las extensiones GL\n");
        fprintf(stderr, "tesmar: missing OpenGL extensions: %s\n", MissingGLExtensions());
        ExitDemo(-1);
    }
    SetWindowInitialState(*demo.display);
    return LineOutcome::Ran;
}
