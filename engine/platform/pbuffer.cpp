// Off-screen render targets on GLX 1.3 pbuffers.
#include "platform/pbuffer.h"

#include "platform/exit.h"
#include "platform/fixed_name.h"
#include "platform/log.h"

#include <GL/glew.h>
#include <GL/glx.h>

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

// GLX reports many failures as X protocol errors, which Xlib's default
// handler turns into an exit of its own. While a trap is alive the errors are
// recorded instead; Caught() waits for the server's answers first.
class XErrorTrap {
public:
    explicit XErrorTrap(Display* dpy) : dpy(dpy)
    {
        XSync(dpy, False);  // earlier errors belong to earlier calls
        code = 0;
        previous = XSetErrorHandler(Record);
    }
    ~XErrorTrap() { XSetErrorHandler(previous); }
    int Caught()
    {
        XSync(dpy, False);
        return code;
    }

private:
    static int Record(Display*, XErrorEvent* e)
    {
        if (code == 0)
            code = e->error_code;
        return 0;
    }
    Display* dpy;
    int (*previous)(Display*, XErrorEvent*);
    static int code;
};
int XErrorTrap::code = 0;

[[noreturn]] void CreationFailed(const char* message)
{
    fputs(message, stderr);
    ExitDemo(-1);
}

// GLX's own error codes, offset by the extension's error base (glxproto.h).
const int kGLXBadFBConfig = 9;

// The second line of a failed glXCreatePbuffer: what the server answered.
void ExplainXError(Display* dpy, int code)
{
    int glxError = 0, glxEvent = 0;
    glXQueryExtension(dpy, &glxError, &glxEvent);
    if (code == BadAlloc)
        fputs("error:  BadAlloc (no resources for a buffer of this size)\n", stderr);
    else if (code == BadMatch)
        fputs("error:  BadMatch\n", stderr);
    else if (code == BadValue)
        fputs("error:  BadValue\n", stderr);
    else if (code == glxError + kGLXBadFBConfig)
        fputs("error:  GLXBadFBConfig\n", stderr);
}

// The frame buffer configuration attributes for the `mode` bits: bit counts
// are minimums, as the window system reads them.
std::vector<int> ConfigAttributes(uint32_t mode)
{
    std::vector<int> a = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT};
    a.insert(a.end(), {GLX_RENDER_TYPE, (mode & PBUFFER_COLOR_INDEX) ? GLX_COLOR_INDEX_BIT : GLX_RGBA_BIT});
    if (mode & PBUFFER_DOUBLE_BUFFER)
        a.insert(a.end(), {GLX_DOUBLEBUFFER, True});
    if (mode & PBUFFER_DEPTH)
        a.insert(a.end(), {GLX_DEPTH_SIZE, 1});
    if (mode & PBUFFER_STENCIL)
        a.insert(a.end(), {GLX_STENCIL_SIZE, 1});
    if (mode & PBUFFER_ACCUM)
        a.insert(a.end(), {GLX_ACCUM_RED_SIZE, 1});
    a.insert(a.end(), {GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8});
    a.push_back(None);
    return a;
}

// The configuration to use: the first with exactly 8 bits per colour channel
// if there is one (the window system sorts deeper colour first, and a deeper
// buffer would mix the blur in other steps than the window shows), else the
// first returned.
GLXFBConfig PickConfig(Display* dpy, GLXFBConfig* configs, int count)
{
    for (int i = 0; i < count; ++i) {
        int r = 0, g = 0, b = 0;
        glXGetFBConfigAttrib(dpy, configs[i], GLX_RED_SIZE, &r);
        glXGetFBConfigAttrib(dpy, configs[i], GLX_GREEN_SIZE, &g);
        glXGetFBConfigAttrib(dpy, configs[i], GLX_BLUE_SIZE, &b);
        if (r == 8 && g == 8 && b == 8)
            return configs[i];
    }
    return configs[0];
}

enum class ConfigChoice { Found, Refused, NoneFound };

