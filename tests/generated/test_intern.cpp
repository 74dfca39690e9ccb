// The interned strings whose bytes are easy to get wrong, against bytes
// written here: the Windows-1252 character set, backslash texts, blanks at
// the ends, texts without a letter, and the names the rule gives.
#include "generated/intern0.h"
#include "generated/intern1.h"
#include "generated/intern2.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Builds expected values with a stated length and compares them with the interned constants, first
// the one with bytes above 127, then short or punctuated texts, then a sample of names. The length
// lets a text hold any byte, including NUL, and must not exceed the literal's size. The constants
// are read and never changed.
std::string bytes(const char *text, size_t n)
{
    return std::string(text, n);
}

TEST(InternedStrings, StringZeroHoldsWindows1252BytesNotUtf8)
{
    // 56 ASCII characters and 13 others at one byte each make 69.
    const std::string expected = bytes("abcdefghijklmnopqrstuvwxyz0123456789-.?!,':_><()&+@"
                                       "\xA4\xA3{}/$ \x91\xE4\xF6\x9A\xAA\xE6\xFC\xE1\xE9\xED\xFA",
                                       69);
    EXPECT_EQ(str_abcdefghijklmnopqrstuvwxyz0123456789_0.size(), 69u);
    EXPECT_EQ(str_abcdefghijklmnopqrstuvwxyz0123456789_0, expected);
    // The same characters in UTF-8 take 83 bytes: 56 single ones, twelve pairs and three for the
    // opening quote. This assumes that the compiler stores narrow literals as UTF-8.
    const std::string utf8 = "abcdefghijklmnopqrstuvwxyz0123456789-.?!,':_><()&+@"
                             "\u00A4\u00A3{}/$ \u2018\u00E4\u00F6\u0161\u00AA\u00E6\u00FC"
                             "\u00E1\u00E9\u00ED\u00FA";
    EXPECT_NE(str_abcdefghijklmnopqrstuvwxyz0123456789_0, utf8);
}

TEST(InternedStrings, TrickyTextsKeepTheirExactBytes)
{
    struct Case {
        // A reference, so the interned object itself is compared and no copy is made.
        const std::string &constant;
        std::string expected;
    };
    // Taken as an escape, the backslash and zero of the second entry would shrink to one NUL,
    // giving 6 bytes in place of 7.
    const Case cases[] = {
        // One backslash each, never an escape: "\0" is a backslash and a zero.
        {str__229, bytes("\\", 1)},
        {str_0tu_vo_578, bytes("\\0tu.vo", 7)},
        {str_1tu_vo_580, bytes("\\1tu.vo", 7)},
        {str_tu_vo_357, bytes("\\tu.vo", 6)},
        {str_lua_lua_381, bytes("\\Lua\\*.lua", 10)},
        {str_l_428, bytes("\\*.l", 4)},
        {str_data_worlds_110, bytes("./Data\\Worlds\\", 14)},
        {str_data_languages_lang_831, bytes("./Data\\Languages\\lang_", 22)},
        {str_data_worlds_levels_world_data_txt_631,
         bytes("./Data\\Worlds\\levels\\world_data.txt", 35)},
        // Blanks at the ends are kept.
        {str_load_called_for_266, bytes("load called for ", 16)},
        {str_version_1273, bytes("version: ", 9)},
        {str__311, bytes(": ", 2)},
        {str__903, bytes(", ", 2)},
        {str__1109, bytes(" (", 2)},
        {str__1311, bytes(" -", 2)},
        {str_a_874, bytes("A: ", 3)},
        {str__590, bytes(" ", 1)},
        // No letter or digit: the name part is empty.
        {str__103, bytes("_", 1)},
        {str__212, bytes("/", 1)},
        {str__219, bytes(",", 1)},
        {str__327, bytes(":", 1)},
        {str__392, bytes("[", 1)},
        {str__393, bytes("]", 1)},
        {str__557, bytes("-", 1)},
        {str__769, bytes("+", 1)},
        {str__1110, bytes(")", 1)},
        {str__1171, bytes("???", 3)},
        {str__1312, bytes("=", 1)},
        // Digits and signs.
        {str_1_143, bytes("-1", 2)},
        {str_1_0_10, bytes("1,0", 3)},
        {str_h0_2_536, bytes("h0.2", 4)},
        {str_a4_515, bytes("a4+", 3)},
        {str_w_705, bytes("w--", 3)},
        {str_1073741903_454, bytes("1073741903", 10)},
        {str_win_370, bytes("<win>", 5)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.constant, c.expected);
}

// A name is the text in lower case, with other characters as underscores, then a number.
// "gateindicator" and "GateIndicator" would share a name, so the numbers 42 and 43 keep them
// apart. An underscore at the end is dropped, as "lang_" shows.
TEST(InternedStrings, NamesFollowTheRuleAndTextsDifferingInCaseStayApart)
{
    EXPECT_EQ(str_ks_update_956, "KS_update");
    EXPECT_EQ(str_tuvo_m_282, "tuvo_m");
    EXPECT_EQ(str_wuvolo_1095, "Wuvolo");
    EXPECT_EQ(str_editorsettingsmenu_88, "editorsettingsmenu");
    EXPECT_EQ(str_ks_cursorvisible_1094, "KS_cursorvisible");
    EXPECT_EQ(str_id_global_timestamp_timestamp_event_type_event_level_details_848,
              "ID,Global timestamp,Timestamp,Event type,Event,Level,Details");
    EXPECT_EQ(str_gateindicator_42, "gateindicator");
    EXPECT_EQ(str_gateindicator_43, "GateIndicator");
    EXPECT_EQ(str_undotooltip_1159, "undotooltip");
    EXPECT_EQ(str_undotooltip_1160, "UndoTooltip");
    EXPECT_EQ(str_continuetext_1292, "continuetext");
    EXPECT_EQ(str_continuetext_1293, "ContinueText");
    EXPECT_EQ(str_lang_157, "lang_");
    // Joining the seven one-letter constants checks them all at once; a wrong letter or a swapped
    // pair changes the word.
    EXPECT_EQ(str_s_16 + str_a_17 + str_r_18 + str_e_19 + str_t_20 + str_o_21 + str_y_22,
              "saretoy");
}

} // namespace
