/*
 * Checks the conversions between key names, key codes and virtual-key numbers in both directions.
 * One table of expected names, built by expected_names, drives the name test, the search for texts
 * that wrongly find a code, and the round trip through virtual keys. Neither pair of conversions
 * is one to one: several names or numbers may lead to one code, and the code gives back just one
 * of them. Input without a match has a fixed answer too, a number in text form or -1.
 */
#include "keyconv.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

namespace
{

// SDL sets this bit in the codes of keys that have no character and adds the scancode to it: F1 is
// SC + 0x3A = 1073741882.
const int SC = 0x40000000;

struct Named {
    std::string name;
    int code;
    std::string canonical; // what the code gives back
};

// The key names, written out by group as the game knows them.
std::vector<Named> expected_names()
{
    std::vector<Named> v;
    // An empty third argument means that the name is its own canonical form; only aliases pass
    // another one.
    auto add = [&v](const std::string &name, int code,
                    const std::string &canonical = "") {
        v.push_back({name, code, canonical.empty() ? name : canonical});
    };
    add("Mouse Left", 1);
    add("Mouse Middle", 2);
    add("Mouse Right", 3);
    add("Mouse X1", 4);
    add("Mouse X2", 5);
    add("Backspace", 8);
    add("Tab", 9);
    add("Return", 13);
    add("Escape", 27);
    add("Space", 32);
    add("Delete", 127);
    for (int i = 0; i < 10; ++i)
        add(std::string(1, char('0' + i)), 48 + i);
    // Letters are named in upper case but carry the code of the lower-case character: "A" is 97.
    for (int i = 0; i < 26; ++i)
        add(std::string(1, char('A' + i)), 97 + i);
    add(";", 59);
    add("=", 61);
    add(",", 44);
    add("-", 45);
    add(".", 46);
    add("/", 47);
    add("[", 91);
    add("]", 93);
    add("\\", 92);
    add("#", 39);
    // Two names share code 96, and the code gives back the backquote. The apostrophe's own
    // character code, 39, belongs to "#" in this table.
    add("'", 96, "`");
    add("`", 96);
    add("Capslock", SC + 0x39);
    for (int i = 0; i < 12; ++i)
        add("F" + std::to_string(i + 1), SC + 0x3A + i);
    add("Scrollock", SC + 0x47);
    add("Break", SC + 0x48);
    add("Insert", SC + 0x49);
    add("Home", SC + 0x4A);
    add("Page up", SC + 0x4B);
    add("End", SC + 0x4D);
    add("Page down", SC + 0x4E);
    add("Right", SC + 0x4F);
    add("Left", SC + 0x50);
    add("Down", SC + 0x51);
    add("Up", SC + 0x52);
    add("Numlock", SC + 0x53);
    add("/ numeric", SC + 0x54);
    add("* numeric", SC + 0x55);
    add("- numeric", SC + 0x56);
    add("+ numeric", SC + 0x57);
    // The keypad digits run from 1 (SC + 0x59) to 9 (SC + 0x61) with 0 after them at SC + 0x62, so
    // zero can't be part of the loop.
    for (int i = 1; i <= 9; ++i)
        add(std::to_string(i) + " numeric", SC + 0x58 + i);
    add("0 numeric", SC + 0x62);
    add(". numeric", SC + 0xDC);
    // F13 to F24 are a second run, SC + 0x68 to SC + 0x73, which does not follow on from F12 at SC
    // + 0x45.
    for (int i = 0; i < 12; ++i)
        add("F" + std::to_string(i + 13), SC + 0x68 + i);
    add("Menu", SC + 0x76);
    add("Clear", SC + 0x9C);
    add("Control Left", SC + 0xE0);
    // The short modifier names are aliases of the left-hand keys, so going from name to code and
    // back turns "Control" into "Control Left".
    add("Control", SC + 0xE0, "Control Left");
    add("Shift Left", SC + 0xE1);
    add("Shift", SC + 0xE1, "Shift Left");
    add("Alt Left", SC + 0xE2);
    add("Alt", SC + 0xE2, "Alt Left");
    add("Left Window", SC + 0xE3);
    add("Control Right", SC + 0xE4);
    add("Shift Right", SC + 0xE5);
    add("Alt Right", SC + 0xE6);
    add("Right Window", SC + 0xE7);
    return v;
}

} // namespace

TEST(KeyNames, EveryNameGivesItsCodeAndBackTheCanonicalName)
{
    std::vector<Named> names = expected_names();
    std::set<std::string> distinct;
    for (const Named &n : names) {
        distinct.insert(n.name);
        EXPECT_EQ(translate_string_to_key(n.name), n.code) << '"' << n.name << '"';
        EXPECT_EQ(translate_key_to_string(n.code), n.canonical) << '"' << n.name << '"';
    }
    // Counts distinct names, so a name entered twice by mistake can't make up for a missing one.
    // Change the number whenever a name is added to the list or taken out.
    EXPECT_EQ(distinct.size(), 124u) << "the expectations cover the whole key table";
}

TEST(KeyNames, CodeSideDifferences)
{
    EXPECT_EQ(translate_key_to_string(96), "`");
    EXPECT_EQ(translate_key_to_string(39), "#");
    EXPECT_EQ(translate_key_to_string(SC + 0xE1), "Shift Left");
    // Return has two codes but its name leads only to 13. The keypad code would fail the way back
    // from name to code, which is why it is absent from expected_names.
    EXPECT_EQ(translate_key_to_string(SC + 0x58), "Return"); // keypad Enter
    EXPECT_EQ(translate_string_to_key("Return"), 13);
}