// The configuration for a buffer of `mode` on the screen of `context`.
ConfigChoice ChooseConfig(Display* dpy, GLXContext context, uint32_t mode, GLXFBConfig* config)
{
    int screen = DefaultScreen(dpy);
    glXQueryContext(dpy, context, GLX_SCREEN, &screen);
    std::vector<int> attributes = ConfigAttributes(mode);
    int count = 0;
    XErrorTrap trap(dpy);
    GLXFBConfig* configs = glXChooseFBConfig(dpy, screen, attributes.data(), &count);
    ConfigChoice choice = trap.Caught() != 0       ? ConfigChoice::Refused
                          : !configs || count <= 0 ? ConfigChoice::NoneFound
                                                   : ConfigChoice::Found;
    if (choice == ConfigChoice::Found)
        *config = PickConfig(dpy, configs, count);
    if (configs)
        XFree(configs);
    return choice;
}

void ConfigLimits(Display* dpy, GLXFBConfig config, int* maxWidth, int* maxHeight)
{
    glXGetFBConfigAttrib(dpy, config, GLX_MAX_PBUFFER_WIDTH, maxWidth);
    glXGetFBConfigAttrib(dpy, config, GLX_MAX_PBUFFER_HEIGHT, maxHeight);
}

bool MakeContextCurrent(Display* dpy, GLXDrawable drawable, GLXContext context)
{
    if (!dpy || !drawable || !context)
        return false;
    XErrorTrap trap(dpy);
    Bool ok = glXMakeContextCurrent(dpy, drawable, drawable, context);
    return trap.Caught() == 0 && ok;
}

}  // namespace

void WINDOW::MakeCurrent() const
{
    if (!MakeContextCurrent(deviceContext, drawable, glContext)) {
        LogLine("WINDOW::MakeCurrent() failed.\n");
        fputs("WINDOW::MakeCurrent() failed: glXMakeContextCurrent() could not make the window current again.\n",
              stderr);
        ExitDemo(-1);
    }
}

PBuffer::PBuffer(int32_t w, int32_t h, uint32_t m, const char* n)
    : window(), renderContext(nullptr), pbufferHandle(0), mode(m), name{}, textures{}, textureCount(0),
      deviceContext(nullptr), width(w), height(h),
      askedWidth(w), askedHeight(h)
{
    CopyName(name, n);
}

PBuffer::~PBuffer() { Release(); }

void PBuffer::Create(bool shareLists)
{
    Display* dpy = glXGetCurrentDisplay();
    window.deviceContext = dpy;
    window.drawable = glXGetCurrentDrawable();
    window.glContext = glXGetCurrentContext();
    if (!dpy || !window.drawable || !window.glContext)
        CreationFailed("pbuffer creation error:  no window is current (glXGetCurrentContext() returned null).\n");

    GLXFBConfig config = nullptr;
    switch (ChooseConfig(dpy, window.glContext, mode, &config)) {
    case ConfigChoice::Refused:
        CreationFailed("pbuffer creation error:  glXChooseFBConfig() failed.\n");
    case ConfigChoice::NoneFound:
        CreationFailed("pbuffer creation error:  glXChooseFBConfig() found no suitable frame buffer "
                       "configuration.\n");
    case ConfigChoice::Found:
        break;
    }

    // The configuration's stated limits: a buffer beyond them may be
    // granted and still draw nothing.
    int maxWidth = 0, maxHeight = 0;
    ConfigLimits(dpy, config, &maxWidth, &maxHeight);
    if (width < 1 || height < 1 || width > maxWidth || height > maxHeight) {
        fprintf(stderr,
                "pbuffer creation error:  glXCreatePbuffer() failed\n"
                "error:  %d x %d is outside the sizes this configuration allows (1 x 1 to %d x %d)\n",
                int(width), int(height), maxWidth, maxHeight);
        ExitDemo(-1);
    }
    {
        const int pbufferAttributes[] = {GLX_PBUFFER_WIDTH, width, GLX_PBUFFER_HEIGHT, height, None};
        XErrorTrap trap(dpy);
        GLXPbuffer handle = glXCreatePbuffer(dpy, config, pbufferAttributes);
        int error = trap.Caught();
        if (!handle || error != 0) {
            fputs("pbuffer creation error:  glXCreatePbuffer() failed\n", stderr);
            ExplainXError(dpy, error);
            ExitDemo(-1);
        }
        pbufferHandle = handle;
        deviceContext = dpy;
    }
    {
        // Lists and textures are shared when the context is made, which the
        // window system allows only between contexts of the same kind.
        GLXContext share = shareLists ? window.glContext : nullptr;
        Bool direct = glXIsDirect(dpy, window.glContext);
        XErrorTrap trap(dpy);
        GLXContext context = glXCreateNewContext(dpy, config, GLX_RGBA_TYPE, share, direct);
        int error = trap.Caught();
        if (context && error != 0)
            glXDestroyContext(dpy, context);
        if (!context || error != 0) {
            if (share && error == BadMatch)
                CreationFailed("pbuffer: glXCreateNewContext() could not share lists with the window's context\n");
            CreationFailed("pbuffer creation error:  glXCreateNewContext() failed\n");
        }
        renderContext = context;
    }
    {
        unsigned int grantedWidth = 0, grantedHeight = 0;
        XErrorTrap trap(dpy);
        glXQueryDrawable(dpy, pbufferHandle, GLX_WIDTH, &grantedWidth);
        glXQueryDrawable(dpy, pbufferHandle, GLX_HEIGHT, &grantedHeight);
        if (trap.Caught() != 0 || grantedWidth == 0 || grantedHeight == 0)
            CreationFailed("pbuffer creation error:  glXQueryDrawable() failed\n");
        width = int32_t(grantedWidth);
        height = int32_t(grantedHeight);
    }
}

