#pragma once
// Off-screen render targets: GLX pbuffers, each with a GL context of its own
// that shares display lists and textures with the window's, and a small table
// of named textures that receive copies of the buffer's picture.
#include <cstdint>
#include <vector>

// The X and GLX handle types, without the GLX header (it stays in platform/).
struct _XDisplay;
struct __GLXcontextRec;

// The window's render target as it was current when a buffer was created.
struct WINDOW {
    _XDisplay* deviceContext = nullptr;  // the X connection the window is drawn through
    unsigned long drawable = 0;          // the window's GLX drawable
    __GLXcontextRec* glContext = nullptr;

    // Makes the window the render target again; ends the process with
    // status 255 and a message when GLX refuses.
    void MakeCurrent() const;
};

enum : uint32_t {
    PBUFFER_COLOR_INDEX = 1,
    PBUFFER_DOUBLE_BUFFER = 2,
    PBUFFER_ACCUM = 4,
    PBUFFER_DEPTH = 16,
    PBUFFER_STENCIL = 32,
    PBUFFER_MAX_TEXTURES = 10,
};

struct PBufferTexture {
    char name[256];
    uint32_t texture;
};

class PBuffer {
public:
    WINDOW window;
    __GLXcontextRec* renderContext;
    unsigned long pbufferHandle;  // the GLX pbuffer, also the drawable made current
    uint32_t mode;
    char name[256];
    PBufferTexture textures[PBUFFER_MAX_TEXTURES];
    uint32_t textureCount;
    _XDisplay* deviceContext;  // the X connection the buffer lives on
    int32_t width;  // the size made
    int32_t height;
    // The size asked for, in the production's units: the pixel budget counts
    // these, whatever scale the frames are drawn at.
    int32_t askedWidth;
    int32_t askedHeight;

    // Stores the values; creates nothing in the window system.
    PBuffer(int32_t width, int32_t height, uint32_t mode, const char* name);
    ~PBuffer();  // Release
    PBuffer(const PBuffer&) = delete;
    PBuffer& operator=(const PBuffer&) = delete;

    // Creates the buffer and its context while the window is current, and
    // saves the window's drawable and context in `window`. The window stays
    // current; the context starts with GL's defaults, and its initial state
    // is the creator's to set (render/gl_context.h). Every failure ends the
    // process with status 255 after a message on stderr naming the GLX step.
    void Create(bool shareLists);

    // Makes the buffer the render target; ends the process with status 255
    // and a message when GLX refuses (or the buffer was never created).
    void MakeCurrent() const;

    // A texture of the buffer's size, zero-filled, recorded under `name` in
    // the next entry. False, creating nothing, when the table is full.
    bool AddTexture(const char* name);
    // The named texture black again, as AddTexture made it (left bound);
    // false when no entry has the name.
    bool ClearTexture(const char* name) const;
    // The named texture's picture as RGB bytes (rows padded to 4 bytes), and
    // back from such bytes (left bound); false when no entry has the name or
    // the bytes are not the buffer's size.
    bool ReadTexture(const char* name, std::vector<unsigned char>* rgb) const;
    bool WriteTexture(const char* name, const std::vector<unsigned char>& rgb) const;
    // The texture of the first entry whose name matches ignoring ASCII case; 0 if none.
    uint32_t FindTexture(const char* name) const;
    // Copies the current read buffer (the buffer must be current) into the
    // named texture's level 0, the buffer's whole size from its lower-left
    // corner. An unknown name binds texture 0 and copies into it.
    void CopyToTexture(const char* name) const;

    // Destroys the context and the pbuffer; nothing when never created.
    void Release();
};

// The largest buffer of `mode` the window system makes (its stated limits),
// asked with the window current; false when no configuration suits.
bool LargestPBuffer(uint32_t mode, int32_t* width, int32_t* height);

// Destroys a buffer with its off-screen resources; null is harmless.
void DestroyPBuffer(PBuffer* buffer);
