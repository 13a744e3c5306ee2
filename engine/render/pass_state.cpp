// The rows of the pass state table: what the drawing code does today.
#include "render/pass_state.h"

#include <GL/glew.h>

namespace {

// What a textured 2D or billboard draw leaves on the texture units: unit 0
// alone textured, with the picture the data names, generation off, active.
constexpr GlStateFields UnitZeroTextured()
{
    // Every field starts as GLS_KEEPS, so a row names just what its pass settles. Here unit 1's
    // generation, environment and binding stay as found, and so does unit 0's environment.
    GlStateFields s;
    s.texture2D[0] = GLS_ON;
    s.texture2D[1] = GLS_OFF;
    s.textureGen[0] = GLS_OFF;
    s.boundTexture[0] = GLS_BY_DATA;
    s.activeUnit = 0;
    s.matrixMode = GL_MODELVIEW;
    return s;
}

// What every layer draw leaves (Layer2D::Draw): unit 0 alone textured with
// the layer's picture, culling, depth test and depth writes back on, no
// texture generation or lighting; the blending by the alpha function.
constexpr GlStateFields LayerDrawLeaves(int32_t blend, int32_t source, int32_t destination)
{
    // The shared texture part comes first and the layer's own fields are laid over it. Depth
    // function, fog, alpha test and projection are not named, so a layer passes them on unchanged.
    GlStateFields s = UnitZeroTextured();
    s.depthTest = GLS_ON;
    s.depthMask = GLS_ON;
    s.blend = blend;
    s.blendSource = source;
    s.blendDestination = destination;
    s.lighting = GLS_OFF;
    s.cullFace = GLS_ON;
    return s;
}

// What a layer draw relies on: the caller's 2D projection, and the model-view
// matrix current (the draw loads its own).
constexpr GlStateFields LayerDrawExpects()
{
    // Blending, culling and the depth test are absent because LayerDrawLeaves lists them as set by
    // the draw itself.
    GlStateFields s;
    s.matrixMode = GL_MODELVIEW;
    s.projection = GLS_ORTHO2D;
    return s;
}

// A fresh context's defaults beside what its initial state sets.
constexpr GlStateFields FreshContext()
{
    // The projection stays GLS_KEEPS here; both callers fill it in.
    GlStateFields s;
    s.depthTest = GLS_OFF;
    s.depthMask = GLS_ON;
    s.depthFunc = GL_LESS;
    s.blend = GLS_OFF;
    // Factor fields hold GL enums, and GL_ONE is 1 and GL_ZERO is 0, the same numbers as GLS_ON
    // and GLS_OFF. The field decides how a value is to be read.
    s.blendSource = GL_ONE;
    s.blendDestination = GL_ZERO;
    s.fog = GLS_OFF;
    s.lighting = GLS_OFF;
    s.cullFace = GLS_OFF;
    s.alphaTest = GLS_OFF;
    for (int u = 0; u < GLS_TEXTURE_UNITS; ++u) {
        s.texture2D[u] = GLS_OFF;
        s.textureGen[u] = GLS_OFF;
        s.textureEnvMode[u] = GL_MODULATE;
        // A real texture name, 0 being GL's default texture, unlike the negative markers used in
        // the other rows.
        s.boundTexture[u] = 0;
    }
    s.activeUnit = 0;
    s.matrixMode = GL_MODELVIEW;
    return s;
}

// Four changes to a fresh context: depth test, culling, texturing on unit 0 and the projection.
// The depth function stays GL_LESS, so a fragment at exactly the stored depth is rejected.
constexpr GlStateFields WindowInitialLeaves()
{
    GlStateFields s = FreshContext();
    s.depthTest = GLS_ON;
    s.cullFace = GLS_ON;
    s.texture2D[0] = GLS_ON;
    s.projection = GLS_PERSPECTIVE;
    return s;
}

// Differs from the window's state in more than the projection: GL_LEQUAL lets fragments of equal
// depth pass, and culling and texturing stay off. A pass that relies on the window's initial
// culling or texturing must set them itself in a buffer.
constexpr GlStateFields PBufferInitialLeaves()
{
    GlStateFields s = FreshContext();
    s.depthTest = GLS_ON;
    s.depthFunc = GL_LEQUAL;
    s.projection = GLS_BY_DATA;
    return s;
}

// Without a camera, Scene::SubmitCamera loads its default view into whichever matrix is current
// and leaves the projection in force, so both must be right at entry. Depth, fog and lighting are
// not listed because Scene::Draw sets them.
constexpr GlStateFields SceneExpects()
{
    GlStateFields s;
    s.matrixMode = GL_MODELVIEW;
    s.projection = GLS_PERSPECTIVE;
    return s;
}

// The fixed values hold even for a scene without lights or objects: SubmitClear turns the depth
// test on, and SubmitFlares sets additive blending, lighting off, culling on and depth writes on
// outside its loop.
constexpr GlStateFields SceneLeaves()
{
    GlStateFields s;
    s.depthTest = GLS_ON;
    s.depthMask = GLS_ON;
    s.blend = GLS_ON;
    s.blendSource = GL_SRC_ALPHA;
    s.blendDestination = GL_ONE;
    // ApplyFog either enables or disables fog, so the value found at entry never survives a drawn
    // scene.
    s.fog = GLS_BY_DATA;
    s.lighting = GLS_OFF;
    s.cullFace = GLS_ON;
    for (int u = 0; u < GLS_TEXTURE_UNITS; ++u) {
        s.texture2D[u] = GLS_BY_DATA;
        s.textureGen[u] = GLS_BY_DATA;
        s.textureEnvMode[u] = GLS_BY_DATA;
        s.boundTexture[u] = GLS_BY_DATA;
    }
    s.activeUnit = GLS_BY_DATA;
    s.matrixMode = GL_MODELVIEW;
    s.projection = GLS_PERSPECTIVE;
    return s;
}

// SubmitLights enables lighting before SubmitObjects applies the first material, which is what
// meets this row.
constexpr GlStateFields MaterialExpects()
{
    GlStateFields s;
    s.lighting = GLS_ON;
    s.matrixMode = GL_MODELVIEW;
    return s;
}

// Consecutive objects with the same material share one Apply in Scene::SubmitObjects, so this
// state must last through their draws. Depth test, fog and lighting are the scene's and stay as
// found.
constexpr GlStateFields MaterialLeaves()
{
    GlStateFields s;
    // May be off after a translucent object. glClear obeys the depth mask, which is why
    // SubmitClear turns writes on before clearing.
    s.depthMask = GLS_BY_DATA;
    s.blend = GLS_BY_DATA;
    s.blendSource = GLS_BY_DATA;
    s.blendDestination = GLS_BY_DATA;
    s.cullFace = GLS_BY_DATA;
    for (int u = 0; u < GLS_TEXTURE_UNITS; ++u) {
        s.texture2D[u] = GLS_BY_DATA;
        s.textureGen[u] = GLS_BY_DATA;
        s.textureEnvMode[u] = GLS_BY_DATA;
        s.boundTexture[u] = GLS_BY_DATA;
    }
    s.activeUnit = GLS_BY_DATA;
    return s;
}

// Set by Scene::Draw before its flares.
constexpr GlStateFields FlareExpects()
{
    GlStateFields s;
    // The depth test comes from SubmitClear, the other flags and the blend function from
    // SubmitFlares. Depth writes are not listed: the last material may have left them off.
    s.depthTest = GLS_ON;
    s.blend = GLS_ON;
    s.blendSource = GL_SRC_ALPHA;
    s.blendDestination = GL_ONE;
    s.lighting = GLS_OFF;
    s.cullFace = GLS_OFF;
    s.matrixMode = GL_MODELVIEW;
    return s;
}

// Blending, lighting, culling and the depth test are left as FlareExpects wants them, so each
// light in the loop of SubmitFlares finds the same state as the one before.
constexpr GlStateFields FlareLeaves()
{
    GlStateFields s = UnitZeroTextured();
    s.depthMask = GLS_ON;
    return s;
}

// Blending, fog, lighting and culling are not relied on, since ParticleLeaves lists them as set by
// the pass.
constexpr GlStateFields ParticleExpects()
{
    GlStateFields s;
    s.matrixMode = GL_MODELVIEW;
    s.projection = GLS_PERSPECTIVE;
    return s;
}

// Fog ends off whatever the scene chose, so what is drawn next has none until a scene applies its
// own.
constexpr GlStateFields ParticleLeaves()
{
    GlStateFields s = UnitZeroTextured();
    s.depthMask = GLS_ON;
    s.blend = GLS_ON;
    s.blendSource = GLS_BY_DATA;
    s.blendDestination = GLS_BY_DATA;
    s.fog = GLS_OFF;
    s.lighting = GLS_OFF;
    s.cullFace = GLS_ON;
    // Replaces the GLS_OFF that UnitZeroTextured put here, so it must follow that call.
    s.textureGen[0] = GLS_BY_DATA;  // off on the unit active at entry
    s.textureGen[1] = GLS_BY_DATA;
    return s;
}

constexpr GlStateFields FontExpects()
{
    GlStateFields s;
    s.matrixMode = GL_MODELVIEW;
    return s;
}

// The projection ends as perspective, so a layer drawn next needs its 2D projection set again.
// Culling ends off, where layers leave it on. The function GL_ONE, GL_ONE stays in force though
// blending is off, and a later draw that enables blending but keeps the function would add.
constexpr GlStateFields FontLeaves()
{
    GlStateFields s = UnitZeroTextured();
    s.depthTest = GLS_ON;
    s.blend = GLS_OFF;
    s.blendSource = GL_ONE;
    s.blendDestination = GL_ONE;
    s.lighting = GLS_OFF;
    s.cullFace = GLS_OFF;
    s.projection = GLS_PERSPECTIVE;
    return s;
}

// Both fields belong to the buffer's context; the window's own matrices are not affected.
constexpr GlStateFields BlurEnterLeaves()
{
    GlStateFields s;
    s.matrixMode = GL_MODELVIEW;
    s.projection = GLS_PERSPECTIVE;
    return s;
}

// The binding is entered under unit 0 because the blur trail, the pass before, leaves that unit
// active.
constexpr GlStateFields BlurCopyLeaves()
{
    GlStateFields s;
    s.boundTexture[0] = GLS_BY_DATA;
    return s;
}

// Every field is GLS_KEEPS: as `expects` it relies on nothing, as `leaves` it changes nothing.
const GlStateFields kNothing{};

}  // namespace