bool LargestPBuffer(uint32_t mode, int32_t* width, int32_t* height)
{
    Display* dpy = glXGetCurrentDisplay();
    GLXContext context = glXGetCurrentContext();
    GLXFBConfig config = nullptr;
    if (!dpy || !context || ChooseConfig(dpy, context, mode, &config) != ConfigChoice::Found)
        return false;
    ConfigLimits(dpy, config, width, height);
    return true;
}

void PBuffer::MakeCurrent() const
{
    if (!MakeContextCurrent(deviceContext, pbufferHandle, renderContext)) {
        LogLine("PBuffer::MakeCurrent() failed.\n");
        fprintf(stderr,
                "PBuffer::MakeCurrent() failed: glXMakeContextCurrent() could not make the off-screen buffer "
                "\"%s\" current.\n",
                name);
        ExitDemo(-1);
    }
}

// The bytes of an RGB picture, rows padded to GL's default alignment of 4.
static size_t PictureBytes(int32_t width, int32_t height)
{
    return ((size_t(width) * 3 + 3) & ~size_t(3)) * size_t(height);
}

// Level 0 of the bound texture: width x height, black.
static void FillBlack(int32_t width, int32_t height)
{
    std::vector<unsigned char> black(PictureBytes(width, height), 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, black.data());
}

bool PBuffer::ReadTexture(const char* textureName, std::vector<unsigned char>* rgb) const
{
    uint32_t texture = FindTexture(textureName);
    if (texture == 0)
        return false;
    rgb->resize(PictureBytes(width, height));
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb->data());
    return true;
}

bool PBuffer::WriteTexture(const char* textureName, const std::vector<unsigned char>& rgb) const
{
    uint32_t texture = FindTexture(textureName);
    if (texture == 0 || rgb.size() != PictureBytes(width, height))
        return false;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return true;
}

bool PBuffer::ClearTexture(const char* textureName) const
{
    uint32_t texture = FindTexture(textureName);
    if (texture == 0)
        return false;
    glBindTexture(GL_TEXTURE_2D, texture);
    FillBlack(width, height);
    return true;
}

bool PBuffer::AddTexture(const char* textureName)
{
    if (textureCount >= PBUFFER_MAX_TEXTURES)
        return false;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Copies replace level 0 only, so the texture minifies from level 0:
    // mipmap levels would keep their first contents for ever and show
    // through on windows smaller than the buffer.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    FillBlack(width, height);
    PBufferTexture& entry = textures[textureCount++];
    CopyName(entry.name, textureName);
    entry.texture = texture;
    return true;
}

uint32_t PBuffer::FindTexture(const char* textureName) const
{
    if (!textureName)
        return 0;
    for (uint32_t i = 0; i < textureCount; ++i)
        if (strcasecmp(textures[i].name, textureName) == 0)
            return textures[i].texture;
    return 0;
}

void PBuffer::CopyToTexture(const char* textureName) const
{
    glBindTexture(GL_TEXTURE_2D, FindTexture(textureName));
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
}

void PBuffer::Release()
{
    if (!pbufferHandle)
        return;
    if (renderContext)
        glXDestroyContext(deviceContext, renderContext);
    glXDestroyPbuffer(deviceContext, pbufferHandle);
    renderContext = nullptr;
    pbufferHandle = 0;
    deviceContext = nullptr;
}

void DestroyPBuffer(PBuffer* buffer) { delete buffer; }
