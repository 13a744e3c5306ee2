// The Demo's off-screen buffers: creating one, and the blur buffer with its
// texture and layer, made after the last configuration line.
#include "core/demo.h"

#include "core/config_messages.h"

#include "layers/layer2d.h"
#include "layers/layers.h"
#include "platform/display.h"
#include "platform/pbuffer.h"
#include "render/gl_context.h"
#include "render/output_size.h"

#include <GL/gl.h>

#include <cstdio>

namespace {

// Creates a buffer just registered (so that an early exit releases it), its
// context sharing lists and textures with the window's.
PBuffer* CreateRegistered(PBuffer* buffer)
{
    if (!buffer)
        return nullptr;
    buffer->Create(true);
    // The buffer's context gets its own initial state, at the size granted.
    buffer->MakeCurrent();
    SetPBufferInitialState(buffer->width, buffer->height);
    buffer->window.MakeCurrent();
    return buffer;
}

// A buffer of width x height in the production's units, made at the
// frames' scale.
PBuffer* NewScaledBuffer(int32_t width, int32_t height, uint32_t mode, const char* name)
{
    PBuffer* buffer = new PBuffer(width, height, mode, name);
    ScaleBufferSize(&buffer->width, &buffer->height, mode, name);
    return buffer;
}

}  // namespace

PBuffer* Demo::AddPBuffer(int32_t width, int32_t height, uint32_t mode, const char* name)
{
    return CreateRegistered(pbuffers.Add("PBUFFER", [&]() -> PBuffer* {
        if (const char* refused = RefusedPixels(width, height, false)) {
            ConfigError(refused, "PBUFFER");
            return nullptr;
        }
        return NewScaledBuffer(width, height, mode, name);
    }));
}

const char* Demo::RefusedPixels(int64_t width, int64_t height, bool forDisplay) const
{
    auto pixels = [](int64_t w, int64_t h) { return uint64_t(w > 0 ? w : 0) * uint64_t(h > 0 ? h : 0); };
    uint64_t held = pixels(BLUR_BUFFER_SIZE, BLUR_BUFFER_SIZE);
    if (display && !forDisplay)
        held += pixels(display->width, display->height);
    for (const PBuffer* buffer : pbuffers)
        held += pixels(buffer->askedWidth, buffer->askedHeight);
    uint64_t asked = pixels(width, height);
    if (asked <= MAX_TARGET_PIXELS && held + asked <= MAX_TARGET_PIXELS)
        return nullptr;
    static char message[256];
    snprintf(message, sizeof message,
             "%lld x %lld would take the window and the off-screen buffers past %llu pixels "
             "(%llu held, the blur buffer's included), line ignored",
             (long long)width, (long long)height, (unsigned long long)MAX_TARGET_PIXELS,
             (unsigned long long)held);
    return message;
}

void Demo::CreateBlurBuffer()
{
    CreateRegistered(pbuffers.AddKept(BLUR_BUFFER_NAME, [] {
        return NewScaledBuffer(BLUR_BUFFER_SIZE, BLUR_BUFFER_SIZE, PBUFFER_DEPTH, BLUR_BUFFER_NAME);
    }));
    PBuffer* buffer = FindPBuffer(BLUR_BUFFER_NAME);
    if (!buffer)
        return;
    // Cleared once to opaque black before its first frame.
    buffer->MakeCurrent();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    buffer->window.MakeCurrent();
    buffer->AddTexture(BLUR_LAYER_NAME);

    // The full-window layer that shows the texture; kind 4 loads no picture.
    layers.AddKept(BLUR_LAYER_NAME, [this] { return CreateLayer(*display, "-", LAYER_PBUFFER, BLUR_LAYER_NAME); });
    Layer2D* layer = FindLayer(BLUR_LAYER_NAME);
    if (!layer)
        return;
    layer->UsePBufferTexture(buffer->FindTexture(BLUR_LAYER_NAME));
}
