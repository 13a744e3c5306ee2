#pragma once
// Reads the current context's GL state back (glIsEnabled, glGet*) into the
// fields of the pass state table (render/pass_state.h) and compares it with
// a pass's row.
#include "render/pass_state.h"

#include <gtest/gtest.h>

class Display;

// Every field read from the current context, as concrete values; the
// projection is GLS_ORTHO2D or GLS_PERSPECTIVE when it is the display's
// matrix of that kind, else GLS_BY_DATA. The active unit is restored.
GlStateFields ReadGlState(const Display& display);

// Puts the current context into a state that differs from every row's set
// values, so that what a pass sets and what it keeps can be told apart:
// `variant` 0 turns every flag on, 1 every flag off, each with blend factors,
// environments and bindings of its own (texture names `textures`, one per
// unit). Matrix mode model-view, the projection as `projection` asks.
void ScrambleGlState(Display& display, int variant, const uint32_t textures[GLS_TEXTURE_UNITS],
                     int32_t projection);

// The state the test window starts with (TestDisplay), back after a test
// that scrambled it: GL's defaults but for the depth test (GL_LESS) and
// back-face culling, the display's perspective, the model-view identity.
void RestoreTestWindowState(Display& display);

// Sets what a row expects (fields other than GLS_KEEPS), on top of the state
// in force.
void ApplyExpectedState(Display& display, const GlStateFields& expects);

// `actual` against a row's `leaves`: a set value must match; GLS_KEEPS must
// equal `before`; GLS_BY_DATA must equal `data` where the test gives it
// (a field of `data` other than GLS_KEEPS), else is not checked.
::testing::AssertionResult LeavesAsItsRow(GlPass pass, const GlStateFields& actual, const GlStateFields& before,
                                          const GlStateFields& data = GlStateFields());

// Read back once the pass has run, and compared.
::testing::AssertionResult StateAfterPass(const Display& display, GlPass pass, const GlStateFields& before,
                                          const GlStateFields& data = GlStateFields());
