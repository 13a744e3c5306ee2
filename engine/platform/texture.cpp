// Image files into mipmapped GL textures, and the per-use texture record.
#include "platform/texture.h"

#include "platform/file_stamp.h"
#include "platform/fixed_name.h"
#include "platform/log.h"
#include "platform/paths.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <FreeImage.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

void LogLoadError(const char* fileName)
{
    std::string line = "-> [IMAGE LOADER] Error cargando la textura [ ";
    line += fileName;
    line += " ].\n";
    LogLine(line.c_str());
}

// The decoder's 24-bit pixels are blue, green, red on little-endian hosts.
#if FREEIMAGE_COLORORDER == FREEIMAGE_COLORORDER_BGR
const GLenum kPixelOrder = GL_BGR_EXT;
#else
const GLenum kPixelOrder = GL_RGB;
#endif

// The power of two the mipmap builder picks for a side: the power below, or
// the one above when the side is at least three quarters of it.
unsigned BuilderPowerOfTwo(unsigned side)
{
    unsigned power = 1;
    for (;;) {
        if (side <= 1)
            return power;
        if (side == 3)
            return power * 4;
        side >>= 1;
        power *= 2;
    }
}

// Scales the image to the power-of-two size the mipmap builder would choose.
// The builder's own scaling loses the last row (or column) when only one side
// changes, which shows as a black edge that repeat-wrapping bleeds across.
FIBITMAP* ScaleToPowerOfTwo(FIBITMAP* image)
{
    unsigned width = FreeImage_GetWidth(image), height = FreeImage_GetHeight(image);
    unsigned w = BuilderPowerOfTwo(width), h = BuilderPowerOfTwo(height);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    while (maxSize > 0 && (w > unsigned(maxSize) || h > unsigned(maxSize))) {
        if (w > 1)
            w /= 2;
        if (h > 1)
            h /= 2;
    }
    if (w == width && h == height)
        return image;
    FIBITMAP* scaled = FreeImage_Rescale(image, int(w), int(h), FILTER_BOX);
    if (!scaled)
        return image;  // the builder scales it then
    FreeImage_Unload(image);
    return scaled;
}

// The 24-bit image's rows without the decoder's padding to 4 bytes, bottom
// row first. The mipmap builder hands the first level it computes to GL
// tightly packed but under the caller's unpack alignment: with 4, that level
// is read skewed, and past the end of the builder's buffer, when it is one or
// two texels wide and more than one high (images at most 4 pixels wide).
// Unpadded rows read at alignment 1 are right for the image and every level.
std::vector<BYTE> PackedRows(FIBITMAP* image)
{
    const size_t width = FreeImage_GetWidth(image), height = FreeImage_GetHeight(image), row = width * 3;
    std::vector<BYTE> pixels(row * height);
    for (size_t y = 0; y < height; ++y)
        std::memcpy(&pixels[y * row], FreeImage_GetScanLine(image, int(y)), row);
    return pixels;
}

void SetSphereMapOnActiveUnit(GLuint name)
{
    glBindTexture(GL_TEXTURE_2D, name);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
}

// Generation is only configured here; applying a material enables it per unit.
void SetSphereMap(GLuint name)
{
    if (glActiveTextureARB) {
        glActiveTextureARB(GL_TEXTURE0_ARB);
        SetSphereMapOnActiveUnit(name);
        glActiveTextureARB(GL_TEXTURE1_ARB);
        SetSphereMapOnActiveUnit(name);
        glActiveTextureARB(GL_TEXTURE0_ARB);
    } else {
        SetSphereMapOnActiveUnit(name);
    }
}

// One file as found on disk: a file written again is another image.
struct ImageKey {
    std::string path;
    FileStamp stamp;
    bool operator<(const ImageKey& o) const { return std::tie(path, stamp) < std::tie(o.path, o.stamp); }
};

struct LoadedImage {
    uint32_t glName = 0;  // 0: the file does not load, and is not tried again
    uint32_t uses = 0;
    uint64_t pixels = 0;  // decoded
};

