// The scene clock: advances currentFrame by time and the object spins by
// update.
#include "scene/scene.h"

// Milliseconds per animation frame, from the integer division the data were
// timed with (30 frames per second give 33). Above 1000 frames per second the
// division gives 0; the scene then runs at its fastest expressible pace, one
// frame per millisecond (backwards for negative speeds).
static int32_t MillisecondsPerFrame(int32_t frameSpeed)
{
    int32_t q = 1000 / frameSpeed;
    if (q == 0)
        q = frameSpeed > 0 ? 1 : -1;
    return q;
}

void Scene::Update()
{
    if (!clockStarted) {
        clock.Start();
        clockStarted = 1;
        currentFrame = 0.0f;
        return;  // the first update advances nothing
    }
    frameTimeMs = float(clock.ElapsedMs());
    if (info.frameSpeed == 0)
        return;  // frozen: the clock keeps running and nothing moves
    // Read again right before the reset, so the time counted ends where the
    // next update's begins.
    frameTimeMs = float(clock.ElapsedMs());
    clock.Reset();
    for (uint32_t i = 0; i < objectCount; ++i)
        objects[i].spinAngle += objects[i].spinSpeed;  // per update, not per time
    currentFrame += frameTimeMs / float(MillisecondsPerFrame(info.frameSpeed));
}
