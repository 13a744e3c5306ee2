// The player's reading and tesmar-check agree: every configuration line the
// player ignores or refuses, and every event line it does not keep or that
// fires without effect, is a finding of the checker at that same line. The
// lines are a table of cases and lines made from the language tables with a
// fixed seed; the player's side runs in this process on a Demo, the checker
// is the tool itself.
#include "config/config.h"
#include "config/config_language.h"
#include "config/config_reader.h"
#include "core/demo.h"
#include "core/dispatch.h"
#include "core/fx_language.h"
#include "particles/particles.h"
#include "support/production.h"
#include "support/test_demo.h"
#include "support/test_support.h"
#include "timeline/event_script.h"
#include "timeline/fx_words.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kPrefix =
    "LOAD DISPLAY 320 240 32 NO\n"                    // 1: the test window stands for it
    "LOAD ESCENA_ASE data\\escenas\\quad.ase cubo\n"  // one object, one camera
    "LOAD LAYER2D - PBUFFER titulo\n"
    "LOAD PARTICULAS data\\vacio.par humo\n"
    "LOAD PBUFFER pb 32 32\n"
    "LOAD SCRIPT data\\script.txt\n";

std::string Repeat(const std::string& line, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += line;
    return s;
}

// Hand-picked configuration lines, one fault or none each.
std::string ConfigCases()
{
    return "SET LAYER2D titulo ALPHA 1e39\n"
           "SET ESCENA cubo FOG 1e39 nan 0.5 0.02 0.02 0.08\n"
           "SET ESCENA cubo FOG 10 100 0.5 0.1 0.1 0.2\n" +
           Repeat("SET LAYER2D titulo MOVE_ANIMATION 10 20 5\n", 31) +  // the 31st is refused
           Repeat("SET LAYER2D titulo ALPHA_ANIMATION 0 1 5\n", 31) +
           "SET LAYER2D titulo SIZE 4294967296 10\n"
           "SET LAYER2D titulo MOVE -1e39 5\n"
           "SET LAYER2D titulo FPS 1e-50\n"
           "SET LAYER2D titulo ALPHA_FUNC inf\n"
           "SET LAYER2D TITULO MAP_ROTATION 3.5e38\n"
           "LOAD PBUFFER grande 99999999999 64\n"
           "LOAD DISPLAY 1e3 600 32 NO\n"  // refused: the window holds resources already
           "SET LAYER2D nadie ALPHA 0.5\n"
           "SET LAYER2D titulo BRILLO 0.5\n"
           "SET LAYER2D titulo PBUFFER nada\n"
           "SET LAYER2D LPBUFFER ALPHA 0.5\n"  // made after the last line
           "LOAD ESCENA_AES data\\escenas\\quad.ase otro\n"
           "LAOD LAYER2D - PBUFFER x\n"
           "//LOAD LAYER2D - PBUFFER x\n"
           "// a comment\n"
           "SET ESCENA cubo\n"
           "SET\n"
           "SET ESCENA cubo CLEAR YES 1 2 3 4 5 6 7 8\n"
           "LOAD SOUND " + std::string(100, 'a') + "\n"
           "SET ESCENA cubo CLEAR" + std::string(140, ' ') + "NO\n"
           "SET PARTICULAS humo ESCENA cubo\n";
}

const char* Pick(std::mt19937& rng, std::initializer_list<const char*> words)
{
    std::uniform_int_distribution<size_t> d(0, words.size() - 1);
    return *(words.begin() + d(rng));
}

