/*
 * Sets either side of the loop and keeps the pair ordered: start 8, then end 5, gives 5 to 8.
 */
#include "loop_range.h"

#include <utility>

static void Order(LoopRange* loop)
{
    if (loop->Active() && loop->end < loop->start)
        std::swap(loop->start, loop->end);
}

void LoopRange::SetStart(double seconds)
{
    start = seconds;
    hasStart = true;
    Order(this);
}

void LoopRange::SetEnd(double seconds)
{
    end = seconds;
    hasEnd = true;
    Order(this);
}
