#pragma once
// The configuration language of preconfig.txt as one table: a row per LOAD
// command and per SET attribute, with its words, its arguments, whether it
// needs the display and what it does. The runner, tesmar-check and the
// reference all read these rows, and every numeric argument goes through the
// conversions below, so what the player refuses the checker can name.
#include "config/config_line.h"

#include <cstddef>
#include <string>

class Demo;
class Scene;
class Layer2D;
class ParticleSystem;

// What an argument is.
enum class ArgKind : unsigned char {
    Integer,         // atoi's reading; refused outside the int range
    Number,          // atof's value; refused unless finite and within the float range
    Yes,             // "YES" (any case) or another word, read as no
    LayerKind,       // BOARD, BACKGROUND, OVERLAY or PBUFFER; another word gives no preset
    Attribute,       // the attribute word of a SET line
    File,            // a data file, of the row's file kind
    NewName,         // the name the loaded object is registered under
    Scene,           // names of objects earlier lines loaded
    Layer,
    ParticleSystem,
    PBuffer,
};

// The kind of a File argument.
enum class DataFileKind : unsigned char { None, AseScene, BinScene, Image, Particles, Music, EventScript };

struct ConfigArg {
    ArgKind kind;
    const char* name;  // for messages and the reference: "width", "a file"
    DataFileKind file = DataFileKind::None;
};

// What running a line did.
enum class LineOutcome {
    Ran,       // the row ran (its loader may still report a fault of its own)
    Comment,   // "//"
    Ignored,   // silently: no row has its words, or a SET names nothing loaded
    Refused,   // with a "file:line:" message; the line changed nothing
};

// A line's arguments after conversion, by argument number (1..), and the
// object a SET line names, already found.
struct ConfigArgs {
    const ConfigLine* line = nullptr;
    int integer[CONFIG_MAX_ARGS + 1] = {};
    float number[CONFIG_MAX_ARGS + 1] = {};
    Scene* scene = nullptr;
    Layer2D* layer = nullptr;
    ParticleSystem* particleSystem = nullptr;

    const char* Text(int i) const { return line->Arg(i); }
};

enum : int { CONFIG_ROW_MAX_ARGS = 8 };

struct ConfigRow {
    const char* command;    // "LOAD" or "SET"
    const char* object;     // the object word
    const char* attribute;  // SET: the word of argument 2; null for LOAD
    ConfigArg args[CONFIG_ROW_MAX_ARGS];  // from argument 1 on
    int argCount;
    int optional;           // trailing arguments that may be left out
    bool needsDisplay;      // creates GL resources: LOAD DISPLAY must come first
    const char* sentence;   // what the line does, for the reference
    LineOutcome (*run)(Demo& demo, const ConfigArgs& args);

    // The first argument the row's meaning describes: 3 for SET (after the
    // object's name and the attribute), 1 for LOAD.
    int FirstValue() const { return attribute ? 3 : 1; }
};

// Every row, LOAD rows first.
extern const ConfigRow kConfigRows[];
extern const size_t kConfigRowCount;

// The row of a tokenised line: the command, the object word and, for SET,
// the attribute word; null when none has them.
const ConfigRow* FindConfigRow(const ConfigLine& cl);

// The reasons a line is refused, as the player writes them.
extern const char* const kRefusedNotFinite;  // a Number argument
extern const char* const kRefusedNotInt;     // an Integer argument
extern const char* const kRefusedKeysFull;   // a 31st key of a kind on a layer
extern const char* const kRefusedTooManyArgs;       // more than CONFIG_MAX_ARGS arguments
extern const char* const kRefusedArgTooLong;        // an argument over CONFIG_ARG_MAX characters
extern const char* const kRefusedLineTooLong;       // a line over CONFIG_LINE_MAX characters
extern const char* const kRefusedScriptNameTooLong; // a LOAD SCRIPT file name over 255 characters
extern const char* const kRefusedDisplayChange;     // another window size when the configuration runs again
extern const char* const kRefusedSecondDisplay;     // LOAD DISPLAY once things are loaded into the window
extern const char* const kStopsWithoutDisplay;      // a line that needs the window before LOAD DISPLAY (exit 3)

// The one conversion of each numeric kind. Integer: atoi's reading (leading
// white space, a sign and digits; 0 for text that is no number), false when
// the digits leave the int range. Number: atof's value as a float, false
// unless it is finite and at most FLT_MAX in magnitude; a value too small for
// a float (underflow) becomes the nearest float, 0 or a subnormal with its
// sign kept, and is taken.
bool ConvertInteger(const char* text, int* value);
bool ConvertNumber(const char* text, float* value);

// Converts the row's numeric arguments into `out` (a missing argument reads
// as ""). False at the first that is refused: `refused` is its argument
// number and `reason` the player's words.
bool ConvertArgs(const ConfigRow& row, const ConfigLine& cl, ConfigArgs* out, int* refused, const char** reason);

// The row's value arguments as the checker's messages and the reference
// name them: "a file and a name", "width, height and steps".
std::string ConfigRowMeaning(const ConfigRow& row);
