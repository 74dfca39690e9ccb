// The generated object types of handles 285 to 371 (type ids 277 to 363),
// checked against their entries as written by hand here: identity and pool
// of every type, the start state and initial alterables of each family and
// exception, the direction slots, the large and shared frame lists, the
// random starting direction, and the data holders on other bases.
#include "objecttest_late.h"

#include "objects/tuvo/tuvo_worker.h"
#include "quillog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

using namespace objecttest;

// Every type of these handles: factory, type id, authored name, base class.
const TypeRow type_rows[] = {
    {create_hudcounter_285, 277, "Hud_counter", "Active"},
    {create_endingcredits_286, 278, "Ending_credits", "Active"},
    {create_secretart_287, 279, "Secret_art", "Active"},
    {create_stringparserspacequote_288, 280, "String Parser - space quote",
     "StringParser"},
    {create_effectelectricity_289, 281, "effect_electricity", "Active"},
    {create_specialinfinity_290, 282, "Special_infinity", "Active"},
    {create_effectinfinity_291, 283, "effect_infinity", "Active"},
    {create_effectmusic_292, 284, "effect_music", "Active"},
    {create_object126_293, 285, "object126", "Active"},
    {create_object127_294, 286, "object127", "Active"},
    {create_object128_295, 287, "object128", "Active"},
    {create_object129_296, 288, "object129", "Active"},
    {create_object130_297, 289, "object130", "Active"},
    {create_object131_298, 290, "object131", "Active"},
    {create_object132_299, 291, "object132", "Active"},
    {create_object133_300, 292, "object133", "Active"},
    {create_object134_301, 293, "object134", "Active"},
    {create_object135_302, 294, "object135", "Active"},
    {create_object136_303, 295, "object136", "Active"},
    {create_object137_304, 296, "object137", "Active"},
    {create_object138_305, 297, "object138", "Active"},
    {create_object139_306, 298, "object139", "Active"},
    {create_object140_307, 299, "object140", "Active"},
    {create_object141_308, 300, "object141", "Active"},
    {create_object142_309, 301, "object142", "Active"},
    {create_object143_310, 302, "object143", "Active"},
    {create_object144_311, 303, "object144", "Active"},
    {create_object145_312, 304, "object145", "Active"},
    {create_object146_313, 305, "object146", "Active"},
    {create_object147_314, 306, "object147", "Active"},
    {create_object148_315, 307, "object148", "Active"},
    {create_object149_316, 308, "object149", "Active"},
    {create_object150_317, 309, "object150", "Active"},
    {create_tuvoextension_318, 310, "Tuvo Extension", "TuvoObject"},
    {create_hudcustomtext_319, 311, "Hud_customtext", "Active"},
    {create_editorobjlistbutton_320, 312, "Editor_objlistbutton", "Active"},
    {create_editorthumbnailactive_321, 313, "Editor_thumbnail_active", "Active"},
    {create_gameobjlisttopleft_322, 314, "Game_objlisttopleft", "Active"},
    {create_dataeditor3_323, 315, "Data_editor 3", "Active"},
    {create_editorobjectcursor_324, 316, "Editor_objectcursor", "Active"},
    {create_editorpreviewicon_325, 317, "Editor_preview_icon", "Active"},
    {create_editortoolselection_326, 318, "Editor_toolselection", "Active"},
    {create_editorlineindicator_327, 319, "Editor_line_indicator", "Active"},
    {create_leveldecor_328, 320, "Level_decor", "Active"},
    {create_editortooltipbackground_329, 321, "Editor_tooltip_background", "Active"},
    {create_editorlevelsizeframe_330, 322, "Editor_levelsizeframe", "Active"},
    {create_editorcounter_331, 323, "Editor_counter", "Active"},
    {create_editorlevelsizew_332, 324, "Editor_levelsize_w", "Active"},
    {create_editorlevelsizeh_333, 325, "Editor_levelsize_h", "Active"},
    {create_editorcolourselector_334, 326, "Editor_colourselector", "Active"},
    {create_effecterror_335, 327, "effect_error", "Active"},
    {create_object151_336, 328, "object151", "Active"},
    {create_object152_337, 329, "object152", "Active"},
    {create_editornumber_338, 330, "Editor_number", "Active"},
    {create_editorthumbnaillevel_339, 331, "Editor_thumbnail_level", "Active"},
    {create_editorthumbnailsprite_340, 332, "Editor_thumbnail_sprite", "Active"},
    {create_editormapselector_341, 333, "Editor_mapselector", "Active"},
    {create_hudcompletionicon_342, 334, "Hud_completionicon", "Active"},
    {create_datacontrolseditor_343, 335, "Data_controls_editor", "Active"},
    {create_datacontrolseditor2_344, 336, "Data_controls_editor 2", "Active"},
    {create_editorebuttonicon_345, 337, "Editor_ebutton_icon", "Active"},
    {create_editorobjlistbuttonback_346, 338, "Editor_objlistbuttonback", "Active"},
    {create_editorcurrobjlistselector_347, 339, "Editor_currobjlist_selector", "Active"},
    {create_datageneral5_348, 340, "Data_general 5", "Active"},
    {create_signpost_349, 341, "Signpost", "Active"},
    {create_stringparserequals_350, 342, "String Parser - equals", "StringParser"},
    {create_editorhotbarbutton_351, 343, "Editor_hotbarbutton", "Active"},
    {create_dataeditor4_352, 344, "Data_editor 4", "Active"},
    {create_editorthumbnailhotbar_353, 345, "Editor_thumbnail_hotbar", "Active"},
    {create_editorbuttonsdpad_354, 346, "Editor_buttons_dpad", "Active"},
    {create_editortoolindicator_355, 347, "Editor_toolindicator", "Active"},
    {create_editorselection_356, 348, "Editor_selection", "Active"},
    {create_object153_357, 349, "object153", "Active"},
    {create_object154_358, 350, "object154", "Active"},
    {create_object155_359, 351, "object155", "Active"},
    {create_editormultidir_360, 352, "Editor_multidir", "Active"},
    {create_tutorialarrowbase_361, 353, "Tutorial_arrow_base", "Active"},
    {create_tutorialarrowside_362, 354, "Tutorial_arrow_side", "Active"},
    {create_datacontrolseditor3_363, 355, "Data_controls_editor 3", "Active"},
    {create_editorflair_364, 356, "Editor_flair", "Active"},
    {create_titleeditorhype_365, 357, "Title_editorhype", "Active"},
    {create_data3d_366, 358, "Data_3d", "Active"},
    {create_effectconfetti_367, 359, "effect_confetti", "Active"},
    {create_loggingnew_368, 360, "Logging_new", "ListObject"},
    {create_continuebox_369, 361, "Continue_box", "Active"},
    {create_continueicon_370, 362, "Continue_icon", "Active"},
    {create_effectpet_371, 363, "effect_pet", "Active"},
};