// The number is written in signed decimal after "K ", right down to INT_MIN. Such a text is for
// display: translate_string_to_key does not read "K 32" back.
TEST(KeyNames, CodesWithoutANameGiveTheirNumber)
{
    const struct {
        int code;
        const char *text;
    } cases[] = {
        {0, "K 0"},
        {-5, "K -5"},
        {6, "K 6"},
        {128, "K 128"},
        {255, "K 255"},
        {SC + 0x46, "K 1073741894"}, // print screen
        {SC + 0x100, "K 1073742080"},
        {INT_MIN, "K -2147483648"},
        {INT_MAX, "K 2147483647"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(translate_key_to_string(c.code), c.text);
}

TEST(KeyNames, TextsThatAreNoKeyNameGiveMinusOne)
{
    const std::string cases[] = {
        "",
        "space", // case matters
        "SPACE",
        "Spxce",    // same length, first, second and last byte as "Space"
        "Mouse Y1", // likewise as "Mouse X1"
        "Contrxl Left",
        "Shift Left ",
        " Shift",
        "Page Up",
        "PageUp",
        "Esc",
        "K 32",
        "a",
        std::string("A\0", 2),
        std::string(300, 'F'),
        std::string(257, 'A'), // length wraps to 1 in the hash word
    };
    for (const std::string &c : cases)
        EXPECT_EQ(translate_string_to_key(c), -1) << '"' << c << '"';

    // No short text outside the table finds a code.
    std::set<std::string> known;
    for (const Named &n : expected_names())
        known.insert(n.name);
    // Counts the hits over all 256 + 65,536 texts of one or two bytes, zero bytes included, so
    // that a broken lookup gives one failure and not thousands.
    int found = 0;
    for (int a = 0; a < 256; ++a) {
        std::string one(1, char(a));
        if (!known.count(one) && translate_string_to_key(one) != -1)
            ++found;
        for (int b = 0; b < 256; ++b) {
            // The braces make a string of these two characters. With parentheses the first value
            // would be taken as a length.
            std::string two{char(a), char(b)};
            if (!known.count(two) && translate_string_to_key(two) != -1)
                ++found;
        }
    }
    EXPECT_EQ(found, 0);
}

// ---- virtual keys -------------------------------------------------------------

TEST(VirtualKeys, MapBothWays)
{
    const struct {
        int vk;
        int code;
    } cases[] = {
        {0x01, 1},         {0x02, 3},         {0x04, 2},         {0x08, 8},
        {0x0D, 13},        {0x1B, 27},        {0x20, 32},        {0x2E, 127},
        {0x30, '0'},       {0x41, 'a'},       {0x5A, 'z'},       {0x10, SC + 0xE1},
        {0x11, SC + 0xE0}, {0x12, SC + 0xE2}, {0xA1, SC + 0xE5}, {0xA3, SC + 0xE4},
        {0xA5, SC + 0xE6}, {0x25, SC + 0x50}, {0x70, SC + 0x3A}, {0x87, SC + 0x73},
        {0x60, SC + 0x62}, {0x6E, SC + 0xDC}, {0xC0, 96},        {0xDE, 39},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(translate_vk_to_key(c.vk), c.code) << "vk " << c.vk;
        EXPECT_EQ(translate_key_to_vk(c.code), c.vk) << "code " << c.code;
    }
    // The left-hand numbers lead to the same keys as the generic ones.
    EXPECT_EQ(translate_vk_to_key(0xA0), SC + 0xE1);
    // The left-hand numbers are kept out of the table above because they work one way only: the
    // code of left Control gives back 0x11, not 0xA2.
    EXPECT_EQ(translate_vk_to_key(0xA2), SC + 0xE0);
}

// Two different failures: zero and negative numbers give 0, while a positive number without a key
// gives -1. With bit 0x100 set, the rest is the key code itself: 0x171 gives 0x71, which is 'q'.
TEST(VirtualKeys, EdgesOfTheTable)
{
    EXPECT_EQ(translate_vk_to_key(0), 0);
    EXPECT_EQ(translate_vk_to_key(-7), 0);
    EXPECT_EQ(translate_vk_to_key(0x03), -1); // in the table, no key
    EXPECT_EQ(translate_vk_to_key(225), -1);
    EXPECT_EQ(translate_vk_to_key(226), -1);
    EXPECT_EQ(translate_vk_to_key(0x100 | 'q'), 'q');

    // A key without a virtual-key number travels with bit 0x100 set.
    EXPECT_EQ(translate_key_to_vk(SC + 0x58), (SC + 0x58) | 0x100);
    // Taking the bit off again restores the code: 0x40000158 becomes 0x40000058. This works
    // because none of the codes used here has bit 0x100 set itself.
    EXPECT_EQ(translate_vk_to_key(translate_key_to_vk(SC + 0x58)), SC + 0x58);
    for (const Named &n : expected_names())
        EXPECT_EQ(translate_vk_to_key(translate_key_to_vk(n.code)), n.code) << n.name;
}

// Zero and negative numbers give "Invalid", and a number without a named key gives "VK " and its
// decimal value. 300 is 0x12C, so it has bit 0x100 set, yet it is shown as a number and not as the
// name of code 0x2C.
TEST(VirtualKeys, Names)
{
    const struct {
        int vk;
        const char *text;
    } cases[] = {
        {0, "Invalid"},  {-1, "Invalid"},      {0x41, "A"},
        {0x20, "Space"}, {0x10, "Shift Left"}, {0xA1, "Shift Right"},
        {0xDE, "#"},     {0xC0, "`"},          {0x2C, "VK 44"}, // print screen
        {0x03, "VK 3"},  {300, "VK 300"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(translate_vk_to_string(c.vk), c.text) << "vk " << c.vk;
}
