/*
 * Checks the text that _quillog writes, by logging while a LogCapture is in scope and comparing
 * cap.text() with the exact bytes expected. The first tests take the single-value overloads and
 * the line helper. The repeat test runs on a hand-set clock, so intervals pass without waiting,
 * and the last test sends oversized messages. Log state outlives a single call, so the repeat
 * cases reset it between runs and every long message is closed by a line end.
 */
#include "quillog.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Quillog, WritesEachOverloadAsTheRuntimeExpects)
{
    LogCapture cap;
    _quillog::log(true);
    _quillog::log(false);
    // Unsigned and signed char come out as characters, so 65 gives "A" and 66 gives "B", while
    // bool gives 1 or 0.
    _quillog::log((unsigned char)65);
    _quillog::log((signed char)66);
    _quillog::log('C');
    _quillog::log(std::string(" s "));
    // A string literal converts to bool in preference to std::string, so without a const char *
    // overload this would print 1.
    _quillog::log("t ");
    _quillog::log((const unsigned char *)"u ");
    _quillog::log((short)-3);
    _quillog::log(' ');
    // Above the largest signed 32-bit value, so a pass through int would show up as a negative
    // number.
    _quillog::log(4000000000u);
    _quillog::log(' ');
    _quillog::log(-9000000000LL);
    _quillog::log(' ');
    // Floating values carry six significant digits, hence 0.333333, and 1e20 switches to exponent
    // form.
    _quillog::log(1.0 / 3.0);
    _quillog::log(' ');
    _quillog::log(2.5f);
    _quillog::log(' ');
    _quillog::log(1e20);
    _quillog::log('\n');
    EXPECT_EQ(cap.text(), "10ABC s t u -3 4000000000 -9000000000 0.333333 2.5 1e+20\n");
}

TEST(Quillog, LineHelperEndsTheLine)
{
    LogCapture cap;
    quillog_line("Setting frame: ", 0);
    EXPECT_EQ(cap.text(), "Setting frame: 0\n");
}

namespace
{

double fake_now = 0.0;
double fake_clock()
{
    return fake_now;
}

// Puts the fake clock in place for one scope; the destructor takes it out and drops the repeat
// counts, so no case inherits another's.
struct RepeatClock {
    RepeatClock()
    {
        fake_now = 100.0;
        _quillog::set_repeat_clock(fake_clock);
    }
    ~RepeatClock()
    {
        _quillog::set_repeat_clock(nullptr);
        _quillog::reset_repeats();
    }
};

} // namespace

TEST(Quillog, RepeatedLinesOfAKindGiveTenLinesAnIntervalAndACount)
{
    struct Step {
        // Seconds after the clock's start at 100; the same number is printed in the line.
        double at;
        const char *kind;
        int times;
    };
    struct Case {
        const char *what;
        std::vector<Step> steps;
        // False where a later line must bring out the count by itself, without a flush.
        bool flush;
        std::string expected;
    };
    // Ten lines of a kind are written in an interval, the rest counted.
    const std::string ten_a = [] {
        std::string t;
        for (int i = 0; i < 10; i++)
            t += "a 0\n";
        return t;
    }();
    // In the third case 11 lines at 0 leave one unwritten and two more at 0.5 make three; the line
    // at 1.0 opens a new interval, so the count of 3 precedes "a 1".
    const Case cases[] = {
        {"one line of a kind", {{0.0, "a", 1}}, true, "a 0\n"},
        {"a thousand in one interval: ten lines, the count at the flush",
         {{0.0, "a", 1000}},
         true,
         ten_a + "(990 more lines of \"a\" in 1 s not written)\n"},
        {"the count comes before the next line of the kind after the interval",
         {{0.0, "a", 11}, {0.5, "a", 2}, {1.0, "a", 1}},
         false,
         ten_a + "(3 more lines of \"a\" in 1 s not written)\na 1\n"},
        {"another kind's line writes a count that is due",
         {{0.0, "a", 12}, {1.5, "b", 1}},
         false,
         ten_a + "(2 more lines of \"a\" in 1 s not written)\nb 1.5\n"},
        {"kinds are apart", {{0.0, "a", 10}, {0.1, "b", 1}, {0.2, "a", 1}}, true,
         ten_a + "b 0.1\n(1 more line of \"a\" in 1 s not written)\n"},
        {"a few lines in an interval are all written", {{0.0, "a", 2}, {0.5, "a", 1}}, true,
         "a 0\na 0\na 0.5\n"},
        {"lines an interval apart are all written", {{0.0, "a", 1}, {1.0, "a", 1}, {2.0, "a", 1}},
         true, "a 0\na 1\na 2\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the capture, so it is destroyed after it.
        RepeatClock clock;
        LogCapture cap;
        for (const Step &s : c.steps) {
            fake_now = 100.0 + s.at;
            for (int i = 0; i < s.times; i++)
                quillog_repeat(s.kind, s.kind, " ", s.at);
        }
        if (c.flush)
            _quillog::flush();
        EXPECT_EQ(cap.text(), c.expected);
    }
}

// Long messages are cut at MESSAGE_BYTES, at a whole character, with the
// mark, whichever items they are written in; the next message is whole.
TEST(Quillog, LongMessagesAreCutAtAWholeCharacterWithAMark)
{
    // The mark comes on top of the 4000 bytes kept and is not counted in them.
    const std::string mark = "... (cut)";
    const std::string a3999(3999, 'a');
    struct Case {
        const char *name;
        std::vector<std::string> items;  // one message, its line end added
        std::string logged;              // without the line end
    } cases[] = {
        {"exactly the bound", {std::string(4000, 'x')}, std::string(4000, 'x')},
        {"one past the bound", {std::string(4001, 'x')}, std::string(4000, 'x') + mark},
        {"a megabyte", {std::string(1 << 20, 'x')}, std::string(4000, 'x') + mark},
        // A two-byte character whose first byte is the 4,000th: left out whole.
        {"a character across the bound", {a3999 + "\xc3\xa9" + "zz"}, a3999 + mark},
        {"a four-byte character across the bound",
         {std::string(3998, 'a') + "\xf0\x9f\x98\x80"}, std::string(3998, 'a') + mark},
        // The prefix the game writes counts with the script's text after it.
        {"a prefix, then the long text", {"Lua error: ", std::string(5000, 'e'), " tail"},
         "Lua error: " + std::string(4000 - 11, 'e') + mark},
        // Line ends inside a message do not start a new one.
        {"many short lines in one item", {[] {
             std::string s;
             for (int i = 0; i < 2000; i++)
                 s += "ab\n";
             return s + "end";
         }()},
         [] {
             std::string s;
             // 1333 lines of three bytes make 3999, so just one more "a" fits before the cut.
             for (int i = 0; i < 1333; i++)
                 s += "ab\n";
             return s + "a" + "... (cut)";
         }()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture cap;
        // Separate calls add up to one message: "Lua error: " uses 11 bytes, leaving 3989 for the
        // e's and none for " tail".
        for (const std::string &item : c.items)
            _quillog::log(item);
        _quillog::log('\n');
        // Shows that the line end cleared the byte count, even after a cut.
        quillog_line("next ", 1);
        EXPECT_EQ(cap.text(), c.logged + "\nnext 1\n");
    }
    // A message written as one item with its line end keeps the line end.
    LogCapture cap;
    _quillog::log(std::string(5000, 'y') + "\n");
    quillog_line("next");
    EXPECT_EQ(cap.text(), std::string(4000, 'y') + mark + "\nnext\n");
}
