#pragma once
// A 2D layer: a textured rectangle in window pixels (origin bottom left, y
// upwards) with an opacity, an alpha function that picks its blending and its
// drawing pass, a scale about its centre, a horizontal texture scroll and two
// keyed animations (move and fade) stepped by a timer of its own.
#include "platform/pass_mode.h"
#include "platform/texture.h"
#include "platform/timer.h"

#include <cstdint>

class Display;

enum : uint32_t { MAX_LAYER_KEYS = 30 };

// The kind numbers of the load command's kind words.
enum LayerKind : int32_t {
    LAYER_BOARD = 1,
    LAYER_BACKGROUND = 2,
    LAYER_OVERLAY = 3,
    LAYER_PBUFFER = 4,
};

// Alpha functions that choose a drawing pass as well as a blending.
enum : int8_t {
    ALPHA_FUNC_ADDITIVE = 0,      // BOARD and PBUFFER presets
    ALPHA_FUNC_DEFAULT = 1,       // a new layer
    ALPHA_FUNC_OVERLAY = 7,       // the overlay pass, after everything else
    ALPHA_FUNC_BACKGROUND = 99,   // the background pass, before the scenes
    ALPHA_FUNC_NO_BLENDING = 90,  // this value and above draw with blending off
};

// The kind word of the load command for a kind number ("BOARD" .. "PBUFFER"),
// null for a kind without a preset; and the kind of a word (ASCII case
// ignored), 0 for any other word.
const char* LayerKindWord(int32_t kind);
int32_t LayerKindOfWord(const char* word);

// The alpha function the preset of `kind` gives a new layer (a kind without
// a preset keeps ALPHA_FUNC_DEFAULT).
int8_t PresetAlphaFunc(int32_t kind);

// Move key i and alpha key i share record i.
struct LayerKey {
    float moveTargetX, moveTargetY;
    float moveStepX, moveStepY;
    float moveSteps;
    float alphaFrom, alphaTo;
    float alphaStep;
    float alphaSteps;
};

// Texture coordinates of one corner.
struct LayerTexCoord {
    float u, v;
};

// The four corners, named by their edges.
enum : int { CORNER_X1_Y1 = 0, CORNER_X2_Y1 = 1, CORNER_X1_Y2 = 2, CORNER_X2_Y2 = 3 };

class Layer2D {
public:
    Texture texture;
    LayerKey keys[MAX_LAYER_KEYS];
    uint32_t moveKeyCount;
    uint32_t alphaKeyCount;
    uint32_t currentMoveKey;
    uint32_t currentAlphaKey;
    float stepInterval;  // least milliseconds between two animation steps
    Timer stepTimer;
    uint8_t started;
    float remainingMoveSteps;
    float remainingAlphaSteps;
    char name[255];
    uint8_t visible;
    float x1, x2;
    float y1, y2;
    float centreX, centreY;
    float scaleX, scaleY;
    float alpha;
    int8_t alphaFunc;
    LayerTexCoord texCoords[4];  // by CORNER_*
    float scrollSpeed;

    // Invisible, no texture, every edge 0, alpha 1, alpha function 1.
    Layer2D();

    // The preset of `kind` (1 to 4) on a new layer; other kinds change nothing.
    // Kinds 1 to 3 load the image file.
    void ApplyPreset(int32_t kind, const char* fileName, const Display& display);

    // The setters of the configuration.
    void SetAlphaFunc(float value);
    void SetAlpha(float value);
    // False, storing nothing, when the layer already holds MAX_LAYER_KEYS
    // keys of that kind.
    bool AddAlphaKey(float from, float to, float steps);
    bool AddMoveKey(float x, float y, float steps);
    void SetSize(float width, float height);
    void MoveTo(float x, float y);
    void SetStepInterval(float milliseconds);
    void SetScrollSpeed(float speed);
    // The layer shows an off-screen buffer's texture: a fresh texture record,
    // marked loaded, naming `glName` (SET LAYER2D ... PBUFFER gives 0).
    void UsePBufferTexture(uint32_t glName);

    // What events change.
    void SetVisible(bool on);
    void SetScale(float x, float y);
    void ResetAnimations();

    void SetName(const char* text);
    const char* Name() const { return name; }

    // Has keys, or scrolls: drawn with DrawAnimated.
    bool IsAnimated() const;
    // A key is left to play, or it scrolls.
    bool IsAnimating() const;
    // One animation tick: at most one step, gated by the step interval.
    void Advance();

    // One textured quad in the 2D projection the caller set (layer_draw.cpp):
    // the layer's GL submission, which changes no field.
    void Draw() const;
    // Advance (the state step), then, when `mode` draws, Draw while still
    // animating.
    void DrawAnimated(PassMode mode = PassMode::Drawn);

private:
    void RecomputeCentre();
    void StepMove();
    void StepAlpha();
};
