/*
 * Reads, scrambles, restores and checks the fixed-function GL state around a render pass. A test
 * takes ReadGlState before the pass, runs it, then calls StateAfterPass, which reads again and
 * lets LeavesAsItsRow judge the result against the pass's row through the kFields table. The
 * functions work on whichever context is current, and the per-unit state is reached by switching
 * the active texture unit. The readers therefore put back the active unit and matrix mode they
 * change, while the setters choose them on purpose.
 */
#include "support/gl_state_probe.h"

#include "platform/display.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cmath>
#include <sstream>
#include <string>

namespace {

int32_t Flag(GLenum cap) { return glIsEnabled(cap) ? GLS_ON : GLS_OFF; }

int32_t Integer(GLenum what)
{
    GLint v = 0;
    glGetIntegerv(what, &v);
    return int32_t(v);
}

void SetFlag(GLenum cap, bool on)
{
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

// The projection the display would load, computed on a pushed matrix.
void DisplayProjection(const Display& display, int32_t kind, GLdouble out[16])
{
    // Leaves GL_PROJECTION as the matrix mode; ReadProjection saves the caller's mode beforehand
    // and puts it back. The push and pop keep the projection in force unchanged.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    if (kind == GLS_ORTHO2D) {
        gluOrtho2D(0, double(display.Width()), 0, double(display.Height()));
    } else {
        // A display of height 0 gets aspect 1 instead of a division by zero.
        double aspect = display.Height() ? double(display.Width()) / double(display.Height()) : 1.0;
        gluPerspective(display.fieldOfView, aspect, display.nearPlane, display.farPlane);
    }
    glGetDoublev(GL_PROJECTION_MATRIX, out);
    glPopMatrix();
}

bool SameMatrix(const GLdouble a[16], const GLdouble b[16])
{
    // The tolerance is absolute near 0 and relative for large entries: 1e-5 where b is 0, about
    // 0.001 where b is 100. It absorbs rounding in matrices that GL may hold in single precision.
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a[i] - b[i]) > 1e-5 * (1.0 + std::fabs(b[i])))
            return false;
    return true;
}

// Recognises the projection by building both of the display's matrices and comparing them with the
// current one. The answer depends on the display's size, field of view and planes at the time of
// the call, so changing those after loading a projection can turn the result into GLS_BY_DATA.
int32_t ReadProjection(const Display& display)
{
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    GLdouble current[16], ortho[16], perspective[16];
    glGetDoublev(GL_PROJECTION_MATRIX, current);
    DisplayProjection(display, GLS_ORTHO2D, ortho);
    DisplayProjection(display, GLS_PERSPECTIVE, perspective);
    glMatrixMode(GLenum(mode));
    if (SameMatrix(current, ortho))
        return GLS_ORTHO2D;
    if (SameMatrix(current, perspective))
        return GLS_PERSPECTIVE;
    return GLS_BY_DATA;
}

// The fields by name, for comparing and reporting.
struct Field {
    // Exactly one of `flat` and `unit` is set in an entry; `index` picks the texture unit and
    // counts only with `unit`.
    const char* name;
    int32_t GlStateFields::*flat;
    int32_t (GlStateFields::*unit)[GLS_TEXTURE_UNITS];
    int index;
};

// LeavesAsItsRow checks what is listed here and nothing else, so a new state field needs an entry,
// and a per-unit field needs one for each texture unit.
const Field kFields[] = {
    {"depth test", &GlStateFields::depthTest, nullptr, 0},
    {"depth mask", &GlStateFields::depthMask, nullptr, 0},
    {"depth function", &GlStateFields::depthFunc, nullptr, 0},
    {"blend", &GlStateFields::blend, nullptr, 0},
    {"blend source", &GlStateFields::blendSource, nullptr, 0},
    {"blend destination", &GlStateFields::blendDestination, nullptr, 0},
    {"fog", &GlStateFields::fog, nullptr, 0},
    {"lighting", &GlStateFields::lighting, nullptr, 0},
    {"cull face", &GlStateFields::cullFace, nullptr, 0},
    {"alpha test", &GlStateFields::alphaTest, nullptr, 0},
    {"texture 2D unit 0", nullptr, &GlStateFields::texture2D, 0},
    {"texture 2D unit 1", nullptr, &GlStateFields::texture2D, 1},
    {"texture generation unit 0", nullptr, &GlStateFields::textureGen, 0},
    {"texture generation unit 1", nullptr, &GlStateFields::textureGen, 1},
    {"texture environment unit 0", nullptr, &GlStateFields::textureEnvMode, 0},
    {"texture environment unit 1", nullptr, &GlStateFields::textureEnvMode, 1},
    {"bound texture unit 0", nullptr, &GlStateFields::boundTexture, 0},
    {"bound texture unit 1", nullptr, &GlStateFields::boundTexture, 1},
    {"active unit", &GlStateFields::activeUnit, nullptr, 0},
    {"matrix mode", &GlStateFields::matrixMode, nullptr, 0},
    {"projection", &GlStateFields::projection, nullptr, 0},
};