// Every file loaded since the display opened, and the pixels decoded since
// (a file decoded again, once its texture was released, counts again).
std::map<ImageKey, LoadedImage> loadedImages;
uint64_t decodedPixels = 0;

bool KeyOf(const std::string& path, ImageKey* key)
{
    key->path = path;
    return StampFile(path, &key->stamp);
}

// Refuses, with a line naming the file, an image the bounds cannot hold.
bool FitsTheBounds(const char* fileName, uint64_t width, uint64_t height)
{
    const uint64_t pixels = width * height;
    if (pixels > TEXTURE_MAX_IMAGE_PIXELS) {
        fprintf(stderr,
                "tesmar: image \"%s\": %" PRIu64 " x %" PRIu64 " pixels, more than the %" PRIu64
                " an image may have: not loaded\n",
                fileName, width, height, uint64_t(TEXTURE_MAX_IMAGE_PIXELS));
        return false;
    }
    if (decodedPixels + pixels > TEXTURE_MAX_TOTAL_PIXELS) {
        fprintf(stderr,
                "tesmar: image \"%s\": %" PRIu64 " x %" PRIu64 " pixels would take the images decoded past %" PRIu64
                " pixels in all: not loaded\n",
                fileName, width, height, uint64_t(TEXTURE_MAX_TOTAL_PIXELS));
        return false;
    }
    return true;
}

// The header alone, where the decoder can read it so: an image too large is
// refused before its pixels are decoded.
bool HeaderFitsTheBounds(FREE_IMAGE_FORMAT format, const std::string& path, const char* fileName)
{
    if (!FreeImage_FIFSupportsNoPixels(format))
        return true;  // checked once decoded
    FIBITMAP* header = FreeImage_Load(format, path.c_str(), FIF_LOAD_NOPIXELS);
    if (!header)
        return true;  // the decoding says what is wrong
    const bool fits = FitsTheBounds(fileName, FreeImage_GetWidth(header), FreeImage_GetHeight(header));
    FreeImage_Unload(header);
    return fits;
}

// Decodes the file into a new GL texture, or into the texture `into`; 0
// when it cannot (`into` then holds what it held). `pixels` gets what the
// decoded image held.
GLuint MakeTexture(const std::string& path, const char* fileName, uint64_t* pixels, GLuint into = 0)
{
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
    if (format == FIF_UNKNOWN || !HeaderFitsTheBounds(format, path, fileName))
        return 0;
    FIBITMAP* decoded = FreeImage_Load(format, path.c_str(), 0);
    if (!decoded)
        return 0;
    const uint64_t width = FreeImage_GetWidth(decoded), height = FreeImage_GetHeight(decoded);
    if (!FitsTheBounds(fileName, width, height)) {
        FreeImage_Unload(decoded);
        return 0;
    }
    *pixels = width * height;
    // Any alpha channel is dropped here: every texture is RGB.
    FIBITMAP* image = FreeImage_ConvertTo24Bits(decoded);
    FreeImage_Unload(decoded);
    if (!image)
        return 0;  // images the converter cannot handle (float or 16-bit grey, ...) fail like a bad file
    image = ScaleToPowerOfTwo(image);

    const std::vector<BYTE> rows = PackedRows(image);
    GLuint name = into;
    if (name == 0)
        glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Rows come bottom first (t = 0 is the image's bottom), unpadded: the
    // unpack state is pinned to match and then restored.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    GLint failed = gluBuild2DMipmaps(GL_TEXTURE_2D, 3, GLint(FreeImage_GetWidth(image)),
                                     GLint(FreeImage_GetHeight(image)), kPixelOrder, GL_UNSIGNED_BYTE, rows.data());
    glPopClientAttrib();
    FreeImage_Unload(image);
    if (failed) {
        // A texture without an image would be reported as loaded: give the name back.
        glBindTexture(GL_TEXTURE_2D, 0);
        if (name != into)
            glDeleteTextures(1, &name);
        return 0;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return name;
}

}  // namespace

