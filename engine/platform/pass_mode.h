#pragma once
// Whether a pass of a frame reaches the GL. Every pass takes its state step
// (scene cameras wrapped on their tracks, the display's field of view, light
// positions, deformed shapes, layer animation steps) the same way in both
// modes; only the GL submission, which reads that state and changes none of
// it, is left out of an undrawn pass. A frame replayed unseen is the same
// sequence as a frame drawn.
#include <cstdint>

enum class PassMode : uint8_t { Drawn, Undrawn };

inline bool Draws(PassMode mode) { return mode == PassMode::Drawn; }
