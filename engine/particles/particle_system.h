#pragma once
// A particle system: a fixed set of textured quads whose whole initial state
// comes from a particle file, moved once per frame by its emitter kind and
// drawn as billboards (or as quads in the world's XY plane).
#include "platform/pass_mode.h"

#include <cstdint>
#include <type_traits>

class ReadBudget;
class Scene;

enum : uint32_t {
    PARTICLE_MAX_TEXTURES = 10,
    PARTICLE_NAME_FIELD = 255,    // bytes of an image name in the file, terminator included
    PARTICLE_RECORD_SIZE = 60,    // bytes of one particle in the file
    PARTICLE_HEADER_SIZE = 25,    // bytes before the image names
};

// The emitter kinds; any other value leaves the particles still.
enum : uint32_t {
    EMITTER_HELIX = 1,    // rising helix about the Y axis
    EMITTER_RING = 2,     // horizontal ring about particle 0's base
    EMITTER_COLUMN = 3,   // rising column above each base
    EMITTER_FALL = 4,     // falling, restarting at the phase's height
};

// One particle; its 60-byte record in the file is particle_file_fields.h's.
struct Particle {
    float base[3];           // base point (ring and column)
    float start[3];          // where it started; kept, read by nothing
    float position[3];       // current position: the quad's centre
    float size;              // half the side of the square quad
    float brightness;        // red, green, blue and alpha of the quad
    uint32_t textureIndex;   // index into the system's textures
    float phase;             // angle, progress or restart height
    float speed;             // step of the phase, or the fall, per update
    float offsetZ;           // added to z by the helix
};

// Every field of a ParticleSystem: a value record, so that a system can be
// kept and put back whole (particles/particle_state.h). The particles it
// points to are the system's (freed with it), not the record's.
struct ParticleSystemRecord {
    uint32_t textures[PARTICLE_MAX_TEXTURES] = {};                      // GL texture names
    char textureFiles[PARTICLE_MAX_TEXTURES][PARTICLE_NAME_FIELD] = {};  // image names as the file gives them
    uint32_t textureCount = 0;
    Particle* particles = nullptr;  // owned by the system
    uint8_t billboard = 1;
    uint32_t particleCount = 0;
    float sizeParameter = 0;  // carried by the file and kept; read by nothing
    float radius = 0;         // extent of the helix, ring and column
    uint8_t active = 0;       // updated and drawn
    uint32_t kind = 0;
    Scene* scene = nullptr;   // camera applied before drawing; not owned
    char name[256] = {};
    uint32_t blendMode = 0;
};

// Fields go into ParticleSystemRecord, never here (checked below the class).
class ParticleSystem : public ParticleSystemRecord {
public:
    ParticleSystem();
    ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // A new system read from `fileName` and named `systemName` (at most 255
    // characters kept). A file that cannot be read whole gives a system with
    // what could be read, and a message on stderr naming the file. The
    // particles come from `budget` as ReadFile says.
    static ParticleSystem* Load(const char* fileName, const char* systemName, ReadBudget* budget = nullptr);

    // Reads the file into this system and loads its images. False when it
    // could not be read as written (reported on stderr); the system then
    // holds only what the file could back, consistent for updating and
    // drawing. Without loadImages no image is loaded (no GL context is
    // needed) and every texture name is 0. The particles come from `budget`
    // (the production's, which the file's bytes join; without one a budget
    // of its own): those past what it holds are cut, and reported.
    bool ReadFile(const char* fileName, bool loadImages = true, ReadBudget* budget = nullptr);

    // Stores the three values and allocates `count` particles, all zero but
    // for textureIndex 0. Any earlier particles are freed.
    void Allocate(uint32_t count, float size, float extent);

    // Frees the particles and returns the fields to their constructed values.
    // The GL textures stay (they end with the GL context).
    void Release();

    // Moves every particle once by the rule of `kind`.
    void Update();

    // Draws every particle: through the scene's camera when there is one,
    // else through the view in force. The camera's state step is taken in
    // either mode; Submit, the particles' GL submission, only when `mode`
    // draws. Submit changes nothing.
    void Draw(PassMode mode = PassMode::Drawn);
    void Submit() const;

    // One quad of half side `halfSide` about (x, y, z), in the space Draw
    // sets up (eye space for a billboard, the view in force otherwise), with
    // texture unit 0 alone enabled, as Draw leaves it.
    void DrawParticle(float x, float y, float z, float halfSide, uint32_t textureIndex) const;

    // The GL texture a particle's index selects: 0 (untextured) for an index
    // not below textureCount.
    uint32_t TextureFor(uint32_t textureIndex) const
    {
        return textureIndex < textureCount && textureIndex < PARTICLE_MAX_TEXTURES ? textures[textureIndex] : 0;
    }
};
// A standard-layout class declares all its fields in one class: the record.
static_assert(std::is_standard_layout_v<ParticleSystem> && sizeof(ParticleSystem) == sizeof(ParticleSystemRecord),
              "every field of a system lives in its record");