// Fixture for every test below. It wraps the base fixture with two more pieces of process-wide
// state: the random seed shared with the game code, which several tests overwrite by hand, and the
// worker and command queue of the extension object. Both outlive a single test, so they are put
// right in TearDown and not in the test bodies, which may leave early through a failed ASSERT.
class LateTypes : public GeneratedObjects
{
protected:
    // Value of cross_seed after the base set-up, kept so that the seeds the tests assign, such as
    // 0 or 505908858, don't carry over into the tests run afterwards.
    uint32_t saved_seed = 0;

    void SetUp() override
    {
        // The base set-up runs before the seed is read, so a change it makes to the seed becomes
        // part of the value that is restored.
        GeneratedObjects::SetUp();
        saved_seed = cross_seed;
    }
    void TearDown() override
    {
        // The base tear-down comes first, then the worker is stopped, and the commands are
        // discarded last. Discarding while the worker was still running would leave room for it to
        // act on the queue at the same time, and commands left behind would be waiting for the
        // next test.
        GeneratedObjects::TearDown();
        // The extension object's creation starts the sharing worker.
        tuvo_stop_worker(10.0);
        tuvo_discard_commands();
        // Restored last, so that nothing done earlier in the tear-down can move the seed again
        // after it.
        cross_seed = saved_seed;
    }
};

// Walks type_rows and compares each row's id with its position before check_identity tests the
// created object against the row. A row that is missing, doubled or out of order therefore shows
// up as an id mismatch even if the row agrees with its own factory.
TEST_F(LateTypes, EveryTypeHasItsIdNameAndBasePool)
{
    // Handles 285 to 371 and ids 277 to 363 both span 87 values. This is an ASSERT because the
    // loop indexes up to 86 with a literal bound, and a shorter table would be read past its end.
    ASSERT_EQ(sizeof(type_rows) / sizeof(type_rows[0]), 87u);
    for (size_t i = 0; i < 87; i++) {
        const TypeRow &row = type_rows[i];
        // Row 0 must hold 277 and row 86 must hold 363. The handle in a factory's name is 8 more
        // than the id, as in 285 and 277.
        EXPECT_EQ(row.type_id, int(i) + 277) << "type ids in handle order";
        check_identity(row);
    }
}

// The number inside a name constant is neither the handle nor the type id: it is 10 below the
// handle and 2 below the id. For object126 the handle is 293, the id 285 and the constant 283.
TEST_F(LateTypes, NameConstantsCarryTheCreatorIndex)
{
    // Addresses are compared here, not text, so an equal string stored somewhere else would fail.
    EXPECT_EQ(make(create_object126_293)->name, &object126_283_cbn_name);
    EXPECT_EQ(make(create_tuvoextension_318)->name, &tuvo_extension_308_cbn_name);
    EXPECT_EQ(make(create_stringparserequals_350)->name,
              &string_parser_equals_340_cbn_name);
    EXPECT_EQ(make(create_dataeditor3_323)->name, &data_editor_3_313_cbn_name);
    EXPECT_EQ(make(create_effectpet_371)->name, &effect_pet_361_cbn_name);
}

// Expected alterables are written as maps from slot letter to value. These three are the sets that
// many rows have in common. They have to stand before start_rows, because objects at namespace
// scope in one file are initialised in the order of their definitions and the table reads them
// while it is being built.
const std::map<char, std::string> sprite_button = {{'B', "SpriteButton"}};
const std::map<char, double> no_values;
const std::map<char, std::string> no_strings;

