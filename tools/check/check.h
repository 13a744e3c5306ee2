#pragma once
// tesmar-check: what a production's preconfig.txt and event script make the
// player do, and every line it would ignore or misread.
#include <cstdint>
#include <string>
#include <vector>

// One thing the player would ignore or misread, at a line of a file (line 0:
// the file as a whole).
struct Finding {
    std::string file;
    int line = 0;
    std::string kind;  // one of the kFinding* words
    std::string message;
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

// What a loaded scene holds, for the ranges of its events.
struct SceneFacts {
    bool known = false;  // the file could be read
    uint32_t objects = 0, cameras = 0, lights = 0, materials = 0;
    uint64_t vertices = 0, faces = 0;
};

// An object a configuration line loads, under its name.
struct LoadedObject {
    std::string name;
    int line = 0;  // 0: made after the last line (the blur buffer and layer)
    SceneFacts scene;
    std::string file;  // as written, for the summary
    uint32_t fadeKeys = 0, moveKeys = 0;  // a layer's animation keys the player takes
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

    uint32_t eventCount = 0;
    bool hasLastEvent = false;
    float lastEventTime = 0.0f;
    bool hasStop = false;
    float stopTime = 0.0f;

    void Add(const std::string& file, int line, const char* kind, const std::string& message);
};

// preconfig.txt, its data files and then the event script it names.
void CheckConfiguration(ProductionCheck& check);
void CheckEventScript(ProductionCheck& check);

// The report: "file:line: message [kind]" lines, or a JSON array of objects
// with file, line, kind and message; the summary of what loads.
std::string FindingsText(const std::vector<Finding>& findings);
std::string FindingsJson(const std::vector<Finding>& findings);
std::string SummaryText(const ProductionCheck& check);

// docs/reference.md: the configuration and event languages from the
// engine's tables.
std::string ReferenceText();
