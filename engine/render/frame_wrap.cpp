/*
 * Folds a running frame position into one track and turns the result into a sample number below
 * count.
 */
#include "render/frame_wrap.h"

void WrapFrame(float& frame, uint32_t count)
{
    if (frame >= float(count) || frame != frame)
        frame = 0.0f;
    if (frame < 0.0f)
        frame = float(count - 1);
}

uint32_t SampleIndex(float frame, uint32_t count)
{
    if (!(frame > 0.0f))
        return 0;
    // Converting a float of 2^32 or more to uint32_t is undefined, so large values skip the cast.
    uint32_t index = frame < 4294967040.0f ? uint32_t(frame) : count - 1;  // truncation
    return index < count ? index : count - 1;
}
