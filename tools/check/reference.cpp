// docs/reference.md, written from the engine's tables of the configuration
// and event languages: every command, attribute and FX word with its
// arguments, their ranges and what it does.
#include "check.h"

#include "config/config_language.h"
#include "config/config_line.h"
#include "core/fx_language.h"
#include "render/deform.h"
#include "timeline/event_script.h"
#include "timeline/script_event.h"

#include <cfloat>
#include <climits>
#include <cstdio>

namespace {

// The words reappear in the table of argument kinds that ReferenceText writes by hand, where the
// reader looks them up, so the two have to agree. There is no default case, which lets a compiler
// warn about a kind added later without a word.
const char* KindName(ArgKind kind)
{
    switch (kind) {
    case ArgKind::Integer: return "integer";
    case ArgKind::Number: return "number";
    case ArgKind::Yes: return "YES or another word";
    case ArgKind::LayerKind: return "layer kind";
    case ArgKind::Attribute: return "attribute word";
    case ArgKind::File: return "data file";
    case ArgKind::NewName: return "new name";
    case ArgKind::Scene: return "scene";
    case ArgKind::Layer: return "layer";
    case ArgKind::ParticleSystem: return "particle system";
    case ArgKind::PBuffer: return "off-screen buffer";
    }
    return "";
}

// The phrase fills the range column for a data file argument, through Range. None has no phrase
// and gives an empty cell.
const char* FileName(DataFileKind kind)
{
    switch (kind) {
    case DataFileKind::AseScene: return "an ASE scene";
    case DataFileKind::BinScene: return "a BIN scene";
    case DataFileKind::Image: return "an image FreeImage reads";
    case DataFileKind::Particles: return "a particle file";
    case DataFileKind::Music: return "music libsndfile decodes (WAV, Ogg Vorbis, FLAC, ...)";
    case DataFileKind::EventScript: return "an event script";
    case DataFileKind::None: break;
    }
    return "";
}

// Kinds that reach the default get an empty cell; the table of argument kinds ahead of the
// commands explains how they are read.
std::string Range(const ConfigArg& arg)
{
    switch (arg.kind) {
    case ArgKind::Integer: return "-2147483648 to 2147483647";
    case ArgKind::Number: {
        char text[64];
        // The limit is taken from FLT_MAX rather than typed in; %g prints it as 3.40282e+38.
        snprintf(text, sizeof text, "finite, at most %g in magnitude", double(FLT_MAX));
        return text;
    }
    case ArgKind::File: return FileName(arg.file);
    case ArgKind::Scene: case ArgKind::Layer: case ArgKind::ParticleSystem: case ArgKind::PBuffer:
        return "loaded by an earlier line";
    default: return "";
    }
}

// Fills the kind column of the event parameters, as KindName does for the configuration arguments.
const char* ParamKindName(FxParamKind kind)
{
    switch (kind) {
    case FxParamKind::Flag: return "flag";
    case FxParamKind::Camera: return "camera";
    case FxParamKind::Object: return "object";
    case FxParamKind::DeformBits: return "deformation bits";
    case FxParamKind::Number: return "number";
    }
    return "";
}

// The text depends on the kind alone, so every FX with a parameter of that kind documents the same
// range.
std::string ParamRange(FxParamKind kind)
{
    switch (kind) {
    case FxParamKind::Flag: return "on when exactly 1, off for any other value";
    case FxParamKind::Camera:
        return "truncated; 0 to the scene's cameras - 1, any other selects camera 0";
    case FxParamKind::Object:
        return "truncated; 0 to the scene's objects - 1, any other makes the event do nothing";
    case FxParamKind::DeformBits: {
        char text[96];
        // The mask is printed from kFxDeformBits, so the text follows the constant. The word
        // "below" points to the table of deformation bits that ReferenceText writes last.
        snprintf(text, sizeof text, "truncated; the bits of 0x%X (below), others do nothing", unsigned(kFxDeformBits));
        return text;
    }
    case FxParamKind::Number: return "any finite number";
    }
    return "";
}

// The mask holds one bit per target kind, as FxTarget gives it. The loop runs from TARGET_DEMO to
// TARGET_PARTICLE, so a new kind has to lie between them to be listed. The words come in the order
// of the kinds, and an empty mask reads "nothing".
std::string Targets(uint32_t targets)
{
    std::string text;
    for (int32_t kind = TARGET_DEMO; kind <= TARGET_PARTICLE; ++kind)
        if (targets & FxTarget(kind))
            text += (text.empty() ? "" : ", ") + std::string(TargetKindWord(kind));
    return text.empty() ? "nothing" : text;
}

// "LOAD DISPLAY width height bits-per-pixel [YES-for-fullscreen]"
std::string Synopsis(const ConfigRow& row)
{
    // The backtick opened here is closed at the return, so the whole synopsis is shown as code in
    // the heading.
    std::string text = std::string("`") + row.command + " " + row.object;
    for (int i = 0; i < row.argCount; ++i) {
        const ConfigArg& a = row.args[i];
        // An attribute argument is a fixed word the user has to type, so the row's own word is
        // shown instead of a description.
        std::string word = a.kind == ArgKind::Attribute ? row.attribute : a.name;
        // Searching backwards from position 0 can only match at the start, so this tests for a
        // leading article. "an image file" loses its first three characters and becomes "image
        // file".
        if (word.rfind("a ", 0) == 0)
            word = word.substr(2);
        else if (word.rfind("an ", 0) == 0)
            word = word.substr(3);
        // Spaces separate arguments in a synopsis, so those inside a name become hyphens: "image
        // file" turns into "image-file" and reads as one argument.
        for (char& c : word)
            if (c == ' ')
                c = '-';
        // The optional arguments are the last ones of the row. With 4 arguments of which 1 is
        // optional, only index 3 satisfies i >= 3 and gets brackets.
        const bool optional = i >= row.argCount - row.optional;
        text += " " + (optional ? "[" + word + "]" : word);
    }
    return text + "`";
}

}  // namespace

