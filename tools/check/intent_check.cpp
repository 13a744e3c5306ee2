// Notes on productions the player runs as written that probably do not do
// what their makers meant: a background layer a scene clears away, an
// overlay below full alpha, a material drawn translucent for want of a
// transparency key.
#include "check.h"
#include "data_files.h"

#include "config/config_language.h"
#include "config/config_line.h"
#include "core/demo.h"
#include "layers/font.h"
#include "layers/layer2d.h"
#include "layers/layers.h"
#include "platform/paths.h"
#include "scene/scene.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <sys/stat.h>

namespace {

bool Is(const char* word, const char* keyword) { return strcasecmp(word, keyword) == 0; }

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

std::string Seconds(double t)
{
    char text[32];
    snprintf(text, sizeof text, "%.3f s", t);
    return text;
}

std::string Number(double v)
{
    char text[32];
    snprintf(text, sizeof text, "%g", v);
    return text;
}

// The object a line names: the first with the name (the player's lookup).
LoadedObject* Find(std::vector<LoadedObject>& registry, const char* name)
{
    return const_cast<LoadedObject*>(FindLoaded(registry, name));
}

// The object the line itself loaded, or null when the line was refused.
LoadedObject* LoadedHere(std::vector<LoadedObject>& registry, int line)
{
    return !registry.empty() && registry.back().line == line ? &registry.back() : nullptr;
}

void SetKind(LoadedObject* layer, int32_t kind)
{
    if (!layer)
        return;
    layer->settings.layerKind = kind;
    layer->settings.alphaFunc = PresetAlphaFunc(kind);
}

// The display's font image, read when the window opens. The player draws
// no text of its own, so only a font that resolves is counted and listed.
void RecordFontImage(ProductionCheck& check, int line)
{
    const std::string path = ResolvePath(FONT_IMAGE);
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    check.fileCount++;
    check.fileBytes += uint64_t(st.st_size);
    check.dataFiles.push_back({"font image", FONT_IMAGE, path, check.prefix + "preconfig.txt", line});
}

}  // namespace

void RecordSettings(ProductionCheck& check, const ConfigArgs& a, int line)
{
    const ConfigLine& cl = *a.line;
    if (Is(cl.command, "LOAD")) {
        if (Is(cl.object, "DISPLAY") && check.displayLine == line)
            RecordFontImage(check, line);
        else if (Is(cl.object, "LAYER2D"))
            SetKind(LoadedHere(check.layers, line), LayerKindOfWord(cl.Arg(2)));
        else if (Is(cl.object, "LOAD_SCREEN"))
            SetKind(LoadedHere(check.layers, line), LAYER_BACKGROUND);
        else if (Is(cl.object, "PBUFFER"))
            if (LoadedObject* buffer = LoadedHere(check.pbuffers, line))
                buffer->settings.width = a.integer[2], buffer->settings.height = a.integer[3];
        return;
    }
    if (Is(cl.object, "ESCENA") && Is(cl.Arg(2), "CLEAR")) {
        if (LoadedObject* scene = Find(check.scenes, cl.Arg(1)))
            scene->settings.clearBackground = Is(cl.Arg(3), "YES");
        return;
    }
    if (!Is(cl.object, "LAYER2D"))
        return;
    LoadedObject* layer = Find(check.layers, cl.Arg(1));
    if (!layer)
        return;
    ObjectSettings& s = layer->settings;
    if (Is(cl.Arg(2), "ALPHA_FUNC")) {
        Layer2D probe;  // the layer's own reading of the value
        probe.alphaFunc = s.alphaFunc;
        probe.SetAlphaFunc(a.number[3]);
        s.alphaFunc = probe.alphaFunc;
    } else if (Is(cl.Arg(2), "ALPHA")) {
        s.alpha = a.number[3];
        s.alphaLine = line;
    } else if (Is(cl.Arg(2), "ALPHA_ANIMATION")) {
        float low = std::min(a.number[3], a.number[4]);
        if (low < s.lowestKeyAlpha)
            s.lowestKeyAlpha = low, s.lowestKeyLine = line;
    }
}

