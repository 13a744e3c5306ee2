#pragma once
// The GL state each drawing pass relies on when it starts and leaves when it
// returns, one row a pass, beside the initial state of the contexts
// (render/gl_context.h). Later passes read what earlier ones left, so this
// table is what a change to one pass must be checked against; the tests
// read the state back after each pass and compare it with its row.
#include <cstdint>

// The value of one piece of state in a row. A flag is GLS_OFF or GLS_ON; an
// enum field (depth function, blend factors, matrix mode, texture
// environment) holds the GL enum itself; a texture binding is GLS_BY_DATA or
// GLS_KEEPS.
enum : int32_t {
    GLS_KEEPS = -1,    // leaves: as the pass found it; expects: relies on nothing
    GLS_BY_DATA = -2,  // leaves: set from what is drawn (the row's note says how)
    GLS_OFF = 0,
    GLS_ON = 1,
    // The projection matrix (the `projection` field alone).
    GLS_ORTHO2D = 2,      // Display::Ortho2D
    GLS_PERSPECTIVE = 3,  // Display::Perspective at the display's field of view
};

enum : int { GLS_TEXTURE_UNITS = 2 };

// The state a row speaks of. Texture fields are per unit (0, 1); the texture
// generation field stands for GL_TEXTURE_GEN_S and _T, which every pass sets
// together.
struct GlStateFields {
    int32_t depthTest = GLS_KEEPS;
    int32_t depthMask = GLS_KEEPS;
    int32_t depthFunc = GLS_KEEPS;
    int32_t blend = GLS_KEEPS;
    int32_t blendSource = GLS_KEEPS;
    int32_t blendDestination = GLS_KEEPS;
    int32_t fog = GLS_KEEPS;
    int32_t lighting = GLS_KEEPS;
    int32_t cullFace = GLS_KEEPS;
    int32_t alphaTest = GLS_KEEPS;
    int32_t texture2D[GLS_TEXTURE_UNITS] = {GLS_KEEPS, GLS_KEEPS};
    int32_t textureGen[GLS_TEXTURE_UNITS] = {GLS_KEEPS, GLS_KEEPS};
    int32_t textureEnvMode[GLS_TEXTURE_UNITS] = {GLS_KEEPS, GLS_KEEPS};
    int32_t boundTexture[GLS_TEXTURE_UNITS] = {GLS_KEEPS, GLS_KEEPS};
    int32_t activeUnit = GLS_KEEPS;  // 0 or 1
    int32_t matrixMode = GLS_KEEPS;
    int32_t projection = GLS_KEEPS;
};

// The passes, in the order a frame meets them, and the contexts' initial
// states.
enum class GlPass : int32_t {
    WindowInitial,       // SetWindowInitialState
    PBufferInitial,      // SetPBufferInitialState
    Scene,               // Scene::Draw: fog, camera, lights, materials, objects, flares
    Material,            // Material::Apply, inside Scene::Draw
    Flare,               // Light::DrawFlare, inside Scene::Draw after the objects
    BackgroundLayers,    // the layers of alpha function 99
    MainLayers,          // every alpha function but 7 and 99
    OverlayLayers,       // alpha function 7
    Particles,           // an active system with particles
    FontPrint,           // Font::Print
    BlurEnter,           // the blur buffer made current, cleared, Display::Perspective
    BlurTrail,           // the blur layer drawn over the buffer (alpha function 6)
    BlurCopy,            // PBuffer::CopyToTexture into the blur layer's texture
    BlurLeave,           // the window made current again
    BlurOntoWindow,      // the blur layer drawn onto the window (alpha function 0)
    Count,
};

struct PassGlState {
    GlPass pass;
    const char* name;
    GlStateFields expects;  // what the pass relies on at entry (GLS_KEEPS: nothing)
    GlStateFields leaves;   // what it leaves at return
    const char* note;       // how the GLS_BY_DATA fields follow the data
};

// One row per pass, indexed by GlPass.
extern const PassGlState passGlStates[int(GlPass::Count)];

inline const PassGlState& PassState(GlPass pass) { return passGlStates[int(pass)]; }
