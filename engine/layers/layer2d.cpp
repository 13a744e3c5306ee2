// Layer2D: creation presets, setters, events and the animation step.
#include "layers/layer2d.h"

#include "platform/display.h"
#include "platform/fixed_name.h"

#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// The step of a key. A key of 0 steps has no finite step; it is passed over
// at its first step and its step is never applied, so 0 is kept instead.
float KeyStep(float distance, float steps)
{
    float step = distance / steps;
    return std::isfinite(step) ? step : 0.0f;
}

}  // namespace

Layer2D::Layer2D()
    : texture(), keys{}, moveKeyCount(0), alphaKeyCount(0), currentMoveKey(0), currentAlphaKey(0),
      stepInterval(0.0f), stepTimer(), started(0), remainingMoveSteps(0.0f), remainingAlphaSteps(0.0f), name{},
      visible(0), x1(0.0f), x2(0.0f), y1(0.0f), y2(0.0f), centreX(0.0f), centreY(0.0f), scaleX(1.0f),
      scaleY(1.0f), alpha(1.0f), alphaFunc(ALPHA_FUNC_DEFAULT),
      texCoords{{0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}}, scrollSpeed(0.0f)
{
}

static const char* const kLayerKindWords[] = {"BOARD", "BACKGROUND", "OVERLAY", "PBUFFER"};

const char* LayerKindWord(int32_t kind)
{
    return kind >= LAYER_BOARD && kind <= LAYER_PBUFFER ? kLayerKindWords[kind - LAYER_BOARD] : nullptr;
}

int32_t LayerKindOfWord(const char* word)
{
    for (int32_t kind = LAYER_BOARD; kind <= LAYER_PBUFFER; ++kind)
        if (strcasecmp(word, kLayerKindWords[kind - LAYER_BOARD]) == 0)
            return kind;
    return 0;
}

int8_t PresetAlphaFunc(int32_t kind)
{
    switch (kind) {
    case LAYER_BOARD:
    case LAYER_PBUFFER:
        return ALPHA_FUNC_ADDITIVE;
    case LAYER_BACKGROUND:
        return ALPHA_FUNC_BACKGROUND;
    case LAYER_OVERLAY:
        return ALPHA_FUNC_OVERLAY;
    default:
        return ALPHA_FUNC_DEFAULT;
    }
}

void Layer2D::ApplyPreset(int32_t kind, const char* fileName, const Display& display)
{
    const float w = float(display.Width());
    const float h = float(display.Height());
    // The full-window kinds reach one pixel past the window.
    switch (kind) {
    case LAYER_BOARD:  // 512 x 128, 20 from the left, top edge 150 below the top
        x1 = 20.0f, x2 = 532.0f, y1 = h - 278.0f, y2 = h - 150.0f;
        break;
    case LAYER_BACKGROUND:
        x1 = 0.0f, x2 = w + 1.0f, y1 = h + 1.0f, y2 = 0.0f;
        break;
    case LAYER_OVERLAY:
        x1 = 0.0f, x2 = w + 1.0f, y1 = 0.0f, y2 = h + 1.0f;
        break;
    case LAYER_PBUFFER:
        x1 = 0.0f, x2 = w + 1.0f, y1 = h + 1.0f, y2 = 0.0f;
        break;
    default:
        return;  // no preset: no texture, edges 0, alpha function 1
    }
    alphaFunc = PresetAlphaFunc(kind);
    RecomputeCentre();
    alpha = 1.0f;
    if (kind != LAYER_PBUFFER)
        texture.SetFileAndLoad(fileName);
}

void Layer2D::SetAlphaFunc(float value)
{
    // The integer part kept in 8 bits (255 reads -1, 355 reads 99). fmod of
    // the truncated value is exact for any finite size; NaN and infinities
    // have no integer part and leave the function as it was.
    if (!std::isfinite(value))
        return;
    double low = std::fmod(std::trunc(double(value)), 256.0);  // -255 .. 255
    int bits = int(low) & 0xff;
    alphaFunc = int8_t(bits >= 128 ? bits - 256 : bits);
}

void Layer2D::SetAlpha(float value) { alpha = value; }

bool Layer2D::AddAlphaKey(float from, float to, float steps)
{
    if (alphaKeyCount >= MAX_LAYER_KEYS)
        return false;
    LayerKey& k = keys[alphaKeyCount];
    k.alphaFrom = from;
    k.alphaTo = to;
    k.alphaStep = KeyStep(to - from, steps);
    k.alphaSteps = steps;
    ++alphaKeyCount;
    return true;
}

