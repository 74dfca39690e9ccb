// The input functions called from a script: held keys by name, key names by
// code, the mouse in frame pixels and its buttons in the scripts' numbering,
// and the three ways of writing a gamepad input (id, raw name, profile
// name). The tables are worked out by hand from the platform's name rules.
#include "game/loopharness.h"

#include "run.h"

#include <string>

namespace
{

// The pointer position and the sets of held keys and buttons belong to GameManager, not to the
// fixture, so whatever a test writes there would still be in place for the next one. The position
// is saved and put back; the two sets are simply emptied.
class InputCalls : public LoopFrame
{
protected:
    LogCapture log;
    // Read while the fixture is being constructed, before a test body can move the pointer.
    int saved_mouse_x = GameManager::mouse_x, saved_mouse_y = GameManager::mouse_y;

    // The test framework calls this even after a failed assertion, so a broken test does not leave
    // keys held for its neighbours. The base teardown comes last, after this class has undone its
    // own changes.
    void TearDown() override
    {
        GameManager::keyboard.clear();
        GameManager::mouse.clear();
        GameManager::mouse_x = saved_mouse_x;
        GameManager::mouse_y = saved_mouse_y;
        LoopFrame::TearDown();
    }
    // The text gives the number of results, then each one's type and value: "2:boolean true
    // boolean false" is two results and "1:boolean false" is one. Comparing it checks count, types
    // and values at once.
    std::string returns(const std::string &call) { return scripts.describe(call); }
};

// The two answers differ in length: a held key gives true and a second result false, any other
// name gives a single false.
TEST_F(InputCalls, AHeldKeyReadsTrueThenFalseAndAnyOtherNameOnlyFalse)
{
    GameManager::keyboard.add(32); // Space
    GameManager::keyboard.add(13); // Return
    // Both keys go through an update before Return is removed, so Return stands for a key that was
    // down and has just been let go, not for one never pressed.
    GameManager::keyboard.update();
    GameManager::keyboard.remove(13); // released this tick: not held
    struct Case {
        const char *name, *want;
    } cases[] = {
        {"'Space'", "2:boolean true boolean false"},
        {"'Return'", "1:boolean false"},
        {"'space'", "1:boolean false"}, // names compare whole and exactly
        {"'Tab'", "1:boolean false"},
        {"''", "1:boolean false"},
        {"'NoSuchKey'", "1:boolean false"},
        {"32", "1:boolean false"}, // the text "32" names no key
    };
    // The name is pasted into the script source as it stands, which is why the rows carry their
    // own quotes and the last one passes a bare number.
    for (const Case &c : cases)
        EXPECT_EQ(returns(std::string("KS_keydown(") + c.name + ")"), c.want) << c.name;
    // Nothing is held in a group state of its own: the title screen too.
    set_groups(false, false, true);
    // Space is still held from the start of the test; only the groups have changed.
    EXPECT_EQ(returns("KS_keydown('Space')"), "2:boolean true boolean false");
}

// A code without a name of its own still gives text, "K " and the number, and that holds for a
// negative code too. No row expects an error or an empty answer.
TEST_F(InputCalls, AKeyCodeGivesItsName)
{
    // The codes are script source: 13 is a number and '13' a string, and both must give Return
    // because a numeric string is accepted as a number.
    struct Case {
        const char *code, *want;
    } cases[] = {
        {"32", "1:string Space"},
        {"32.9", "1:string Space"}, // truncated
        {"13", "1:string Return"},
        {"'13'", "1:string Return"},
        {"12345", "1:string K 12345"},
        {"-1", "1:string K -1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(returns(std::string("KS_keyid(") + c.code + ")"), c.want) << c.code;
}

TEST_F(InputCalls, TheMouseIsInFramePixels)
{
    GameManager::mouse_x = 100;
    GameManager::mouse_y = 40;
    // The offset is added to the pointer: 100 + 25 = 125 and 40 - 10 = 30. With offsets of
    // opposite sign, subtracting them (75 and 50) or swapping the axes would show.
    frame.off_x = 25;
    frame.off_y = -10;
    EXPECT_EQ(returns("KS_mouse()"), "2:integer 125 integer 30");
}

// Platform button 3 must answer to script number 2 and stay false for 3, so a missing swap fails
// in both directions. Fractions are not cut down to a button: with the left button held, 1.5 would
// give true if it were truncated to 1.
TEST_F(InputCalls, MouseButtonsTwoAndThreeAreSwappedForTheScripts)
{
    // Platform buttons 1 left, 2 middle, 3 right; scripts 1 left, 2 right,
    // 3 middle.
    struct Case {
        // A platform number, where 0 stands for no button held; the argument beside it is in the
        // scripts' numbering.
        int held;
        const char *arg, *want;
    } cases[] = {
        {1, "1", "2:boolean true boolean false"},
        {1, "2", "1:boolean false"},
        {3, "2", "2:boolean true boolean false"},
        {3, "3", "1:boolean false"},
        {2, "3", "2:boolean true boolean false"},
        {2, "2", "1:boolean false"},
        {2, "2.5", "1:boolean false"},
        {1, "1.5", "1:boolean false"},
        {1, "0", "1:boolean false"},
        {1, "4", "1:boolean false"},
        {0, "1", "1:boolean false"},
    };
    for (const Case &c : cases) {
        // Without this, the button of the previous row would still count as held.
        GameManager::mouse.clear();
        if (c.held != 0)
            GameManager::mouse.add(c.held);
        EXPECT_EQ(returns(std::string("KS_mousedown(") + c.arg + ")"), c.want)
            << "holding " << c.held << ", asking " << c.arg;
    }
}

// Every gamepad input: its id, its raw name, the id that raw name reads
// back as, its profile name and the id that profile name reads back as.
// Only the even axis halves have profile names; the reverse tables know
// neither "b10" nor "guide", "lefty" nor "righty".
const struct Input {
    // Plain buttons use their own number. Axis halves start at 128 with two ids per axis, plus
    // before minus, so "a3-" is 128 + 2 * 3 + 1 = 135. Hat directions start at 144 and go by the
    // position of the bit: "h0.4" is bit 2, hence 146.
    int id;
    const char *raw;
    // Equal to the id except for 10, which is written as "b10" but reads back as -1.
    int raw_back;
    // Empty for an id without a profile name; the round trip then skips the reverse lookup.
    const char *profile;
    // Also -1 for three names that are given out but not read back: ids 10, 130 and 134.
    int profile_back;
} inputs[] = {
    {0, "b0", 0, "a", 0},
    {1, "b1", 1, "b", 1},
    {2, "b2", 2, "x", 2},
    {3, "b3", 3, "y", 3},
    {4, "b4", 4, "leftstick", 4},
    {5, "b5", 5, "rightstick", 5},
    {6, "b6", 6, "leftshoulder", 6},
    {7, "b7", 7, "rightshoulder", 7},
    {8, "b8", 8, "start", 8},
    {9, "b9", 9, "back", 9},
    {10, "b10", -1, "guide", -1},
    {128, "a0+", 128, "leftx", 128},
    {129, "a0-", 129, "", -1},
    {130, "a1+", 130, "lefty", -1},
    {131, "a1-", 131, "", -1},
    {132, "a2+", 132, "rightx", 132},
    {133, "a2-", 133, "", -1},
    {134, "a3+", 134, "righty", -1},
    {135, "a3-", 135, "", -1},
    {136, "a4+", 136, "lefttrigger", 136},
    {137, "a4-", 137, "", -1},
    {138, "a5+", 138, "righttrigger", 138},
    {139, "a5-", 139, "", -1},
    {144, "h0.1", 144, "dpup", 144},
    {145, "h0.2", 145, "dpright", 145},
    {146, "h0.4", 146, "dpdown", 146},
    {147, "h0.8", 147, "dpleft", 147},
};

// Makes a script string literal. Nothing is escaped, so the text must not contain a quote or a
// backslash; the names in the table have neither.
std::string quoted(const std::string &text)
{
    return "'" + text + "'";
}

TEST_F(InputCalls, GamepadInputsRoundTripThroughTheirRawAndProfileNames)
{
    for (const Input &in : inputs) {
        // Most checks below carry no message, so the id in the trace is what tells which row
        // failed.
        SCOPED_TRACE(in.id);
        const std::string id = std::to_string(in.id);
        EXPECT_EQ(returns("KS_gpad_raw_to_string(" + id + ")"), std::string("1:string ") + in.raw);
        EXPECT_EQ(returns("KS_gamepadbuttonid(" + quoted(in.raw) + ")"),
                  "1:integer " + std::to_string(in.raw_back));
        EXPECT_EQ(returns("KS_gpad_string_to_raw(" + quoted(in.raw) + ")"),
                  "1:integer " + std::to_string(in.raw_back));
        const std::string profile = std::string("1:string ") + in.profile;
        EXPECT_EQ(returns("KS_gpad_profile_raw_to_string(" + id + ")"), profile);
        EXPECT_EQ(returns("KS_gamepadprofilename(" + id + ")"), profile);
        // The raw name is first turned into an id, so one that does not read back has no profile
        // name here: "b10" gives an empty string although id 10 itself gives "guide".
        EXPECT_EQ(returns("KS_gamepadprofilename_string(" + quoted(in.raw) + ")"),
                  in.raw_back == -1 ? "1:string " : profile);
        if (*in.profile != '\0') {
            EXPECT_EQ(returns("KS_gpad_profile_string_to_raw(" + quoted(in.profile) + ")"),
                      "1:integer " + std::to_string(in.profile_back));
        }
    }
}

// "None" is -1 where an id is asked for and an empty string where a name is. Letter case counts,
// as 'B3' and 'A' show. Numbers are truncated and held within the int range: 10.7 is looked up as
// 10, 1e300 as 2147483647.
TEST_F(InputCalls, NamesAndIdsOutsideTheTablesGiveNoneAndSayWhyUnlessExpected)
{
    struct Case {
        // A null entry means that no "not found" line may appear; other log text would not fail
        // the row.
        const char *call, *want, *logged;
    } cases[] = {
        {"KS_gamepadbuttonid('')", "1:integer -1", nullptr},
        {"KS_gamepadbuttonid('1+')", "1:integer -1", nullptr},
        {"KS_gamepadbuttonid('-1-')", "1:integer -1", nullptr},
        {"KS_gamepadbuttonid('7-')", "1:integer -1", nullptr},
        {"KS_gamepadbuttonid('B3')", "1:integer -1", "JoyToKey::name_to_id not found: B3"},
        {"KS_gamepadbuttonid('a6+')", "1:integer -1", "JoyToKey::name_to_id not found: a6+"},
        {"KS_gamepadbuttonid('h0.3')", "1:integer -1", "JoyToKey::name_to_id not found: h0.3"},
        {"KS_gpad_profile_string_to_raw('')", "1:integer -1", nullptr},
        {"KS_gpad_profile_string_to_raw('lefty')", "1:integer -1",
         "JoyToKey::name2_to_id not found: lefty"},
        {"KS_gpad_profile_string_to_raw('A')", "1:integer -1",
         "JoyToKey::name2_to_id not found: A"},
        {"KS_gpad_profile_raw_to_string(129)", "1:string ",
         "JoyToKey::get_mapping not found: 129"},
        {"KS_gpad_profile_raw_to_string(-1)", "1:string ", "JoyToKey::get_mapping not found: -1"},
        {"KS_gpad_profile_raw_to_string(148)", "1:string ",
         "JoyToKey::get_mapping not found: 148"},
        {"KS_gpad_profile_raw_to_string(1e300)", "1:string ",
         "JoyToKey::get_mapping not found: 2147483647"},
        {"KS_gpad_profile_raw_to_string(10.7)", "1:string guide", nullptr},
        {"KS_gamepadprofilename_string('zz')", "1:string ",
         "JoyToKey::get_mapping not found: -1"},
    };
    for (const Case &c : cases) {
        // Messages must not carry over: the rows for -1 and 'zz' expect the same text, so the
        // second could pass on the first one's line.
        log.clear();
        EXPECT_EQ(returns(c.call), c.want) << c.call;
        if (c.logged != nullptr)
            EXPECT_TRUE(log.contains(c.logged)) << c.call << ": " << log.text();
        else
            EXPECT_FALSE(log.contains("not found")) << c.call << ": " << log.text();
    }
}

// The message names the argument's position, the function, the kind wanted and the kind received.
// A missing argument ("no value") is told apart from an explicit nil, and a surplus argument is
// ignored.
TEST_F(InputCalls, ArgumentsOfTheWrongKindRaiseTheCallFramesErrors)
{
    struct Case {
        // An empty args text calls the function with no arguments, and "no error" is the text
        // expected when the call succeeds.
        const char *function, *args, *error;
    } cases[] = {
        {"KS_keydown", "", "bad argument #1 to 'KS_keydown' (string expected, got no value)"},
        {"KS_keydown", "{}", "bad argument #1 to 'KS_keydown' (string expected, got table)"},
        {"KS_keyid", "'Space'", "bad argument #1 to 'KS_keyid' (number expected, got string)"},
        {"KS_mousedown", "nil", "bad argument #1 to 'KS_mousedown' (number expected, got nil)"},
        {"KS_gpad_raw_to_string", "true",
         "bad argument #1 to 'KS_gpad_raw_to_string' (number expected, got boolean)"},
        {"KS_gamepadbuttonid", "", "bad argument #1 to 'KS_gamepadbuttonid' (string expected, "
                                   "got no value)"},
        {"KS_mouse", "'extra'", "no error"},
        {"KS_keydown", "true", "no error"}, // true reads as the text "1"
    };
    for (const Case &c : cases)
        EXPECT_EQ(scripts.error_of(c.function, c.args), c.error)
            << c.function << "(" << c.args << ")";
    // Read once after the loop, so it covers every row: none of these errors may also raise a
    // dialog.
    EXPECT_EQ(scripts.dialog_count(), 0);
}

} // namespace
