#pragma once
// tesmar-check: what a production's preconfig.txt and event script make the
// player do, and every line it would ignore or misread.
#include <cstdint>
#include <string>
#include <vector>

#include "timeline/script_event.h"

// How much a finding matters: the player stops or exits (error), a line is
// ignored or misread or an event cannot fire (warning), or a valid line
// probably does not do what its maker meant (note).
enum class Severity { Error, Warning, Note };

// One thing the player would ignore or misread, at a line of a file (line 0:
// the file as a whole).
struct Finding {
    std::string file;
    int line = 0;
    std::string kind;  // one of the kFinding* words
    std::string message;
    Severity severity = Severity::Warning;  // the kind's, unless the finding is graver
};

// The kinds of findings, as they appear in the output.
extern const char* const kFindingUnknownWord;      // a word the player does not know
extern const char* const kFindingJoinedComment;    // "//LOAD": no comment, and no command either
extern const char* const kFindingMissingArgument;  // fewer arguments than the command reads
extern const char* const kFindingSurplusArgument;  // more than it reads
extern const char* const kFindingNumber;           // a number that does not parse as one
extern const char* const kFindingUnterminated;     // a last line without a line end: never read
extern const char* const kFindingLineTooLong;      // over a length limit
extern const char* const kFindingMissingFile;      // a file that does not resolve
extern const char* const kFindingBadFile;          // a file that resolves but cannot be used
extern const char* const kFindingUnknownObject;    // a name that no earlier line loads
extern const char* const kFindingDuplicateName;    // a name the lookups never reach
extern const char* const kFindingNeverFires;       // an event that can never come due
extern const char* const kFindingOutOfRange;       // a parameter outside what it acts on
extern const char* const kFindingNoEffect;         // an event that changes nothing
extern const char* const kFindingDisplay;          // LOAD DISPLAY missing or late
extern const char* const kFindingRepeated;         // a second DISPLAY, SOUND or SCRIPT
extern const char* const kFindingTooMany;          // more than a registry holds
extern const char* const kFindingClearedBackground;  // a background layer a scene clears away
extern const char* const kFindingDarkOverlay;        // an overlay below full alpha darkens everything
extern const char* const kFindingTranslucent;        // a material drawn translucent without meaning to

// The kind's severity (severity.cpp); "error", "warning" or "note".
Severity SeverityOfKind(const std::string& kind);
const char* SeverityWord(Severity severity);

// One object, camera or light of a scene, at the number the events give it.
struct SceneItem {
    std::string name;  // "" when the file keeps none (cameras and lights of BIN scenes)
    uint32_t vertices = 0, faces = 0;
    bool translucent = false;  // an object drawn after the opaque ones
    std::string material;      // an object's material name, "" without one
    bool flare = false;        // a light with a lens flare
};

struct ConfigArgs;

// What a loaded scene holds, for the ranges of its events and the listing.
struct SceneFacts {
    bool known = false;  // the file could be read
    uint32_t objects = 0, cameras = 0, lights = 0, materials = 0;
    uint64_t vertices = 0, faces = 0;
    std::vector<SceneItem> objectList, cameraList, lightList;
};

// What the configuration sets on a layer or a scene, for the notes and the
// listing (intent_check.cpp).
struct ObjectSettings {
    int32_t layerKind = 0;  // 1 BOARD .. 4 PBUFFER, 0 none
    int8_t alphaFunc = 1;   // a new layer's
    float alpha = 1.0f;
    int alphaLine = 0;         // the last SET ALPHA
    float lowestKeyAlpha = 1.0f;
    int lowestKeyLine = 0;     // the alpha key that fades lowest
    bool clearBackground = true;  // a scene's
    int width = 0, height = 0;    // an off-screen buffer's
};

// An object a configuration line loads, under its name.
struct LoadedObject {
    std::string name;
    int line = 0;  // 0: made after the last line (the blur buffer and layer)
    SceneFacts scene;
    std::string file;  // as written, for the summary
    uint32_t fadeKeys = 0, moveKeys = 0;  // a layer's animation keys the player takes
    ObjectSettings settings;
};