namespace {

// The events that come due, in the order they fire.
std::vector<const CheckedEvent*> FiringEvents(const ProductionCheck& check)
{
    std::vector<const CheckedEvent*> order;
    for (const CheckedEvent& ev : check.events)
        if (ev.fires && ev.e.Has(EVENT_HAS_TIME | EVENT_HAS_KIND | EVENT_HAS_NAME | EVENT_HAS_FX))
            order.push_back(&ev);
    std::stable_sort(order.begin(), order.end(),
                     [](const CheckedEvent* a, const CheckedEvent* b) { return a->e.time < b->e.time; });
    return order;
}

// The event's target in its registry, or null.
const LoadedObject* Target(const ProductionCheck& check, const ScriptEvent& e, int32_t kind)
{
    if (e.targetKind != kind)
        return nullptr;
    return FindLoaded(kind == TARGET_SCENE ? check.scenes : check.layers, e.targetName);
}

// A visible scene that clears the colour buffer draws over the background
// pass, unless the blur pass sends the scenes to its buffer instead.
void NoteClearedBackgrounds(ProductionCheck& check, const std::string& script)
{
    std::vector<const LoadedObject*> shownLayers, shownScenes, reported;
    bool blur = false;
    auto toggle = [](std::vector<const LoadedObject*>& set, const LoadedObject* o, bool on) {
        auto at = std::find(set.begin(), set.end(), o);
        if (on && at == set.end())
            set.push_back(o);
        else if (!on && at != set.end())
            set.erase(at);
    };
    const std::vector<const CheckedEvent*> order = FiringEvents(check);
    for (size_t i = 0; i < order.size();) {
        // Everything due at one time, then the state it leaves.
        const float time = order[i]->e.time;
        std::vector<const CheckedEvent*> group;
        for (; i < order.size() && order[i]->e.time == time; ++i) {
            const ScriptEvent& e = order[i]->e;
            group.push_back(order[i]);
            const bool show = e.fxCode == FX_SHOW, hide = e.fxCode == FX_HIDE;
            if (e.targetKind == TARGET_DEMO && e.fxCode == FX_BLUR && e.HasParams(1))
                blur = FlagFromParam(e.params[0]);
            if (const LoadedObject* layer = Target(check, e, TARGET_LAYER); layer && (show || hide))
                toggle(shownLayers, layer, show);
            if (const LoadedObject* scene = Target(check, e, TARGET_SCENE); scene && (show || hide))
                toggle(shownScenes, scene, show);
        }
        if (blur)
            continue;
        const LoadedObject* clearing = nullptr;
        for (const LoadedObject* scene : shownScenes)
            if (scene->settings.clearBackground && !clearing)
                clearing = scene;
        if (!clearing)
            continue;
        for (const LoadedObject* layer : shownLayers) {
            if (layer->line == 0 || PassOfAlphaFunc(layer->settings.alphaFunc) != LayerPass::Background ||
                std::find(reported.begin(), reported.end(), layer) != reported.end())
                continue;
            reported.push_back(layer);
            // Said at the event that brought the two together.
            int line = group.front()->line;
            for (const CheckedEvent* ev : group)
                if (Target(check, ev->e, TARGET_LAYER) == layer || Target(check, ev->e, TARGET_SCENE) == clearing)
                    line = ev->line;
            check.Add(script, line, kFindingClearedBackground,
                      "layer " + Quote(layer->name) + " of the background pass is shown at " + Seconds(time) +
                          " while scene " + Quote(clearing->name) +
                          " clears the screen to its background colour over it: the layer is not seen (SET ESCENA " +
                          clearing->name + " CLEAR NO keeps what is behind the scene)");
        }
    }
}

// The overlay pass multiplies the picture by the layer (blend entry 7) with
// its colour scaled by its alpha.
void NoteDarkOverlays(ProductionCheck& check, const std::string& config)
{
    std::vector<const LoadedObject*> shown;
    for (const CheckedEvent* ev : FiringEvents(check))
        if (ev->e.fxCode == FX_SHOW)
            if (const LoadedObject* layer = Target(check, ev->e, TARGET_LAYER))
                shown.push_back(layer);
    for (const LoadedObject& layer : check.layers) {
        const ObjectSettings& s = layer.settings;
        if (layer.line == 0 || PassOfAlphaFunc(s.alphaFunc) != LayerPass::Overlay ||
            std::find(shown.begin(), shown.end(), &layer) == shown.end())
            continue;
        const bool fixed = s.alphaLine && s.alpha < 1.0f;
        const float alpha = fixed ? s.alpha : s.lowestKeyAlpha;
        if (!fixed && !(s.lowestKeyLine && s.lowestKeyAlpha < 1.0f))
            continue;
        check.Add(config, fixed ? s.alphaLine : s.lowestKeyLine, kFindingDarkOverlay,
                  "layer " + Quote(layer.name) + " is in the overlay pass, which multiplies the whole picture by it: " +
                      (fixed ? "its alpha " : "an alpha key down to ") + Number(alpha) +
                      " below 1 darkens everything, not only where the layer has a picture");
    }
}

}  // namespace

void CheckIntent(ProductionCheck& check)
{
    if (!check.configRead)
        return;
    // The blur pass's layer and buffer, made after the last line.
    for (LoadedObject& layer : check.layers)
        if (layer.line == 0)
            SetKind(&layer, LAYER_PBUFFER);
    for (LoadedObject& buffer : check.pbuffers)
        if (buffer.line == 0)
            buffer.settings.width = buffer.settings.height = BLUR_BUFFER_SIZE;
    NoteDarkOverlays(check, check.prefix + "preconfig.txt");
    if (!check.scriptFile.empty())
        NoteClearedBackgrounds(check, check.prefix + ResolvePath(check.scriptFile.c_str()));
}

// The ASE reader gives a material without *MATERIAL_TRANSPARENCY the alpha 0,
// and any alpha below 1 makes its objects translucent: drawn after the
// opaque ones, blended, without depth writes.
void NoteTranslucentMaterials(ProductionCheck& check, const std::string& file, int line, Scene& scene,
                              const std::string& scenePath, const std::string* sceneText)
{
    for (uint32_t m = 0; m < scene.MaterialCount(); ++m) {
        const MaterialInfo& info = scene.MaterialAt(m).info;
        if (info.ambient[3] != 0.0f)
            continue;
        std::string users;
        uint32_t count = 0;
        for (uint32_t i = 0; i < scene.ObjectCount(); ++i)
            if (scene.Object(i).materialRef == int32_t(m)) {
                users += (count ? ", " : "") + std::to_string(i) + " " + Quote(scene.Object(i).name);
                ++count;
            }
        if (!count)
            continue;
        const int at = sceneText ? LineNaming(*sceneText, info.name) : 0;
        check.Add(at ? check.prefix + scenePath : file, at ? at : line, kFindingTranslucent,
                  "material " + Quote(info.name) +
                      (sceneText ? " has no *MATERIAL_TRANSPARENCY, so its alpha is 0"
                                 : " has the alpha 0 (an ASE material without *MATERIAL_TRANSPARENCY)") +
                      " and the scene draws " + (count == 1 ? "object " : "objects ") + users +
                      " translucent: blended (entry " + std::to_string(info.blendMode) +
                      " of the blend table) after the opaque objects, without depth writes" +
                      (sceneText ? " (*MATERIAL_TRANSPARENCY 0.0 makes it opaque)" : ""));
    }
}
