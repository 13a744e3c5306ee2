/*
 * Checks the files a production names by opening, reading or decoding them and turns each problem
 * into a finding tied to a file and line. Scenes, particle files, images and music all pass
 * through ResolveDataFile first, which also keeps the running count, byte total and list of data
 * files in the shared ProductionCheck. Scene checks then read the scene, gather its facts and send
 * its images back through the same path. Music is the one kind with state kept between checks, a
 * record of the last file that played through.
 */
#include "data_files.h"

#include "support/near_miss.h"

#include "audio/music_convert.h"
#include "audio/music_decoder.h"
#include "platform/file_stamp.h"
#include "platform/paths.h"
#include "platform/text_file.h"
#include "particles/particle_system.h"
#include "scene/bin_scene_file.h"
#include "scene/scene.h"
#include "scene/scene_files.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <sys/stat.h>

// The image every lens flare loads.
static const char* const kFlareImage = "data\\texturas\\flare1.jpg";

// Writes *path only on success, and adds one finding before either false return. Each success is
// counted and listed anew, so a file named on two lines adds its bytes twice.
bool ResolveDataFile(ProductionCheck& check, const std::string& file, int line, const std::string& name,
                     const char* what, std::string* path)
{
    std::string resolved = ResolvePath(name.c_str());
    struct stat st;
    if (stat(resolved.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        // stat succeeds even on a file without read permission, so only opening it shows that it
        // can be read.
        FILE* f = fopen(resolved.c_str(), "rb");
        if (!f) {
            check.Add(file, line, kFindingBadFile, std::string(what) + " \"" + name + "\" cannot be opened");
            return false;
        }
        fclose(f);
        check.fileCount++;
        check.fileBytes += uint64_t(st.st_size);
        check.dataFiles.push_back({what, name, resolved, file, line});
        *path = resolved;
        return true;
    }
    // Here either stat failed or the path is no regular file; asking stat again tells the two
    // apart for the message.
    std::string message = std::string(what) + " \"" + name + "\" " +
                          (stat(resolved.c_str(), &st) == 0 ? "is a folder, not a file" : "is not found");
    check.Add(file, line, kFindingMissingFile, message + DidYouMean(NearFiles(name)));
    return false;
}

void CheckImageFile(ProductionCheck& check, const std::string& file, int line, const std::string& name,
                    const char* what)
{
    std::string path;
    if (!ResolveDataFile(check, file, line, name, what, &path))
        return;
    // The type is told without decoding the pixels, so passing here does not show that the whole
    // image is intact.
    if (FreeImage_GetFileType(path.c_str(), 0) == FIF_UNKNOWN)
        check.Add(file, line, kFindingBadFile,
                  std::string(what) + " \"" + name + "\" is no image the decoder knows: it shows as untextured");
}

// The quotes are part of the search, so wall.jpg does not match inside "oldwall.jpg". Lines count
// from 1, which leaves 0 free for "not named". With the name on the third line, two newlines come
// before the match and the result is 1 + 2 = 3.
int LineNaming(const std::string& text, const std::string& textureName)
{
    size_t at = text.find("\"" + textureName + "\"");
    if (at == std::string::npos)
        return 0;
    int line = 1;
    for (size_t i = 0; i < at; ++i)
        line += text[i] == '\n';
    return line;
}

namespace {

// The player ends at a scene file it cannot open (exit status 4).
bool ResolveSceneFile(ProductionCheck& check, const std::string& file, int line, const std::string& name,
                      const char* what, std::string* path)
{
    if (ResolveDataFile(check, file, line, name, what, path))
        return true;
    // Relies on ResolveDataFile having added its finding last before returning false; a finding
    // added after it would be the one raised to an error instead.
    Finding& f = check.findings.back();  // not found, a folder, or not readable
    f.severity = Severity::Error;
    f.message += ": the player stops here (exit status 4)";
    return false;
}

// The names of the ASE sections `key` in file order (the reader stores
// cameras and lights in that order); "" where a section has no name.
std::vector<std::string> SectionNames(const std::string* text, const char* key, uint32_t count)
{
    // Sized up front, so the result has exactly `count` entries even when the text is null or
    // holds fewer sections, and callers can index it by light number.
    std::vector<std::string> names(count);
    size_t at = 0;
    for (uint32_t i = 0; text && i < count; ++i) {
        at = text->find(key, at);
        if (at == std::string::npos)
            break;
        at += strlen(key);
        // The section ends where the next top-level key starts.
        size_t next = std::min(text->find(key, at), text->find("\n*", at));
        size_t node = text->find("*NODE_NAME", at);
        if (node == std::string::npos || node > next)
            continue;
        // The closing quote must also lie inside the section, or the name stays empty. With quotes
        // at 30 and 36, the name is the 36 - 30 - 1 = 5 characters between them.
        size_t open = text->find('"', node), close = open == std::string::npos ? open : text->find('"', open + 1);
        if (close != std::string::npos && close < next)
            names[i] = text->substr(open + 1, close - open - 1);
    }
    return names;
}

// The counts of a read scene, its map images and its flare image checked;
// `sceneText` (ASE) gives the lines that name the maps.
SceneFacts CheckSceneContents(ProductionCheck& check, const std::string& file, int line, Scene& scene,
                              const std::string& scenePath, const std::string* sceneText)
{
    SceneFacts facts;
    facts.known = true;
    facts.objects = scene.ObjectCount();
    facts.cameras = scene.CameraCount();
    facts.lights = scene.LightCount();
    facts.materials = scene.MaterialCount();
    // Objects at the numbers FX_ROTATE_OBJ and FX_DINAMIC_OBJ give them: the
    // array order, opaque ones first.
    for (uint32_t i = 0; i < facts.objects; ++i) {
        const GeomObject& object = scene.Object(i);
        facts.vertices += object.VertexCount();
        facts.faces += object.FaceCount();
        SceneItem item;
        item.name = object.name;
        item.vertices = object.VertexCount();
        item.faces = object.FaceCount();
        // With translucentStart 3 and five objects, 0 to 2 are opaque and 3 and 4 translucent.
        item.translucent = i >= scene.translucentStart;
        // The reference is signed and may be negative or out of range; such an object is listed
        // without a material name.
        if (object.materialRef >= 0 && uint32_t(object.materialRef) < facts.materials)
            item.material = scene.MaterialAt(uint32_t(object.materialRef)).info.name;
        facts.objectList.push_back(item);
    }
    // Cameras at the numbers of FX_CHANGE_CAM, lights likewise in file order.
    for (const std::string& name : SectionNames(sceneText, "*CAMERAOBJECT", facts.cameras)) {
        SceneItem item;
        item.name = name;
        facts.cameraList.push_back(item);
    }
    std::vector<std::string> lightNames = SectionNames(sceneText, "*LIGHTOBJECT", facts.lights);
    for (uint32_t l = 0; l < facts.lights; ++l) {
        SceneItem item;
        item.name = lightNames[l];
        item.flare = scene.LightAt(l).hasFlare != 0;
        facts.lightList.push_back(item);
    }
    // Each image once, reported where the scene names it.
    std::set<std::string> seen;
    for (uint32_t m = 0; m < facts.materials; ++m) {
        const Material& material = scene.MaterialAt(m);
        uint32_t maps = material.MapCount();
        for (uint32_t t = 0; t < maps; ++t) {
            std::string texture = material.maps[t].fileName;
            // The first material to use an image reports it; later uses are skipped, so one bad
            // file gives one finding and is counted once among the scene's maps.
            if (texture.empty() || !seen.insert(texture).second)
                continue;
            // Without a text, or when the quoted name is not in it, the finding falls back to the
            // configuration line that loads the scene.
            int at = sceneText ? LineNaming(*sceneText, texture) : 0;
            CheckImageFile(check, at ? check.prefix + scenePath : file, at ? at : line, texture, "texture");
        }
    }
    for (uint32_t l = 0; l < facts.lights; ++l)
        if (scene.LightAt(l).hasFlare) {
            CheckImageFile(check, file, line, kFlareImage, "lens flare image of the scene's lights");
            // All flares share one image, so the first light that has one settles it.
            break;
        }
    NoteTranslucentMaterials(check, file, line, scene, scenePath, sceneText);
    return facts;
}

}  // namespace

// The file is read twice, once into a Scene and once as plain text, because the section names and
// line numbers come from the text. An empty scene is reported but still yields its facts, with
// zero counts.
SceneFacts CheckAseScene(ProductionCheck& check, const std::string& file, int line, const std::string& name)
{
    std::string path;
    if (!ResolveSceneFile(check, file, line, name, "ASE scene", &path))
        return SceneFacts();
    Scene* scene = ReadAseScene(name.c_str());
    if (!scene->ObjectCount() && !scene->CameraCount() && !scene->LightCount() && !scene->MaterialCount())
        check.Add(file, line, kFindingBadFile,
                  "ASE scene \"" + name + "\" holds no objects, cameras, lights or materials: is it an ASE export?");
    std::string text;
    ReadTextFile(path.c_str(), &text);
    SceneFacts facts = CheckSceneContents(check, file, line, *scene, path, &text);
    ReleaseScene(scene);
    return facts;
}

// There is no text to search, so cameras and lights stay unnamed and image findings point at the
// configuration line. A damaged file is reported, and whatever was read from it is still checked.
SceneFacts CheckBinScene(ProductionCheck& check, const std::string& file, int line, const std::string& name)
{
    std::string path;
    if (!ResolveSceneFile(check, file, line, name, "BIN scene", &path))
        return SceneFacts();
    BinSceneFile reader;
    Scene* scene = new Scene();
    if (reader.Read(name.c_str(), scene) != BinReadResult::Complete)
        check.Add(file, line, kFindingBadFile,
                  "BIN scene \"" + name + "\" is damaged: the player loads only the part before the damage");
    SceneFacts facts = CheckSceneContents(check, file, line, *scene, path, nullptr);
    ReleaseScene(scene);
    return facts;
}

void CheckParticleFile(ProductionCheck& check, const std::string& file, int line, const std::string& name)
{
    std::string path;
    if (!ResolveDataFile(check, file, line, name, "particle file", &path))
        return;
    ParticleSystem system;
    if (!system.ReadFile(name.c_str(), false))
        check.Add(file, line, kFindingBadFile,
                  "particle file \"" + name + "\" is damaged or inconsistent (the reason is on stderr)");
    std::set<std::string> seen;
    for (uint32_t i = 0; i < system.textureCount; ++i)
        if (system.textureFiles[i][0] && seen.insert(system.textureFiles[i]).second)
            CheckImageFile(check, file, line, system.textureFiles[i], "particle image");
    system.Release();
}

namespace {

// A music file that played through, as found on disk: a process that checks
// a production again and again (tesmar-author, on every save) decodes an
// unchanged file once.
struct PlayedMusic {
    std::string path;
    FileStamp stamp;
    double seconds = 0.0;
    int rate = 0, channels = 0;
};
// Holds a single file, so checking two in turn decodes both every time. Only success is stored: a
// failing file is decoded again at each check and so reports its finding again.
PlayedMusic lastPlayed;

}  // namespace

void CheckMusic(ProductionCheck& check, const std::string& file, int line, const std::string& name)
{
    // Stays at -1 on every path that fails, so a length from an earlier check cannot linger.
    check.musicSeconds = -1.0;
    std::string path;
    if (!ResolveDataFile(check, file, line, name, "music", &path))
        return;
    PlayedMusic onDisk;
    onDisk.path = path;
    // Stamped before decoding: if the file changes meanwhile, the stored stamp is the old one and
    // the next check decodes again. Without a stamp the record is neither consulted nor updated.
    const bool known = StampFile(path, &onDisk.stamp);
    if (known && onDisk.path == lastPlayed.path && onDisk.stamp == lastPlayed.stamp) {
        check.musicSeconds = lastPlayed.seconds;
        check.musicRate = lastPlayed.rate;
        check.musicChannels = lastPlayed.channels;
        return;
    }
    MusicDecoder decoder;
    std::string why;
    if (!decoder.Open(name.c_str())) {
        check.Add(file, line, kFindingBadFile, "music \"" + name + "\" cannot be decoded: " + decoder.Error());
        return;
    }
    // Converted as the player converts it, a piece at a time and keeping
    // nothing: an hour costs no more memory than a second.
    int64_t converted = 0, fileFrames = 0;
    bool ok = ConvertStream(
        decoder,
        [&](const int16_t*, int64_t count) {
            converted += count;
            return true;
        },
        &fileFrames, &why);
    // A stream can end without an error and still give nothing, in which case the message needs a
    // reason of its own.
    if (ok && converted <= 0)
        why = "no samples";
    if (!ok || converted <= 0) {
        check.Add(file, line, kFindingBadFile, "music \"" + name + "\" cannot be played: " + why);
        return;
    }
    // The length comes from the file's own frames and rate, not from the converted count. For
    // example, 66150 frames at 44100 per second give 1.5 s; without the casts to double, an
    // integer division could drop the half second.
    check.musicSeconds = double(fileFrames) / double(decoder.SampleRate());
    check.musicRate = decoder.SampleRate();
    check.musicChannels = decoder.Channels();
    if (known) {
        lastPlayed = onDisk;
        lastPlayed.seconds = check.musicSeconds;
        lastPlayed.rate = check.musicRate;
        lastPlayed.channels = check.musicChannels;
    }
}