int32_t Get(const GlStateFields& s, const Field& f) { return f.flat ? s.*f.flat : (s.*f.unit)[f.index]; }

}  // namespace

GlStateFields ReadGlState(const Display& display)
{
    GlStateFields s;
    s.depthTest = Flag(GL_DEPTH_TEST);
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    s.depthMask = mask ? GLS_ON : GLS_OFF;
    s.depthFunc = Integer(GL_DEPTH_FUNC);
    s.blend = Flag(GL_BLEND);
    s.blendSource = Integer(GL_BLEND_SRC);
    s.blendDestination = Integer(GL_BLEND_DST);
    s.fog = Flag(GL_FOG);
    s.lighting = Flag(GL_LIGHTING);
    s.cullFace = Flag(GL_CULL_FACE);
    s.alphaTest = Flag(GL_ALPHA_TEST);
    // Saved before the loop, which moves the active unit. The field holds an index, not the enum:
    // GL_TEXTURE1_ARB is stored as 1.
    const GLint active = Integer(GL_ACTIVE_TEXTURE_ARB);
    s.activeUnit = int32_t(active - GL_TEXTURE0_ARB);
    for (int u = 0; u < GLS_TEXTURE_UNITS; ++u) {
        glActiveTextureARB(GLenum(GL_TEXTURE0_ARB + u));
        s.texture2D[u] = Flag(GL_TEXTURE_2D);
        const bool genS = glIsEnabled(GL_TEXTURE_GEN_S), genT = glIsEnabled(GL_TEXTURE_GEN_T);
        // S and T apart is a state no pass makes: reported as neither.
        s.textureGen[u] = genS == genT ? (genS ? GLS_ON : GLS_OFF) : GLS_BY_DATA;
        GLint env = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
        s.textureEnvMode[u] = int32_t(env);
        s.boundTexture[u] = Integer(GL_TEXTURE_BINDING_2D);
    }
    glActiveTextureARB(GLenum(active));
    s.matrixMode = Integer(GL_MATRIX_MODE);
    s.projection = ReadProjection(display);
    return s;
}

