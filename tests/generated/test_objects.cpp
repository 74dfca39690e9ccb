// The generated object types of handles 0 to 208, checked against their
// catalogue entries as written by hand here: identity and pool of every
// type, start state and initial alterables of each family and exception,
// the direction slots, the one-time image fill, playback by tick, and the
// pools' blocks, reuse order and failed constructions.
#include "objecttest.h"

#include "generated/createbyname.h"
#include "generated/intern0.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <new>
#include <string>
#include <vector>

// Counts allocations; an armed threshold makes the next allocation of at
// least that many bytes fail, to break a constructor half-way.
static long allocations = 0;
// Zero means disarmed. A test sets this just before the call that must fail, and nothing else may
// allocate a block of that size in between, since the first allocation that is large enough takes
// the failure.
static size_t fail_at_least = 0;

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Replaces the global operator new for the whole test program, so allocations by the standard
// library and the test framework are counted too. Tests therefore compare the counter before and
// after a single call and never rely on its absolute value.
void *operator new(size_t size)
{
    // Counted before the threshold is looked at, so an allocation that is made to fail still
    // counts.
    allocations++;
    // The comparison is "at least", so smaller allocations on the way pass and the first one of
    // the wanted size or more fails.
    if (fail_at_least != 0 && size >= fail_at_least) {
        // Disarmed before the throw, so one arming gives one failure and the code that handles the
        // exception can allocate again. A test can also read the zero afterwards as proof that the
        // failure was reached.
        fail_at_least = 0;
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would look like a failure here, while operator new must
    // give a usable pointer for size 0. One byte is requested instead.
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void *operator new[](size_t size)
{
    // Forwarding keeps arrays under the same counter and threshold, and counts each array once.
    return operator new(size);
}
void operator delete(void *p) noexcept
{
    // Memory from the replaced operator new comes from malloc, so each replaced form of delete has
    // to hand it to free. Mixing in the library's own delete would pair different allocators.
    std::free(p);
}
void operator delete[](void *p) noexcept
{
    std::free(p);
}
// The compiler may call the sized forms when it knows the size of the object. They are replaced as
// well so that the choice makes no difference; free needs no size.
void operator delete(void *p, size_t) noexcept
{
    std::free(p);
}
void operator delete[](void *p, size_t) noexcept
{
    std::free(p);
}

namespace
{

// Every type of the half: factory, type id, authored name, base class.
const TypeRow type_rows[] = {
    {create_tilemap_0, 2, "Tile Map", "TileMap"},
    {create_datageneral_1, 3, "Data_general", "Active"},
    {create_windowcontrol_2, 4, "Window Control", "WindowControl"},
    {create_object000_3, 5, "object000", "Active"},
    {create_object002_5, 6, "object002", "Active"},
    {create_object059_6, 7, "object059", "Active"},
    {create_object033_7, 8, "object033", "Active"},
    {create_object036_8, 9, "object036", "Active"},
    {create_object057_9, 10, "object057", "Active"},
    {create_debuglist_11, 11, "Debug_list", "ListObject"},
    {create_object010_12, 12, "object010", "Active"},
    {create_object024_13, 13, "object024", "Active"},
    {create_object032_14, 14, "object032", "Active"},
    {create_object046_15, 15, "object046", "Active"},
    {create_object035_16, 16, "object035", "Active"},
    {create_object012_18, 17, "object012", "Active"},
    {create_object034_19, 18, "object034", "Active"},
    {create_object047_20, 19, "object047", "Active"},
    {create_object001_21, 20, "object001", "Active"},
    {create_object048_22, 21, "object048", "Active"},
    {create_object021_23, 22, "object021", "Active"},
    {create_object056_24, 23, "object056", "Active"},
    {create_object023_25, 24, "object023", "Active"},
    {create_object022_26, 25, "object022", "Active"},
    {create_object045_27, 26, "object045", "Active"},
    {create_object058_28, 27, "object058", "Active"},
    {create_object020_29, 28, "object020", "Active"},
    {create_object011_30, 29, "object011", "Active"},
    {create_object044_31, 30, "object044", "Active"},
    {create_levellist_32, 31, "levellist", "ListObject"},
    {create_stringparsercomma_33, 32, "String Parser - comma", "StringParser"},
    {create_error_35, 33, "error", "Active"},
    {create_object060_36, 34, "object060", "Active"},
    {create_object069_37, 35, "object069", "Active"},
    {create_object070_38, 36, "object070", "Active"},
    {create_object071_39, 37, "object071", "Active"},
    {create_object072_40, 38, "object072", "Active"},
    {create_object003_41, 39, "object003", "Active"},
    {create_object013_42, 40, "object013", "Active"},
    {create_object025_43, 41, "object025", "Active"},
    {create_object037_44, 42, "object037", "Active"},
    {create_object049_45, 43, "object049", "Active"},
    {create_object061_46, 44, "object061", "Active"},
    {create_object073_47, 45, "object073", "Active"},
    {create_letter_49, 46, "Letter", "Active"},
    {create_object004_50, 47, "object004", "Active"},
    {create_object014_51, 48, "object014", "Active"},
    {create_object026_53, 49, "object026", "Active"},
    {create_object038_54, 50, "object038", "Active"},
    {create_datavars_55, 51, "Data_vars", "Active"},
    {create_object050_56, 52, "object050", "Active"},
    {create_object062_57, 53, "object062", "Active"},
    {create_object074_58, 54, "object074", "Active"},
    {create_object080_59, 55, "object080", "Active"},
    {create_object081_60, 56, "object081", "Active"},
    {create_object082_61, 57, "object082", "Active"},
    {create_object083_62, 58, "object083", "Active"},
    {create_object084_63, 59, "object084", "Active"},
    {create_object085_64, 60, "object085", "Active"},
    {create_object086_65, 61, "object086", "Active"},
    {create_object005_66, 62, "object005", "Active"},
    {create_object015_67, 63, "object015", "Active"},
    {create_object027_68, 64, "object027", "Active"},
    {create_object039_69, 65, "object039", "Active"},
    {create_object051_70, 66, "object051", "Active"},
    {create_object063_71, 67, "object063", "Active"},
    {create_inisave_72, 68, "Ini_save", "INI"},
    {create_object075_73, 69, "object075", "Active"},
    {create_datacolours_74, 70, "Data_colours", "Active"},
    {create_edge_75, 71, "edge", "Active"},
    {create_object087_76, 72, "object087", "Active"},
    {create_object092_77, 73, "object092", "Active"},
    {create_object093_78, 74, "object093", "Active"},
    {create_object094_79, 75, "object094", "Active"},
    {create_object095_80, 76, "object095", "Active"},
    {create_object096_81, 77, "object096", "Active"},
    {create_object097_82, 78, "object097", "Active"},
    {create_object006_83, 79, "object006", "Active"},
    {create_editorlevelplacer_84, 80, "Editor_levelplacer", "Active"},
    {create_level_85, 81, "level", "Active"},
    {create_inimap_86, 82, "Ini_map", "INI"},
    {create_editornaming_87, 83, "Editor_naming", "EditObject"},
    {create_object016_88, 84, "object016", "Active"},
    {create_transitionblob_89, 85, "Transition_blob", "Active"},
    {create_object028_91, 86, "object028", "Active"},
    {create_object040_92, 87, "object040", "Active"},
    {create_object052_93, 88, "object052", "Active"},
    {create_object064_94, 89, "object064", "Active"},
    {create_effectglow_95, 90, "effect_glow", "Active"},
    {create_effectwin_96, 91, "effect_win", "Active"},
    {create_object088_97, 92, "object088", "Active"},
    {create_object101_98, 93, "object101", "Active"},
    {create_object102_99, 94, "object102", "Active"},
    {create_object103_100, 95, "object103", "Active"},
    {create_effectsmoke_101, 96, "effect_smoke", "Active"},
    {create_object105_102, 97, "object105", "Active"},
    {create_object104_103, 98, "object104", "Active"},
    {create_object106_104, 99, "object106", "Active"},
    {create_effectbonus_105, 100, "effect_bonus", "Active"},
    {create_effectunlock_106, 101, "effect_unlock", "Active"},
    {create_titleletter1_107, 102, "Title_e", "Active"},
    {create_titleletter2_108, 103, "Title_a", "Active"},
    {create_titleletter3_109, 104, "Title_s", "Active"},
    {create_titleletter4_110, 105, "Title_y", "Active"},
    {create_titleletter5_111, 106, "Title_t", "Active"},
    {create_titleletter6_112, 107, "Title_o", "Active"},
    {create_titleletter7_113, 108, "Title_r", "Active"},
    {create_titlearrows_114, 109, "Title_arrows", "Active"},
    {create_titlespace_115, 110, "Title_space", "Active"},
    {create_titlerestart_116, 111, "Title_restart", "Active"},
    {create_titleundo_117, 112, "Title_undo", "Active"},
    {create_titleescape_118, 113, "Title_escape", "Active"},
    {create_titlefullscreen_119, 114, "Title_fullscreen", "Active"},
    {create_titledash_120, 115, "Title_dash", "Active"},
    {create_inilog_121, 116, "Ini_log", "INI"},
    {create_inisettings_122, 117, "Ini_settings", "INI"},
    {create_object007_123, 118, "object007", "Active"},
    {create_effecthot_124, 119, "effect_hot", "Active"},
    {create_pausemenubackground_125, 120, "Pausemenu_background", "Active"},
    {create_pausemenuselector_126, 121, "Pausemenu_selector", "Active"},
    {create_titlekesh2_127, 122, "Title_kesh2", "Active"},
    {create_effectdestroy_128, 123, "effect_destroy", "Active"},
    {create_versionstring_129, 124, "VersionString", "Text"},
    {create_object068_130, 125, "object068", "Active"},
    {create_object017_131, 126, "object017", "Active"},
    {create_object029_132, 127, "object029", "Active"},
    {create_object041_133, 128, "object041", "Active"},
    {create_object053_134, 129, "object053", "Active"},
    {create_object065_135, 130, "object065", "Active"},
    {create_object077_136, 131, "object077", "Active"},
    {create_object089_137, 132, "object089", "Active"},
    {create_object098_138, 133, "object098", "Active"},
    {create_object107_139, 134, "object107", "Active"},
    {create_object008_140, 135, "object008", "Active"},
    {create_object018_141, 136, "object018", "Active"},
    {create_object030_142, 137, "object030", "Active"},
    {create_object042_143, 138, "object042", "Active"},
    {create_object066_144, 139, "object066", "Active"},
    {create_object054_145, 140, "object054", "Active"},
    {create_object078_146, 141, "object078", "Active"},
    {create_object090_147, 142, "object090", "Active"},
    {create_object099_148, 143, "object099", "Active"},
    {create_object108_149, 144, "object108", "Active"},
    {create_object110_150, 145, "object110", "Active"},
    {create_object111_151, 146, "object111", "Active"},
    {create_editorlevelnum_152, 147, "Editor_levelnum", "Active"},
    {create_datageneral2_153, 148, "Data_general 2", "Active"},
    {create_effectpoof_154, 149, "effect_poof", "Active"},
    {create_object112_155, 150, "object112", "Active"},
    {create_effectwonder_156, 151, "effect_wonder", "Active"},
    {create_debugsymbol_157, 152, "Debug_symbol", "Active"},
    {create_object113_158, 153, "object113", "Active"},
    {create_inilevels_159, 154, "Ini_levels", "INI"},
    {create_object115_160, 155, "object115", "Active"},
    {create_object114_161, 156, "object114", "Active"},
    {create_object116_162, 157, "object116", "Active"},
    {create_effecteat_163, 158, "effect_eat", "Active"},
    {create_effecttear_164, 159, "effect_tear", "Active"},
    {create_object119_165, 160, "object119", "Active"},
    {create_object120_166, 161, "object120", "Active"},
    {create_object076_167, 162, "object076", "Active"},
    {create_effectsleep_168, 163, "effect_sleep", "Active"},
    {create_object009_169, 164, "object009", "Active"},
    {create_fpsgraph_170, 165, "fps_graph", "Active"},
    {create_effectbling_171, 166, "effect_bling", "Active"},
    {create_object031_172, 167, "object031", "Active"},
    {create_object019_173, 168, "object019", "Active"},
    {create_object055_174, 169, "object055", "Active"},
    {create_object043_175, 170, "object043", "Active"},
    {create_object079_176, 171, "object079", "Active"},
    {create_object067_177, 172, "object067", "Active"},
    {create_intropresents_178, 173, "Intro_presents", "Active"},
    {create_backgroundeffect_179, 174, "Background_effect", "Active"},
    {create_introgamejam_180, 175, "Intro_gamejam", "Active"},
    {create_introwinner_181, 176, "Intro_winner", "Active"},
    {create_introvelmar_182, 177, "Intro_velmar", "Active"},
    {create_titlespace2_183, 178, "Title_space 2", "Active"},
    {create_titlespace3_184, 179, "Title_space 3", "Active"},
    {create_titlespace4_185, 180, "Title_space 4", "Active"},
    {create_titlespace5_186, 181, "Title_space 5", "Active"},
    {create_titlespace6_187, 182, "Title_space 6", "Active"},
    {create_titlespace7_188, 183, "Title_space 7", "Active"},
    {create_object100_189, 184, "object100", "Active"},
    {create_object091_190, 185, "object091", "Active"},
    {create_object121_191, 186, "object121", "Active"},
    {create_object109_192, 187, "object109", "Active"},
    {create_introselector_193, 188, "Intro_selector", "Active"},
    {create_dataeditor_194, 189, "Data_editor", "Active"},
    {create_editortileplacer_195, 190, "Editor_tileplacer", "Active"},
    {create_editorbackground_196, 191, "Editor_background", "Active"},
    {create_object122_197, 192, "object122", "Active"},
    {create_editorletterbutton_198, 193, "Editor_letterbutton", "Active"},
    {create_object123_199, 194, "object123", "Active"},
    {create_object124_200, 195, "object124", "Active"},
    {create_datacontrols_202, 196, "Data_controls", "Active"},
    {create_editorlevelbutton_203, 197, "Editor_levelbutton", "Active"},
    {create_editorthumbnail_205, 198, "Editor_thumbnail", "SurfaceObject"},
    {create_editoreditorbutton_206, 199, "Editor_editorbutton", "Active"},
    {create_editorstartselector_207, 200, "Editor_startselector", "Active"},
    {create_editorpalettepicker_208, 201, "Editor_palettepicker", "Active"},
};

// The rows are in order of type id without gaps, from 2 to 201, while the handles at the end of
// the factory names skip some numbers. A row inserted or removed in the middle would shift every
// row after it against its expected id.
TEST_F(ObjectTypes, EveryTypeHasItsIdNameAndBasePool)
{
    // Checked first because the count 200 is passed on as a plain number. With fewer rows the
    // helper would be told to read beyond the end of the array.
    ASSERT_EQ(sizeof(type_rows) / sizeof(type_rows[0]), 200u);
    expect_types(type_rows, 200, 2);
}

// The names are compared by address and not by text: an instance points to the shared interned
// constant and has no string of its own. Two types with equal text but different constants would
// be told apart.
TEST_F(ObjectTypes, NameConstantsCarryTheCreatorIndex)
{
    // type id - 2, not the handle: Object002_5 has type id 6.
    EXPECT_EQ(make(create_object002_5)->name, &object002_4_cbn_name);
    // Type id 2 is the first one, so its constant has index 0.
    EXPECT_EQ(make(create_tilemap_0)->name, &tile_map_0_cbn_name);
    // Handle 33 has type id 32, which gives index 30.
    EXPECT_EQ(make(create_stringparsercomma_33)->name, &string_parser_comma_30_cbn_name);
    // The text "Data_general 2" ends in a digit of its own, so the constant's name carries two
    // numbers: 2 from the text and 146 from type id 148.
    EXPECT_EQ(make(create_datageneral2_153)->name, &data_general_2_146_cbn_name);
    // The last row of the table: type id 201 gives index 199.
    EXPECT_EQ(make(create_editorpalettepicker_208)->name,
              &editor_palettepicker_199_cbn_name);
}

// One expected start state. The maps are keyed by the letter of the alterable, 'A' being index 0.
// A forced value of -1 means that no animation is forced, and then current is 0 in the rows below;
// rows with a forced animation 3 expect current to be 3 from the start.
struct StartRow {
    const char *what;
    ObjectCreator create;
    bool visible;
    bool box;
    int animation, forced, current;
    BaseColor blend;
    std::map<char, double> values;
    std::map<char, std::string> strings;
};

// The blend colour expected of nearly every row; the menu backdrop differs from it in its alpha
// alone.
const BaseColor white(255, 255, 255, 255);
// Shared by the level object rows. The "error", "edge" and "map level" rows spell out their own
// maps because they differ in single letters, for instance no 'C' in "error" and 'O' as 20 in
// "edge".
const std::map<char, double> level_values = {{'C', -1}, {'F', 4}, {'M', -1},
                                             {'O', 10}, {'S', 4}, {'U', -1}};
const std::map<char, std::string> undefined3 = {
    {'A', "undefined"}, {'B', "undefined"}, {'C', "undefined"}};
// 36 letters and digits, then the 33 bytes of the code page as listed.
const std::string charset =
    std::string("abcdefghijklmnopqrstuvwxyz0123456789") +
    std::string("\x2D\x2E\x3F\x21\x2C\x27\x3A\x5F\x3E\x3C\x28\x29\x26"
                "\x2B\x40\xA4\xA3\x7B\x7D\x2F\x24\x20\x91\xE4\xF6"
                "\x9A\xAA\xE6\xFC\xE1\xE9\xED\xFA");
// The two pairs differ only in string B. The intro and title types are split between them, so a
// row must name the right one and cannot be filled in by analogy with its neighbour.
const std::map<char, std::string> intro_dash = {{'A', "intro"}, {'B', "dash"}};
const std::map<char, std::string> intro_presents = {{'A', "intro"}, {'B', "presents"}};

// Built on first use: the rows name interned constants, which another
// module builds before main.
const std::vector<StartRow> &start_rows()
{
    // A local static is built once, when control first reaches it, and lives until the program
    // ends, so the returned reference stays valid. The rows hold copies of the strings and maps
    // they name, not references to them.
    static const std::vector<StartRow> rows = {
    {"level object", create_object000_3, true, true, 0, -1, 0, white, level_values,
     undefined3},
    {"level object, last", create_object124_200, true, true, 0, -1, 0, white,
     level_values, undefined3},
    {"level object with animation 1", create_object115_160, true, true, 0, -1, 0, white,
     level_values, undefined3},
    {"general holder",
     create_datageneral_1,
     true,
     false,
     0,
     -1,
     0,
     white,
     {{'C', -1},
      {'D', -30},
      {'I', 1},
      {'J', 24},
      {'K', 35},
      {'M', 20},
      {'O', 20},
      {'P', 9}},
     {{'A', charset}, {'F', "release"}, {'G', "hmhmh"}, {'H', "en"}, {'I', "tuvo"}}},
    {"scratch holder", create_datavars_55, true, false, 0, -1, 0, white, {}, {}},
    {"palette holder",
     create_datacolours_74,
     true,
     false,
     0,
     -1,
     0,
     white,
     {{'A', 1}},
     {{'A', "default.png"}}},
    {"second holder",
     create_datageneral2_153,
     true,
     false,
     0,
     -1,
     0,
     white,
     {{'A', 1}, {'M', 1}, {'P', 187}, {'U', 20}, {'Y', 1}},
     {{'H', "Data\\Music\\"}}},
    {"editor holder, box",
     create_dataeditor_194,
     true,
     true,
     0,
     -1,
     0,
     white,
     {{'E', 46}, {'J', 3}},
     {{'F', "object117"}}},
    {"controls holder",
     create_datacontrols_202,
     true,
     false,
     0,
     -1,
     0,
     white,
     {{'A', -1}},
     {}},
    {"title hint", create_titlearrows_114, false, true, 0, -1, 0, white, {}, intro_dash},
    {"title hint, mask",
     create_titleundo_117,
     false,
     false,
     0,
     -1,
     0,
     white,
     {},
     intro_dash},
    {"title hint, presents",
     create_titleescape_118,
     false,
     true,
     0,
     -1,
     0,
     white,
     {},
     intro_presents},
    {"title dash", create_titledash_120, false, false, 0, -1, 0, white, {}, intro_dash},
    {"title space 2",
     create_titlespace2_183,
     false,
     false,
     0,
     -1,
     0,
     white,
     {},
     intro_presents},
    {"title space 7",
     create_titlespace7_188,
     false,
     true,
     0,
     -1,
     0,
     white,
     {},
     intro_presents},
    {"intro logo 127, forced start",
     create_titlekesh2_127,
     true,
     false,
     0,
     3,
     3,
     white,
     {},
     intro_dash},
    {"transition blob", create_transitionblob_89, true, true, 0, -1, 0, white, {}, {}},
    {"glow", create_effectglow_95, true, true, 0, -1, 0, white, {}, {}},
    {"poof", create_effectpoof_154, true, true, 0, -1, 0, white, {}, {}},
    {"wonder, hidden", create_effectwonder_156, false, true, 0, -1, 0, white, {}, {}},
    {"sleep, hidden", create_effectsleep_168, false, true, 0, -1, 0, white, {}, {}},
    {"bling", create_effectbling_171, true, true, 0, -1, 0, white, {{'O', 20}}, {}},
    {"background particle",
     create_backgroundeffect_179,
     true,
     false,
     0,
     -1,
     0,
     white,
     {{'C', 1}},
     {}},
    {"level placer",
     create_editorlevelplacer_84,
     true,
     false,
     0,
     -1,
     0,
     white,
     {{'D', -1}, {'E', -1}},
     {}},
    {"level number",
     create_editorlevelnum_152,
     true,
     true,
     0,
     -1,
     0,
     white,
     {{'E', 1}},
     {}},
    {"tile placer",
     create_editortileplacer_195,
     true,
     false,
     0,
     -1,
     0,
     white,
     {{'M', -1}, {'N', -1}},
     {{'B', "TilePicker"}}},
    {"editor background",
     create_editorbackground_196,
     true,
     true,
     0,
     -1,
     0,
     white,
     {},
     {}},
    {"letter button",
     create_editorletterbutton_198,
     true,
     true,
     0,
     -1,
     0,
     white,
     {},
     {{'B', "LetterButton"}}},
    {"level button",
     create_editorlevelbutton_203,
     true,
     true,
     0,
     -1,
     0,
     white,
     {},
     {{'B', "LevelButton"}, {'C', "level"}}},
    {"editor button",
     create_editoreditorbutton_206,
     true,
     true,
     0,
     -1,
     0,
     white,
     {{'K', -1}},
     {{'A', "level"}, {'B', "EditorButton"}, {'F', str_hello_i_like_to_stream_a_lot_heh_32}}},
    {"start selector, hidden",
     create_editorstartselector_207,
     false,
     true,
     0,
     -1,
     0,
     white,
     {},
     {}},
    {"palette picker",
     create_editorpalettepicker_208,
     true,
     false,
     0,
     -1,
     0,
     white,
     {{'D', -1}, {'E', -1}},
     {}},
    {"error",
     create_error_35,
     true,
     true,
     0,
     -1,
     0,
     white,
     {{'F', 4}, {'M', -1}, {'O', 10}, {'S', 4}, {'U', -1}},
     {{'A', "error"}, {'B', "object"}, {'C', "error"}}},
    {"letter", create_letter_49, true, false, 0, -1, 0, white, {}, {}},
    {"edge",
     create_edge_75,
     true,
     true,
     0,
     -1,
     0,
     white,
     {{'F', 4}, {'M', -1}, {'O', 20}, {'S', 4}, {'U', -1}},
     {{'A', "edge"}, {'B', "object"}, {'C', "edge"}, {'I', "1,0"}, {'J', "1,0"}}},
    {"map level",
     create_level_85,
     true,
     true,
     0,
     -1,
     0,
     white,
     {{'L', 1}, {'O', 20}},
     {{'A', "level"}, {'B', "block"}, {'C', "level"}, {'I', "0,2"}, {'J', "0,3"}}},
    {"debug symbol", create_debugsymbol_157, true, true, 0, -1, 0, white, {}, {}},
    {"fps graph", create_fpsgraph_170, true, false, 0, -1, 0, white, {}, {}},
    {"menu backdrop",
     create_pausemenubackground_125,
     false,
     true,
     0,
     -1,
     0,
     BaseColor(255, 255, 255, 197),
     {{'A', 58}},
     {}},
    {"pause selector",
     create_pausemenuselector_126,
     true,
     false,
     0,
     -1,
     0,
     white,
     {{'B', 3}},
     {}},
    {"intro presents",
     create_intropresents_178,
     true,
     false,
     0,
     -1,
     0,
     white,
     {},
     intro_dash},
    {"intro gamejam",
     create_introgamejam_180,
     true,
     false,
     0,
     3,
     3,
     white,
     {},
     intro_presents},
    {"intro winner", create_introwinner_181, true, false, 0, 3, 3, white, {}, intro_dash},
    {"intro velmar",
     create_introvelmar_182,
     true,
     false,
     0,
     3,
     3,
     white,
     {},
     {{'A', "intro"}, {'B', "s"}}},
    {"menu cursor",
     create_introselector_193,
     false,
     true,
     0,
     -1,
     0,
     white,
     {},
     intro_dash},
    };
    // Each call hands out the same table; it is const because a change made by one test would
    // carry over into the next.
    return rows;
}

// Builds one instance for each row and compares all of its start state. Expectations are used and
// not assertions, so one wrong row does not hide the results of those after it.
TEST_F(ObjectTypes, StartStateAndExactInitialAlterables)
{
    for (const StartRow &row : start_rows()) {
        // Adds the row's description to each failure inside the loop; without it a message would
        // not tell which type was wrong.
        SCOPED_TRACE(row.what);
        Active *a = make<Active>(row.create);
        // The masked value is the bit itself, not 1, so it is turned into a bool before it is
        // compared with the row.
        EXPECT_EQ(bool(a->flags & VISIBLE), row.visible);
        EXPECT_EQ(bool(a->collision.flags & BOX_COLLISION), row.box);
        // The box flag and the collision type state the same fact twice in the object. Both are
        // checked against the one field of the row, so they cannot drift apart.
        EXPECT_EQ(a->collision.type, row.box ? SPRITE_BOX_COLLISION : SPRITE_COLLISION);
        EXPECT_EQ(int(a->animation), row.animation);
        // Going through int8_t reads the byte 0xFF as -1 even if the field is unsigned; compared
        // directly it would be 255 and miss the row's -1.
        EXPECT_EQ(int(int8_t(a->forced_animation)), row.forced);
        EXPECT_EQ(int(a->current_animation), row.current);
        EXPECT_EQ(a->get_direction(), 0);
        // Not a column of the table, because the flag is expected on every row.
        EXPECT_TRUE(a->active_flags & TRANSPARENT) << "always blend";
        EXPECT_EQ(a->blend_color.r, row.blend.r);
        EXPECT_EQ(a->blend_color.g, row.blend.g);
        EXPECT_EQ(a->blend_color.b, row.blend.b);
        EXPECT_EQ(a->blend_color.a, row.blend.a);
        // Compares the numbers and strings together, so a row with empty maps is checked as well
        // and not skipped.
        expect_alterables(a->alterables, row.values, row.strings);
    }
}

// The constructors take every initial string from an interned string: these
// are the ones they take (numbers 0 to 47 but 25). A new instance of each of
// the 362 types holds in each of its strings that is not empty one of them.
TEST_F(ObjectTypes, EveryInitialStringIsAnInternedConstant)
{
    // The array holds addresses, so the texts are read only when the test runs, by which time the
    // constants of the other modules have been built.
    const std::string *const constants[] = {
        &str_abcdefghijklmnopqrstuvwxyz0123456789_0, &str_release_1, &str_hmhmh_2, &str_en_3,
        &str_tuvo_4, &str_undefined_5, &str_error_6, &str_object_7, &str_default_png_8,
        &str_edge_9, &str_1_0_10, &str_level_11, &str_block_12, &str_0_2_13, &str_0_3_14,
        &str_intro_15, &str_s_16, &str_a_17, &str_r_18, &str_e_19, &str_t_20, &str_o_21,
        &str_y_22, &str_dash_23, &str_presents_24, &str_data_music_26, &str_object117_27,
        &str_tilepicker_28, &str_letterbutton_29, &str_levelbutton_30, &str_editorbutton_31,
        &str_hello_i_like_to_stream_a_lot_heh_32, &str_cursor_33, &str_special_34,
        &str_path_35, &str_spritebutton_36, &str_changedtile_37, &str_default_38,
        &str_specialobject_39, &str_blocka_40, &str_1_4_41, &str_gateindicator_42,
        &str_gateindicator_43, &str_editorui_44, &str_currentobjectlist_45,
        &str_hotbarbutton_46, &str_editorhype_47};
    // One text is written out in full, because the rest of the test compares constants with
    // instances and would not notice if both were wrong in the same way.
    EXPECT_EQ(str_hello_i_like_to_stream_a_lot_heh_32, "Hello I like to stream a lot heh");
    // Texts are compared by content. Two constants with the same text would fold into one entry
    // here and also in the set of used texts, so the sizes at the end still match.
    std::set<std::string> texts;
    for (const std::string *c : constants)
        texts.insert(*c);
    std::set<std::string> used;
    // Walks the whole creator table and so also covers types beyond those in type_rows.
    for (int k = 0; k < OBJECT_CREATOR_COUNT; k++) {
        FrameObject *obj = make(object_creators[k]);
        // Some bases carry no alterables at all, such as the INI and StringParser types; they have
        // no strings to check and would crash on the access below.
        if (obj->alterables == nullptr)
            continue;
        // The ten strings A to J. Empty ones are passed over, since an empty string means that the
        // type sets nothing there.
        for (int i = 0; i < 10; i++) {
            const std::string &text = obj->alterables->string(i);
            if (text.empty())
                continue;
            used.insert(text);
            // The message turns the loop index back into what the tables use: creator index k
            // belongs to type id k + 2, and string index 0 is 'A'.
            EXPECT_EQ(texts.count(text), 1u)
                << "type id " << k + 2 << ", string " << char('A' + i) << ": " << text;
        }
    }
    // Each used text has been checked to be in the other set, so equal sizes mean equal sets. A
    // smaller number here points to a constant that no type starts with.
    EXPECT_EQ(used.size(), texts.size()) << "each of them is some type's";
}

// The 69 bytes are the 36 letters and digits plus the 33 listed bytes. If the text had been
// converted to UTF-8, each byte above 0x7F would have become two or more and the size would be
// larger.
TEST_F(ObjectTypes, GeneralHolderStringAIsSixtyNineBytesUnconverted)
{
    const std::string &s = make(create_datageneral_1)->alterables->string(0);
    // An assertion, because the lines below index up to byte 68 and must not run on a shorter
    // string.
    ASSERT_EQ(s.size(), 69u);
    EXPECT_EQ(s.substr(0, 36), "abcdefghijklmnopqrstuvwxyz0123456789");
    // Index 51 is 36 + 15, the sixteenth of the listed bytes. The cast is needed because plain
    // char may be signed, and 0xA4 would then compare as a negative number.
    EXPECT_EQ(uint8_t(s[51]), 0xA4);
    EXPECT_EQ(uint8_t(s[57]), 0x20);
    EXPECT_EQ(uint8_t(s[58]), 0x91);
    // Index 68 is the last byte, so the end of the text is checked along with its length.
    EXPECT_EQ(uint8_t(s[68]), 0xFA);
}

// Ties three things together for each letter type: string A, the one-letter string B, and the
// authored name built from B. With "e" in B the name must be "Title_e", as in the row of
// create_titleletter1_107.
TEST_F(ObjectTypes, TitleLettersAreNamedAfterTheLettersOfEasyToTry)
{
    ObjectCreator letters[] = {create_titleletter1_107, create_titleletter2_108,
                               create_titleletter3_109, create_titleletter4_110,
                               create_titleletter5_111, create_titleletter6_112,
                               create_titleletter7_113};
    std::set<std::string> seen;
    for (ObjectCreator create : letters) {
        Active *a = make<Active>(create);
        EXPECT_FALSE(a->flags & VISIBLE);
        EXPECT_TRUE(a->collision.flags & BOX_COLLISION);
        EXPECT_EQ(a->alterables->string(0), "intro");
        const std::string &b = a->alterables->string(1);
        // Exactly one character is required before B is used to build the name and collected in
        // the set.
        ASSERT_EQ(b.size(), 1u);
        // The object is named after the letter it shows.
        EXPECT_EQ(*a->name, "Title_" + b);
        // Seven creators and seven distinct letters: the sets can only be equal if no letter is
        // shown by two types.
        seen.insert(b);
    }
    // The seven letters of "EASY TO TRY", the one-letter texts of the sheet.
    EXPECT_EQ(seen, (std::set<std::string>{"a", "e", "o", "r", "s", "t", "y"}));
}

// The second check is the counterpart of the first: an ordinary type does have the SCROLL flag, so
// the missing flag on the debug symbol is a property of that type and not of all of them.
TEST_F(ObjectTypes, DebugSymbolKeepsItsScreenPlaceWhenItsLayerScrolls)
{
    EXPECT_FALSE(make(create_debugsymbol_157)->flags & SCROLL);
    EXPECT_TRUE(make(create_level_85)->flags & SCROLL);
}

// Covers the types that are not Active. Each block casts to the concrete base, so the creator
// listed must really belong to that base in type_rows; the cast type and the creator have to be
// changed together.
TEST_F(ObjectTypes, RuntimeBasesTakeTheSettingsOfTheirEntries)
{
    ObjectCreator inis[] = {create_inisave_72, create_inimap_86, create_inilog_121,
                            create_inisettings_122, create_inilevels_159};
    // Two instances of each INI type are made, because only a pair can show that the group map is
    // not shared between them.
    for (ObjectCreator create : inis) {
        INI *a = make<INI>(create);
        INI *b = make<INI>(create);
        EXPECT_TRUE(a->auto_save);
        EXPECT_FALSE(a->shared);
        // Stops the test if there is no map, since the next line looks inside it.
        ASSERT_NE(a->data, nullptr);
        EXPECT_TRUE(a->data->empty());
        EXPECT_NE(a->data, b->data) << "a map of its own";
        EXPECT_TRUE(a->filename.empty());
        // The INI types have no alterables, so code that walks all objects has to test for null
        // before it reads them.
        EXPECT_EQ(a->alterables, nullptr);
    }
    for (ObjectCreator create : {create_debuglist_11, create_levellist_32}) {
        ListObject *l = make<ListObject>(create);
        EXPECT_FALSE(l->flags & VISIBLE);
        EXPECT_EQ(l->current_line, 0);
        EXPECT_EQ(l->index_offset, 0);
        EXPECT_TRUE(l->lines.empty());
        // The list objects do have alterables, unlike the INI types above and the string parser
        // below.
        ASSERT_NE(l->alterables, nullptr);
    }
    StringParser *p = make<StringParser>(create_stringparsercomma_33);
    EXPECT_TRUE(p->delimiters.empty());
    EXPECT_TRUE(p->elements.empty());
    // A second runtime base without alterables; the tile map and the window control checked next
    // have them.
    EXPECT_EQ(p->alterables, nullptr);
    EXPECT_NE(make(create_tilemap_0)->alterables, nullptr);
    EXPECT_NE(make(create_windowcontrol_2)->alterables, nullptr);

    EditObject *e = make<EditObject>(create_editornaming_87);
    // Width and height are authored settings and differ from type to type, so they are written out
    // here and not derived from anything.
    EXPECT_EQ(e->width, 200);
    EXPECT_EQ(e->height, 23);
    EXPECT_TRUE(e->text.empty());
    EXPECT_FALSE(e->edit_flags & 0x2) << "no focus";
    EXPECT_NE(e->alterables, nullptr);

    Text *t = make<Text>(create_versionstring_129);
    // Like the debug symbol, the text lacks the SCROLL flag.
    EXPECT_FALSE(t->flags & SCROLL);
    EXPECT_EQ(t->width, 179);
    EXPECT_EQ(t->height, 41);
    // The text colour sits in the blend colour: black with full alpha, where the start rows expect
    // white from the Active types.
    EXPECT_EQ(t->blend_color.r, 0);
    EXPECT_EQ(t->blend_color.g, 0);
    EXPECT_EQ(t->blend_color.b, 0);
    EXPECT_EQ(t->blend_color.a, 255);
    EXPECT_TRUE(t->bold);
    EXPECT_FALSE(t->italic);
    EXPECT_EQ(t->face_name, "Arial");
    EXPECT_EQ(t->alignment, 17u);
    // The text is expected to be split into its paragraphs already at construction, not only when
    // it is first changed.
    ASSERT_EQ(t->paragraphs.size(), 1u);
    EXPECT_EQ(t->text, "451c");
    EXPECT_NE(t->alterables, nullptr);

    SurfaceObject *s = make<SurfaceObject>(create_editorthumbnail_205);
    EXPECT_EQ(s->width, 24);
    EXPECT_EQ(s->height, 24);
    // Required before images[0] is read below. The entry exists from the start and has the size of
    // the object, but no image yet, so its pointer must be tested before use.
    ASSERT_EQ(s->images.size(), 1u);
    EXPECT_EQ(s->images[0].image, nullptr);
    EXPECT_EQ(s->images[0].width, 24);
    EXPECT_EQ(s->images[0].canvas_height, 24);
    // Both indexes start at the one entry, 0, although display_follows_edit is off and they are
    // free to differ later.
    EXPECT_EQ(s->edit_index, 0);
    EXPECT_EQ(s->display_index, 0);
    EXPECT_FALSE(s->display_follows_edit);
    EXPECT_FALSE(s->relative_points);
    EXPECT_NE(s->alterables, nullptr);
}

// Each of the 32 slots takes the authored direction with the shortest way round the circle, and a
// tie leaves the slot null, written as -1. With 0 and 16 authored, slot 8 is eight steps from both
// and is null, while slot 9 is seven from 16 and nine from 0 and takes 16.
TEST_F(ObjectTypes, SlotsFollowTheNearestAuthoredDirection)
{
    // A case lists its slots as runs with both ends included, followed by the direction they hold.
    // With 0, 1 and 2 authored, slot 17 is 15 steps from 2 and 15 from 0 across the wrap, hence a
    // null. With 0 and 1 there is no tie: slot 16 is 15 from 1 and 16 from 0.
    struct Case {
        const char *what;
        // A reference to the generated table itself; the records it points to are compared, so a
        // copy would serve no purpose.
        const Animations &table;
        int anim;
        std::vector<int> want;
    } cases[] = {
        {"one direction: null opposite", anim_object020_29, 1,
         expect_slots({{{0, 15}, 0}, {{16, 16}, -1}, {{17, 31}, 0}})},
        {"plays once, one direction", anim_object115_160, 1,
         expect_slots({{{0, 15}, 0}, {{16, 16}, -1}, {{17, 31}, 0}})},
        {"0 and 16", anim_level_85, 0,
         expect_slots(
             {{{0, 7}, 0}, {{8, 8}, -1}, {{9, 23}, 16}, {{24, 24}, -1}, {{25, 31}, 0}})},
        {"a lone 8", anim_level_85, 1,
         expect_slots({{{0, 23}, 8}, {{24, 24}, -1}, {{25, 31}, 8}})},
        {"0, 1 and 2", anim_editorletterbutton_198, 0,
         expect_slots(
             {{{0, 0}, 0}, {{1, 1}, 1}, {{2, 16}, 2}, {{17, 17}, -1}, {{18, 31}, 0}})},
        {"0 and 1", anim_backgroundeffect_179, 0,
         expect_slots({{{0, 0}, 0}, {{1, 16}, 1}, {{17, 31}, 0}})},
        {"0, 8 (gamejam)", anim_introgamejam_180, 0,
         expect_slots(
             {{{0, 3}, 0}, {{4, 4}, -1}, {{5, 19}, 8}, {{20, 20}, -1}, {{21, 31}, 0}})},
        {"0, 8 (velmar)", anim_introvelmar_182, 0,
         expect_slots(
             {{{0, 3}, 0}, {{4, 4}, -1}, {{5, 19}, 8}, {{20, 20}, -1}, {{21, 31}, 0}})},
        {"twelve directions", anim_introselector_193, 0,
         expect_slots({{{0, 0}, 0},
                       {{1, 1}, 1},
                       {{2, 2}, 2},
                       {{3, 3}, 3},
                       {{4, 4}, 4},
                       {{5, 5}, 5},
                       {{6, 6}, -1},
                       {{7, 7}, 7},
                       {{8, 15}, 8},
                       {{16, 16}, -1},
                       {{17, 24}, 24},
                       {{25, 25}, 25},
                       {{26, 26}, 26},
                       {{27, 29}, 27},
                       {{30, 31}, 0}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Compares all slots of the animation at once. In the twelve-direction case slot 29 goes
        // to 27, two steps away, and slot 30 to 0, also two steps away across the wrap.
        EXPECT_EQ(slots(c.table, c.anim), c.want);
    }
    // Every direction of a level object is authored, each with its own record.
    for (int d = 0; d < 32; d++) {
        // Read straight from the table, without the helper, because the record's own fields matter
        // here and not just which direction fills the slot.
        Direction *rec = anim_object000_3.items[0]->dirs[d];
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->index, d);
        EXPECT_EQ(rec->frame_count, 3);
        if (d > 0) {
            // Compares the frame arrays by address: neighbouring directions must not point to the
            // same array, or filling one would overwrite the other. Direction 0 has no predecessor
            // and is left out.
            EXPECT_NE(rec->frames, anim_object000_3.items[0]->dirs[d - 1]->frames);
        }
    }
}

// Spot checks on the generated records. Speed, loop count and frame count belong to a direction,
// not to the animation, so two directions of one animation may differ in all of them.
TEST_F(ObjectTypes, RecordsHoldTheAuthoredCountsSpeedsAndLoops)
{
    EXPECT_EQ(anim_titlekesh2_127.count, 6);
    // Animations without directions stay in the table as null entries, so that the index is still
    // the animation number. The count of 6 includes them, and a loop over the items has to test
    // each for null.
    EXPECT_EQ(anim_titlekesh2_127.items[1], nullptr);
    EXPECT_EQ(anim_titlekesh2_127.items[2], nullptr);
    EXPECT_EQ(anim_titlekesh2_127.items[4], nullptr);
    Direction *three = anim_titlekesh2_127.items[3]->dirs[0];
    EXPECT_EQ(three->max_speed, 20);
    EXPECT_EQ(three->min_speed, 20);
    // A loop count of 1 plays the seven frames a single time; the forced start test below relies
    // on this to see the animation end.
    EXPECT_EQ(three->loop_count, 1);
    EXPECT_EQ(three->frame_count, 7);
    EXPECT_EQ(anim_effectglow_95.count, 13);
    EXPECT_EQ(anim_effectwin_96.count, 12);
    EXPECT_EQ(anim_object000_3.count, 1);
    Direction *palette = anim_datacolours_74.items[0]->dirs[24];
    EXPECT_EQ(palette->frame_count, 17);
    EXPECT_EQ(palette->max_speed, 50);
    // Direction 0 of the same animation stands still at speed 0, while direction 24 above runs at
    // 50.
    EXPECT_EQ(anim_datacolours_74.items[0]->dirs[0]->max_speed, 0);
    EXPECT_EQ(anim_letter_49.items[0]->dirs[0]->frame_count, 220);
    EXPECT_EQ(anim_letter_49.items[0]->dirs[1]->frame_count, 38);
    EXPECT_EQ(anim_letter_49.items[0]->dirs[31]->frame_count, 4);
    EXPECT_EQ(anim_editorlevelnum_152.items[0]->dirs[0]->frame_count, 101);
    EXPECT_EQ(anim_editorlevelnum_152.items[0]->dirs[1]->frame_count, 26);
    EXPECT_EQ(anim_editorlevelnum_152.items[0]->dirs[2]->frame_count, 10);
    EXPECT_EQ(anim_editorlevelnum_152.items[0]->dirs[31]->frame_count, 20);
    EXPECT_EQ(anim_effectsmoke_101.items[1]->dirs[0]->max_speed, 16);
    EXPECT_EQ(anim_introselector_193.items[0]->dirs[26]->max_speed, 15);
    // A loop count of -1 goes with endless repetition: the stepping test below sees this type
    // return to its first frame.
    EXPECT_EQ(anim_object000_3.items[0]->dirs[5]->loop_count, -1);
    EXPECT_EQ(anim_edge_75.items[1]->dirs[4]->frame_count, 1);
}

// The frame pointers of a type live in static tables shared by its instances, and a flag tells
// whether they have been filled. The test overwrites the pointers with a marker and then looks at
// whether a construction replaces them, which shows when a fill really happens.
TEST_F(ObjectTypes, FramesAreFetchedOncePerTypeAndAgainAfterResetGlobals)
{
    // Tests run in one process and an earlier one may have built this type already; the reset puts
    // the flag down so that the first construction here has to fill.
    GameManager::reset_globals();
    EXPECT_EQ(anim_datacolours_74_initialized, 0);
    // A local image that the bank cannot hold, so its address in a frame proves that no fill has
    // taken place since it was written.
    Image marker;
    auto mark = [&] {
        // The directions 0, 8 and 24 are the ones whose frames are checked below.
        for (int dir : {0, 8, 24}) {
            Direction *d = anim_datacolours_74.items[0]->dirs[dir];
            for (int i = 0; i < d->frame_count; i++)
                d->frames[i] = &marker;
        }
    };
    mark();
    // The flag is down, so this construction replaces every marker with a record from the bank.
    Active *first = make<Active>(create_datacolours_74);
    EXPECT_EQ(anim_datacolours_74_initialized, 1);
    // The ids follow the authored order of the frames and are not sorted, so they have to be
    // compared as a sequence.
    EXPECT_EQ(frame_ids(anim_datacolours_74, 0, 0),
              (std::vector<int>{3120, 104, 659, 1290, 1163, 1756, 1604, 2524, 640}));
    EXPECT_EQ(frame_ids(anim_datacolours_74, 0, 8), (std::vector<int>{228}));
    EXPECT_EQ(frame_ids(anim_datacolours_74, 0, 24),
              (std::vector<int>{3120, 3121, 3122, 3123, 3119, 3125, 3124, 3127, 3126,
                                3128, 3129, 3130, 3131, 3137, 3132, 3133, 3135}));
    // Compared by address: the table points to the record the bank hands out, and instances share
    // it.
    EXPECT_EQ(anim_datacolours_74.items[0]->dirs[0]->frames[0],
              get_internal_image_direct(3120))
        << "the bank's own record";
    // The instance starts on frame 0 of direction 0.
    EXPECT_EQ(first->image, get_internal_image_direct(3120));

    // A second instance, and one after every instance has gone, fetch nothing.
    mark();
    Active *second = make<Active>(create_datacolours_74);
    // Frame 16 is the last of the 17 in direction 24; the marker is still there, so the raised
    // flag kept the fill from running.
    EXPECT_EQ(anim_datacolours_74.items[0]->dirs[24]->frames[16], &marker);
    EXPECT_EQ(second->image, &marker);

    // The reset puts down every registered flag but leaves the pointers as they are, here still
    // the marker; only the next construction replaces them.
    GameManager::reset_globals();
    for (unsigned char *flag : anim_initialized_flags)
        EXPECT_EQ(*flag, 0);
    // This last fill also cleans up: the marker is a local variable, and the static table would
    // otherwise keep pointers to it after the test has returned.
    Active *third = make<Active>(create_datacolours_74);
    EXPECT_EQ(third->image, get_internal_image_direct(3120));
    EXPECT_EQ(frame_ids(anim_datacolours_74, 0, 24)[16], 3135);
}

// The flag may go up only after the whole fill has succeeded. Raised earlier, it would make the
// next construction skip the fill and start with a null image.
TEST_F(ObjectTypes, AFillThatFailsLeavesTheFlagDownAndIsTriedAgain)
{
    // A type of its own whose one image id no other test asks the bank for,
    // so its fill must make a new bank record.
    static Image *frames[1] = {nullptr};
    static const uint16_t ids[1] = {3001};
    static Direction dir = {0, 0, 0, 0, 1, 1, frames};
    static Animation anim = {{&dir}};
    static Animation *items[1] = {&anim};
    static Animations table = {1, items};
    static unsigned char initialized = 0;
    // A fill entry names the array to write, the image ids to fetch for it, and their number.
    static const ImageFill fill[1] = {{frames, ids, 1}};
    static const std::string name("test type");
    const ActiveType type = {&name,       &table, &initialized, fill, 1,       0,
                             0xFFFFFFFFu, 0,      nullptr,      0,    nullptr, 0};

    // Takes the slot and builds the plain object by hand, the part a generated creator does
    // itself, so that construct_active can be called with the type made above.
    Active *a = new (Active::pool.alloc()) Active(0, 0, 40);
    // Armed only after the slot has been taken, so that the pool's allocation cannot use up the
    // failure. The threshold is the size of a bank record, which the fill needs for its unknown
    // id.
    fail_at_least = sizeof(Image);
    EXPECT_THROW(construct_active(a, type), std::bad_alloc);
    // Disarms in case nothing reached the threshold; a leftover value would make some later,
    // unrelated allocation fail.
    fail_at_least = 0;
    EXPECT_EQ(initialized, 0) << "no null frames left behind as filled";
    // The failed call leaves the object with its caller, so the slot is given back here.
    a->dealloc();

    Active *b = new (Active::pool.alloc()) Active(0, 0, 40);
    construct_active(b, type);
    EXPECT_EQ(initialized, 1);
    // The second attempt has stored the bank's own record, found again by its id.
    EXPECT_EQ(frames[0], get_internal_image_direct(3001));
    EXPECT_EQ(b->image, frames[0]);
    b->dealloc();
}

// The reset test goes through this registry to look at the flags, so a type missing from it would
// go unnoticed there. The total has to be raised when an animated type is added.
TEST_F(ObjectTypes, EveryAnimatedTypeHasOneFlagInTheRegistry)
{
    // The game's 342 animated types: 187 of type ids up to 201, 79 of 202
    // to 284 and 76 of 285 to 363.
    EXPECT_EQ(ANIM_INITIALIZED_FLAG_COUNT, 187u + 79u + 76u);
    std::set<unsigned char *> flags(anim_initialized_flags,
                                    anim_initialized_flags + ANIM_INITIALIZED_FLAG_COUNT);
    // A set drops repeated addresses. Its size equals the count only if no flag is registered
    // twice, which could otherwise make up for a missing one.
    EXPECT_EQ(flags.size(), 187u + 79u + 76u);
    // Samples from all three ranges: this one and the next lie beyond the handles this test file
    // lists, the other three within them.
    EXPECT_TRUE(flags.count(&anim_customsprite_222_initialized));
    EXPECT_TRUE(flags.count(&anim_effectmusic_292_initialized));
    EXPECT_TRUE(flags.count(&anim_object000_3_initialized));
    EXPECT_TRUE(flags.count(&anim_level_85_initialized));
    EXPECT_TRUE(flags.count(&anim_editorpalettepicker_208_initialized));
}

// Each update adds the speed, 12, to the counter; once it is past 100, the frame advances and 100
// is taken off. From 12 the 8th update reaches 108 and leaves 8, the 16th reaches 104 and leaves
// 4, the 24th reaches exactly 100 and does not step, and the 25th reaches 112.
TEST_F(ObjectTypes, LevelObjectStepsThroughItsFramesAtSpeedTwelve)
{
    Active *a = add(create_object000_3);
    EXPECT_EQ(a->image, get_internal_image_direct(350));
    // The head start of one step makes the first image last for seven updates and not eight.
    // Losing it would move each change checked below.
    EXPECT_EQ(a->counter, 12) << "one step on initialisation";
    std::vector<int> shown;
    for (int tick = 1; tick <= 25; tick++) {
        frame.update();
        // Recorded after the update, so shown[n] is the image after update n + 1.
        shown.push_back(a->image->id);
    }
    EXPECT_EQ(shown[6], 350) << "7th update";
    EXPECT_EQ(shown[7], 349) << "8th update: counter 108";
    EXPECT_EQ(shown[14], 349);
    EXPECT_EQ(shown[15], 351) << "16th: 104";
    EXPECT_EQ(shown[23], 351) << "24th: 100 is not past 100";
    // The type has three frames, so the third step wraps round to the first.
    EXPECT_EQ(shown[24], 350) << "25th: back to the first frame";
}

// Animation 3 is forced at the start, has loop count 1, and must give way to animation 0 by
// itself. Images are collected separately for the two animations, so the point of the switch need
// not be given as a tick.
TEST_F(ObjectTypes, ForcedStartPlaysAnimationThreeOnceThenZero)
{
    Active *a = add(create_titlekesh2_127);
    // The forced animation shows its first image before any update.
    EXPECT_EQ(a->image->id, 1109);
    std::vector<int> three, zero;
    // At speed 20 a frame lasts about five updates, so the seven frames take about 35. The rest of
    // the 80 leaves room for the first four images of animation 0.
    for (int tick = 0; tick < 80; tick++) {
        frame.update();
        if (a->current_animation == 3)
            three.push_back(a->image->id);
        else if (zero.empty() || zero.back() != a->image->id)
            zero.push_back(a->image->id);
    }
    // Drop repeats: the frames shown in order.
    std::vector<int> order;
    for (int id : three)
        if (order.empty() || order.back() != id)
            order.push_back(id);
    // Seven images for the seven frames of the record: none is skipped, and none comes twice as it
    // would in a second loop.
    EXPECT_EQ(order, (std::vector<int>{1109, 1108, 1105, 1106, 1107, 1103, 666}));
    // Frame 0 of animation 0 is 666 too, the image already shown; the counter
    // carried over from animation 3 steps on to frame 1 in the switching tick.
    ASSERT_GE(zero.size(), 4u);
    // Animation 0 is a cycle of 673, 691 and 666 as seen here, entered at its second frame; the
    // fourth image is the first one come round again.
    EXPECT_EQ(std::vector<int>(zero.begin(), zero.begin() + 4),
              (std::vector<int>{673, 691, 666, 673}));
    // The force has cleared itself back to -1, read through int8_t for the same reason as in the
    // start rows.
    EXPECT_EQ(int8_t(a->forced_animation), -1);
    EXPECT_EQ(a->animation, 0);
}

// direction_data points to the record in use, and its index tells which authored direction that
// is. It can differ from the direction that was asked for, as with 5 and record 1 here.
TEST_F(ObjectTypes, AskingForANullSlotShowsTheNeighbouringRecord)
{
    Active *a = add(create_debugsymbol_157);
    a->set_direction(5, true);
    EXPECT_EQ(a->direction_data->index, 1);
    EXPECT_EQ(a->image->id, 1254);
    a->set_direction(20, true);
    EXPECT_EQ(a->direction_data->index, 0);
    Active *o = add(create_object020_29);
    // Animation 1 of this type has direction 0 alone, so the slot test above expects its opposite
    // slot, 16, to be null.
    o->set_animation(1);
    frame.update();
    o->set_direction(16, true);
    // An assertion, because taking the null slot as it stands would leave a null pointer for the
    // next line to read.
    ASSERT_NE(o->direction_data, nullptr);
    EXPECT_EQ(o->direction_data->index, 0) << "the null slot 16 walks to direction 0";
}

// ---- pools -----------------------------------------------------------------------

TEST(InstancePool, BlocksDoubleFromThirtyTwoAndAllocateOnlyWhenFull)
{
    // Blocks are never freed: the pool outlives the test, and every slot goes
    // back on its free list at the end, which keeps the blocks reachable.
    static ObjectPool<sizeof(Active), alignof(std::max_align_t)> pool;
    // The pool is static and counts from its first use, so the positions below hold only if
    // nothing has drawn from it before.
    ASSERT_EQ(pool.next_block_size(), 0u) << "a fresh pool";
    std::vector<void *> slots;
    std::vector<size_t> grew_at;
    // Reserved in advance because the counter sees all allocations: if the vector grew inside the
    // measured step, it would pass for a block of the pool. The 480 slots are 32 + 64 + 128 + 256,
    // exactly four full blocks.
    slots.reserve(480);
    grew_at.reserve(8);
    for (int n = 1; n <= 480; n++) {
        // Read anew in each round, so only what happens between here and the comparison is put
        // down to the pool.
        long before = allocations;
        slots.push_back(pool.alloc());
        if (allocations != before) {
            EXPECT_EQ(allocations - before, 1) << "one block";
            grew_at.push_back(size_t(n));
        }
    }
    // A block is added when the one before is used up: after 32 slots at the 33rd, after 96 at the
    // 97th and after 224 at the 225th.
    EXPECT_EQ(grew_at, (std::vector<size_t>{1, 33, 97, 225}));
    EXPECT_EQ(pool.capacity(), 480u);
    EXPECT_EQ(pool.next_block_size(), 512u);
    // Only the first block is looked at; addresses in different blocks have no fixed order.
    for (int i = 1; i < 32; i++)
        EXPECT_GT(slots[i], slots[i - 1]) << "a new block's slots in order";
    // The link word lies after the instance: a free slot keeps what the
    // instance wrote.
    unsigned char *bytes = static_cast<unsigned char *>(slots[5]);
    // Writes to every byte of the instance part, so a link stored anywhere inside it on release
    // would show up as a changed byte.
    for (size_t i = 0; i < sizeof(Active); i++)
        bytes[i] = 0xAB;
    pool.release(slots[5]);
    for (size_t i = 0; i < sizeof(Active); i++)
        ASSERT_EQ(bytes[i], 0xAB);
    // The slot released last comes back first. Taking it again also means that each slot is held
    // once when the loop below releases them all.
    EXPECT_EQ(pool.alloc(), slots[5]);
    for (void *slot : slots)
        pool.release(slot);
}

// Past 4,096 slots every block holds 4,096: the slots of a 100,000-unit
// map come in blocks of a few megabytes, never one of tens.
TEST(InstancePool, BlocksStopGrowingAt4096Slots)
{
    // A small slot size keeps this test cheap, as the growth depends on the number of slots. It is
    // also a separate pool type with blocks of its own.
    static ObjectPool<16, alignof(std::max_align_t)> pool;
    std::vector<void *> slots;
    std::vector<size_t> grew_at;
    // 32 + 64 + ... + 4096 is 8,160, and three more blocks of 4,096 bring the total to 20,448. The
    // last block is full at the end, so the capacity can be compared with the count directly.
    const size_t count = 8160 + 3 * 4096;
    // Keeps the vector from growing within the measured step. The other vector may grow, as it is
    // appended to only after the comparison.
    slots.reserve(count);
    for (size_t n = 1; n <= count; n++) {
        long before = allocations;
        slots.push_back(pool.alloc());
        if (allocations != before)
            grew_at.push_back(n);
    }
    // 32, 64, ..., 4096 make 8,160 slots; then three blocks of 4,096.
    EXPECT_EQ(grew_at, (std::vector<size_t>{1, 33, 97, 225, 481, 993, 2017, 4065, 8161,
                                            12257, 16353}));
    EXPECT_EQ(pool.capacity(), count);
    // Still 4,096 after four blocks of that size, so the size has stopped doubling.
    EXPECT_EQ(pool.next_block_size(), 4096u);
    for (void *slot : slots)
        pool.release(slot);
}

// Objects whose slots are to be reused are made by calling the creator directly and are released
// by the test itself. Those that stay go through the fixture's make.
TEST_F(ObjectTypes, ReleasedSlotsComeBackLastFirstWithinOneBase)
{
    FrameObject *o = create_object000_3(0, 0);
    o->dealloc();
    FrameObject *d = make(create_datageneral_1);
    // A comparison of addresses only; the released object is not read.
    EXPECT_EQ(d, o) << "any type of the same base takes the slot";

    FrameObject *a = create_effectglow_95(0, 0);
    FrameObject *b = create_level_85(0, 0);
    a->dealloc();
    b->dealloc();
    // b was released after a, so it is handed out first and a second, although both requests are
    // for a third type.
    EXPECT_EQ(make(create_letter_49), b);
    EXPECT_EQ(make(create_letter_49), a);

    // One object from each of two bases, released one after the other; each later request must get
    // the slot of its own base.
    FrameObject *active = create_object000_3(0, 0);
    FrameObject *ini = create_inisave_72(0, 0);
    active->dealloc();
    ini->dealloc();
    EXPECT_EQ(make(create_inilog_121), ini);
    EXPECT_EQ(make(create_edge_75), active) << "the INI release left Active's list alone";
}

// Fills the frame, resets it and fills it again with the same number. The second round must manage
// with the slots that the reset gave back.
TEST_F(ObjectTypes, FrameResetFreesTheSlotsAndKeepsTheBlocks)
{
    for (int i = 0; i < 100; i++)
        add(create_object010_12);
    size_t capacity = Active::pool.capacity();
    // Taken as a starting point because other instances may be alive; the check after the reset
    // looks only at the difference of 100.
    size_t live = Active::pool.live_count();
    frame.reset();
    EXPECT_EQ(Active::pool.live_count(), live - 100);
    EXPECT_EQ(Active::pool.capacity(), capacity);
    // The layers are set up again after the reset, before objects are added to the frame once
    // more.
    frame.layers.resize(3);
    for (int i = 0; i < 3; i++)
        frame.layers[i].init(i, 1.0, 1.0, true, false, false);
    for (int i = 0; i < 100; i++)
        add(create_object010_12);
    EXPECT_EQ(Active::pool.capacity(), capacity) << "no new block";
}

TEST_F(ObjectTypes, NoBlockAfterWarmUp)
{
    // Makes sure that at least one slot is free, so that the capacity read next already includes
    // the block the loop will draw from.
    FrameObject *warm = create_object000_3(0, 0);
    warm->dealloc();
    size_t capacity = Active::pool.capacity();
    // At most one of these objects is alive at a time, so a single free slot serves all 1,000
    // rounds. A slot lost in each round would use up the free ones and force a new block.
    for (int i = 0; i < 1000; i++)
        create_object000_3(i, i)->dealloc();
    EXPECT_EQ(Active::pool.capacity(), capacity);
}

TEST_F(ObjectTypes, AFailedConstructionLosesNoSlotAndNoRecord)
{
    // Warm: the type's images fetched and a free slot; no free record, so
    // the record pool's next block is the constructor's one large
    // allocation (the initial strings are shared, never copied).
    FrameObject *warm = create_datageneral_1(0, 0);
    warm->dealloc();
    std::vector<Alterables *> held;
    // Takes records until the free list is empty and stops before one more would need a new block.
    // They are kept in the vector, so the next request has to allocate.
    while (alterable_pool.free_head != nullptr)
        held.push_back(Alterables::create());
    // Measured after the free records have been drained, since that changes the number of live
    // ones.
    size_t live = Active::pool.live_count();
    size_t capacity = Active::pool.capacity();
    int records = alterable_pool.live, blocks = alterable_pool.blocks;

    // Exactly the size of the record pool's next block, so smaller allocations made before it do
    // not set off the failure.
    fail_at_least = size_t(alterable_pool.next_size) * sizeof(Alterables);
    EXPECT_THROW(create_datageneral_1(0, 0), std::bad_alloc);
    // operator new clears the threshold when it fails. A value left over would mean that the
    // exception came from somewhere else.
    EXPECT_EQ(fail_at_least, 0u) << "the armed allocation was reached";
    // The slot had been taken before the record was asked for, so the failed constructor has to
    // give it back.
    EXPECT_EQ(Active::pool.live_count(), live);
    EXPECT_EQ(alterable_pool.live, records) << "no record was handed out";
    EXPECT_EQ(alterable_pool.blocks, blocks);
    // The type built here is another one of the same base; it gets the slot from the top of the
    // free list, which is the one the failed attempt used.
    EXPECT_EQ(make(create_object000_3), warm) << "the slot is on the free list again";
    EXPECT_EQ(Active::pool.capacity(), capacity);
    // Returned only after the checks, because each of these calls changes the number of live
    // records.
    for (Alterables *a : held)
        a->destroy();

    // The same with a runtime base: the INI group map is the last step.
    FrameObject *ini = create_inisave_72(0, 0);
    ini->dealloc();
    // The slot is taken and the object partly built by the time the map is allocated, so this
    // failure comes as late as possible.
    fail_at_least = sizeof(SectionMap);
    EXPECT_THROW(create_inisave_72(0, 0), std::bad_alloc);
    fail_at_least = 0;
    // Another INI type takes the slot of the failed one, which shows that it went back to the free
    // list of its own base.
    EXPECT_EQ(make(create_inimap_86), ini);
}

} // namespace
