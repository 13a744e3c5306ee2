// The frame's size against the production's units, its framebuffer object
// and the scaled sizes of the off-screen buffers.
#include "render/output_size.h"

#include "platform/exit.h"
#include "platform/pbuffer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// The one record behind Output(): SetOutputScale writes the scale, BindOutputFrame the rest.
// ReleaseFrame clears the GL names and leaves scale, width and height alone.
OutputSize output;

// The largest frame side the window's context draws: its renderbuffers and
// its viewport.
GLint LargestFrameSide()
{
    // GL_MAX_VIEWPORT_DIMS writes two values, hence the array. The zeros stay if a query fails,
    // and a limit of 0 then refuses every scaled frame.
    GLint renderbuffer = 0, viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    // One limit serves both sides: renderbuffers up to 16384 and viewports up to 8192 x 16384 give
    // 8192 for width and height alike.
    return std::min({renderbuffer, viewport[0], viewport[1]});
}

// The formats of the window's own buffers, so that blending (destination
// alpha included) and depth tests come out as they do in the window.
GLenum WindowColourFormat()
{
    // The bit counts describe the framebuffer bound at the time of the query, so the window's must
    // still be bound here.
    GLint red = 0, alpha = 0;
    glGetIntegerv(GL_RED_BITS, &red);
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    // A 16-bit window gets RGB565 whatever its alpha; above 5 red bits, the alpha bits decide
    // between RGBA8 and RGB8.
    if (red <= 5)
        return GL_RGB565;
    return alpha > 0 ? GL_RGBA8 : GL_RGB8;
}

GLenum WindowDepthFormat()
{
    GLint depth = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    // Rounds up to the next format: 0 to 16 bits give 16, 17 to 24 give 24, more give 32.
    return depth <= 16 ? GL_DEPTH_COMPONENT16 : depth <= 24 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT32;
}

[[noreturn]] void FrameRefused(const char* why)
{
    // `why` ends the sentence, and the size printed comes from `output`, which must be filled
    // before a refusal.
    fprintf(stderr, "%s: a frame of %u x %u pixels (scale %g) %s\n", ProgramName(), output.width, output.height,
            output.scale, why);
    ExitDemo(1);
}

void ReleaseFrame()
{
    // The three objects are made together, so the framebuffer's name answers for all of them.
    if (output.framebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &output.framebuffer);
        glDeleteRenderbuffers(1, &output.colourBuffer);
        glDeleteRenderbuffers(1, &output.depthBuffer);
    }
    // With the names at 0 a second release does nothing, and OutputReadBuffer answers GL_BACK
    // again.
    output.framebuffer = output.colourBuffer = output.depthBuffer = 0;
}

}  // namespace

void SetOutputScale(double scale) { output.scale = scale; }

const OutputSize& Output() { return output; }

uint32_t ScaledSide(int64_t units)
{
    // Halves round up: 5 units at scale 1.5 give 7.5, then 8 pixels. One unit at 0.25 gives 0,
    // which the next line raises to 1.
    double pixels = std::floor(output.scale * double(units) + 0.5);
    // The limits are applied before the cast, since converting a double outside the integer's
    // range is undefined.
    return pixels < 1.0 ? 1u : pixels > double(INT32_MAX) ? uint32_t(INT32_MAX) : uint32_t(pixels);
}

uint32_t OutputReadBuffer() { return output.framebuffer ? GL_COLOR_ATTACHMENT0 : GL_BACK; }

void BindOutputFrame(uint32_t unitsWidth, uint32_t unitsHeight)
{
    ReleaseFrame();  // a window opened again has a context of its own
    if (output.scale == 1.0) {
        output.width = unitsWidth;
        output.height = unitsHeight;
        return;
    }
    // Stored ahead of the checks because FrameRefused prints them.
    output.width = ScaledSide(unitsWidth);
    output.height = ScaledSide(unitsHeight);
    if (!GLEW_VERSION_3_0 && !GLEW_ARB_framebuffer_object)
        FrameRefused("needs framebuffer objects, which this GL does not have");
    GLint largest = LargestFrameSide();
    if (output.width > uint32_t(largest) || output.height > uint32_t(largest)) {
        char why[128];
        snprintf(why, sizeof why, "is larger than this GL draws (at most %d x %d)", int(largest), int(largest));
        FrameRefused(why);
    }
    // Read before the new framebuffer is bound below; afterwards the queries would describe that
    // one instead of the window.
    const GLenum colour = WindowColourFormat(), depth = WindowDepthFormat();
    glGenFramebuffers(1, &output.framebuffer);
    glGenRenderbuffers(1, &output.colourBuffer);
    glGenRenderbuffers(1, &output.depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, output.colourBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, colour, GLsizei(output.width), GLsizei(output.height));
    glBindRenderbuffer(GL_RENDERBUFFER, output.depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, depth, GLsizei(output.width), GLsizei(output.height));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, output.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, output.colourBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, output.depthBuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        FrameRefused("could not be made by this GL (out of memory?)");
}

void ScaleBufferSize(int32_t* width, int32_t* height, uint32_t mode, const char* name)
{
    // Sizes the window system refuses keep their own message there.
    if (output.scale == 1.0 || *width < 1 || *height < 1)
        return;
    // Both casts fit, as ScaledSide stops at INT32_MAX.
    const int32_t wanted[2] = {int32_t(ScaledSide(*width)), int32_t(ScaledSide(*height))};
    GLint texture = 0, viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    int32_t largest[2] = {0, 0};
    if (!LargestPBuffer(mode, &largest[0], &largest[1]))
        largest[0] = largest[1] = INT32_MAX;  // creating it will say why
    // Each side is capped by itself, so the proportions can change: 8192 x 4096 wanted under a
    // limit of 4096 becomes 4096 x 4096.
    largest[0] = std::min({largest[0], int32_t(texture), int32_t(viewport[0])});
    largest[1] = std::min({largest[1], int32_t(texture), int32_t(viewport[1])});
    *width = std::min(wanted[0], largest[0]);
    *height = std::min(wanted[1], largest[1]);
    if (*width != wanted[0] || *height != wanted[1])
        fprintf(stderr,
                "%s: the off-screen buffer \"%s\" would be %d x %d pixels at scale %g; capped to %d x %d, the "
                "largest this GL makes\n",
                ProgramName(), name, int(wanted[0]), int(wanted[1]), output.scale, int(*width), int(*height));
}
