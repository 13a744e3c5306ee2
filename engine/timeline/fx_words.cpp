/*
 * Keeps the table of FX words and finds a row by scanning for its code; the parameter count comes
 * from that same lookup.
 */
#include "timeline/fx_words.h"

#include "timeline/script_event.h"

const FxWord kFxWords[] = {
    {"FX_START", FX_START, 0},
    {"FX_STOP", FX_STOP, 0},
    {"FX_SHOW", FX_SHOW, 0},
    {"FX_HIDE", FX_HIDE, 0},
    {"FX_SHAKE", FX_SHAKE, 0},
    {"FX_SATURATE", FX_SATURATE, 1},
    {"FX_CHANGE_CAM", FX_CHANGE_CAM, 1},
    {"FX_ROTATE_OBJ", FX_ROTATE_OBJ, 5},
    {"FX_ROLL_CAM", FX_ROLL_CAM, 1},
    {"FX_DINAMIC_OBJ", FX_DINAMIC_OBJ, 6},
    {"FX_PB_ACTIVE", FX_PB_ACTIVE, 1},
    {"FX_BLUR", FX_BLUR, 1},
    {"FX_ALPHA", FX_ALPHA, 0},
    {"FX_MOVE", FX_MOVE, 0},
    {"FX_RESET_ANIM", FX_RESET_ANIM, 0},
    {"FX_EXPLODE", FX_EXPLODE, 0},
    {"FX_RESIZE", FX_RESIZE, 2},
};
// Counted beside the definition because the header declares the array without a bound, where
// sizeof cannot work.
const size_t kFxWordCount = sizeof kFxWords / sizeof kFxWords[0];

const FxWord* FindFxWord(int32_t code)
{
    for (const FxWord& w : kFxWords)
        if (w.code == code)
            return &w;
    return nullptr;
}

uint32_t FxParamCount(int32_t code)
{
    const FxWord* w = FindFxWord(code);
    // FX_STOP also gives 0, so only FindFxWord's null tells an unknown code apart.
    return w ? w->params : 0;
}
