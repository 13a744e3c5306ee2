/*
 * Checks how script text becomes timed events: a line parsed alone, a file loaded, the events
 * sorted and handed out, and recorded times written back. Two tables drive parameterised tests,
 * one pairing lines with the fields they must fill, the other pairing file contents with the
 * number of events they must yield. The tests of whole scripts write a file into a TempDir, call
 * Load, then Sort where order matters, and take events with Next, which moves the script's cursor.
 * The last test goes through Demo, which holds the script pointer and the current event.
 */
#include "config/config.h"
#include "core/demo.h"
#include "support/test_support.h"
#include "timeline/event_script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The mask of a line that supplied a time, a kind, a name and an FX keyword. Parameters are
// tracked apart, in paramsSet. Masks are compared for equality, so a stray EVENT_TIME_NOT_FINITE
// bit would also fail a case that expects kAll.
const uint32_t kAll = EVENT_FROM_LINE | EVENT_HAS_TIME | EVENT_HAS_KIND | EVENT_HAS_NAME | EVENT_HAS_FX;

// A line and the event it must give. A field whose bit is missing from `fields` is still compared,
// so its expected value has to be the cleared one: 0 or an empty name.
struct ParseCase {
    const char* what;
    std::string line;  // as one read delivers it
    uint32_t fields;
    float time;
    int32_t kind;
    std::string name;
    int32_t fx;
    // Bit i stands for parameter i. "1 abc 0 1 0.5" sets bits 0, 2, 3 and 4, which is 0x1D: the
    // unreadable token leaves a gap instead of moving the later numbers down.
    uint32_t paramsSet;
    std::vector<float> params;  // the first ones, in order (unset ones read 0)
};

// Each number gets its own leading blank, so the result can follow a keyword directly: Numbers(1,
// 3) gives " 1 2 3".
std::string Numbers(int from, int to)
{
    std::string s;
    for (int i = from; i <= to; ++i)
        s += " " + std::to_string(i);
    return s;
}

