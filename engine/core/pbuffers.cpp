// The Demo's off-screen buffers: creating one, and the blur buffer with its
// texture and layer, made after the last configuration line.
#include "core/demo.h"

#include "layers/layer2d.h"
#include "layers/layers.h"
#include "platform/pbuffer.h"
#include "render/gl_context.h"

#include <GL/gl.h>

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

}  // namespace

PBuffer* Demo::AddPBuffer(int32_t width, int32_t height, uint32_t mode, const char* name)
{
    return CreateRegistered(
        pbuffers.Add("PBUFFER", [&] { return new PBuffer(width, height, mode, name); }));
}

void Demo::CreateBlurBuffer()
{
    CreateRegistered(pbuffers.AddKept(BLUR_BUFFER_NAME, [] {
        return new PBuffer(BLUR_BUFFER_SIZE, BLUR_BUFFER_SIZE, PBUFFER_DEPTH, BLUR_BUFFER_NAME);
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
