/*
 * Holds the event language as a constant table and answers questions about it by scanning that
 * table. A row ties an event code to a mask of target kinds, its parameter descriptions and a
 * reference sentence. FxActsOn finds the row through FindFxRow and tests the kind's bit in the
 * mask, so a change to a row changes the answer without touching the functions.
 */
#include "core/fx_language.h"

#include "render/deform.h"
#include "timeline/script_event.h"

namespace {

// These masks stand above the table because constants in one file are initialised in the order
// they are defined.
const uint32_t kObjects = FxTarget(TARGET_SCENE) | FxTarget(TARGET_LAYER) | FxTarget(TARGET_PARTICLE);
const uint32_t kDemo = FxTarget(TARGET_DEMO), kScene = FxTarget(TARGET_SCENE), kLayer = FxTarget(TARGET_LAYER);
const FxParam kOnOff = {"1 or 0", FxParamKind::Flag};

}  // namespace

// Defined here so that users of the header need not include render/deform.h.
const uint32_t kFxDeformBits = DEFORM_ALL_BITS;

// Rows are filled by position, so the two flags before the sentence are needsCamera, then
// seenByNothing. FX_DINAMIC_OBJ takes all six parameter slots; a seventh would need a larger
// FX_MAX_PARAMS. Unused slots keep a null name.
const FxRow kFxRows[] = {
    {FX_START, 0, {}, false, false, "Read and kept, changes nothing."},
    {FX_STOP, kDemo, {}, false, false,
     "Ends the demo: no event after it fires and the frame it fires in is the last."},
    {FX_SHOW, kObjects, {}, false, false,
     "Shows the scene, layer or particle system: drawn from the next frame on, and a scene's clock and a particle "
     "system's motion run from this frame on."},
    {FX_HIDE, kObjects, {}, false, false,
     "Hides the scene, layer or particle system; a particle system stops where it is."},
    {FX_SHAKE, 0, {}, false, false, "Read and kept, changes nothing."},
    {FX_SATURATE, kDemo, {kOnOff}, false, true,
     "Sets the demo's saturation flag, which nothing reads: the picture does not change."},
    {FX_CHANGE_CAM, kScene, {{"a camera number", FxParamKind::Camera}}, false, false,
     "Draws the scene from now on through the camera of this number (as tesmar-check --list numbers them)."},
    {FX_ROTATE_OBJ, kScene,
     {{"an object number", FxParamKind::Object}, {"a speed", FxParamKind::Number}, {"an axis x", FxParamKind::Number},
      {"y", FxParamKind::Number}, {"z", FxParamKind::Number}},
     false, false,
     "Spins the object about the axis, advancing its angle by the speed (degrees) every frame while the speed is "
     "above 0."},
    {FX_ROLL_CAM, kScene, {{"an angle", FxParamKind::Number}}, true, false,
     "Rolls the scene's current camera about its viewing axis by the angle in degrees."},
    {FX_DINAMIC_OBJ, kScene,
     {{"an object number", FxParamKind::Object}, {"deformation bits", FxParamKind::DeformBits},
      {"frequency", FxParamKind::Number}, {"amplitude", FxParamKind::Number}, {"offset", FxParamKind::Number},
      {"step", FxParamKind::Number}},
     false, false,
     "Deforms the object's mesh at every draw with the effects its bits switch on, their phase advancing by the "
     "step every frame."},
    {FX_PB_ACTIVE, kScene, {kOnOff}, false, true,
     "Sets the scene's off-screen flag, which nothing reads: the picture does not change."},
    {FX_BLUR, kDemo, {kOnOff}, false, false,
     "Switches the motion blur on (exactly 1) or off: scenes, particles and ordinary layers go through the blur "
     "buffer, each frame keeping 80 % of the last."},
    {FX_ALPHA, 0, {}, false, false, "Read and kept, changes nothing."},
    {FX_MOVE, 0, {}, false, false, "Read and kept, changes nothing."},
    {FX_RESET_ANIM, kLayer, {}, false, false, "Plays the layer's fade and move keys again from their first."},
    {FX_EXPLODE, 0, {}, false, false, "Read and kept, changes nothing."},
    {FX_RESIZE, kLayer, {{"a width", FxParamKind::Number}, {"a height scale", FxParamKind::Number}}, false, false,
     "Draws the layer scaled about its centre, by the first factor across and the second up."},
};
// The header declares the array without a bound, so its size can be taken only where the rows are
// visible.
const size_t kFxRowCount = sizeof kFxRows / sizeof kFxRows[0];

const FxRow* FindFxRow(int32_t code)
{
    for (const FxRow& row : kFxRows)
        if (row.code == code)
            return &row;
    return nullptr;
}

// Tells only whether code and kind fit: FX_ROLL_CAM on a scene gives true even if that scene has
// no camera.
bool FxActsOn(int32_t code, int32_t targetKind)
{
    const FxRow* row = FindFxRow(code);
    // An unknown code stops at the null row. A kind outside 0 to 31 has no bit, so kind 40 gives
    // mask 0 and false.
    return row && (row->targets & FxTarget(targetKind)) != 0;
}