// One row per start state for check_start. The first flag is false in the rows labelled hidden and
// the second is false in those labelled mask. Forced and current animation are -1 and 0 except for
// the infinity effect, which has 3 and 3. The signpost row alone gives a last member, its
// direction 31; the others leave that at its default. Five level objects stand for their whole
// family. effect_music has no row, since its start direction depends on the seed and is tested
// separately, and the holders on other base classes have their own test too.
const StartRow start_rows[] = {
    {"level object, first", create_object126_293, true, true, 0, -1, 0, white,
     level_values, undefined3},
    {"level object, 7.115 last", create_object142_309, true, true, 0, -1, 0, white,
     level_values, undefined3},
    {"level object, 7.116 first", create_object143_310, true, true, 0, -1, 0, white,
     level_values, undefined3},
    {"level object between editor types", create_object152_337, true, true, 0, -1, 0,
     white, level_values, undefined3},
    {"level object, last of all", create_object155_359, true, true, 0, -1, 0, white,
     level_values, undefined3},
    {"counter digit",
     create_hudcounter_285,
     true,
     true,
     0,
     -1,
     0,
     white,
     {{'F', 1}},
     no_strings},
    {"credits, hidden", create_endingcredits_286, false, true, 0, -1, 0, white, no_values,
     no_strings},
    {"secret art", create_secretart_287, true, true, 0, -1, 0, white, no_values,
     no_strings},
    {"electricity, hidden", create_effectelectricity_289, false, true, 0, -1, 0, white,
     no_values, no_strings},
    {"special infinity, hidden mask", create_specialinfinity_290, false, false, 0, -1, 0,
     white, no_values, no_strings},
    {"infinity, hidden forced", create_effectinfinity_291, false, true, 0, 3, 3, white,
     no_values, no_strings},
    {"custom text, hidden",
     create_hudcustomtext_319,
     false,
     true,
     0,
     -1,
     0,
     white,
     {{'D', 16}, {'M', 3}},
     no_strings},
    {"object list button", create_editorobjlistbutton_320, true, true, 0, -1, 0, white,
     no_values, sprite_button},
    {"thumbnail active, direction 0", create_editorthumbnailactive_321, true, true, 0, -1,
     0, white, no_values, no_strings},
    {"object list top left, hidden mask", create_gameobjlisttopleft_322, false, false, 0,
     -1, 0, white, no_values, no_strings},
    {"object cursor, hidden mask", create_editorobjectcursor_324, false, false, 0, -1, 0,
     white, no_values, no_strings},
    {"preview icon",
     create_editorpreviewicon_325,
     true,
     true,
     0,
     -1,
     0,
     white,
     {{'H', 1}},
     no_strings},
    {"tool selection, hidden mask", create_editortoolselection_326, false, false, 0, -1,
     0, white, no_values, no_strings},
    {"line indicator, alpha 153", create_editorlineindicator_327, true, true, 0, -1, 0,
     BaseColor(255, 255, 255, 153), no_values, no_strings},
    {"decoration", create_leveldecor_328, true, true, 0, -1, 0, white, no_values,
     no_strings},
    {"tooltip background, hidden", create_editortooltipbackground_329, false, true, 0, -1,
     0, white, no_values, no_strings},
    {"level size frame", create_editorlevelsizeframe_330, true, true, 0, -1, 0, white,
     no_values, no_strings},
    {"editor counter, hidden",
     create_editorcounter_331,
     false,
     true,
     0,
     -1,
     0,
     white,
     {{'E', 1}},
     no_strings},
    {"level size w, mask", create_editorlevelsizew_332, true, false, 0, -1, 0, white,
     no_values, no_strings},
    {"level size h, box", create_editorlevelsizeh_333, true, true, 0, -1, 0, white,
     no_values, no_strings},
    {"colour selector", create_editorcolourselector_334, true, true, 0, -1, 0, white,
     no_values, no_strings},
    {"error effect", create_effecterror_335, true, true, 0, -1, 0, white, no_values,
     no_strings},
    {"editor number", create_editornumber_338, true, true, 0, -1, 0, white, no_values,
     no_strings},
    {"thumbnail level", create_editorthumbnaillevel_339, true, true, 0, -1, 0, white,
     no_values, no_strings},
    {"thumbnail sprite", create_editorthumbnailsprite_340, true, true, 0, -1, 0, white,
     no_values, no_strings},
    {"map selector, hidden", create_editormapselector_341, false, true, 0, -1, 0, white,
     no_values, no_strings},
    {"completion icon", create_hudcompletionicon_342, true, true, 0, -1, 0, white,
     no_values, sprite_button},
    {"button icon", create_editorebuttonicon_345, true, true, 0, -1, 0, white, no_values,
     no_strings},
    {"list button back, alpha 102",
     create_editorobjlistbuttonback_346,
     true,
     true,
     0,
     -1,
     0,
     BaseColor(255, 255, 255, 102),
     no_values,
     {{'B', "CurrentObjectList"}}},
    {"current list selector, hidden",
     create_editorcurrobjlistselector_347,
     false,
     true,
     0,
     -1,
     0,
     white,
     no_values,
     {{'A', "intro"}, {'B', "dash"}}},
    {"signpost, direction 31", create_signpost_349, true, true, 0, -1, 0, white,
     no_values, no_strings, 31},
    {"hotbar button",
     create_editorhotbarbutton_351,
     true,
     true,
     0,
     -1,
     0,
     white,
     {{'D', -1}, {'E', -1}},
     {{'B', "HotbarButton"}}},
    {"hotbar thumbnail, alpha 210", create_editorthumbnailhotbar_353, true, true, 0, -1,
     0, BaseColor(255, 255, 255, 210), no_values, no_strings},
    {"dpad hint, hidden", create_editorbuttonsdpad_354, false, true, 0, -1, 0, white,
     no_values, no_strings},
    {"tool indicator",
     create_editortoolindicator_355,
     true,
     true,
     0,
     -1,
     0,
     white,
     no_values,
     {{'D', "0,3"}}},
    {"selection", create_editorselection_356, true, true, 0, -1, 0, white, no_values,
     no_strings},
    {"multidir", create_editormultidir_360, true, true, 0, -1, 0, white, no_values,
     no_strings},
    {"arrow base, mask",
     create_tutorialarrowbase_361,
     true,
     false,
     0,
     -1,
     0,
     white,
     {{'F', 48}},
     no_strings},
    {"arrow side, mask", create_tutorialarrowside_362, true, false, 0, -1, 0, white,
     no_values, no_strings},
    {"flair", create_editorflair_364, true, true, 0, -1, 0, white, no_values, no_strings},
    {"editor hype, hidden mask",
     create_titleeditorhype_365,
     false,
     false,
     0,
     -1,
     0,
     white,
     no_values,
     {{'A', "intro"}, {'B', "editorhype"}}},
    {"confetti", create_effectconfetti_367, true, true, 0, -1, 0, white, no_values,
     no_strings},
    {"continue box, hidden mask", create_continuebox_369, false, false, 0, -1, 0, white,
     no_values, no_strings},
    {"continue icon", create_continueicon_370, true, true, 0, -1, 0, white, no_values,
     no_strings},
    {"pet", create_effectpet_371, true, true, 0, -1, 0, white, {{'O', 20}}, no_strings},
    // The animated data holders.
    {"editor holder 3, box", create_dataeditor3_323, true, true, 0, -1, 0, white,
     no_values, no_strings},
    {"editor controls, mask",
     create_datacontrolseditor_343,
     true,
     false,
     0,
     -1,
     0,
     white,
     {{'F', 5}},
     no_strings},
    {"editor controls 2, mask", create_datacontrolseditor2_344, true, false, 0, -1, 0,
     white, no_values, no_strings},
    {"general holder 5, mask",
     create_datageneral5_348,
     true,
     false,
     0,
     -1,
     0,
     white,
     {{'V', 1}, {'Z', 1800}},
     no_strings},
    {"editor holder 4, box",
     create_dataeditor4_352,
     true,
     true,
     0,
     -1,
     0,
     white,
     {{'A', -1}, {'R', -1}, {'S', -1}},
     no_strings},
    {"editor controls 3, mask", create_datacontrolseditor3_363, true, false, 0, -1, 0,
     white, no_values, no_strings},
    {"3d holder, box",
     create_data3d_366,
     true,
     true,
     0,
     -1,
     0,
     white,
     {{'Q', 600}},
     no_strings},
};