bool Layer2D::AddMoveKey(float x, float y, float steps)
{
    if (moveKeyCount >= MAX_LAYER_KEYS)
        return false;
    // Measured from where the layer is now, not from the previous key's target.
    LayerKey& k = keys[moveKeyCount];
    k.moveTargetX = x;
    k.moveTargetY = y;
    k.moveStepX = KeyStep(x - x1, steps);
    k.moveStepY = KeyStep(y - y2, steps);
    k.moveSteps = steps;
    ++moveKeyCount;
    return true;
}

void Layer2D::SetSize(float width, float height)
{
    x2 = x1 + width;
    y1 = y2 - height;
    RecomputeCentre();
}

void Layer2D::MoveTo(float x, float y)
{
    // The corner (x1, y2) goes to (x, y); the size stays.
    x2 = x2 + (x - x1);
    x1 = x;
    y1 = y1 + (y - y2);
    y2 = y;
    RecomputeCentre();
}

void Layer2D::SetStepInterval(float milliseconds) { stepInterval = milliseconds; }

void Layer2D::SetScrollSpeed(float speed) { scrollSpeed = speed; }

void Layer2D::UsePBufferTexture(uint32_t glName)
{
    texture = Texture();
    texture.glName = glName;
    texture.loaded = 1;
}

void Layer2D::SetVisible(bool on) { visible = on ? 1 : 0; }

void Layer2D::SetScale(float x, float y)
{
    scaleX = x;
    scaleY = y;
}

void Layer2D::ResetAnimations()
{
    // The rectangle stays where it is; the started flag and the timer too.
    currentAlphaKey = 0;
    currentMoveKey = 0;
    if (alphaKeyCount != 0) {
        remainingAlphaSteps = keys[0].alphaSteps;
        alpha = keys[0].alphaFrom;
    }
    if (moveKeyCount != 0)
        remainingMoveSteps = keys[0].moveSteps;
}

void Layer2D::SetName(const char* text)
{
    CopyName(name, text);
}

bool Layer2D::IsAnimated() const { return alphaKeyCount != 0 || moveKeyCount != 0 || scrollSpeed > 0.0f; }

bool Layer2D::IsAnimating() const
{
    return currentMoveKey < moveKeyCount || currentAlphaKey < alphaKeyCount || scrollSpeed > 0.0f;
}

void Layer2D::Advance()
{
    if (!started) {
        started = 1;
        stepTimer.Start();
        if (alphaKeyCount != 0) {
            alpha = keys[currentAlphaKey].alphaFrom;
            remainingAlphaSteps = keys[currentAlphaKey].alphaSteps;
        }
        if (moveKeyCount != 0)
            remainingMoveSteps = keys[currentMoveKey].moveSteps;
    }
    // Read as a 32-bit float, as the interval is kept: a frame clock's
    // reading of exactly 20 ms is then 20, not a hair below it.
    float elapsed = float(stepTimer.ElapsedMs());
    if (elapsed < stepInterval)
        return;
    stepTimer.Reset();  // time beyond the interval is not carried over
    StepMove();
    StepAlpha();
    if (scrollSpeed > 0.0f)
        for (LayerTexCoord& c : texCoords)
            c.u += scrollSpeed;
}

void Layer2D::RecomputeCentre()
{
    centreX = (x1 + x2) / 2.0f;
    centreY = (y1 + y2) / 2.0f;
}

void Layer2D::StepMove()
{
    if (currentMoveKey >= moveKeyCount)
        return;
    if (remainingMoveSteps > 0.0f) {
        const LayerKey& k = keys[currentMoveKey];
        x1 += k.moveStepX;
        x2 += k.moveStepX;
        centreX += k.moveStepX;
        y1 += k.moveStepY;
        y2 += k.moveStepY;
        centreY += k.moveStepY;
        remainingMoveSteps -= 1.0f;
        return;
    }
    // A step that passes on to the next key changes nothing.
    ++currentMoveKey;
    if (currentMoveKey < moveKeyCount)
        remainingMoveSteps = keys[currentMoveKey].moveSteps;
}

void Layer2D::StepAlpha()
{
    if (currentAlphaKey >= alphaKeyCount)
        return;
    if (remainingAlphaSteps > 0.0f) {
        alpha += keys[currentAlphaKey].alphaStep;
        remainingAlphaSteps -= 1.0f;
        return;
    }
    // Alpha goes on from where the previous key left it.
    ++currentAlphaKey;
    if (currentAlphaKey < alphaKeyCount)
        remainingAlphaSteps = keys[currentAlphaKey].alphaSteps;
}