void ScrambleGlState(Display& display, int variant, const uint32_t textures[GLS_TEXTURE_UNITS], int32_t projection)
{
    // Any variant other than 0 acts as the "off" one.
    const bool on = variant == 0;
    SetFlag(GL_DEPTH_TEST, on);
    glDepthMask(on ? GL_TRUE : GL_FALSE);
    glDepthFunc(on ? GL_GEQUAL : GL_NOTEQUAL);
    SetFlag(GL_BLEND, on);
    if (on)
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
    else
        glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_SRC_COLOR);
    SetFlag(GL_FOG, on);
    SetFlag(GL_LIGHTING, on);
    SetFlag(GL_CULL_FACE, on);
    SetFlag(GL_ALPHA_TEST, on);
    // Textures, environments and generation flags belong to a unit, so each unit must be made
    // active before its own are set.
    for (int u = GLS_TEXTURE_UNITS - 1; u >= 0; --u) {
        glActiveTextureARB(GLenum(GL_TEXTURE0_ARB + u));
        SetFlag(GL_TEXTURE_2D, on);
        SetFlag(GL_TEXTURE_GEN_S, on);
        SetFlag(GL_TEXTURE_GEN_T, on);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, on ? GL_DECAL : GL_REPLACE);
        glBindTexture(GL_TEXTURE_2D, textures[u]);
    }
    // Unit 1 active in one variant, unit 0 in the other.
    glActiveTextureARB(on ? GL_TEXTURE1_ARB : GL_TEXTURE0_ARB);
    // Anything but GLS_ORTHO2D gives the perspective.
    if (projection == GLS_ORTHO2D)
        display.Ortho2D();
    else
        display.Perspective();
    // The mode is set after the projection call, so the identity lands on the model-view matrix
    // whatever mode that call leaves.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void RestoreTestWindowState(Display& display)
{
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    // Counting down ends on unit 0, which leaves it active without a further call.
    for (int u = GLS_TEXTURE_UNITS - 1; u >= 0; --u) {
        glActiveTextureARB(GLenum(GL_TEXTURE0_ARB + u));
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    // No glMatrixMode stands between these two calls, so the identity goes to whichever matrix
    // Perspective() leaves current.
    display.Perspective();
    glLoadIdentity();
}

void ApplyExpectedState(Display& display, const GlStateFields& e)
{
    // Values other than GLS_ON and GLS_OFF, such as GLS_KEEPS or GLS_BY_DATA, leave the capability
    // as it is.
    auto flag = [](int32_t v, GLenum cap) {
        if (v == GLS_ON || v == GLS_OFF)
            SetFlag(cap, v == GLS_ON);
    };
    flag(e.depthTest, GL_DEPTH_TEST);
    // For fields that hold numbers or enums, a negative value means there is nothing to set.
    if (e.depthMask >= 0)
        glDepthMask(e.depthMask == GLS_ON ? GL_TRUE : GL_FALSE);
    if (e.depthFunc >= 0)
        glDepthFunc(GLenum(e.depthFunc));
    flag(e.blend, GL_BLEND);
    // glBlendFunc sets both factors at once, so they are applied only when both are known.
    if (e.blendSource >= 0 && e.blendDestination >= 0)
        glBlendFunc(GLenum(e.blendSource), GLenum(e.blendDestination));
    flag(e.fog, GL_FOG);
    flag(e.lighting, GL_LIGHTING);
    flag(e.cullFace, GL_CULL_FACE);
    flag(e.alphaTest, GL_ALPHA_TEST);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    for (int u = 0; u < GLS_TEXTURE_UNITS; ++u) {
        glActiveTextureARB(GLenum(GL_TEXTURE0_ARB + u));
        flag(e.texture2D[u], GL_TEXTURE_2D);
        flag(e.textureGen[u], GL_TEXTURE_GEN_S);
        flag(e.textureGen[u], GL_TEXTURE_GEN_T);
        if (e.textureEnvMode[u] >= 0)
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, e.textureEnvMode[u]);
    }
    // The loop has moved the active unit, so it is set either to the expected one or back to the
    // one found on entry.
    glActiveTextureARB(e.activeUnit >= 0 ? GLenum(GL_TEXTURE0_ARB + e.activeUnit) : GLenum(active));
    if (e.projection == GLS_ORTHO2D)
        display.Ortho2D();
    else if (e.projection == GLS_PERSPECTIVE)
        display.Perspective();
    // Comes last because the projection calls above may change the matrix mode.
    if (e.matrixMode >= 0)
        glMatrixMode(GLenum(e.matrixMode));
}

::testing::AssertionResult LeavesAsItsRow(GlPass pass, const GlStateFields& actual, const GlStateFields& before,
                                          const GlStateFields& data)
{
    const PassGlState& row = PassState(pass);
    std::ostringstream wrong;
    // Goes through every field instead of stopping at the first mismatch, so one failure reports
    // them all. If the row keeps the depth function, `before` holds GL_LESS (0x201) and the pass
    // leaves GL_GEQUAL (0x206), the line reads "depth function: 0x206, expected 0x201 (kept from
    // before the pass)".
    for (const Field& f : kFields) {
        const int32_t want = Get(row.leaves, f), got = Get(actual, f);
        int32_t expected = want;
        const char* why = "the row's value";
        if (want == GLS_KEEPS) {
            expected = Get(before, f);
            why = "kept from before the pass";
        } else if (want == GLS_BY_DATA) {
            // In `data`, GLS_KEEPS means the test gave no value, so the field is left unchecked.
            if (Get(data, f) == GLS_KEEPS)
                continue;
            expected = Get(data, f);
            why = "from the drawn data";
        }
        if (got != expected)
            wrong << "\n  " << f.name << ": 0x" << std::hex << got << ", expected 0x" << expected << std::dec << " ("
                  << why << ")";
    }
    if (wrong.str().empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "after the pass \"" << row.name << "\":" << wrong.str();
}

::testing::AssertionResult StateAfterPass(const Display& display, GlPass pass, const GlStateFields& before,
                                          const GlStateFields& data)
{
    // Reads the state at the moment of the call, so nothing may touch GL between the pass and this
    // check.
    return LeavesAsItsRow(pass, ReadGlState(display), before, data);
}