// An argument of this kind, valid or not.
std::string MakeArg(std::mt19937& rng, const ConfigRow& row, const ConfigArg& arg)
{
    switch (arg.kind) {
    case ArgKind::Integer:
        // A buffer the window system cannot make would end the process.
        if (strcmp(row.object, "PBUFFER") == 0)
            return Pick(rng, {"16", "32", "99999999999", "2147483648", "-2147483649"});
        return Pick(rng, {"0", "17", "-5", "640", "1e3", "abc", "99999999999", "-2147483648", "2147483647",
                          "2147483648", "12x", "3.7"});
    case ArgKind::Number:
        return Pick(rng, {"0", "0.5", "-3.25", "1e39", "-1e39", "nan", "inf", "-inf", "1e-50", "3.4e38", "3.5e38",
                          "abc", "2,5", "7"});
    case ArgKind::Yes: return Pick(rng, {"YES", "no", "yes", "quizas"});
    case ArgKind::LayerKind: return Pick(rng, {"PBUFFER", "pbuffer", "OTRA"});
    case ArgKind::Attribute: return row.attribute;
    case ArgKind::File:
        if (arg.file == DataFileKind::AseScene)
            return "data\\escenas\\quad.ase";
        if (arg.file == DataFileKind::Particles)
            return Pick(rng, {"data\\vacio.par", "data\\no.par"});
        return "-";
    case ArgKind::NewName: return Pick(rng, {"cubo", "n1", "N1", "titulo", "humo"});
    case ArgKind::Scene: return Pick(rng, {"cubo", "CUBO", "nada", "n1"});
    case ArgKind::Layer: return Pick(rng, {"titulo", "TITULO", "nadie", "LPBUFFER", "LOADSCREEN", "n1"});
    case ArgKind::ParticleSystem: return Pick(rng, {"humo", "nadie", "n1"});
    case ArgKind::PBuffer: return Pick(rng, {"pb", "PBUFFER", "nada"});
    }
    return "";
}

// Lines of the table's rows with arguments of their kinds, some missing or
// one too many. Rows that read a file the player must open to go on (BIN
// scenes, the music, the script) are left out.
std::string GeneratedConfig(unsigned seed, int count)
{
    std::mt19937 rng(seed);
    std::vector<const ConfigRow*> rows;
    for (size_t i = 0; i < kConfigRowCount; ++i) {
        const ConfigRow& r = kConfigRows[i];
        bool skip = false;
        for (int a = 0; a < r.argCount; ++a)
            skip |= r.args[a].kind == ArgKind::File && r.args[a].file != DataFileKind::AseScene &&
                    r.args[a].file != DataFileKind::Particles && r.args[a].file != DataFileKind::Image;
        if (!skip)
            rows.push_back(&r);
    }
    std::uniform_int_distribution<size_t> whichRow(0, rows.size() - 1);
    std::uniform_int_distribution<int> shape(0, 9);
    std::string text;
    for (int i = 0; i < count; ++i) {
        const ConfigRow& row = *rows[whichRow(rng)];
        int args = row.argCount;
        int s = shape(rng);
        if (s == 0 && args > row.FirstValue() && strcmp(row.object, "PBUFFER") != 0)
            --args;  // one missing (a buffer without a height could not be made)
        else if (s == 1)
            ++args;  // one surplus
        std::string line = std::string(s == 2 ? "set" : row.command) + " " + row.object;
        for (int a = 0; a < args; ++a)
            line += " " + (a < row.argCount ? MakeArg(rng, row, row.args[a]) : std::string("7"));
        text += line + "\n";
    }
    return text;
}

std::string EventCases()
{
    return "0 SCENE cubo FX_SHOW\n"
           "1.0 SCENE cubo FX_ROLL_CAM 1e40\n"
           "1.0 SCENE cubo FX_ROLL_CAM 15\n"
           "1.0 SCENE cubo FX_SHOW 1e40\n"
           "1e39 SCENE cubo FX_HIDE\n"
           "nan SCENE cubo FX_HIDE\n"
           "abc SCENE cubo FX_HIDE\n"
           "1.0 SCENE nadie FX_SHOW\n"
           "1.0 DEMO demo FX_SHOW\n"
           "1.0 SCENE cubo FX_ROTATE_OBJ 3 1 0 1 0\n"
           "1.0 SCENE cubo FX_ROTATE_OBJ 0 1\n"
           "1.0 SCENE cubo FX_ROTATE_OBJ 0 1 0 1 0\n"
           "1.0 LAYER titulo FX_RESIZE 2\n"
           "1.0 SCENE cubo FX_DINAMIC_OBJ 0 1e20 20 3 0 0.3\n"
           "1.0 SCENE cubo FX_DINAMIC_OBJ 0 1 20 3 0 nan\n"
           "1.0 SCNEE cubo FX_HIDE\n"
           "1.0 SCENE cubo FX_HIDDEN\n"
           "1.0 SCENE\n"
           "1.0 PARTICLE humo FX_RESIZE 1 1\n"
           "1.0 LAYER titulo FX_SHAKE\n"
           "1.0 SCENE cubo FX_CHANGE_CAM x\n"
           "1.0 DEMO demo FX_BLUR 1\n"
           "\n";
}