// A new type with its own start state needs a row in start_rows to be covered here; the loop has
// no special cases, so whatever sets a type apart must be expressed in the row.
TEST_F(LateTypes, StartStateAndExactInitialAlterables)
{
    for (const StartRow &row : start_rows)
        check_start(row);
}

// Shows that initial alterables are written into every new instance and are not kept per type. The
// first instance's slot is overwritten before the second is made, so shared storage would give 7
// where -1 is expected.
TEST_F(LateTypes, ASecondEditorHolderByNameStartsAgainAtMinusOne)
{
    // Slots 0, 17 and 18 are the letters A, R and S, counting from A as 0. These are the three
    // that the start row of this type sets to -1.
    Active *first = make<Active>(create_dataeditor4_352);
    first->alterables->values[0] = 7;
    Active *second = make<Active>(create_dataeditor4_352);
    EXPECT_EQ(second->alterables->values[0], -1);
    EXPECT_EQ(second->alterables->values[17], -1);
    EXPECT_EQ(second->alterables->values[18], -1);
    EXPECT_EQ(first->name, second->name) << "one shared name string";
}

// Covers the types of this range that don't derive from Active. Their members differ from class to
// class, so they are checked by hand instead of through start_rows.
TEST_F(LateTypes, DataHoldersOnOtherBasesTakeTheirSettings)
{
    // Both parsers must come out of their factories with the same empty state, although their
    // names mention different delimiters. Neither gets alterables, so code handling objects in
    // general has to expect a null pointer there.
    for (ObjectCreator create :
         {create_stringparserspacequote_288, create_stringparserequals_350}) {
        StringParser *p = make<StringParser>(create);
        EXPECT_TRUE(p->delimiters.empty()) << "the start event adds the delimiter";
        EXPECT_TRUE(p->elements.empty());
        EXPECT_EQ(p->alterables, nullptr);
    }
    // The extension object also has no alterables. Merely creating it has a side effect that lasts
    // beyond the object, which the fixture's TearDown takes care of.
    TuvoObject *t = make<TuvoObject>(create_tuvoextension_318, 816, 8);
    EXPECT_EQ(t->type_id, 310);
    EXPECT_EQ(t->alterables, nullptr);

    // Unlike the parsers and the extension object, the list object does own alterables. It starts
    // hidden, without lines, and with both of its positions at 0.
    ListObject *l = make<ListObject>(create_loggingnew_368);
    EXPECT_FALSE(l->flags & VISIBLE);
    EXPECT_TRUE(l->lines.empty());
    EXPECT_EQ(l->current_line, 0);
    EXPECT_EQ(l->index_offset, 0);
    // An ASSERT, since the loop that follows reads through this pointer. All 26 slots, A to Z,
    // must be zero.
    ASSERT_NE(l->alterables, nullptr);
    for (int i = 0; i < 26; i++)
        EXPECT_EQ(l->alterables->values[i], 0.0);
    // A second instance separates what belongs to the type from what belongs to the object: the
    // name pointer is the same for both, while the alterables must be two allocations, or writing
    // to one logger would change the other.
    ListObject *l2 = make<ListObject>(create_loggingnew_368);
    EXPECT_EQ(l2->name, l->name) << "the same string, not a copy";
    EXPECT_NE(l2->alterables, l->alterables);
    EXPECT_EQ(make(create_stringparserequals_350)->name,
              make(create_stringparserequals_350)->name);
}

// A direction without frames of its own borrows the record of the nearest authored one, measured
// around a circle of 32. If two authored directions are equally near, the slot stays null, written
// as -1 here. With 0 to 16 authored, slot 24 is 8 steps from 16 and 8 from 0, so it is null, while
// 23 goes to 16 and 25 goes to 0.
TEST_F(LateTypes, SlotsFollowTheNearestAuthoredDirection)
{
    // The ranges given to expect_slots include both ends and together cover 0 to 31. The editor
    // number shows the wrap-around: slot 16 is 14 steps from 2 and 15 from 31, so it takes 2, and
    // slot 17 has those distances swapped and takes 31. A single authored direction ties with
    // itself at its opposite: slot 16 is 16 steps from 0 either way, hence null.
    struct Case {
        const char *what;
        const Animations &table;
        int anim;
        std::vector<int> want;
    } cases[] = {
        {"music: 0 and 1", anim_effectmusic_292, 0,
         expect_slots({{{0, 0}, 0}, {{1, 16}, 1}, {{17, 31}, 0}})},
        {"music animation 12", anim_effectmusic_292, 12,
         expect_slots({{{0, 0}, 0}, {{1, 16}, 1}, {{17, 31}, 0}})},
        {"secret art: 0 to 16", anim_secretart_287, 0,
         expect_slots({{{0, 0}, 0},
                       {{1, 1}, 1},
                       {{2, 2}, 2},
                       {{3, 3}, 3},
                       {{4, 4}, 4},
                       {{5, 5}, 5},
                       {{6, 6}, 6},
                       {{7, 7}, 7},
                       {{8, 8}, 8},
                       {{9, 9}, 9},
                       {{10, 10}, 10},
                       {{11, 11}, 11},
                       {{12, 12}, 12},
                       {{13, 13}, 13},
                       {{14, 14}, 14},
                       {{15, 15}, 15},
                       {{16, 23}, 16},
                       {{24, 24}, -1},
                       {{25, 31}, 0}})},
        {"decoration: 0, 8, 16, 24", anim_leveldecor_328, 0,
         expect_slots({{{0, 3}, 0},
                       {{4, 4}, -1},
                       {{5, 11}, 8},
                       {{12, 12}, -1},
                       {{13, 19}, 16},
                       {{20, 20}, -1},
                       {{21, 27}, 24},
                       {{28, 28}, -1},
                       {{29, 31}, 0}})},
        {"editor number: 0, 1, 2 and 31", anim_editornumber_338, 0,
         expect_slots(
             {{{0, 0}, 0}, {{1, 1}, 1}, {{2, 16}, 2}, {{17, 30}, 31}, {{31, 31}, 31}})},
        {"hotbar: 0 to 2", anim_editorhotbarbutton_351, 2,
         expect_slots(
             {{{0, 0}, 0}, {{1, 1}, 1}, {{2, 16}, 2}, {{17, 17}, -1}, {{18, 31}, 0}})},
        {"one direction: null opposite", anim_signpost_349, 0,
         expect_slots({{{0, 15}, 0}, {{16, 16}, -1}, {{17, 31}, 0}})},
        {"data holder: direction 0 alone", anim_data3d_366, 0,
         expect_slots({{{0, 15}, 0}, {{16, 16}, -1}, {{17, 31}, 0}})},
    };
    // The trace puts the case's description into a failure message, which would otherwise show
    // just two lists of 32 numbers.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(slots(c.table, c.anim), c.want);
    }
    // Credits: 0 to 28 authored, 29 leads to 28, 30 is null, 31 leads to 0.
    std::vector<int> credits = slots(anim_endingcredits_286, 0);
    // The same rule with a narrow gap: 29 is one step from 28, 31 is one step from 0, and 30 is
    // two steps from both and stays null.
    for (int d = 0; d <= 28; d++)
        EXPECT_EQ(credits[d], d);
    EXPECT_EQ(credits[29], 28);
    EXPECT_EQ(credits[30], -1);
    EXPECT_EQ(credits[31], 0);
}

