#pragma once
// The text form of a particle file: what tesmar-particles reads to make one
// and prints back from one.
//
// One statement a line; '#' at the start of a line begins a comment, as does
// " #" after a statement's numbers. Words ignore letter case.
//   kind helix|ring|column|fall|N    the emitter (any other number stays still)
//   radius R                         extent of the helix, ring and column
//   size S                           the file's size value (kept, read by nothing)
//   blend N                          blend mode, 0 to 10
//   billboard yes|no|N               billboards (yes) or quads in the XY plane
//   texture NAME | texture "NAME"    an image, up to 10, in order
// Generated particles, drawn from a seeded sequence:
//   count N                          how many (default 0)
//   seed N                           the sequence's start (default 1)
//   base X Y Z                       every particle's base point (ring: its centre)
//   spread X Y Z                     random offsets of the base, -X..X per axis
//   phase spread|random|V            where on the path each starts: evenly
//                                    spread (default), at random, or at V
//   height H                         fall: the restart height (default the radius)
//   size-range A [B]                 half side of the quad
//   brightness-range A [B]
//   speed-range A [B]                step of the phase (fall: of the drop) per frame
//   offset-z-range A [B]             helix: added to z
//   texture-index cycle|random|N
// Explicit particles, after the generated ones, fields in the file's order:
//   particle BX BY BZ SX SY SZ PX PY PZ SIZE BRIGHTNESS TEXTURE PHASE SPEED OFFSETZ
// A number may be written as bits:HHHHHHHH, the bits of the 32-bit float
// (the dump writes so what no decimal gives back, such as a NaN's payload).
#include <string>

class ParticleSystem;

// Fills an empty system from the description; false with "FILE:LINE: what"
// in `error`. Warnings (a blend mode out of range, an image index beyond the
// images) go to `warnings`, one a line.
bool ReadParticleText(const std::string& fileName, const std::string& text, ParticleSystem* system,
                      std::string* warnings, std::string* error);

// The system as a description of explicit particles that makes the same
// file again. False when a name cannot be written on one line.
bool DumpParticleText(const ParticleSystem& system, const std::string& fileName, std::string* text,
                      std::string* error);
