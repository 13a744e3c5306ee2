/*
 * Collects the checker's findings that decide whether a reload goes ahead. For the event script
 * alone, the running production's objects are first described to the checker from memory. For the
 * whole production, the configuration is checked and then the script, on one shared record. Each
 * finding can be turned into a single line of text for printing.
 */
#include "reload_findings.h"

#include "check/check.h"

#include "audio/music.h"
#include "core/demo.h"
#include "layers/layer2d.h"
#include "particles/particle_system.h"
#include "platform/paths.h"
#include "platform/text_file.h"
#include "platform/pbuffer.h"
#include "scene/scene.h"

#include <cstdio>

namespace {

// The objects the configuration loaded, as the checker's records: taken from
// the running production rather than read from disk again.
void DescribeLoaded(const Demo& demo, ProductionCheck* check)
{
    for (uint32_t i = 0; i < demo.scenes.count; ++i) {
        const Scene& s = *demo.scenes[i];
        LoadedObject o;
        o.name = s.info.name;
        o.scene.known = true;
        o.scene.objects = s.objectCount;
        o.scene.cameras = s.cameraCount;
        o.scene.lights = s.lightCount;
        o.scene.materials = s.materialCount;
        // Without an objects array the counts above still stand, and nothing is added to the
        // vertex and face sums.
        for (uint32_t k = 0; k < s.objectCount && s.objects; ++k) {
            o.scene.vertices += s.objects[k].vertexCount;
            o.scene.faces += s.objects[k].faceCount;
        }
        check->scenes.push_back(o);
    }
    for (uint32_t i = 0; i < demo.layers.count; ++i) {
        LoadedObject o;
        o.name = demo.layers[i]->Name();
        check->layers.push_back(o);
    }
    for (uint32_t i = 0; i < demo.particleSystems.count; ++i) {
        LoadedObject o;
        o.name = demo.particleSystems[i]->name;
        check->particleSystems.push_back(o);
    }
    for (uint32_t i = 0; i < demo.pbuffers.count; ++i) {
        LoadedObject o;
        o.name = demo.pbuffers[i]->name;
        check->pbuffers.push_back(o);
    }
    // -1 stands for no music stream, which keeps that case apart from a stream of length 0.
    check->musicSeconds = demo.music && demo.music->HasStream() ? double(demo.music->GetLength()) : -1.0;
    check->scriptFile = demo.scriptPath;
}

}  // namespace

std::vector<Finding> EventScriptFindings(const Demo& demo)
{
    ProductionCheck check;
    // The checker passes over a script it cannot open; a reload must not
    // take it.
    if (FILE* f = OpenTextFile(demo.scriptPath))
        fclose(f);
    else
        check.Add(ResolvePath(demo.scriptPath), 0, kFindingBadFile, "cannot be read", Severity::Error);
    // The check below learns of the loaded objects and the script's path through this record, so
    // it has to be filled first.
    DescribeLoaded(demo, &check);
    CheckEventScript(check);
    return check.findings;
}

std::vector<Finding> ProductionFindings()
{
    ProductionCheck check;
    CheckConfiguration(check);
    // Works on the same record as the configuration check, which therefore comes first.
    CheckEventScript(check);
    return check.findings;
}

std::string FindingLine(const Finding& f) { return f.file + ":" + std::to_string(f.line) + ": " + f.message; }