// Spot checks on the animation records themselves, with no object created. The picks favour
// directions whose settings differ from their neighbours', where a mixed-up entry would be
// noticed.
TEST_F(LateTypes, RecordsHoldTheAuthoredCountsSpeedsAndLoops)
{
    // The count is the length of the animation array, null entries included, so it is the highest
    // animation number plus one and not the number of animations that exist. The error effect has
    // a count of 13 although entries 1 to 11 are null.
    struct Count {
        const Animations &table;
        int count;
    } counts[] = {{anim_effecterror_335, 13},       {anim_effectconfetti_367, 13},
                  {anim_effectmusic_292, 13},       {anim_specialinfinity_290, 14},
                  {anim_effectelectricity_289, 12}, {anim_effectinfinity_291, 12},
                  {anim_editorhotbarbutton_351, 3}, {anim_object126_293, 1},
                  {anim_editorobjlistbutton_320, 2}};
    for (const Count &c : counts)
        EXPECT_EQ(c.table.count, c.count);
    // The gap between animations 0 and 12 must hold null pointers, so code walking the array has
    // to test an entry before using it.
    for (int a = 1; a < 12; a++)
        EXPECT_EQ(anim_effecterror_335.items[a], nullptr) << a;
    EXPECT_EQ(anim_effecterror_335.items[12]->dirs[8]->max_speed, 18);
    EXPECT_EQ(anim_effecterror_335.items[12]->dirs[8]->loop_count, 1);

    // Directions 3 and 4 have the same speed, 2, but loop counts of -1 and 1. Checking both shows
    // that the loop count is kept per direction and isn't taken from a neighbour.
    Direction *secret3 = anim_secretart_287.items[0]->dirs[3];
    EXPECT_EQ(secret3->max_speed, 2);
    EXPECT_EQ(secret3->loop_count, -1);
    EXPECT_EQ(secret3->frame_count, 8);
    EXPECT_EQ(anim_secretart_287.items[0]->dirs[4]->max_speed, 2);
    EXPECT_EQ(anim_secretart_287.items[0]->dirs[4]->loop_count, 1);
    EXPECT_EQ(anim_secretart_287.items[0]->dirs[0]->max_speed, 12);
    EXPECT_EQ(anim_secretart_287.items[0]->dirs[0]->frame_count, 3);
    EXPECT_EQ(anim_secretart_287.items[0]->dirs[16]->max_speed, 50);

    // Seven frames are numbered 0 to 6, so a back_to of 6 returns to the final frame and not to
    // the start. Changing the number of frames means changing this index with it.
    Direction *line = anim_editorlineindicator_327.items[1]->dirs[0];
    EXPECT_EQ(line->max_speed, 80);
    EXPECT_EQ(line->min_speed, 80);
    EXPECT_EQ(line->back_to, 6) << "keeps showing its last frame";
    EXPECT_EQ(line->frame_count, 7);

    // The four authored directions in the same order as the frame counts below: 101 for direction
    // 0, 26 for 1, 10 for 2 and 20 for 31. The two arrays are read with one index and must be kept
    // in step.
    Direction *number[] = {anim_editornumber_338.items[0]->dirs[0],
                           anim_editornumber_338.items[0]->dirs[1],
                           anim_editornumber_338.items[0]->dirs[2],
                           anim_editornumber_338.items[0]->dirs[31]};
    int frames[] = {101, 26, 10, 20};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(number[i]->frame_count, frames[i]);
        EXPECT_EQ(number[i]->max_speed, 0);
        EXPECT_EQ(number[i]->loop_count, 1);
    }
    // Directions 0 and 1 of this type also differ in loop count, -1 against 1, so the second can't
    // be assumed from the first.
    EXPECT_EQ(anim_editorthumbnailactive_321.items[0]->dirs[0]->frame_count, 320);
    EXPECT_EQ(anim_editorthumbnailactive_321.items[0]->dirs[0]->loop_count, -1);
    EXPECT_EQ(anim_editorthumbnailactive_321.items[0]->dirs[1]->loop_count, 1);
    EXPECT_EQ(anim_editorthumbnaillevel_339.items[0]->dirs[0]->frame_count, 240);
    EXPECT_EQ(anim_editorthumbnailsprite_340.items[0]->dirs[0]->frame_count, 320);
    EXPECT_EQ(anim_editorebuttonicon_345.items[0]->dirs[0]->frame_count, 47);
    EXPECT_EQ(anim_editorebuttonicon_345.items[0]->dirs[2]->max_speed, 25);
    EXPECT_EQ(anim_editorebuttonicon_345.items[0]->dirs[3]->max_speed, 12);
    EXPECT_EQ(anim_effectpet_371.items[0]->dirs[0]->frame_count, 12);
    EXPECT_EQ(anim_effectpet_371.items[0]->dirs[0]->max_speed, 25);
    EXPECT_EQ(anim_editorflair_364.items[0]->dirs[0]->frame_count, 6);
    EXPECT_EQ(anim_editorflair_364.items[0]->dirs[0]->loop_count, 1);
    EXPECT_EQ(anim_continueicon_370.items[0]->dirs[0]->max_speed, 0);
    EXPECT_EQ(anim_hudcounter_285.items[0]->dirs[1]->frame_count, 10);
    // Animation 13 has 23 frames because it replays part of animation 12 backwards, as the test on
    // shared images works out.
    EXPECT_EQ(anim_specialinfinity_290.items[13]->dirs[0]->frame_count, 23);
}

