#pragma once
// The loop the author plays over: a start and an end set one at a time
// (`[` and `]`). With both set, playing past the end goes back to the start.

struct LoopRange {
    bool hasStart = false, hasEnd = false;
    double start = 0.0, end = 0.0;  // seconds; start <= end once both are set

    // Each sets its side; with both set an end before the start swaps them.
    void SetStart(double seconds);
    void SetEnd(double seconds);
    void Clear() { *this = LoopRange(); }
    bool Active() const { return hasStart && hasEnd; }
    // Whether playing at `seconds` has gone past the end: it then goes on from
    // the start.
    bool Passed(double seconds) const { return Active() && seconds > end; }
};