// PassState indexes by the enum's value, so rows must stand in GlPass order; nothing here compares
// a row's own `pass` with its place. A row too many does not compile, but one missing at the end
// does, leaving a last row with a null name and note and every field GLS_KEEPS.
const PassGlState passGlStates[int(GlPass::Count)] = {
    {GlPass::WindowInitial, "window initial state", kNothing, WindowInitialLeaves(),
     "Set on the window's new context; the rest are GL's defaults. The loading lines that follow bind "
     "textures, and the environment maps' set-up leaves unit 1 active when a map is sphere-mapped."},
    {GlPass::PBufferInitial, "buffer initial state", kNothing, PBufferInitialLeaves(),
     "Set on a buffer's new context, of its own: projection gluPerspective(70, width / height, 1, 5000); "
     "culling and texturing stay off."},
    {GlPass::Scene, "scene", SceneExpects(), SceneLeaves(),
     "Fog as the scene's fog flag. Projection at the current camera's field of view (the display's when "
     "the scene has no camera). Texture units as the last material applied and the flares leave them, "
     "then GL_TEXTURE_2D on and texture generation off on the active unit: unit 0 after a flare or a "
     "material of fewer than two maps, unit 1 after a material of two maps when no light has a flare."},
    {GlPass::Material, "material", MaterialExpects(), MaterialLeaves(),
     "Opaque (ambient alpha 1 or more): depth writes on, blending off, the blend function kept. "
     "Translucent: depth writes off, blending on with the blend-table pair of blendMode 0 to 9 (other "
     "modes keep the function). Culling on unless two-sided. Units 1 and 0 untextured, then unit 0 "
     "textured with one map or more (map 0 bound, generation as its sphere-map flag, environment "
     "GL_COMBINE_ARB modulating) and unit 1 with two or more (map 1, its flag, GL_BLEND), which then "
     "stays active; a unit the maps do not reach keeps its generation, environment and binding."},
    {GlPass::Flare, "flare", FlareExpects(), FlareLeaves(),
     "The light's flare texture bound on unit 0 (0 when the image did not load). Additive blending, no "
     "lighting or culling, the depth test on: hidden behind geometry, writing no depth. A light without "
     "a flare changes nothing."},
    {GlPass::BackgroundLayers, "background layers", LayerDrawExpects(),
     LayerDrawLeaves(GLS_OFF, GLS_KEEPS, GLS_KEEPS),
     "The last layer drawn decides: its texture bound on unit 0 when its record is marked loaded (name 0 "
     "for a picture that did not load), else the texture in force. Fog is not touched. A pass that draws "
     "no layer (none visible, or every animation ended) changes nothing."},
    {GlPass::MainLayers, "main layers", LayerDrawExpects(), LayerDrawLeaves(GLS_BY_DATA, GLS_BY_DATA, GLS_BY_DATA),
     "As the background layers, with the blending of the last layer's alpha function a: below 90 "
     "blending on, with the blend-table pair of a for 0 to 13 and the function in force for the others "
     "(negative, 14 to 89); 90 to 127 blending off, the function kept."},
    {GlPass::OverlayLayers, "overlay layers", LayerDrawExpects(), LayerDrawLeaves(GLS_ON, GL_DST_COLOR, GL_SRC_COLOR),
     "As the background layers, blending 2 x source x destination."},
    {GlPass::Particles, "particles", ParticleExpects(), ParticleLeaves(),
     "Blending on with the blend-table pair of blendMode 0 to 10 (other numbers keep the function); the "
     "last particle's texture on unit 0. Texture generation off on the unit active at entry. The depth "
     "test is not touched (a scene leaves it on); unit 0's environment must modulate (GL's default, or "
     "a material's GL_COMBINE_ARB). Without particles the texture units are not touched."},
    {GlPass::FontPrint, "font", FontExpects(), FontLeaves(),
     "The font's texture on unit 0; culling stays off and depth writes as found."},
    {GlPass::BlurEnter, "blur buffer entered", kNothing, BlurEnterLeaves(),
     "The buffer's context is current: every field but the projection is that context's own, as the "
     "previous blurred frame left it (the blur trail row), or its initial state before the first."},
    {GlPass::BlurTrail, "blur trail", LayerDrawExpects(), LayerDrawLeaves(GLS_ON, GL_ONE, GL_ONE_MINUS_SRC_ALPHA),
     "The blur layer over the buffer, alpha 0.8: its texture (the previous blurred picture) on unit 0."},
    {GlPass::BlurCopy, "blur copy", kNothing, BlurCopyLeaves(),
     "The blur layer's texture bound on the active unit (unit 0 after the trail)."},
    {GlPass::BlurLeave, "window again", kNothing, kNothing,
     "The window's context is current again, its state as it was when the buffer was entered."},
    {GlPass::BlurOntoWindow, "blur onto window", LayerDrawExpects(), LayerDrawLeaves(GLS_ON, GL_ONE, GL_ONE),
     "The blur layer added over the whole window, alpha 1: its texture on unit 0."},
};