// Checks frame lists too long to write out by combining a few exact entries with counts, ranges
// and order, chosen so that together they account for the frames.
TEST_F(LateTypes, LargeDirectionsKeepTheirStructure)
{
    // Frames are fetched when an object of a type is first made, so the objects come before
    // anything that reads image ids through the tables. The returned pointers aren't needed.
    make(create_editorthumbnailactive_321);
    make(create_editorthumbnaillevel_339);
    make(create_editorthumbnailsprite_340);
    make(create_editornumber_338);
    make(create_endingcredits_286);

    // 320 frames, two images.
    std::vector<int> active = frame_ids(anim_editorthumbnailactive_321, 0, 0);
    // One frame of 3116 and 319 of 3115 make up all 320, so no third id can be present.
    EXPECT_EQ(active[0], 3116);
    EXPECT_EQ(std::count(active.begin(), active.end(), 3115), 319);
    Direction *d = anim_editorthumbnailactive_321.items[0]->dirs[0];
    // This counts image pointers where the lines above counted ids. Two ids and two pointers mean
    // that the 319 equal frames refer to one Image and not to copies of it.
    std::set<Image *> distinct(d->frames, d->frames + d->frame_count);
    EXPECT_EQ(distinct.size(), 2u);

    // The counts are listed in the order 349, 351, 350, which is the order in which those ids
    // first appear. With the single opening frame they add up to the full length: 1 + 82 + 82 + 75
    // is 240 for the level list and 1 + 111 + 113 + 95 is 320 for the sprite list.
    struct Thumb {
        const char *what;
        std::vector<int> ids;
        int first, n349, n351, n350;
    } thumbs[] = {
        {"level", frame_ids(anim_editorthumbnaillevel_339, 0, 0), 2368, 82, 82, 75},
        {"sprite", frame_ids(anim_editorthumbnailsprite_340, 0, 0), 2371, 111, 113, 95},
    };
    for (const Thumb &t : thumbs) {
        SCOPED_TRACE(t.what);
        EXPECT_EQ(t.ids[0], t.first);
        // The end of the range is exclusive, so this compares frames 1, 2 and 3, just after the
        // opening picture.
        EXPECT_EQ(std::vector<int>(t.ids.begin() + 1, t.ids.begin() + 4),
                  (std::vector<int>{349, 351, 350}));
        EXPECT_EQ(std::count(t.ids.begin(), t.ids.end(), 349), t.n349);
        EXPECT_EQ(std::count(t.ids.begin(), t.ids.end(), 351), t.n351);
        EXPECT_EQ(std::count(t.ids.begin(), t.ids.end(), 350), t.n350);
    }

    // 101 different pictures from 6 to 461, rising except 6 at frame 22.
    std::vector<int> number = frame_ids(anim_editornumber_338, 0, 0);
    // The first twelve ids are compared exactly, gaps included, since the checks on order and
    // range further down would accept other numbers.
    EXPECT_EQ(std::vector<int>(number.begin(), number.begin() + 12),
              (std::vector<int>{10, 12, 16, 17, 22, 28, 29, 32, 36, 42, 44, 45}));
    EXPECT_EQ(number[22], 6);
    // As many different ids as the direction has frames, so no picture occurs twice.
    EXPECT_EQ(std::set<int>(number.begin(), number.end()).size(), 101u);
    std::vector<int> rest = number;
    // Taking out frame 22 leaves 100 ids that must be in order. is_sorted would accept equal
    // neighbours, but the distinct count above has ruled those out, so the rest is strictly
    // rising.
    rest.erase(rest.begin() + 22);
    EXPECT_TRUE(std::is_sorted(rest.begin(), rest.end()));
    // The lower limit is met by the odd frame 22 itself, which holds 6; the first frame of the
    // list is 10.
    EXPECT_GE(*std::min_element(number.begin(), number.end()), 6);
    EXPECT_LE(*std::max_element(number.begin(), number.end()), 461);
    // Direction 31 repeats a single picture, 502, in all of its 20 frames.
    EXPECT_EQ(frame_ids(anim_editornumber_338, 0, 31), std::vector<int>(20, 502));

    // Credits: 87 distinct images from 1610 to 1795, three per direction.
    std::set<int> credits;
    // Each of the 29 directions adds three ids to the set. Since 29 times 3 is 87, a final size of
    // 87 also proves that no picture is used in two directions or twice in one.
    for (int dir = 0; dir <= 28; dir++) {
        std::vector<int> ids = frame_ids(anim_endingcredits_286, 0, dir);
        // The direction is printed on failure, and the test stops there because the total below
        // depends on three ids from each.
        ASSERT_EQ(ids.size(), 3u) << dir;
        for (int id : ids) {
            EXPECT_GE(id, 1610);
            EXPECT_LE(id, 1795);
            credits.insert(id);
        }
    }
    EXPECT_EQ(credits.size(), 87u);
    EXPECT_EQ(frame_ids(anim_endingcredits_286, 0, 0),
              (std::vector<int>{1610, 1667, 1668}));
    EXPECT_EQ(frame_ids(anim_endingcredits_286, 0, 28),
              (std::vector<int>{1792, 1793, 1795}));
}

