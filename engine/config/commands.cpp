// The command table of preconfig.txt: a row per command and per SET
// attribute, and the runner that finds a line's row and runs it.
#include "config/commands.h"

#include "config/config.h"
#include "config/config_language.h"
#include "config/config_line.h"
#include "core/demo.h"
#include "platform/exit.h"

#include <cstdio>
#include <strings.h>

// Turns one line of configuration text into a call on the demo. ExecuteConfigLine splits the line
// into words, looks up its row, checks that a window exists if the row asks for one, finds the
// object a SET line names, converts the arguments and only then calls the row's handler. A line
// that fails a stage leaves with that stage's LineOutcome, so the handler never runs with
// arguments that were refused. Keywords compare as whole words with case ignored, so ALPHA does
// not match ALPHA_FUNC; neither pointer may be null.
bool IsKeyword(const char* word, const char* keyword) { return strcasecmp(word, keyword) == 0; }

namespace {

using K = ArgKind;
using F = DataFileKind;

// These three arguments leave out the file kind that the table gives to its K::File entries,
// because they name things already loaded or a keyword.
const ConfigArg kSceneArg = {K::Scene, "a scene"};
const ConfigArg kLayerArg = {K::Layer, "a layer"};
// Holds the attribute word's place in a SET row's argument list. Without it the later entries
// would no longer line up with the words of the line: in SET LAYER2D title ALPHA 0.5, title is
// argument 1, ALPHA 2 and 0.5 argument 3.
const ConfigArg kAttribute = {K::Attribute, "the attribute"};

}  // namespace