// A data file the player reads, with the path the resolver found.
struct DataFileUse {
    std::string what;  // "music", "texture", ...
    std::string name;  // as written
    std::string path;  // as resolved
    std::string file;  // the file and line naming it
    int line = 0;
};

// An event of the script as the checker read it, and whether it can fire.
struct CheckedEvent {
    ScriptEvent e;
    int line = 0;
    bool fires = false;
};

// The first object of a registry with this name, ignoring case (the
// player's lookup), or null.
const LoadedObject* FindLoaded(const std::vector<LoadedObject>& registry, const std::string& name);

// The whole check of one production, filled as its files are read.
struct ProductionCheck {
    std::string prefix;  // put before every file name reported ("" or "DIR/")
    std::vector<Finding> findings;

    std::vector<LoadedObject> scenes, layers, particleSystems, pbuffers;
    int displayLine = 0;  // the first LOAD DISPLAY; 0 without one
    int width = 0, height = 0, bits = 0;
    bool fullscreen = false;
    int musicLine = 0;  // the last LOAD SOUND
    std::string musicFile;
    double musicSeconds = -1.0;  // -1: no music the player can play
    int musicRate = 0, musicChannels = 0;
    int scriptLine = 0;  // the last LOAD SCRIPT
    std::string scriptFile;
    uint64_t fileCount = 0, fileBytes = 0;  // the data files that resolve
    std::vector<DataFileUse> dataFiles;     // in the order the player reads them
    bool configRead = false;                // preconfig.txt could be opened
    std::vector<CheckedEvent> events;       // in file order

    uint32_t eventCount = 0;
    bool hasLastEvent = false;
    float lastEventTime = 0.0f;
    bool hasStop = false;
    float stopTime = 0.0f;

    // A finding with its kind's severity, or the one given.
    void Add(const std::string& file, int line, const char* kind, const std::string& message);
    void Add(const std::string& file, int line, const char* kind, const std::string& message, Severity severity);
};

// preconfig.txt, its data files and then the event script it names.
void CheckConfiguration(ProductionCheck& check);
void CheckEventScript(ProductionCheck& check);

// What a configuration line sets on the objects it names, once the line is
// checked (`line` of preconfig.txt); the notes on what the settings and the
// events make of them, once both files are read (intent_check.cpp).
struct ConfigLine;
void RecordSettings(ProductionCheck& check, const ConfigArgs& a, int line);
void CheckIntent(ProductionCheck& check);
// The materials of a read scene that are drawn translucent for want of a
// transparency key (`sceneText`: the ASE text, null for BIN scenes).
class Scene;
void NoteTranslucentMaterials(ProductionCheck& check, const std::string& file, int line, Scene& scene,
                              const std::string& scenePath, const std::string* sceneText);

// "1 object", "2 objects" (wording.cpp); "a" or "an" before a word.
std::string Counted(uint64_t n, const char* one, const char* many);
std::string WithArticle(const std::string& word);
// A message with its tabs shown as "<tab>" and why they matter.
std::string ExplainTabs(const std::string& message);

// The report: "file:line: message [kind]" lines, or a JSON array of objects
// with file, line, kind and message; the summary of what loads.
std::string FindingsText(const std::vector<Finding>& findings);
std::string FindingsJson(const std::vector<Finding>& findings);
std::string SummaryText(const ProductionCheck& check);
// "clean", or the findings counted by severity; the exit status they give.
std::string VerdictText(const std::vector<Finding>& findings);
int FindingsStatus(const std::vector<Finding>& findings);

// What the production loads (list.cpp): text, or one JSON object.
std::string ListText(const ProductionCheck& check);
std::string ListJson(const ProductionCheck& check);
// A JSON string of any bytes (report.cpp).
std::string JsonString(const std::string& s);

// docs/reference.md: the configuration and event languages from the
// engine's tables.
std::string ReferenceText();