// Types that use the same picture must point to the same Image. Most checks compare pointers, as
// equal ids alone wouldn't reveal a second copy; the ids beside them pin down which picture it is.
TEST_F(LateTypes, SharedImagesAreOneRecord)
{
    // Every type whose frames are read below is made first, because its frame pointers are filled
    // by that construction. A type added to the comparisons needs a line here too.
    make(create_editorselection_356);
    make(create_editorlineindicator_327);
    make(create_editorlevelsizew_332);
    make(create_editorlevelsizeh_333);
    make(create_effectpet_371);
    make(create_tutorialarrowbase_361);
    make(create_tutorialarrowside_362);
    make(create_editorhotbarbutton_351);
    make(create_editorthumbnailsprite_340);
    make(create_editorthumbnailhotbar_353);
    make(create_specialinfinity_290);

    Direction *sel = anim_editorselection_356.items[0]->dirs[0];
    Direction *line = anim_editorlineindicator_327.items[0]->dirs[1];
    // The first eight frames of the selection are those of animation 0, direction 1 of the line
    // indicator, position by position.
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(sel->frames[i], line->frames[i]) << i;
    // These are the seven frames of the line indicator's other animation. The last, 2226, is at
    // index 6, the one its back_to value returns to.
    EXPECT_EQ(frame_ids(anim_editorlineindicator_327, 1, 0),
              (std::vector<int>{2735, 2731, 2733, 2734, 2238, 2225, 2226}));
    // Width and height handles share one picture although their start rows differ, one being a
    // mask and the other a box, so the collision setting can't be a property of the image.
    EXPECT_EQ(anim_editorlevelsizew_332.items[0]->dirs[0]->frames[0],
              anim_editorlevelsizeh_333.items[0]->dirs[0]->frames[0]);
    EXPECT_EQ(anim_editorlevelsizew_332.items[0]->dirs[0]->frames[0]->id, 2271);
    Direction *pet = anim_effectpet_371.items[0]->dirs[0];
    // Sharing also holds within one direction: the pet shows the same picture in two frames
    // running.
    EXPECT_EQ(pet->frames[5], pet->frames[6]);
    EXPECT_EQ(pet->frames[5]->id, 3163);
    EXPECT_EQ(anim_tutorialarrowbase_361.items[0]->dirs[0]->frames[0],
              anim_tutorialarrowside_362.items[0]->dirs[0]->frames[0]);
    EXPECT_EQ(anim_tutorialarrowbase_361.items[0]->dirs[0]->frames[0]->id, 633);
    // Animations 0 and 1 of the hotbar button list the same pictures in directions 1 and 2. Only
    // ids are compared here.
    for (int dir = 1; dir <= 2; dir++)
        EXPECT_EQ(frame_ids(anim_editorhotbarbutton_351, 0, dir),
                  frame_ids(anim_editorhotbarbutton_351, 1, dir));
    EXPECT_EQ(anim_editorthumbnailsprite_340.items[0]->dirs[1]->frames[0],
              anim_editorthumbnailhotbar_353.items[0]->dirs[1]->frames[0]);
    EXPECT_EQ(anim_editorthumbnailsprite_340.items[0]->dirs[1]->frames[0]->id, 2194);
    // Animation 13 of the special infinity runs frames 22 down to 0 of 12.
    std::vector<int> up = frame_ids(anim_specialinfinity_290, 12, 0);
    // The reverse iterator starts at frame 25, so adding 3 skips 25, 24 and 23 and begins at 22.
    // Running down to 0 gives 23 frames. The ASSERT on 26 comes first because the offset of 3 is
    // right for that length alone.
    std::vector<int> down = frame_ids(anim_specialinfinity_290, 13, 0);
    ASSERT_EQ(up.size(), 26u);
    EXPECT_EQ(down, std::vector<int>(up.rbegin() + 3, up.rend()));
}

// Two level-object types, one from the main run and one from between the editor types, stand for
// the family. They have separate tables that lead to the same three images, and the tables are
// filled once and not again for later instances.
TEST_F(LateTypes, LevelObjectsShareTheirThreeImagesAndFetchOnce)
{
    Active *a = make<Active>(create_object133_300);
    Active *b = make<Active>(create_object151_336);
    // All 32 directions have a record of their own here, so index equals the slot number and
    // nothing is borrowed, unlike the types in the slot test.
    for (int d = 0; d < 32; d++) {
        EXPECT_EQ(frame_ids(anim_object133_300, 0, d), (std::vector<int>{350, 349, 351}))
            << d;
        EXPECT_EQ(anim_object133_300.items[0]->dirs[d]->frames[1],
                  anim_object151_336.items[0]->dirs[d]->frames[1]);
        EXPECT_EQ(anim_object133_300.items[0]->dirs[d]->index, d);
    }
    EXPECT_NE(a->type_id, b->type_id);
    EXPECT_NE(&anim_object133_300, &anim_object151_336) << "tables of their own";
    // A second construction fetches nothing: a marked slot stays marked.
    Image marker;
    // A local Image is planted in the global table. If construction fetched the frames again it
    // would overwrite the marker, and the new object would show image 350 instead.
    anim_object133_300.items[0]->dirs[0]->frames[0] = &marker;
    Active *c = make<Active>(create_object133_300);
    EXPECT_EQ(c->image, &marker);
    // The table outlives this function and the marker doesn't, so the real image has to be put
    // back before the test ends. The check in between is an EXPECT, which doesn't return and so
    // can't skip this.
    anim_object133_300.items[0]->dirs[0]->frames[0] = get_internal_image_direct(350);
    // Turning changes the record, not the images.
    c->set_direction(20, true);
    // The record is the one for direction 20, yet its first frame is again image 350, the same
    // pointer that direction 0 holds.
    EXPECT_EQ(c->direction_data->index, 20);
    EXPECT_EQ(c->direction_data->frames[0], get_internal_image_direct(350));
}

// The direction an object reports and the record it draws from are two things. The signpost keeps
// the 31 it was given, while slot 31 borrows direction 0, the only one authored, so the record's
// index is 0.
TEST_F(LateTypes, SignpostReadsThirtyOneAndShowsDirectionZero)
{
    Active *s = add(create_signpost_349);
    EXPECT_EQ(s->get_direction(), 31);
    ASSERT_NE(s->direction_data, nullptr);
    EXPECT_EQ(s->direction_data->index, 0);
    EXPECT_EQ(s->image->id, 2472);
}

// Covers turning to a direction whose slot is null. The object must still end up with a usable
// record, found by walking from the empty slot to a filled one.
TEST_F(LateTypes, DecorationHalfwaySlotResolvesAtLookUp)
{
    Active *d = add(create_leveldecor_328);
    EXPECT_EQ(d->image->id, 2211);
    // This turn has to come before the one to 4, because the walk depends on the direction
    // remembered from last time. Slot 5, where it ends, borrows direction 8.
    d->set_direction(8, true);
    EXPECT_EQ(d->image->id, 2336);
    d->set_direction(4, true);
    ASSERT_NE(d->direction_data, nullptr);
    // Remembered 8, and (4 - 8) mod 32 is 28: the walk goes up to slot 5.
    EXPECT_EQ(d->direction_data->index, 8);
    // The contrasting case: slot 16 is filled in the table, 14 steps from direction 2 and 15 from
    // 31, so no walk is needed. Ten frames confirm that it is direction 2's record.
    Active *n = add(create_editornumber_338);
    n->set_direction(16, true);
    EXPECT_EQ(n->direction_data->index, 2) << "nearer than 31";
    EXPECT_EQ(n->direction_data->frame_count, 10);
}

