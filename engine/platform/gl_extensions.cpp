/*
 * Loads the GL entry points through GLEW, then tests each needed GL and GLX feature and gathers
 * the names of absent ones in one shared string. That string is both the result, empty meaning
 * success, and the text handed to the caller. A GLX context must be current first, since GLEW and
 * the display query both work on it.
 */
#include "platform/gl_extensions.h"

#include <GL/glew.h>
#include <GL/glx.h>

#include <string>

static std::string missing;

static void Require(bool present, const char* name)
{
    if (!present) {
        if (!missing.empty())
            missing += ' ';
        missing += name;
    }
}

bool InitGLExtensions()
{
    missing.clear();
    glewExperimental = GL_TRUE;
    GLenum err = glewInit();
    // GLEW 2.2 reports GLEW_ERROR_NO_GLX_DISPLAY under EGL; with GLX it must succeed.
    if (err != GLEW_OK) {
        missing = "GLEW ";
        return false;
    }
    // The pointers are tested along with the flag: an advertised extension is no use if its
    // functions did not resolve.
    Require(GLEW_ARB_multitexture && glActiveTextureARB && glMultiTexCoord2fARB, "GL_ARB_multitexture");
    Require(GLEW_SGIS_generate_mipmap, "GL_SGIS_generate_mipmap");
    Require(GLEW_ARB_texture_env_combine || GLEW_EXT_texture_env_combine, "GL_ARB_texture_env_combine");
    Require(GLEW_EXT_bgra, "GL_EXT_bgra");

    // Off-screen buffers: GLX 1.3 pbuffers and fbconfigs, or the SGIX extensions.
    Display* dpy = glXGetCurrentDisplay();
    int major = 0, minor = 0;
    bool glx13 = dpy && glXQueryVersion(dpy, &major, &minor) && (major > 1 || (major == 1 && minor >= 3));
    std::string glxExtensions;
    if (dpy) {
        const char* e = glXQueryExtensionsString(dpy, DefaultScreen(dpy));
        if (e)
            glxExtensions = e;
    }
    auto hasGlx = [&](const char* name) {
        // Spaces on both sides make this a whole-name match, so a longer name that merely begins
        // with the wanted one does not count.
        std::string padded = " " + glxExtensions + " ";
        return padded.find(std::string(" ") + name + " ") != std::string::npos;
    };
    auto resolved = [](const char* name) { return glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)) != nullptr; };
    // The off-screen buffers call the GLX 1.3 entry points; the client
    // library serves them over the SGIX requests on an older server.
    bool calls = resolved("glXChooseFBConfig") && resolved("glXGetFBConfigAttrib") && resolved("glXCreatePbuffer") &&
                 resolved("glXDestroyPbuffer") && resolved("glXQueryDrawable") && resolved("glXCreateNewContext") &&
                 resolved("glXQueryContext") && resolved("glXMakeContextCurrent");
    bool pbuffer = calls && (glx13 || hasGlx("GLX_SGIX_pbuffer"));
    bool fbconfig = calls && (glx13 || hasGlx("GLX_SGIX_fbconfig"));
    Require(pbuffer, "GLX_pbuffer");
    Require(fbconfig, "GLX_fbconfig");
    return missing.empty();
}

// The pointer is into the shared string, so a later InitGLExtensions can invalidate it.
const char* MissingGLExtensions() { return missing.c_str(); }