// The number after each argument list is the count of entries in it and has to change with the
// list. The bool is true for the LOAD rows that make scenes, layers, particle systems and
// off-screen buffers. SET rows leave it false: they work on an object that such a LOAD row had to
// make first. A null attribute marks a LOAD row, which skips the object lookup.
const ConfigRow kConfigRows[] = {
    {"LOAD", "DISPLAY", nullptr,
     {{K::Integer, "width"}, {K::Integer, "height"}, {K::Integer, "bits per pixel"}, {K::Yes, "YES for fullscreen"}},
     4, 1, false,
     "Opens the window and its GL context at this size and colour depth (fullscreen with YES) and builds the "
     "font; every line that loads something drawn must come after it.",
     RunDisplayCommand},
    {"LOAD", "ESCENA_ASE", nullptr, {{K::File, "a file", F::AseScene}, {K::NewName, "a name"}}, 2, 0, true,
     "Loads a scene from an ASE text file, centres and prepares its meshes, loads its textures and registers it "
     "under the name, hidden.",
     RunLoadAseScene},
    {"LOAD", "ESCENA_BIN", nullptr, {{K::File, "a file", F::BinScene}, {K::NewName, "a name"}}, 2, 0, true,
     "Loads a scene from a BIN scene file (as tesmar-convert writes them) and registers it under the name, hidden.",
     RunLoadBinScene},
    {"LOAD", "LAYER2D", nullptr,
     {{K::File, "a file", F::Image}, {K::LayerKind, "a kind"}, {K::NewName, "a name"}}, 3, 0, true,
     "Makes a 2D layer of the kind's preset (BOARD, BACKGROUND and OVERLAY load the picture, PBUFFER loads none, "
     "another word gives no preset and no picture) and registers it under the name, hidden.",
     RunLoadLayer},
    {"LOAD", "LOAD_SCREEN", nullptr, {{K::File, "a file", F::Image}}, 1, 0, true,
     "Makes a BACKGROUND layer named LOADSCREEN of the picture and shows it at once; it stays on the window while "
     "the later lines load.",
     RunLoadScreen},
    {"LOAD", "PARTICULAS", nullptr, {{K::File, "a file", F::Particles}, {K::NewName, "a name"}}, 2, 0, true,
     "Loads a particle system from a particle file (as tesmar-particles writes them) and registers it under the "
     "name, inactive.",
     RunLoadParticles},
    {"LOAD", "SOUND", nullptr, {{K::File, "a file", F::Music}}, 1, 0, false,
     "Loads the music, which starts with the demo and is the timeline's clock; a second SOUND replaces the first.",
     RunLoadSound},
    {"LOAD", "SCRIPT", nullptr, {{K::File, "a file", F::EventScript}}, 1, 0, false,
     "Loads the event script (the timeline) and sorts its events by time; a second SCRIPT replaces the first.",
     RunLoadScript},
    {"LOAD", "PBUFFER", nullptr, {{K::NewName, "a name"}, {K::Integer, "a width"}, {K::Integer, "a height"}}, 3, 0,
     true, "Makes an off-screen buffer of this size with a GL context of its own that shares the window's textures.",
     RunLoadPBuffer},
    {"SET", "ESCENA", "FOG",
     {kSceneArg, kAttribute, {K::Number, "start"}, {K::Number, "end"}, {K::Number, "density"}, {K::Number, "red"},
      {K::Number, "green"}, {K::Number, "blue"}},
     8, 0, false, "Turns the scene's linear fog on, from the start to the end distance, in this colour.",
     RunSetSceneFog},
    {"SET", "ESCENA", "PBUFFER", {kSceneArg, kAttribute, {K::PBuffer, "an off-screen buffer"}}, 3, 0, false,
     "Links the scene to the off-screen buffer (none when no buffer has the name); nothing draws through the link.",
     RunSetScenePBuffer},
    {"SET", "ESCENA", "CLEAR", {kSceneArg, kAttribute, {K::Yes, "YES or NO"}}, 3, 0, false,
     "With YES (the default) drawing the scene first clears the window to its background colour; with another "
     "word only the depth is cleared, so what was drawn before shows behind it.",
     RunSetSceneClear},
    {"SET", "PARTICULAS", "ESCENA", {{K::ParticleSystem, "a particle system"}, kAttribute, {K::Scene, "a scene"}}, 3,
     0, false,
     "Links the particle system to the scene (none when no scene has the name); the link is kept, nothing reads it.",
     RunSetParticlesScene},
    {"SET", "LAYER2D", "ALPHA_FUNC", {kLayerArg, kAttribute, {K::Number, "a blend number"}}, 3, 0, false,
     "The layer's blending: the number truncated and kept in 8 bits picks an entry 0 to 13 of the blend table, "
     "90 and above draw without blending; 99 moves the layer into the background pass and 7 into the overlay pass.",
     RunSetLayerAlphaFunc},
    {"SET", "LAYER2D", "ALPHA", {kLayerArg, kAttribute, {K::Number, "an alpha"}}, 3, 0, false,
     "The layer's opacity.", RunSetLayerAlpha},
    {"SET", "LAYER2D", "ALPHA_ANIMATION",
     {kLayerArg, kAttribute, {K::Number, "from"}, {K::Number, "to"}, {K::Integer, "steps"}}, 5, 0, false,
     "Adds a fade key: the opacity goes from the first value to the second in this many animation steps (at most "
     "30 fade keys a layer).",
     RunSetLayerAlphaAnimation},
    {"SET", "LAYER2D", "MOVE_ANIMATION",
     {kLayerArg, kAttribute, {K::Integer, "x"}, {K::Integer, "y"}, {K::Integer, "steps"}}, 5, 0, false,
     "Adds a move key: the layer's top left corner goes to x, y (pixels from the window's top left) in this many "
     "animation steps (at most 30 move keys a layer).",
     RunSetLayerMoveAnimation},
    {"SET", "LAYER2D", "SIZE", {kLayerArg, kAttribute, {K::Integer, "width"}, {K::Integer, "height"}}, 4, 0, false,
     "The layer's size in pixels; its top left corner stays where it is.", RunSetLayerSize},
    {"SET", "LAYER2D", "MOVE", {kLayerArg, kAttribute, {K::Number, "x"}, {K::Number, "y"}}, 4, 0, false,
     "Puts the layer's top left corner at x, y (pixels from the window's top left); its size stays.",
     RunSetLayerMove},
    {"SET", "LAYER2D", "FPS", {kLayerArg, kAttribute, {K::Number, "milliseconds between steps"}}, 3, 0, false,
     "The least time in milliseconds between two animation steps of the layer (not a frame rate).",
     RunSetLayerFps},
    {"SET", "LAYER2D", "PBUFFER", {kLayerArg, kAttribute, {K::PBuffer, "an off-screen buffer"}}, 3, 0, false,
     "When the off-screen buffer exists, the layer's picture is replaced by an empty texture record (GL texture "
     "0); otherwise nothing changes.",
     RunSetLayerPBuffer},
    {"SET", "LAYER2D", "MAP_ROTATION", {kLayerArg, kAttribute, {K::Number, "a scroll speed"}}, 3, 0, false,
     "The speed at which the layer's picture scrolls sideways; above 0 the layer is drawn animated.",
     RunSetLayerMapRotation},
};
// Follows the table by itself when a row is added. The division works only here, where the array's
// full size is known, not through a declaration without bounds.
const size_t kConfigRowCount = sizeof kConfigRows / sizeof kConfigRows[0];