// The seed is set by hand before each creation, so the draw is predictable. The values fit seed *
// 214013 + 2531011, kept to 32 bits: 0 gives 2531011, and 505908858 gives 3539360597.
TEST_F(LateTypes, MusicEffectStartsInADirectionDrawnFromTheSharedSeed)
{
    // From seed 0 the next seed is 2531011: bit 30 clear, direction 0.
    cross_seed = 0;
    Active *a = make<Active>(create_effectmusic_292);
    // Comparing the seed after creation proves that exactly one step was taken. An extra draw
    // would shift every later random choice in a sequence that depends on this seed.
    EXPECT_EQ(cross_seed, 2531011u) << "one draw";
    EXPECT_EQ(a->get_direction(), 0);
    EXPECT_EQ(a->direction_data->index, 0);
    // From 505908858 the next seed is 3539360597: bit 30 set, direction 1.
    cross_seed = 505908858u;
    Active *b = make<Active>(create_effectmusic_292);
    EXPECT_EQ(cross_seed, 3539360597u);
    EXPECT_EQ(b->get_direction(), 1);
    EXPECT_EQ(b->direction_data->index, 1);
    // The picture must follow the drawn direction as well, not just the number: 1955 belongs to
    // direction 1. The effect still starts hidden.
    EXPECT_EQ(b->image->id, 1955);
    EXPECT_FALSE(b->flags & VISIBLE);
}

// Log text collected by the sink below. It lives outside the test because a plain function has no
// other place to put it, and it has to be cleared before use.
std::string captured;
// Sink for the logger. It appends, so output arriving in several pieces is joined, and it goes by
// the given size and needs no terminating zero.
void capture(const char *data, size_t size)
{
    captured.append(data, size);
}

// Fixes how a value is chosen from the seed. The picks fit taking bits 16 to 30 of the new seed,
// multiplying by the count and dividing by 32768. For 505908858 those bits are 7719, and 7719 * 17
// / 32768 is just over 4, so index 4; a remainder by 17 would give 1 instead.
TEST_F(LateTypes, PickRandomFollowsTheSharedSequence)
{
    cross_seed = 0;
    const uint32_t seeds[] = {2531011u, 505908858u, 3539360597u, 159719620u, 2727824503u};
    const int picks[] = {0, 4, 11, 1, 4};
    // The pick is made before the seed is compared, so seeds[i] is the state after call i and also
    // the one the pick was taken from.
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(
            pick_random(17, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16),
            picks[i]);
        EXPECT_EQ(cross_seed, seeds[i]);
    }
    cross_seed = 0;
    // A choice from a single value has a known result but still uses up one draw. Skipping it as a
    // shortcut would put the sequence out of step.
    EXPECT_EQ(pick_random(1, 77), 77);
    EXPECT_EQ(cross_seed, 2531011u);
    // Bit 30 of the new seed picks the second of two values.
    cross_seed = 505908858u;
    // With two values the choice rests on the highest of the bits used. The new seed 3539360597
    // has it set and gives the second value; 2531011 has it clear and gives the first.
    EXPECT_EQ(pick_random(2, 10, 20), 20);
    cross_seed = 0;
    EXPECT_EQ(pick_random(2, 10, 20), 10);

    // The sink is installed just for the two invalid calls and removed before the text is
    // compared, so that other log output doesn't mix with the expected line.
    captured.clear();
    _quillog::set_sink(capture);
    cross_seed = 0;
    // Counts of 0 and below return 0 without touching the argument list, which is empty here. The
    // seed goes from 0 to 2531011 and then to 505908858, so an invalid count still costs one draw.
    EXPECT_EQ(pick_random(0), 0);
    EXPECT_EQ(pick_random(-3), 0) << "reads no value";
    _quillog::set_sink(nullptr);
    EXPECT_EQ(captured, "Invalid pick_random count!\n") << "only a count of 0 is logged";
    EXPECT_EQ(cross_seed, 505908858u) << "both calls advance the seed";
}

// The effect starts with animation 3 forced. Once that has played out, the object must release it
// by itself and carry on with animation 0.
TEST_F(LateTypes, ForcedInfinityPlaysAnimationThreeThenZero)
{
    Active *a = add(create_effectinfinity_291);
    EXPECT_EQ(a->image->id, 1949);
    // The loop ends as soon as the animation changes. The limit of 60 updates keeps a forced
    // animation that never finishes from hanging the test; the check after it then fails instead.
    for (int tick = 0; tick < 60 && a->current_animation == 3; tick++)
        frame.update();
    EXPECT_EQ(a->current_animation, 0);
    // The value -1 is what the start table lists for types with nothing forced. The cast reads the
    // field as a signed byte, so a stored 255 counts as -1 too.
    EXPECT_EQ(int8_t(a->forced_animation), -1);
    // One more update lets the object show a frame of its new animation. Any of three ids is
    // accepted, so the check doesn't depend on how far that animation has advanced.
    frame.update();
    int id = a->image->id;
    EXPECT_TRUE(id == 1922 || id == 1923 || id == 1945) << id;
}

// The registry is an array of pointers to one flag per animated type. Putting them in a set shows
// that no address is listed twice.
TEST_F(LateTypes, EveryAnimatedTypeHasAFlagInTheRegistry)
{
    std::set<unsigned char *> flags(anim_initialized_flags,
                                    anim_initialized_flags + ANIM_INITIALIZED_FLAG_COUNT);
    EXPECT_EQ(flags.size(), ANIM_INITIALIZED_FLAG_COUNT);
    // Six flags are looked up by address, among them level objects 293 and 359, a data holder and
    // the last type of the range. count gives 1 for an address that is present and 0 otherwise.
    for (unsigned char *flag :
         {&anim_hudcounter_285_initialized, &anim_effectmusic_292_initialized,
          &anim_object126_293_initialized, &anim_object155_359_initialized,
          &anim_dataeditor3_323_initialized, &anim_effectpet_371_initialized})
        EXPECT_TRUE(flags.count(flag));
}

} // namespace
