#include "data_files.h"

#include "near_miss.h"

#include "audio/music_convert.h"
#include "audio/music_decoder.h"
#include "platform/paths.h"
#include "platform/text_file.h"
#include "scene/scene.h"
#include "scene/scene_files.h"

#include <FreeImage.h>

#include <cstdio>
#include <set>
#include <sys/stat.h>

// The image every lens flare loads.
static const char* const kFlareImage = "data\\texturas\\flare1.jpg";

bool ResolveDataFile(ProductionCheck& check, const std::string& file, int line, const std::string& name,
                     const char* what, std::string* path)
{
    std::string resolved = ResolvePath(name.c_str());
    struct stat st;
    if (stat(resolved.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        FILE* f = fopen(resolved.c_str(), "rb");
        if (!f) {
            check.Add(file, line, kFindingBadFile, std::string(what) + " \"" + name + "\" cannot be opened");
            return false;
        }
        fclose(f);
        check.fileCount++;
        check.fileBytes += uint64_t(st.st_size);
        *path = resolved;
        return true;
    }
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
    if (FreeImage_GetFileType(path.c_str(), 0) == FIF_UNKNOWN)
        check.Add(file, line, kFindingBadFile,
                  std::string(what) + " \"" + name + "\" is no image the decoder knows: it shows as untextured");
}

// The line of the ASE text that names a texture, or 0.
static int LineNaming(const std::string& text, const std::string& textureName)
{
    size_t at = text.find("\"" + textureName + "\"");
    if (at == std::string::npos)
        return 0;
    int line = 1;
    for (size_t i = 0; i < at; ++i)
        line += text[i] == '\n';
    return line;
}

SceneFacts CheckAseScene(ProductionCheck& check, const std::string& file, int line, const std::string& name)
{
    SceneFacts facts;
    std::string path;
    if (!ResolveDataFile(check, file, line, name, "ASE scene", &path))
        return facts;
    Scene* scene = ReadAseScene(name.c_str());
    if (!scene)
        return facts;
    facts.known = true;
    facts.objects = scene->ObjectCount();
    facts.cameras = scene->CameraCount();
    facts.lights = scene->LightCount();
    facts.materials = scene->MaterialCount();
    for (uint32_t i = 0; i < facts.objects; ++i) {
        facts.vertices += scene->Object(i).VertexCount();
        facts.faces += scene->Object(i).FaceCount();
    }
    // Textures are reported where the scene names them, each name once.
    std::string text;
    bool haveText = false;
    std::set<std::string> seen;
    for (uint32_t m = 0; m < facts.materials; ++m) {
        const Material& material = scene->MaterialAt(m);
        uint32_t maps = material.info.textureCount < 2 ? material.info.textureCount : 2;
        for (uint32_t t = 0; t < maps; ++t) {
            std::string texture = material.maps[t].fileName;
            if (texture.empty() || !seen.insert(texture).second)
                continue;
            if (!haveText)
                haveText = ReadTextFile(path.c_str(), &text);
            int at = LineNaming(text, texture);
            CheckImageFile(check, at ? check.prefix + path : file, at ? at : line, texture, "texture");
        }
    }
    for (uint32_t l = 0; l < facts.lights; ++l)
        if (scene->LightAt(l).hasFlare) {
            CheckImageFile(check, file, line, kFlareImage, "lens flare image of the scene's lights");
            break;
        }
    ReleaseScene(scene);
    return facts;
}

void CheckMusic(ProductionCheck& check, const std::string& file, int line, const std::string& name)
{
    check.musicSeconds = -1.0;
    std::string path;
    if (!ResolveDataFile(check, file, line, name, "music", &path))
        return;
    MusicDecoder decoder;
    ConvertedMusic pcm;
    std::string why;
    if (!decoder.Open(name.c_str())) {
        check.Add(file, line, kFindingBadFile, "music \"" + name + "\" cannot be decoded: " + decoder.Error());
        return;
    }
    if (!ConvertForOutput(decoder, &pcm, &why)) {
        check.Add(file, line, kFindingBadFile, "music \"" + name + "\" cannot be played: " + why);
        return;
    }
    check.musicSeconds = double(pcm.fileFrames) / double(pcm.fileRate);
    check.musicRate = pcm.fileRate;
    check.musicChannels = decoder.Channels();
}