// Returns the whole document as one string, which main prints unchanged. The commands, FX words
// and deformation bits come from the engine's tables, so a new row shows up by itself; the
// explanations between them are fixed text and have to be edited here when the languages change.
std::string ReferenceText()
{
    std::string out;
    // One buffer reused for each formatted piece and copied to out before the next. snprintf cuts
    // off what does not fit without a message, so the longest paragraph has to stay below this
    // size.
    char text[2048];
    out += "# Tesmar reference\n\n"
           "Written by `tesmar-check --reference` from the player's own tables of the two languages "
           "(`engine/config/commands.cpp`, `engine/timeline/fx_words.cpp`, `engine/core/fx_language.cpp`); "
           "the test command fails when this file is not what the tool writes.\n\n";

    out += "## preconfig.txt\n\n";
    // The limits are passed in from the parser's constants, so the document cannot state other
    // numbers than those.
    snprintf(text, sizeof text,
             "One command a line: `LOAD` loads something, `SET` changes what an earlier line loaded, `//` starts a "
             "comment line; every other line is ignored. Words are separated by spaces only (a tab belongs to its "
             "word) and compared without regard to case; names and file names are taken as written. A line holds "
             "at most %d characters with its line end and at most %d arguments of at most %d characters; a last "
             "line without a line end is never run.\n\n",
             CONFIG_LINE_MAX, CONFIG_MAX_ARGS, CONFIG_ARG_MAX);
    out += text;
    out += "Arguments:\n\n"
           "| kind | how it is read |\n|---|---|\n"
           "| integer | as `atoi` reads it: leading white space, a sign and the digits that follow (`1e3` is 1, "
           "text that is no number is 0); a value outside -2147483648 to 2147483647 refuses the line |\n";
    snprintf(text, sizeof text,
             "| number | as `atof` reads it, kept as a float: `nan`, an infinity or a value beyond %g in magnitude "
             "refuses the line; a value too small for a float becomes the nearest one (0 or a subnormal, its sign "
             "kept) |\n",
             double(FLT_MAX));
    out += text;
    out += "| YES or another word | `YES` in any case is yes, any other word no |\n"
           "| layer kind | `BOARD`, `BACKGROUND`, `OVERLAY` or `PBUFFER`; another word gives a layer without preset "
           "and without picture |\n"
           "| data file | a path relative to the production's folder; backslashes and letter case as on Windows are "
           "found |\n"
           "| new name | the name the object is found by; the first loaded of a name wins |\n"
           "| scene, layer, particle system, off-screen buffer | the name of one an earlier line loaded, in any "
           "case |\n\n"
           "A refused line changes nothing and is named on stderr as `preconfig.txt:LINE: reason`. A missing "
           "argument reads as empty text (0 as a number).\n\n";
    // Sections follow the order of the table. A command without arguments still gets the table's
    // header, with no rows under it.
    for (size_t i = 0; i < kConfigRowCount; ++i) {
        const ConfigRow& row = kConfigRows[i];
        out += "### " + Synopsis(row) + "\n\n" + row.sentence;
        if (row.needsDisplay)
            out += " Needs the display: LOAD DISPLAY must come before it.";
        out += "\n\n| argument | kind | range |\n|---|---|---|\n";
        // Arguments are numbered from 1 here, while the event parameters further down start at P0
        // as the script's synopsis names them.
        for (int a = 0; a < row.argCount; ++a) {
            const ConfigArg& arg = row.args[a];
            std::string name = arg.kind == ArgKind::Attribute ? std::string("`") + row.attribute + "`" : arg.name;
            out += "| " + std::to_string(a + 1) + " " + name + " | " + KindName(arg.kind) + " | " + Range(arg) + " |\n";
        }
        out += "\n";
    }

    out += "## The event script\n\n";
    // The doubled percent sign comes out as a single one. A plain %f would be taken as a
    // conversion of its own and shift the arguments that follow.
    snprintf(text, sizeof text,
             "One event a line: `TIME KIND NAME FX P0 P1 ...`. The time is in seconds of the timeline clock (the "
             "music's position, or the demo's clock without music); the kind is `DEMO`, `SCENE`, `LAYER` or "
             "`PARTICLE`, the name that of a scene, layer or particle system (ignored for DEMO); up to 20 "
             "parameters follow. Numbers are read as `%%f` reads them (the leading number of a word); words are "
             "separated by blanks only and keywords compared without regard to case. A line is read %d characters "
             "at a time, each piece an event of its own; there are no comments. An event fires once the clock "
             "reaches its time, in time order; it acts only with every parameter its FX reads, and an event whose "
             "time or whose parameter its FX reads is not a finite number (`nan`, `inf`, beyond %g) is not kept "
             "(`FILE:LINE: ..., event ignored` on stderr).\n\n",
             EVENT_LINE_READ - 1, double(FLT_MAX));
    out += text;
    for (size_t i = 0; i < kFxWordCount; ++i) {
        // The word gives the spelling, the code and the number of parameters; the row found by its
        // code gives the sentence, the targets and what each parameter means. A word whose code
        // has no row is left out of the document.
        const FxWord& word = kFxWords[i];
        const FxRow* row = FindFxRow(word.code);
        if (!row)
            continue;
        snprintf(text, sizeof text, "### `%s` (code %d)\n\n", word.word, int(word.code));
        out += text;
        out += std::string(row->sentence) + " Acts on: " + Targets(row->targets) + ".";
        if (row->needsCamera)
            out += " A scene without cameras ignores it.";
        out += "\n\n";
        // Ends the section before the table header is written, so no empty table appears.
        if (word.params == 0) {
            out += "No parameters.\n\n";
            continue;
        }
        out += "| parameter | kind | range |\n|---|---|---|\n";
        // The word decides how many parameters are listed. One that the row does not name is shown
        // as "(no row)", which also keeps a null pointer out of the string.
        for (uint32_t p = 0; p < word.params; ++p)
            out += "| P" + std::to_string(p) + " " + (row->params[p].name ? row->params[p].name : "(no row)") + " | " +
                   ParamKindName(row->params[p].kind) +
                   " | " + ParamRange(row->params[p].kind) + " |\n";
        out += "\n";
    }
    out += "### Deformation bits\n\n| bit | effect |\n|---|---|\n";
    // The table's order is kept because the sentence after it tells the reader that the effects
    // run in this order.
    for (const DeformEffect& d : kDeformEffects) {
        // The bit is given in decimal, as a script would write it, and in hexadecimal to match the
        // mask in the parameter's range: bit 16 appears as 16 (0x010).
        snprintf(text, sizeof text, "| %u (0x%03X) | %s |\n", unsigned(d.bit), unsigned(d.bit), d.what);
        out += text;
    }
    out += "\nThe effects run in the order of this table at every draw of the object.\n";
    return out;
}