namespace {

// Finds the object a SET line names; false when no earlier line loaded it.
bool FindSetObject(Demo& demo, const ConfigRow& row, const ConfigLine& cl, ConfigArgs* args)
{
    // The row's args[0] describes the line's cl.Arg(1): the table counts from 0, the line's
    // arguments from 1. Each case stores the pointer for the handler and tests it in the same
    // expression.
    switch (row.args[0].kind) {
    case ArgKind::Scene: return (args->scene = demo.FindScene(cl.Arg(1))) != nullptr;
    case ArgKind::Layer: return (args->layer = demo.FindLayer(cl.Arg(1))) != nullptr;
    case ArgKind::ParticleSystem: return (args->particleSystem = demo.FindParticleSystem(cl.Arg(1))) != nullptr;
    // No SET row in the table starts with another kind. A row that did would pass with no object
    // looked up here, so a new kind of object needs its own case.
    default: return true;
    }
}

}  // namespace

LineOutcome ExecuteConfigLine(Demo& demo, char* line)
{
    ConfigLine cl;
    switch (TokenizeConfigLine(line, &cl)) {
    case ConfigLineStatus::Ok:
        break;
    case ConfigLineStatus::Comment:
        return LineOutcome::Comment;
    case ConfigLineStatus::TooManyArgs:
        // No argument is passed along, since the tokenizer's status does not tell which one was at
        // fault.
        ConfigError(kRefusedTooManyArgs, nullptr);
        return LineOutcome::Refused;
    case ConfigLineStatus::ArgTooLong:
        ConfigError(kRefusedArgTooLong, nullptr);
        return LineOutcome::Refused;
    // Any other status drops the line without a message.
    default:
        return LineOutcome::Ignored;
    }
    const ConfigRow* row = FindConfigRow(cl);
    // A line that matches no row is skipped silently, unlike a refused one, which is reported
    // through ConfigError.
    if (!row)
        return LineOutcome::Ignored;
    // Tested before the names and arguments, so a LOAD LAYER2D line placed ahead of LOAD DISPLAY
    // ends in the exit call even if its arguments are wrong too.
    if (row->needsDisplay && !demo.display) {
        ConfigError(kStopsWithoutDisplay, cl.object);
        ExitDemo(EXIT_CONFIG_ERROR);
    }
    ConfigArgs args;
    // Runs before the conversion, so a SET line for an object that was never loaded is ignored
    // without a message, even when its numbers are malformed.
    if (row->attribute && !FindSetObject(demo, *row, cl, &args))
        return LineOutcome::Ignored;
    int refused = 0;
    const char* reason = nullptr;
    // Adds the converted values to the same args that may already hold the SET object. On failure,
    // `refused` is the argument's number as cl.Arg counts it, so the message can quote the word
    // itself.
    if (!ConvertArgs(*row, cl, &args, &refused, &reason)) {
        ConfigError(reason, cl.Arg(refused));
        return LineOutcome::Refused;
    }
    // The handler has the last word: its own outcome becomes the line's.
    return row->run(demo, args);
}