// Events of every FX word, mostly on a kind its row acts on, with its
// parameter count give or take one.
std::string GeneratedEvents(unsigned seed, int count)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<size_t> whichFx(0, kFxWordCount);  // kFxWordCount: no word
    std::uniform_int_distribution<int> extra(-1, 1), quarter(0, 3), anyKind(0, 4);
    const char* const kKinds[] = {"DEMO", "SCENE", "LAYER", "PARTICLE", "CAMERA"};
    std::string text;
    for (int i = 0; i < count; ++i) {
        size_t fx = whichFx(rng);
        if (fx < kFxWordCount && kFxWords[fx].code == FX_STOP)
            fx = kFxWordCount;  // the stop is the script's last line
        int kind = anyKind(rng);
        const FxRow* row = fx < kFxWordCount ? FindFxRow(kFxWords[fx].code) : nullptr;
        if (row && row->targets && quarter(rng) != 0)
            do
                kind = anyKind(rng) % 4;
            while (!(row->targets & FxTarget(kind)));
        std::string name = kind == TARGET_SCENE    ? Pick(rng, {"cubo", "CUBO", "cubo", "nada"})
                           : kind == TARGET_LAYER  ? Pick(rng, {"titulo", "LPBUFFER", "nadie"})
                           : kind == TARGET_PARTICLE ? Pick(rng, {"humo", "humo", "nadie"})
                                                   : "demo";
        const int reads = fx < kFxWordCount ? int(kFxWords[fx].params) : 1;
        const int params = std::max(0, reads + (quarter(rng) == 0 ? extra(rng) : 0));
        std::string line = std::string(Pick(rng, {"0", "1.5", "2", "0.25", "-2", "abc", "1e39", "nan"})) + " " +
                           kKinds[kind] + " " + name + " " + (fx < kFxWordCount ? kFxWords[fx].word : "FX_NADA");
        for (int p = 0; p < params; ++p)
            line += std::string(" ") +
                    Pick(rng, {"0", "1", "0.5", "2", "-1", "3", "0", "1", "1e40", "nan", "abc", "1e20", "1024"});
        text += line + "\n";
    }
    return text + "100 DEMO demo FX_STOP\n";
}

// What tesmar-check reports at each line of `file`, from its
// "file:line: severity: message [kind]" lines.
std::map<int, std::string> ReportedLines(const std::string& out, const std::string& file)
{
    std::map<int, std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(file + ":", 0) == 0 && line.back() == ']')
            lines[atoi(line.c_str() + file.size() + 1)] += line + "\n";
    return lines;
}

struct Dropped {
    int line;
    const char* what;
    std::string said;  // the player's message, if any
};

struct Production {
    TempDir dir{"agreement"};
    std::string config, script;
    Production(const std::string& configBody, const std::string& scriptText, const std::string& unterminated)
        : config(kPrefix + configBody + unterminated), script(scriptText)
    {
        dir.Write("preconfig.txt", config);
        dir.Write("data/script.txt", script);
        dir.Write("data/escenas/quad.ase", kQuadSceneAse);
        dir.Write("data/vacio.par", std::string(25, '\0'));
    }
};

std::string LineOf(const std::string& text, int number)
{
    std::istringstream in(text);
    std::string line;
    for (int i = 0; i < number && std::getline(in, line); ++i) {
    }
    return line;
}

// "preconfig.txt:7: REASON, line ignored: detail" -> "REASON, line ignored";
// empty when the player said no such thing.
std::string RefusalReason(const std::string& said)
{
    const size_t colon = said.find(':'), second = colon == std::string::npos ? colon : said.find(": ", colon + 1);
    const size_t end = said.find("ignored");
    if (second == std::string::npos || end == std::string::npos || end < second)
        return "";
    return said.substr(second + 2, end + strlen("ignored") - (second + 2));
}