// A token that is present but unknown leaves its bit clear without stopping the parse, while a
// missing token ends it. In the tab case the tokens are "2.5\tSCENE", "intro", "FX_SHOW" and "1":
// the time still reads 2.5, "intro" is no kind, "FX_SHOW" becomes the name and "1" is no FX. In
// the case without a line end, the blank overwrites the P of FX_STOP, so no keyword is recognised.
const ParseCase kParseCases[] = {
    {"a full line", "12.5 SCENE intro FX_SHOW\n", kAll, 12.5f, TARGET_SCENE, "intro", FX_SHOW, 0, {}},
    {"lower-case keywords, name kept as written", "3 scene Intro fx_change_cam 1.9\n", kAll, 3, TARGET_SCENE,
     "Intro", FX_CHANGE_CAM, 0x1, {1.9f}},
    {"mixed-case keywords", "1 Demo x Fx_Stop\n", kAll, 1, TARGET_DEMO, "x", FX_STOP, 0, {}},
    {"layer and particle kinds", "2 LAYER logo FX_RESIZE 2 0.5\n", kAll, 2, TARGET_LAYER, "logo", FX_RESIZE, 0x3,
     {2, 0.5f}},
    {"particle kind", "2 particle humo FX_hide\n", kAll, 2, TARGET_PARTICLE, "humo", FX_HIDE, 0, {}},
    {"a tab does not separate: everything shifts by one token", "2.5\tSCENE intro FX_SHOW 1\n",
     EVENT_FROM_LINE | EVENT_HAS_TIME | EVENT_HAS_NAME, 2.5f, 0, "FX_SHOW", 0, 0, {}},
    {"a tab inside the name", "1 SCENE in\ttro FX_HIDE\n", kAll, 1, TARGET_SCENE, "in\ttro", FX_HIDE, 0, {}},
    {"more than 20 parameters keep the first 20", "0 DEMO d FX_BLUR" + Numbers(1, 23) + "\n", kAll, 0, TARGET_DEMO,
     "d", FX_BLUR, 0xFFFFF, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
    {"a non-numeric parameter keeps its position", "0 SCENE s FX_ROTATE_OBJ 1 abc 0 1 0.5\n", kAll, 0,
     TARGET_SCENE, "s", FX_ROTATE_OBJ, 0x1D, {1, 0, 0, 1, 0.5f}},
    {"numbers are the leading number of the token", "1.5abc DEMO x FX_BLUR 1x 2e1 .5 -0.25s\n", kAll, 1.5f,
     TARGET_DEMO, "x", FX_BLUR, 0xF, {1, 20, 0.5f, -0.25f}},
    {"a time that is no number stays unset", "abc DEMO x FX_STOP\n",
     EVENT_FROM_LINE | EVENT_HAS_KIND | EVENT_HAS_NAME | EVENT_HAS_FX, 0, TARGET_DEMO, "x", FX_STOP, 0, {}},
    {"a NaN time is not finite", "nan DEMO x FX_STOP\n",
     EVENT_FROM_LINE | EVENT_TIME_NOT_FINITE | EVENT_HAS_KIND | EVENT_HAS_NAME | EVENT_HAS_FX, 0, TARGET_DEMO, "x",
     FX_STOP, 0, {}},
    {"a negative time", "-3 SCENE a FX_SHOW\n", kAll, -3, TARGET_SCENE, "a", FX_SHOW, 0, {}},
    {"a zero time", "0 SCENE a FX_SHOW\n", kAll, 0, TARGET_SCENE, "a", FX_SHOW, 0, {}},
    {"runs of blanks and leading blanks", "   7   LAYER   logo   FX_RESIZE   2    0.5\n", kAll, 7, TARGET_LAYER,
     "logo", FX_RESIZE, 0x3, {2, 0.5f}},
    {"unknown kind and FX words", "1 CAMERA x FX_FOO 3\n", EVENT_FROM_LINE | EVENT_HAS_TIME | EVENT_HAS_NAME, 1, 0,
     "x", 0, 0x1, {3}},
    {"parsing stops at the first missing token", "5 SCENE\n", EVENT_FROM_LINE | EVENT_HAS_TIME | EVENT_HAS_KIND, 5,
     TARGET_SCENE, "", 0, 0, {}},
    {"an empty line is an event with no field", "\n", EVENT_FROM_LINE, 0, 0, "", 0, 0, {}},
    {"the last character read is replaced by a blank", "1 DEMO x FX_STOP",
     EVENT_FROM_LINE | EVENT_HAS_TIME | EVENT_HAS_KIND | EVENT_HAS_NAME, 1, TARGET_DEMO, "x", 0, 0, {}},
    {"keywords of the table that act on nothing", "4 SCENE a FX_EXPLODE 1\n", kAll, 4, TARGET_SCENE, "a",
     FX_EXPLODE, 0x1, {1}},
};

class ParseEventLineTest : public ::testing::TestWithParam<ParseCase> {};

// Parses into an event that already holds other values, so a field passes only if the parser wrote
// it or cleared it.
TEST_P(ParseEventLineTest, FillsTheSuppliedFieldsOnly)
{
    const ParseCase& c = GetParam();
    SCOPED_TRACE(c.what);
    // ParseEventLine takes a writable, terminated buffer, and the table is const, so each case
    // parses its own copy.
    std::vector<char> line(c.line.begin(), c.line.end());
    line.push_back('\0');
    ScriptEvent e;
    // Leftovers of an earlier event in the same storage must not survive.
    e.time = 99;
    e.fxCode = 7;
    e.params[19] = 42;
    // With every bit set beforehand, a flag the parser merely adds to, without resetting the mask
    // first, shows up as a surplus bit.
    e.fieldsSet = ~0u;
    e.paramsSet = ~0u;
    EventScript::ParseEventLine(line.data(), &e);
    EXPECT_EQ(e.fieldsSet, c.fields);
    // Even the blank line counts as non-empty, because EVENT_FROM_LINE is set for it. Empty()
    // tells "no event" from "an event with nothing in it".
    EXPECT_FALSE(e.Empty());
    EXPECT_FLOAT_EQ(e.time, c.time);
    EXPECT_EQ(e.targetKind, c.kind);
    EXPECT_EQ(std::string(e.targetName), c.name);
    EXPECT_EQ(e.fxCode, c.fx);
    EXPECT_EQ(e.paramsSet, c.paramsSet);
    for (size_t i = 0; i < c.params.size(); ++i)
        EXPECT_FLOAT_EQ(e.params[i], c.params[i]) << "parameter " << i;
    // Parameters beyond the expected list must read 0. Index 19 was preset to 42, so a parser that
    // clears just the ones it meets fails here.
    for (size_t i = c.params.size(); i < 20; ++i)
        EXPECT_EQ(e.params[i], 0.0f) << "parameter " << i;
}

INSTANTIATE_TEST_SUITE_P(Lines, ParseEventLineTest, ::testing::ValuesIn(kParseCases),
                         [](const ::testing::TestParamInfo<ParseCase>& info) {
                             return "case" + std::to_string(info.index);
                         });

// A time, or a parameter the FX reads, that "%f" reads as an infinity, a NaN
// or beyond the float range is not kept; one the FX does not read is left
// unset and the event kept.
TEST(ParseEventLine, NumbersThatAreNotFinite)
{
    // Whether a bad number matters depends on the FX: 1e40 after FX_SHOW is kept because that FX
    // does not read it, and the third number of FX_RESIZE is likewise past the two it reads.
    // 3.4e38 is just below the largest float, about 3.4028e38, so it is still finite.
    const struct {
        const char* line;
        bool kept;
        const char* refusal;  // the start of the reader's reason
    } cases[] = {
        {"1e60 DEMO d FX_BLUR 1\n", false, "the time"},
        {"inf SCENE s FX_SHOW\n", false, "the time"},
        {"1 DEMO d FX_BLUR -inf\n", false, "a parameter"},
        {"1 SCENE cubo FX_ROLL_CAM 1e40\n", false, "a parameter"},
        {"1 SCENE s FX_ROTATE_OBJ 0 1 0 1 nan\n", false, "a parameter"},
        {"1 SCENE s FX_SHOW 1e40\n", true, nullptr},
        {"1 LAYER l FX_RESIZE 2 0.5 inf\n", true, nullptr},
        {"1 SCENE s FX_ROLL_CAM 3.4e38\n", true, nullptr},
    };
    for (const auto& c : cases) {
        std::string text = c.line;
        ScriptEvent e;
        EventScript::ParseEventLine(text.data(), &e);
        EXPECT_EQ(KeepsEvent(e), c.kept) << c.line;
        const char* why = EventRefusal(e);
        // The reason is compared by its opening words. A null reason turns into an empty string,
        // so a refused case that gets no reason fails the comparison instead of dereferencing
        // null.
        EXPECT_EQ(why ? std::string(why).substr(0, strlen(c.refusal ? c.refusal : "")) : std::string(),
                  c.refusal ? c.refusal : "")
            << c.line;
        // Holds for the refused events too: a number that is not finite is never stored, whatever
        // becomes of the event.
        for (int p = 0; p < 20; ++p)
            EXPECT_TRUE(std::isfinite(e.params[p])) << c.line;
    }
}

// Fills up with trailing blanks, which add no token and so leave the event unchanged. `width` must
// be at least the length of `s`, since the unsigned subtraction would wrap around.
std::string Padded(const std::string& s, size_t width) { return s + std::string(width - s.size(), ' '); }

// The contents of a file and how many events Load must keep from it. Reads that cannot fire are
// not counted.
struct CountCase {
    const char* what;
    std::string contents;
    uint32_t count;
};

// Each piece below that starts with a time, a kind and an FX keyword is one
// read that can fire; the rest fire nothing and are not kept.
const std::string kFiring254 = Padded("1 DEMO d FX_BLUR", 254);

// One read delivers at most 254 characters, the line end included. 253 characters and "\n" fit in
// one read; after 254 characters the rest of the line starts another, so 600 characters come as
// 254, 254 and 92. An unterminated piece is lost when its read runs into the end of the file, but
// a piece of exactly 254 characters fills its read first and is kept.
const CountCase kCountCases[] = {
    {"an empty file", "", 0},
    {"one terminated line", "1 DEMO d FX_STOP\n", 1},
    {"an unterminated last line is lost", "1 DEMO d FX_BLUR 1\n2 DEMO d FX_STOP", 1},
    {"the same line terminated is kept", "1 DEMO d FX_BLUR 1\n2 DEMO d FX_STOP\n", 2},
    {"only an unterminated line", "2 DEMO d FX_STOP", 0},
    {"blank lines take no room", "\n\n   \n1 DEMO d FX_STOP\n\n", 1},
    {"lines without a time, a kind or an FX keyword take no room",
     "x DEMO d FX_STOP\n1 DEMOS d FX_STOP\n1 DEMO d FX_STOPS\n1 DEMO\n1\n3 DEMO d FX_STOP\n", 1},
    {"keywords that change nothing when they fire are kept", "1 SCENE a FX_SHAKE\n2 DEMO d FX_SHOW\n", 2},
    {"253 characters and the line end: one read", Padded("1 DEMO d FX_BLUR", 253) + "\n", 1},
    {"254 characters and the line end: two reads", kFiring254 + "2 DEMO d FX_STOP\n", 2},
    {"600 characters: three reads", kFiring254 + kFiring254 + Padded("3 DEMO d FX_STOP", 92) + "\n", 3},
    {"the pieces of a long line that cannot fire take no room", kFiring254 + std::string(300, 'x') + "\n", 1},
    {"a last piece of exactly 254 characters ends its read before end of file", kFiring254, 1},
};

class LoadCountTest : public ::testing::TestWithParam<CountCase> {};

// These files stay far below the starting capacity of 500, so it must not change. Load must also
// leave the cursor at the first event and count nothing as recorded.
TEST_P(LoadCountTest, CountsTheReadsThatEndBeforeEndOfFile)
{
    SCOPED_TRACE(GetParam().what);
    TempDir dir("script");
    dir.Write("s.txt", GetParam().contents);
    EventScript script;
    script.Load(dir.File("s.txt").c_str());
    EXPECT_EQ(script.count, GetParam().count);
    EXPECT_EQ(script.capacity, 500u);
    EXPECT_EQ(script.recordedCount, 0u);
    EXPECT_EQ(script.cursor, 0u);
}

INSTANTIATE_TEST_SUITE_P(Files, LoadCountTest, ::testing::ValuesIn(kCountCases),
                         [](const ::testing::TestParamInfo<CountCase>& info) {
                             return "case" + std::to_string(info.index);
                         });

// The refused line is named by its line in the file, after a long line
// that came in two pieces.
TEST(EventScript, AnEventWithANumberThatIsNotFiniteIsNotKeptWithAMessage)
{
    // The second line is padded to 300 characters, so it arrives as 254 characters and then 46
    // blanks with the line end. If the line number counted reads, the two messages would say 4 and
    // 5 instead of 3 and 4. Three of the five lines are kept: the two good SCENE events and the
    // stop.
    TempDir dir("script");
    dir.Write("s.txt", "0 SCENE cubo FX_SHOW\n" + Padded("0.5 SCENE cubo FX_HIDE", 300) +
                           "\n1.0 SCENE cubo FX_ROLL_CAM 1e40\n1e39 SCENE cubo FX_HIDE\n2 DEMO d FX_STOP\n");
    EventScript script;
    ::testing::internal::CaptureStderr();
    script.Load(dir.File("s.txt").c_str());
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(script.count, 3u);
    EXPECT_EQ(err, dir.File("s.txt") + ":3: a parameter its FX reads is not a finite number, event ignored\n" +
                       dir.File("s.txt") + ":4: the time is not a finite number, event ignored\n");
}

TEST(EventScript, ALongLineBecomesOneEventPerPiece)
{
    // 600 characters: pieces of 254, 254 and 92 characters.
    std::string line = Padded("1 SCENE a FX_SHOW", 254) + Padded("2 SCENE b FX_HIDE 7", 254) +
                       Padded("3 SCENE c FX_SHOW", 92);
    // Guards the test's own arithmetic: the padding has to put each event's start exactly at the
    // start of a read.
    ASSERT_EQ(line.size(), 600u);
    TempDir dir("script");
    dir.Write("s.txt", line + "\n");
    EventScript script;
    script.Load(dir.File("s.txt").c_str());
    // Stops here on a wrong count, because the checks below index the first three events.
    ASSERT_EQ(script.count, 3u);
    const char* names[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(script.events[i].fieldsSet, kAll);
        EXPECT_FLOAT_EQ(script.events[i].time, float(i + 1));
        EXPECT_STREQ(script.events[i].targetName, names[i]);
    }
    EXPECT_EQ(script.events[0].fxCode, FX_SHOW);
    EXPECT_EQ(script.events[1].fxCode, FX_HIDE);
    // Just the 7 counts as a parameter: neither the padding after it nor the "3" that opens the
    // next piece is taken for one.
    EXPECT_EQ(script.events[1].paramsSet, 1u);
    EXPECT_FLOAT_EQ(script.events[1].params[0], 7);
}

// A missing file is no error for the caller: the script is simply empty, and Next returns false at
// once without filling the event.
TEST(EventScript, MissingFileLeavesItEmpty)
{
    TempDir dir("script");
    EventScript script;
    script.Load(dir.File("nothing.txt").c_str());
    EXPECT_EQ(script.count, 0u);
    ScriptEvent e;
    EXPECT_FALSE(script.Next(&e));
    EXPECT_TRUE(e.Empty());
}

// A carriage return left on the last token would turn FX_SHOW into an unknown word, so the FX
// keyword at the end of a line is where a difference would show.
TEST(EventScript, CrLfLinesReadLikeLfLines)
{
    TempDir dir("script");
    dir.Write("crlf.txt", "1 SCENE intro FX_SHOW\r\n0.5 DEMO d FX_BLUR 1\r\n2 DEMO d FX_STOP\r\n");
    dir.Write("lf.txt", "1 SCENE intro FX_SHOW\n0.5 DEMO d FX_BLUR 1\n2 DEMO d FX_STOP\n");
    EventScript crlf, lf;
    crlf.Load(dir.File("crlf.txt").c_str());
    lf.Load(dir.File("lf.txt").c_str());
    ASSERT_EQ(crlf.count, 3u);
    ASSERT_EQ(lf.count, 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        // Comparing with kAll first rules out both files being misread in the same way.
        EXPECT_EQ(crlf.events[i].fieldsSet, kAll);
        EXPECT_EQ(crlf.events[i].fieldsSet, lf.events[i].fieldsSet);
        EXPECT_EQ(crlf.events[i].time, lf.events[i].time);
        EXPECT_STREQ(crlf.events[i].targetName, lf.events[i].targetName);
        EXPECT_EQ(crlf.events[i].fxCode, lf.events[i].fxCode);
        EXPECT_EQ(crlf.events[i].paramsSet, lf.events[i].paramsSet);
    }
    EXPECT_EQ(crlf.events[2].fxCode, FX_STOP);
}

// 600 events exceed the starting capacity of 500, so Load has to grow the array without losing
// what it already holds. The times are written from 599 down to 0, so Sort has to reverse the
// whole file.
TEST(EventScript, MoreThan500EventsAreAllKeptAndSorted)
{
    std::string text;
    for (int i = 599; i >= 0; --i)
        text += std::to_string(i) + " SCENE s" + std::to_string(i) + " FX_SHOW\n";
    TempDir dir("script");
    dir.Write("s.txt", text);
    EventScript script;
    script.Load(dir.File("s.txt").c_str());
    ASSERT_EQ(script.count, 600u);
    EXPECT_GE(script.capacity, 600u);
    script.Sort();
    ScriptEvent e;
    for (int i = 0; i < 600; ++i) {
        ASSERT_TRUE(script.Next(&e));
        // Whole numbers this small are exact in a float, so plain equality is enough.
        EXPECT_EQ(e.time, float(i));
        EXPECT_EQ(std::string(e.targetName), "s" + std::to_string(i));
    }
    EXPECT_FALSE(script.Next(&e));
}

// Sort must be stable: events due at the same time fire in the order they were written. By time
// the lines fall into b, d, h at -1, then f at -0.5, then a, c, g at 0, which gives "bdhfacg".
TEST(EventScript, SortKeepsFileOrderForEqualTimesAndDropsUntimedLines)
{
    TempDir dir("script");
    dir.Write("s.txt",
              "0 SCENE a FX_SHOW\n"
              "-1 SCENE b FX_SHOW\n"
              "0 SCENE c FX_SHOW\n"
              "-1 SCENE d FX_SHOW\n"
              "xyz SCENE e FX_SHOW\n"  // no time: fires nothing, not kept
              "-0.5 SCENE f FX_SHOW\n"
              "0 SCENE g FX_SHOW\n"
              "-1 SCENE h FX_SHOW\n");
    EventScript script;
    script.Load(dir.File("s.txt").c_str());
    script.Sort();
    std::string order;
    ScriptEvent e;
    while (script.Next(&e))
        order += e.targetName;
    EXPECT_EQ(order, "bdhfacg");
}

// Once the events run out, Next returns false, does not move the cursor and does not touch the
// destination. The caller still sees the last event, so it has to go by the return value.
TEST(EventScript, NextHandsOutInOrderThenLeavesTheDestinationAlone)
{
    TempDir dir("script");
    dir.Write("s.txt", "2 DEMO d FX_STOP\n1 DEMO d FX_BLUR 1\n");
    EventScript script;
    script.Load(dir.File("s.txt").c_str());
    script.Sort();
    ScriptEvent e;
    ASSERT_TRUE(script.Next(&e));
    EXPECT_EQ(e.fxCode, FX_BLUR);
    ASSERT_TRUE(script.Next(&e));
    EXPECT_EQ(e.fxCode, FX_STOP);
    EXPECT_EQ(script.cursor, 2u);
    EXPECT_FALSE(script.Next(&e));
    EXPECT_EQ(e.fxCode, FX_STOP);
    EXPECT_EQ(script.cursor, 2u);
}

// The text has CRLF line ends and an unterminated last line, so reading and rewriting it would
// change its bytes. With recordedCount at 0 the save must not alter the file.
TEST(EventScript, SaveWithNothingRecordedLeavesTheFileAsItWas)
{
    TempDir dir("script");
    const std::string text = "1 SCENE a FX_SHOW\r\n2 DEMO d FX_STOP";  // CRLF, unterminated last line
    dir.Write("s.txt", text);
    EventScript script;
    script.Load(dir.File("s.txt").c_str());
    script.Sort();
    script.SaveRecordedTimes(dir.File("s.txt").c_str());
    EXPECT_EQ(ReadFileBytes(dir.File("s.txt")), text);

    // A script that could not be read is not created at shutdown.
    EventScript missing;
    missing.Load(dir.File("none.txt").c_str());
    missing.SaveRecordedTimes(dir.File("none.txt").c_str());
    EXPECT_FALSE(std::filesystem::exists(dir.File("none.txt")));
}

TEST(EventScript, SaveAppendsTheRecordedTimes)
{
    TempDir dir("script");
    const std::string text = "1 SCENE a FX_SHOW\n2 SCENE b FX_SHOW\n3.25 DEMO d FX_STOP\nlast";
    dir.Write("s.txt", text);
    EventScript script;
    script.Load(dir.File("s.txt").c_str());
    ASSERT_EQ(script.count, 3u);
    // Set by hand in place of a recording. Recorded events are the last ones of the array, so 2
    // picks the times 2 and 3.25. The unterminated "last" never became an event, though it stays
    // in the file.
    script.recordedCount = 2;  // the last two events
    script.SaveRecordedTimes(dir.File("s.txt").c_str());
    // The unterminated last line keeps its own line.
    EXPECT_EQ(ReadFileBytes(dir.File("s.txt")), text + "\n2.000000\n3.250000\n");
}

// Loads the first script through a configuration line and the second by a direct call, so that
// both routes are covered.
TEST(EventScript, DemoLoadScriptReplacesTheScriptAndItsCurrentEvent)
{
    TempDir dir("script");
    dir.Write("one.txt", "5 DEMO d FX_STOP\n1 DEMO d FX_BLUR 1\n");
    dir.Write("empty.txt", "");
    Demo demo;
    std::string one = dir.File("one.txt");
    std::string line = "LOAD SCRIPT " + one + "\n";
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    ExecuteConfigLine(demo, buf.data());
    ASSERT_NE(demo.eventScript, nullptr);
    EXPECT_EQ(std::string(demo.scriptPath), one);
    EXPECT_EQ(demo.eventScript->count, 2u);
    EXPECT_EQ(demo.currentEvent.fxCode, FX_BLUR);  // sorted: the earliest is current
    // One event has already been handed out as the current one, so the cursor stands at the
    // second.
    EXPECT_EQ(demo.eventScript->cursor, 1u);

    demo.LoadScript(dir.File("empty.txt").c_str());
    // Next leaves its destination alone when nothing is left, so the empty current event checked
    // below shows that LoadScript cleared the one from the first script.
    demo.eventScript->Next(&demo.currentEvent);
    EXPECT_EQ(demo.eventScript->count, 0u);
    EXPECT_TRUE(demo.currentEvent.Empty());
    EXPECT_EQ(std::string(demo.scriptPath), dir.File("empty.txt"));
    // The test frees the last script itself and clears the pointer, so that demo is not left with
    // a dangling address.
    delete demo.eventScript;
    demo.eventScript = nullptr;
}

}  // namespace
