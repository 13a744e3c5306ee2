// The tokeniser of preconfig.txt lines.
#include "config/config_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct TokenCase {
    std::string line;
    ConfigLineStatus status;
    std::string command;
    std::string object;
    std::vector<std::string> args;
};

std::string Repeat(char c, size_t n) { return std::string(n, c); }

std::string Printable(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

std::string TenArgs() { return "LOAD X 1 2 3 4 5 6 7 8 9 10"; }

}  // namespace

TEST(ConfigLine, TokenTable)
{
    using S = ConfigLineStatus;
    const std::vector<TokenCase> cases = {
        {"LOAD DISPLAY 800 600 32 NO\n", S::Ok, "LOAD", "DISPLAY", {"800", "600", "32", "NO"}},
        // Words are passed on as written; the runner compares them without case.
        {"load display 800 600 32 yes\n", S::Ok, "load", "display", {"800", "600", "32", "yes"}},
        {"SeT EsCeNa Intro CLEAR yes\n", S::Ok, "SeT", "EsCeNa", {"Intro", "CLEAR", "yes"}},
        // Runs of spaces are one separator; leading spaces are skipped.
        {"   LOAD   ESCENA_ASE    data\\a.ase     intro\n", S::Ok, "LOAD", "ESCENA_ASE", {"data\\a.ase", "intro"}},
        // Tabs belong to the tokens.
        {"LOAD SOUND a\tb.ogg\n", S::Ok, "LOAD", "SOUND", {"a\tb.ogg"}},
        {"\tLOAD SOUND x.ogg\n", S::Ignored, "\tLOAD", "", {}},
        // Comments, and "//" joined to LOAD, which is no command at all.
        {"// LOAD DISPLAY 800 600 32 NO\n", S::Comment, "//", "", {}},
        {"//LOAD DISPLAY 800 600 32 NO\n", S::Ignored, "//LOAD", "", {}},
        {"  // comment\n", S::Comment, "//", "", {}},
        {"/// three slashes\n", S::Ignored, "///", "", {}},
        {"FOO BAR baz\n", S::Ignored, "FOO", "", {}},
        {"\n", S::Ignored, "\n", "", {}},
        {"", S::Ignored, "", "", {}},
        {"      ", S::Ignored, "", "", {}},
        // The terminator stays on the last token and its last character is dropped.
        {"LOAD SOUND data\\musica\\tema.ogg\n", S::Ok, "LOAD", "SOUND", {"data\\musica\\tema.ogg"}},
        // So a line that reached the tokeniser without one loses a real character.
        {"LOAD SOUND tema.ogg", S::Ok, "LOAD", "SOUND", {"tema.og"}},
        // A space after the last argument: an empty extra argument, and the
        // real last argument keeps its last character.
        {"SET ESCENA intro CLEAR YES \n", S::Ok, "SET", "ESCENA", {"intro", "CLEAR", "YES", ""}},
        {"SET ESCENA intro CLEAR YES   \n", S::Ok, "SET", "ESCENA", {"intro", "CLEAR", "YES", ""}},
        // No argument: the terminator stays on the object word.
        {"LOAD DISPLAY\n", S::Ok, "LOAD", "DISPLAY\n", {}},
        {"LOAD\n", S::Ignored, "LOAD\n", "", {}},
        {"LOAD \n", S::Ok, "LOAD", "\n", {}},
        {"LOAD DISPLAY \n", S::Ok, "LOAD", "DISPLAY", {""}},
        // At most 10 arguments.
        {TenArgs() + "\n", S::Ok, "LOAD", "X", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {TenArgs() + " 11\n", S::TooManyArgs, "LOAD", "X", {}},
        {TenArgs() + " \n", S::TooManyArgs, "LOAD", "X", {}},
        // At most 99 characters an argument (the last one measured without its terminator).
        {"LOAD SOUND " + Repeat('a', 99) + "\n", S::Ok, "LOAD", "SOUND", {Repeat('a', 99)}},
        {"LOAD SOUND " + Repeat('a', 100) + "\n", S::ArgTooLong, "LOAD", "SOUND", {}},
        {"LOAD ESCENA_ASE " + Repeat('b', 100) + " intro\n", S::ArgTooLong, "LOAD", "ESCENA_ASE", {}},
    };
    for (const TokenCase& c : cases) {
        std::vector<char> buffer(c.line.begin(), c.line.end());
        buffer.push_back('\0');
        ConfigLine cl;
        ConfigLineStatus status = TokenizeConfigLine(buffer.data(), &cl);
        SCOPED_TRACE("line \"" + Printable(c.line) + "\"");
        EXPECT_EQ(int(status), int(c.status));
        EXPECT_EQ(Printable(cl.command), Printable(c.command));
        if (c.status == S::Comment || c.status == S::Ignored)
            continue;
        EXPECT_EQ(Printable(cl.object), Printable(c.object));
        if (c.status != S::Ok)
            continue;
        ASSERT_EQ(cl.argCount, int(c.args.size()));
        for (int i = 0; i < cl.argCount; ++i)
            EXPECT_EQ(Printable(cl.Arg(i + 1)), Printable(c.args[size_t(i)])) << "argument " << i + 1;
    }
}

TEST(ConfigLine, MissingArgumentsReadAsEmptyStrings)
{
    char line[] = "SET ESCENA intro FOG 10\n";
    ConfigLine cl;
    ASSERT_EQ(int(TokenizeConfigLine(line, &cl)), int(ConfigLineStatus::Ok));
    EXPECT_EQ(cl.argCount, 3);
    EXPECT_STREQ(cl.Arg(3), "10");
    for (int i : {0, 4, 8, 10, 11, -1})
        EXPECT_STREQ(cl.Arg(i), "") << "argument " << i;
    EXPECT_EQ(atoi(cl.Arg(4)), 0);
    EXPECT_EQ(atof(cl.Arg(8)), 0.0);
}
