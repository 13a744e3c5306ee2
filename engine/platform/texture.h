#pragma once
#include <cstdint>
#include <string>

// One use of an image: the file it shows, the GL texture made of it and
// whether loading was already attempted.
struct Texture {
    char fileName[256];
    uint32_t glName;
    uint8_t loaded;
    uint8_t sphereMap;
    float uTiling, vTiling;
    float uOffset, vOffset;

    // Tiling 1 and offset 0 unless the scene file gives them: the mesh set-up
    // bakes them into texture coordinates, so they are never left unset.
    Texture()
        : fileName{}, glName(0), loaded(0), sphereMap(0), uTiling(1.0f), vTiling(1.0f), uOffset(0.0f), vOffset(0.0f)
    {
    }

    void Load();                           // loads fileName once
    void SetFileAndLoad(const char* name);  // copies the name (at most 255 chars), then Load
    void Bind() const;                     // binds glName on the active unit when loaded
    void Release();                        // deletes glName when loaded; glName becomes 0
};

// Decoded image pixels: an image larger than the first is refused, and so
// is one that would take the pixels decoded since the display opened past
// the second. Each file is decoded once however many textures show it (and
// again only once all of them are released).
enum : uint64_t {
    TEXTURE_MAX_IMAGE_PIXELS = uint64_t(4096) * 4096,
    TEXTURE_MAX_TOTAL_PIXELS = uint64_t(4) * TEXTURE_MAX_IMAGE_PIXELS,
};

// Turns an image file into a mipmapped GL texture. Every use of one file (as
// the path resolver finds it, unchanged since) gets the one GL texture made
// of it: the file is decoded once.
class TextureLoader {
public:
    // sphereMap exactly 1 asks for sphere-map texture generation on both units.
    // Returns the GL texture name, or 0 on failure.
    uint32_t LoadTexture(const char* fileName, uint8_t sphereMap);
};

// Gives back one use of a texture LoadTexture returned; the GL texture is
// deleted with its last use. Names the loader did not make are deleted.
void ReleaseTextureName(uint32_t glName);
// An image file written again, decoded into the texture every use of it
// already shows (NotShown: no texture shows it; Failed: it does not decode,
// or is over the bounds, and the texture keeps the picture it had).
enum class TextureReload { Reloaded, NotShown, Failed };
TextureReload ReloadTextureFile(const std::string& path);
// Whether a texture shows the file (as the path resolver found it).
bool TextureFileShown(const std::string& path);
// The display's GL context is new: no texture made before is in it.
void ForgetLoadedTextures();
// Pixels of the images decoded since the display opened.
uint64_t DecodedTexturePixels();