void ForgetLoadedTextures()
{
    loadedImages.clear();
    decodedPixels = 0;
}

uint64_t DecodedTexturePixels() { return decodedPixels; }

void ReleaseTextureName(uint32_t glName)
{
    if (glName == 0)
        return;
    for (auto it = loadedImages.begin(); it != loadedImages.end(); ++it) {
        if (it->second.glName != glName)
            continue;
        if (--it->second.uses > 0)
            return;
        loadedImages.erase(it);
        break;
    }
    glDeleteTextures(1, &glName);
}

namespace {
std::map<ImageKey, LoadedImage>::iterator ShownImage(const std::string& path)
{
    auto found = loadedImages.begin();
    while (found != loadedImages.end() && !(found->first.path == path && found->second.glName != 0))
        ++found;
    return found;
}
}  // namespace

bool TextureFileShown(const std::string& path) { return ShownImage(path) != loadedImages.end(); }

TextureReload ReloadTextureFile(const std::string& path)
{
    auto found = ShownImage(path);
    if (found == loadedImages.end())
        return TextureReload::NotShown;
    ImageKey key;
    if (!KeyOf(path, &key))
        return TextureReload::Failed;
    // The old pixels go with the new ones: saving an image again and again
    // never reaches the bound on all images.
    LoadedImage image = found->second;
    decodedPixels -= image.pixels;
    uint64_t pixels = 0;
    if (MakeTexture(path, path.c_str(), &pixels, image.glName) == 0) {
        decodedPixels += image.pixels;
        return TextureReload::Failed;
    }
    decodedPixels += pixels;
    image.pixels = pixels;
    loadedImages.erase(found);
    loadedImages[key] = image;
    return TextureReload::Reloaded;
}

uint32_t TextureLoader::LoadTexture(const char* fileName, uint8_t sphereMap)
{
    if (!fileName) {
        LogLine("-> [IMAGE LOADER] Error, nombre fichero nulo.\n");
        return 0;
    }
    std::string path = ResolvePath(fileName);
    ImageKey key;
    const bool known = KeyOf(path, &key);
    auto found = known ? loadedImages.find(key) : loadedImages.end();
    // A texture deleted behind the loader's back is made again.
    if (found != loadedImages.end() && found->second.glName != 0 && !glIsTexture(found->second.glName)) {
        loadedImages.erase(found);
        found = loadedImages.end();
    }
    GLuint name = 0;
    if (found != loadedImages.end()) {
        name = found->second.glName;
        if (name != 0) {
            ++found->second.uses;
            glBindTexture(GL_TEXTURE_2D, name);  // bound as a new one would be
        }
    } else {
        uint64_t pixels = 0;
        name = MakeTexture(path, fileName, &pixels);
        decodedPixels += pixels;
        if (known) {
            LoadedImage& image = loadedImages[key];
            image.glName = name;
            image.uses = name != 0 ? 1 : 0;
            image.pixels = pixels;
        }
    }
    if (name == 0) {
        LogLoadError(fileName);
        return 0;
    }
    if (sphereMap == 1)
        SetSphereMap(name);
    return name;
}

void Texture::Load()
{
    if (fileName[0] == '\0' || loaded)
        return;
    TextureLoader loader;
    glName = loader.LoadTexture(fileName, sphereMap ? 1 : 0);
    loaded = 1;
}

void Texture::SetFileAndLoad(const char* name)
{
    // Names longer than the record holds are cut at 255 characters.
    CopyName(fileName, name);
    Load();
}

void Texture::Bind() const
{
    if (loaded)
        glBindTexture(GL_TEXTURE_2D, glName);
}

void Texture::Release()
{
    if (!loaded)
        return;
    ReleaseTextureName(glName);
    // Stays loaded (no second attempt) but no longer names a deleted texture.
    glName = 0;
}
