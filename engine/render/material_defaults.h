#pragma once
class Material;

// What an object without a usable material (materialRef -1, or past the
// scene's materials) is drawn with: opaque, one-sided, untextured, a plain
// grey lit surface with no emission. Applying it leaves a defined state
// whatever the previous object used.
const Material& NeutralMaterial();
