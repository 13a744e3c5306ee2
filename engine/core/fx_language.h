#pragma once
// The event language as one table: the timeline's words, codes and
// parameter counts (timeline/fx_words.h) joined with what firing each does,
// on which target kinds, and what kind of value each parameter is. The
// dispatch fires only what a row allows; tesmar-check's rules and the
// reference read the same rows.
#include "timeline/fx_words.h"

#include <cstddef>
#include <cstdint>

// What a parameter is, for its range.
enum class FxParamKind : unsigned char {
    Flag,        // on when exactly 1, off for any other value
    Camera,      // truncated: a camera of the scene; another selects camera 0
    Object,      // truncated: an object of the scene; another makes the event do nothing
    DeformBits,  // truncated: the deformation effects (kFxDeformBits); other bits do nothing
    Number,      // any finite number
};

struct FxParam {
    const char* name;  // for messages and the reference: "a speed"
    FxParamKind kind;
};

enum : int { FX_MAX_PARAMS = 6 };

struct FxRow {
    int32_t code;
    uint32_t targets;        // FxTarget bits of the kinds it acts on; 0: firing it changes nothing
    FxParam params[FX_MAX_PARAMS];  // the first FxParamCount(code) are described
    bool needsCamera;        // a scene without cameras ignores it
    bool seenByNothing;      // it sets a flag that nothing reads
    const char* sentence;    // what it does, for the reference
};

// The bit of a target kind in FxRow::targets.
inline uint32_t FxTarget(int32_t kind) { return kind >= 0 && kind < 32 ? 1u << kind : 0u; }

// A row for every FX word, in the words' order.
extern const FxRow kFxRows[];
extern const size_t kFxRowCount;
const FxRow* FindFxRow(int32_t code);  // null for a code no word has

// True when firing an event of this code on this kind does something.
bool FxActsOn(int32_t code, int32_t targetKind);

// The bits of DeformBits parameters that deform.
extern const uint32_t kFxDeformBits;
