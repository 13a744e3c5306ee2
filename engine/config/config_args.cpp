// The conversions of the configuration's arguments, shared by the runner and
// tesmar-check, and the lookups in the command table.
#include "config/config_language.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <strings.h>

// Turns the words of a tokenised line into checked numbers and matches the line to its row in the
// command table. A row found by FindConfigRow tells ConvertArgs the kind of each argument, and the
// numeric ones go through ConvertInteger or ConvertNumber. A refusal travels back as false plus
// one of the fixed messages here, so callers word it alike.
const char* const kRefusedNotFinite = "not a finite number, line ignored";
const char* const kRefusedNotInt = "not a whole number in the int range, line ignored";
const char* const kRefusedKeysFull = "no room for more keys of this kind (at most 30 a layer), line ignored";
const char* const kRefusedTooManyArgs = "more than 10 arguments, line ignored";
const char* const kRefusedArgTooLong = "argument longer than 99 characters, line ignored";
const char* const kRefusedLineTooLong = "line longer than 149 characters, ignored";
const char* const kRefusedScriptNameTooLong = "script file name longer than 255 characters, ignored";
const char* const kStopsWithoutDisplay = "LOAD DISPLAY must come before this line";
const char* const kRefusedDisplayChange = "restart to change the display";
const char* const kRefusedSecondDisplay =
    "the display is already open and holds loaded resources; second LOAD DISPLAY ignored";

bool ConvertInteger(const char* text, int* value)
{
    // atoi is strtol cast to int; only the cast of a value beyond int is
    // left undefined, and that is what is refused.
    errno = 0;
    long v = strtol(text, nullptr, 10);
    // ERANGE is the test that counts where long is no wider than int, since strtol then clamps to
    // the limit. With a wider long, 2147483648 parses without error and the range comparison
    // refuses it.
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    *value = int(v);
    return true;
}

bool ConvertNumber(const char* text, float* value)
{
    double v = strtod(text, nullptr);  // atof
    // The text "inf" or "nan" and an overflow such as 1e400 fail the first test. 1e39 is a finite
    // double but beyond float, so the second test catches it before the cast.
    if (!std::isfinite(v) || std::fabs(v) > double(FLT_MAX))
        return false;
    *value = float(v);
    return true;
}

// Slots are indexed by argument number, so slot 0 stays unused. On a refusal the slots before the
// bad argument are already written and `out` is only partly filled.
bool ConvertArgs(const ConfigRow& row, const ConfigLine& cl, ConfigArgs* out, int* refused, const char** reason)
{
    out->line = &cl;
    for (int i = 0; i < row.argCount; ++i) {
        const int n = i + 1;
        bool ok = true;
        if (row.args[i].kind == ArgKind::Integer) {
            ok = ConvertInteger(cl.Arg(n), &out->integer[n]);
            *reason = kRefusedNotInt;
        } else if (row.args[i].kind == ArgKind::Number) {
            ok = ConvertNumber(cl.Arg(n), &out->number[n]);
            *reason = kRefusedNotFinite;
        }
        if (!ok) {
            *refused = n;
            return false;
        }
    }
    *reason = nullptr;
    return true;
}

const ConfigRow* FindConfigRow(const ConfigLine& cl)
{
    for (size_t i = 0; i < kConfigRowCount; ++i) {
        const ConfigRow& row = kConfigRows[i];
        // A row without an attribute matches on command and object alone; otherwise argument 2
        // must match as well. The first matching row wins.
        if (strcasecmp(cl.command, row.command) == 0 && strcasecmp(cl.object, row.object) == 0 &&
            (!row.attribute || strcasecmp(cl.Arg(2), row.attribute) == 0))
            return &row;
    }
    return nullptr;
}

std::string ConfigRowMeaning(const ConfigRow& row)
{
    std::string text;
    const int first = row.FirstValue();
    for (int n = first; n <= row.argCount; ++n) {
        // With three names the second is preceded by a comma and the last by "and". A SET row with
        // only two arguments skips the loop and gives an empty text.
        if (n > first)
            text += n == row.argCount ? " and " : ", ";
        text += row.args[n - 1].name;
    }
    return text;
}