// The player reads the configuration as its runner does and each event as
// its reader and dispatch do; every line it drops or that changes nothing
// must be one the checker reports.
void ExpectAgreement(const Production& p)
{
    std::string out, err;
    RunCommand("'" + ToolPath("tesmar-check") + "'", p.dir.Path(), &err, &out);
    const std::map<int, std::string> configReported = ReportedLines(out, "preconfig.txt");
    const std::map<int, std::string> scriptReported = ReportedLines(out, "data/script.txt");

    BoxRecorder boxes;
    TestDemo td;
    InFolder in(p.dir.Path());
    std::vector<Dropped> dropped;  // config lines the player drops
    FILE* f = fopen("preconfig.txt", "r");
    ASSERT_NE(f, nullptr);
    char line[CONFIG_LINE_MAX + 1];
    for (int number = 1;; ++number) {
        ReadResult r = ReadConfigLine(f, line);
        if (r == ReadResult::End) {
            if (line[0])
                dropped.push_back({number, "never run", ""});
            break;
        }
        if (number == 1)
            continue;  // LOAD DISPLAY: the test window is open already
        if (r == ReadResult::TooLong) {
            dropped.push_back({number, "refused", ""});
            continue;
        }
        ::testing::internal::CaptureStderr();
        LineOutcome o = ExecuteConfigLine(td.demo, line);
        std::string said = ::testing::internal::GetCapturedStderr();
        if (o == LineOutcome::Ignored || o == LineOutcome::Refused)
            dropped.push_back({number, o == LineOutcome::Ignored ? "ignored" : "refused", said});
    }
    fclose(f);
    td.demo.FinishLoading();  // what follows the last line: the blur buffer and its layer

    ::testing::internal::CaptureStderr();
    std::vector<std::pair<int, const char*>> idle;  // event lines that do nothing
    FILE* s = fopen("data/script.txt", "r");
    ASSERT_NE(s, nullptr);
    char buffer[EVENT_LINE_READ];
    for (int number = 1; fgets(buffer, sizeof buffer, s); ++number) {
        if (strspn(buffer, " \n") == strlen(buffer))
            continue;  // a blank line is no event
        ScriptEvent e;
        EventScript::ParseEventLine(buffer, &e);
        if (!KeepsEvent(e))
            idle.push_back({number, "not kept"});
        else if (FireEvent(td.demo, e) == FireOutcome::NoEffect)
            idle.push_back({number, "fires without effect"});
    }
    fclose(s);
    ::testing::internal::GetCapturedStderr();
    td.demo.particleSystems.ReleaseAll(ReleaseParticleSystem);

    EXPECT_GT(dropped.size(), 20u);
    EXPECT_GT(idle.size(), 10u);
    for (const Dropped& d : dropped) {
        auto reported = configReported.find(d.line);
        if (reported == configReported.end()) {
            ADD_FAILURE() << "preconfig.txt:" << d.line << " is " << d.what << " by the player, and tesmar-check says "
                          << "nothing: " << LineOf(p.config, d.line) << "\n" << d.said << out;
            continue;
        }
        // Whatever the player refuses is reported in its words: the reason
        // it gives after "FILE:LINE: ", up to its "ignored".
        const std::string reason = RefusalReason(d.said);
        if (!reason.empty()) {
            EXPECT_NE(reported->second.find(reason), std::string::npos)
                << "the player says " << d.said << "tesmar-check says " << reported->second;
        }
    }
    for (const auto& [number, what] : idle)
        EXPECT_TRUE(scriptReported.count(number))
            << "data/script.txt:" << number << " " << what << " in the player, and tesmar-check says nothing: "
            << LineOf(p.script, number) << "\n" << out;
}

TEST(Agreement, TableCases)
{
    Production p(ConfigCases(), EventCases(), "SET ESCENA cubo CLEAR NO");
    ExpectAgreement(p);
}

TEST(Agreement, LinesMadeFromTheTables)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Production p(GeneratedConfig(seed, 150), GeneratedEvents(seed, 150), "");
        ExpectAgreement(p);
    }
}

// The two halves of the event table describe the same parameters, and every
// configuration row names its arguments.
TEST(Agreement, TablesAreWhole)
{
    for (size_t i = 0; i < kFxWordCount; ++i) {
        const FxRow* row = FindFxRow(kFxWords[i].code);
        ASSERT_NE(row, nullptr) << kFxWords[i].word;
        for (int p = 0; p < FX_MAX_PARAMS; ++p)
            EXPECT_EQ(row->params[p].name != nullptr, uint32_t(p) < kFxWords[i].params) << kFxWords[i].word << " P" << p;
        EXPECT_NE(row->sentence, nullptr);
    }
    for (size_t i = 0; i < kConfigRowCount; ++i) {
        const ConfigRow& row = kConfigRows[i];
        EXPECT_LE(row.argCount, CONFIG_ROW_MAX_ARGS) << row.object;
        for (int a = 0; a < row.argCount; ++a)
            EXPECT_NE(row.args[a].name, nullptr) << row.object << " " << a;
        EXPECT_EQ(row.attribute != nullptr, strcmp(row.command, "SET") == 0) << row.object;
        EXPECT_NE(row.run, nullptr);
    }
}

}  // namespace
