// The generated object types of type ids 202 to 284 (handles 209 to 292),
// checked against their catalogue entries as written by hand here: identity
// and pool of every type, start state and initial alterables of each family
// and exception, the direction slots, the frame images the first
// construction fetches, playback by tick and the data holders' settings.
#include "objecttest.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

// Every type of the range: factory, type id, authored name, base class.
const TypeRow type_rows[] = {
    {create_editorselector_209, 202, "Editor_selector", "Active"},
    {create_prize_210, 203, "Prize", "Active"},
    {create_hudprize_211, 204, "Hud_prize", "Active"},
    {create_hudprizecount_212, 205, "Hud_prizecount", "Active"},
    {create_path_213, 206, "path", "Active"},
    {create_editortopleft_214, 207, "Editor_Topleft", "Active"},
    {create_editorspritebutton_215, 208, "Editor_spritebutton", "Active"},
    {create_hudprizecountneeded_216, 209, "Hud_prizecount_needed", "Active"},
    {create_hudprizecountslash_217, 210, "Hud_prizecount_slash", "Active"},
    {create_object125_218, 211, "object125", "Active"},
    {create_editorchangedtile_219, 212, "Editor_changedtile", "Active"},
    {create_object118_220, 213, "object118", "Active"},
    {create_object117_221, 214, "object117", "Active"},
    {create_customsprite_222, 215, "customsprite", "Active"},
    {create_levelparticle_224, 216, "Level_particle", "Active"},
    {create_datageneral3_225, 217, "Data_general 3", "Active"},
    {create_editorslider_226, 218, "Editor_slider", "Active"},
    {create_editorsliderknob_227, 219, "Editor_sliderknob", "Active"},
    {create_gridhorizontal_228, 220, "Grid_horizontal", "Active"},
    {create_transitionbigblob_229, 221, "Transition_bigblob", "Active"},
    {create_datalog_230, 222, "Data_log", "Active"},
    {create_victorytext_231, 223, "Victorytext", "Active"},
    {create_victorytextback_232, 224, "Victorytext_back", "Active"},
    {create_victoryblob_233, 225, "Victoryblob", "Active"},
    {create_titleqpxr_234, 226, "Title_qpxr", "Active"},
    {create_titlepressanykey_235, 227, "Title_pressanykey", "Active"},
    {create_titlegamepadinfo_236, 228, "Title_gamepadinfo", "Active"},
    {create_ingameblocked_237, 229, "Ingame_blocked", "Active"},
    {create_editordirection_238, 230, "Editor_direction", "Active"},
    {create_gametopleft_239, 231, "Game_topleft", "Active"},
    {create_gamebordercover_240, 232, "Game_bordercover", "Active"},
    {create_dataeditor2_241, 233, "Data_editor 2", "Active"},
    {create_backgroundimage_242, 234, "Background_image", "Active"},
    {create_editorbuttonuledge_243, 235, "Editor_button_ul_edge", "Active"},
    {create_editorbuttonuedge_244, 236, "Editor_button_u_edge", "Active"},
    {create_editorbuttonuredge_245, 237, "Editor_button_ur_edge", "Active"},
    {create_editorbuttonledge_246, 238, "Editor_button_l_edge", "Active"},
    {create_editorbuttonredge_247, 239, "Editor_button_r_edge", "Active"},
    {create_editorbuttondledge_248, 240, "Editor_button_dl_edge", "Active"},
    {create_editorbuttondedge_249, 241, "Editor_button_d_edge", "Active"},
    {create_editorbuttondredge_250, 242, "Editor_button_dr_edge", "Active"},
    {create_introgamejam2_251, 243, "Intro_gamejam 2", "Active"},
    {create_datasprite_252, 244, "Data_sprite", "Active"},
    {create_dataending_253, 245, "Data_ending", "Active"},
    {create_controlicon_254, 246, "ControlIcon", "Active"},
    {create_gamebordercover2_255, 247, "Game_bordercover 2", "Active"},
    {create_levelintrotext_256, 248, "Level_introtext", "Active"},
    {create_array_257, 249, "Array", "ArrayObject"},
    {create_gridvertical_258, 250, "Grid_vertical", "Active"},
    {create_datageneral4_259, 251, "Data_general 4", "Active"},
    {create_titlebackground_260, 252, "Title_background", "Active"},
    {create_demothanks_261, 253, "Demo_thanks", "Active"},
    {create_titlebigtuvo_262, 254, "Title_bigtuvo", "Active"},
    {create_intropresents2_263, 255, "Intro_presents 2", "Active"},
    {create_titlekesh3_264, 256, "Title_kesh 3", "Active"},
    {create_specialobject_265, 257, "specialobject", "Active"},
    {create_flowerpetal_266, 258, "Flower_petal", "Active"},
    {create_flowercenter_267, 259, "Flower_center", "Active"},
    {create_editorpalettepicker2_268, 260, "Editor_palettepicker 2", "Active"},
    {create_introtovi_269, 261, "Intro_tovi", "Active"},
    {create_inilang_270, 262, "Ini_lang", "INI"},
    {create_hudgateindicator_271, 263, "Hud_gateindicator", "Active"},
    {create_hudgaterequirement_272, 264, "Hud_gaterequirement", "Active"},
    {create_hudgatereqtype_273, 265, "Hud_gatereqtype", "Active"},
    {create_hudclear_274, 266, "Hud_clear", "Active"},
    {create_hudclearcount_275, 267, "Hud_clearcount", "Active"},
    {create_hudbonus_276, 268, "Hud_bonus", "Active"},
    {create_hudbonuscount_277, 269, "Hud_bonuscount", "Active"},
    {create_steamworks_278, 270, "Steamworks", "SteamObject"},
    {create_endingtheend_279, 271, "Ending_theend", "Active"},
    {create_endingsprout_280, 272, "Ending_sprout", "Active"},
    {create_endingtheendback_281, 273, "Ending_theend_back", "Active"},
    {create_editorbuttonsedge_282, 274, "Editor_button_s_edge", "Active"},
    {create_endingdoneblob_283, 275, "Ending_done_blob", "Active"},
    {create_endingdonesubblob_284, 276, "Ending_done_subblob", "Active"},
    {create_hudcounter_285, 277, "Hud_counter", "Active"},
    {create_endingcredits_286, 278, "Ending_credits", "Active"},
    {create_secretart_287, 279, "Secret_art", "Active"},
    {create_stringparserspacequote_288, 280, "String Parser - space quote", "StringParser"},
    {create_effectelectricity_289, 281, "effect_electricity", "Active"},
    {create_specialinfinity_290, 282, "Special_infinity", "Active"},
    {create_effectinfinity_291, 283, "effect_infinity", "Active"},
    {create_effectmusic_292, 284, "effect_music", "Active"},
};

// The shared random seed is the one global these constructors step.
class SecondHalf : public ObjectTypes
{
protected:
    // Holds the value cross_seed had before the test, so that the constructions inside one test
    // cannot shift the random sequence another test starts from.
    uint32_t saved_seed = 0;
    // The base fixture is set up first, then the seed is put aside and set to 0. The expected
    // music note directions are worked out from that 0, so a test that needs another start assigns
    // cross_seed itself.
    void SetUp() override
    {
        ObjectTypes::SetUp();
        saved_seed = cross_seed;
        cross_seed = 0;
    }
    // Undoes SetUp in reverse order: the seed goes back before the base fixture is torn down.
    void TearDown() override
    {
        cross_seed = saved_seed;
        ObjectTypes::TearDown();
    }
};

// The ids 202 to 284 are 284 - 202 + 1 = 83 types. The handles span 84 numbers, but 223 is not
// among them, so the type id is the handle minus 7 up to 222 and the handle minus 8 from 224 on. A
// row added or moved has to keep that step.
TEST_F(SecondHalf, EveryTypeHasItsIdNameAndBasePool)
{
    // The row count is asserted before the literal 83 is handed on with the array. With fewer rows
    // the test stops here instead of letting the check run past the end of type_rows.
    ASSERT_EQ(sizeof(type_rows) / sizeof(type_rows[0]), 83u);
    expect_types(type_rows, 83, 202);
}

// The number inside a name constant is neither the handle nor the type id. It is 9 below the
// handle before the gap at 223 (209 gives 200) and 10 below it afterwards (225 gives 215, 292
// gives 282). The comparison is between addresses, so an equal text stored elsewhere would not
// pass.
TEST_F(SecondHalf, NameConstantsCarryTheCreatorIndex)
{
    EXPECT_EQ(make(create_editorselector_209)->name, &editor_selector_200_cbn_name);
    EXPECT_EQ(make(create_datageneral3_225)->name, &data_general_3_215_cbn_name);
    EXPECT_EQ(make(create_array_257)->name, &array_247_cbn_name);
    EXPECT_EQ(make(create_stringparserspacequote_288)->name,
              &string_parser_space_quote_278_cbn_name);
    EXPECT_EQ(make(create_effectmusic_292)->name, &effect_music_282_cbn_name);
    // Two instances share the one string.
    EXPECT_EQ(make(create_inilang_270)->name, make(create_inilang_270)->name);
}

// What a freshly made object must look like before any update. The rows are compared field by
// field in StartStateAndExactInitialAlterables, and what serves as the trace label when one of
// them fails.
struct StartRow {
    const char *what;
    ObjectCreator create;
    bool visible;
    bool box;
    int forced; // -1, or 3 for a forced start
    int direction;
    // Expected alpha of the blend colour. It is 255 for most rows, 81 for the two grid lines and
    // 153 for the title background, while red, green and blue are expected to be 255 throughout.
    int alpha;
    // Initial numeric alterables by letter, where A is index 0. K is therefore index 10, the slot
    // the button edge test reads directly as values[10].
    std::map<char, double> values;
    // Initial string alterables by letter in the same way, so A and B are what string(0) and
    // string(1) return.
    std::map<char, std::string> strings;
};

// The three level objects 125, 118 and 117 are expected to start with this same set of values, so
// a change here alters the expectation for all three.
const std::map<char, double> level_values = {{'C', -1}, {'F', 4}, {'M', -1},
                                             {'O', 10}, {'S', 4}, {'U', -1}};
// The word "undefined" is real text that these objects store in A, B and C. It does not mean that
// the strings are missing.
const std::map<char, std::string> undefined3 = {
    {'A', "undefined"}, {'B', "undefined"}, {'C', "undefined"}};
// Shared by four of the title and intro pictures: big tuvo, presents 2, kesh 3 and tovi.
const std::map<char, std::string> intro_dash = {{'A', "intro"}, {'B', "dash"}};
// Shared by the title logo and by both layers of the ending text, which differ from the other
// intro pictures in B.
const std::map<char, std::string> intro_r = {{'A', "intro"}, {'B', "r"}};
// Shared by the slider knob and the button edges. The nine edges test repeats both texts as
// literals, so a change of the authored strings has to be made there as well.
const std::map<char, std::string> button = {{'A', "level"}, {'B', "EditorButton"}};

// Eleven types of the range have no row here. Six of the nine button edges are left to the test
// after this one, the array, INI, Steam and string parser objects are not of the Active base and
// have no such state, and the music note is left out because its start direction depends on the
// random seed.
const StartRow start_rows[] = {
    {"editor selector",
     create_editorselector_209,
     false,
     false,
     -1,
     0,
     255,
     {{'D', -1}, {'E', -1}, {'U', -1}},
     {{'A', "cursor"}, {'B', "special"}, {'C', "cursor"}}},
    {"prize", create_prize_210, true, false, -1, 0, 255, {}, {}},
    {"hud prize", create_hudprize_211, false, false, -1, 0, 255, {}, {}},
    {"prize count", create_hudprizecount_212, false, true, -1, 0, 255, {}, {}},
    {"path",
     create_path_213,
     true,
     true,
     -1,
     0,
     255,
     {},
     {{'A', "path"}, {'B', "block"}, {'C', "path"}, {'D', "a"}}},
    {"editor top left", create_editortopleft_214, false, false, -1, 0, 255, {}, {}},
    {"sprite button",
     create_editorspritebutton_215,
     true,
     true,
     -1,
     0,
     255,
     {},
     {{'B', "SpriteButton"}}},
    {"count needed", create_hudprizecountneeded_216, false, true, -1, 0, 255, {}, {}},
    {"slash",
     create_hudprizecountslash_217,
     false,
     false,
     -1,
     0,
     255,
     {{'A', 1}, {'B', 1}},
     {}},
    {"level object 125", create_object125_218, true, true, -1, 0, 255, level_values,
     undefined3},
    {"level object 118", create_object118_220, true, true, -1, 0, 255, level_values,
     undefined3},
    {"level object 117", create_object117_221, true, true, -1, 0, 255, level_values,
     undefined3},
    {"changed tile",
     create_editorchangedtile_219,
     false,
     false,
     -1,
     0,
     255,
     {},
     {{'B', "ChangedTile"}}},
    {"picture catalogue", create_customsprite_222, true, true, -1, 0, 255, {}, {}},
    {"particle", create_levelparticle_224, true, false, -1, 0, 255, {}, {}},
    {"general holder 3",
     create_datageneral3_225,
     true,
     false,
     -1,
     0,
     255,
     {{'Q', 854}, {'R', 480}},
     {}},
    {"slider bar", create_editorslider_226, true, false, -1, 0, 255, {{'K', -1}}, {}},
    {"slider knob", create_editorsliderknob_227, true, true, -1, 0, 255, {{'K', -1}},
     button},
    {"horizontal grid line", create_gridhorizontal_228, false, true, -1, 0, 81, {}, {}},
    {"big blob", create_transitionbigblob_229, true, true, -1, 0, 255, {}, {}},
    {"log holder", create_datalog_230, true, false, -1, 0, 255, {}, {}},
    {"victory text", create_victorytext_231, true, false, -1, 0, 255, {}, {}},
    {"victory text copy", create_victorytextback_232, true, false, -1, 0, 255, {}, {}},
    {"victory blob", create_victoryblob_233, true, true, -1, 0, 255, {}, {}},
    {"title logo, forced", create_titleqpxr_234, true, false, 3, 0, 255, {}, intro_r},
    {"press any key", create_titlepressanykey_235, false, false, -1, 0, 255, {}, {}},
    {"gamepad hint", create_titlegamepadinfo_236, false, true, -1, 0, 255, {}, {}},
    {"blocked", create_ingameblocked_237, true, false, -1, 0, 255, {}, {}},
    {"editor direction", create_editordirection_238, true, true, -1, 0, 255, {}, {}},
    {"game top left", create_gametopleft_239, false, false, -1, 0, 255, {}, {}},
    {"border cover", create_gamebordercover_240, true, true, -1, 0, 255, {}, {}},
    {"editor holder 2", create_dataeditor2_241, true, true, -1, 0, 255, {}, {}},
    {"background picture", create_backgroundimage_242, true, true, -1, 0, 255, {}, {}},
    {"button edge, upper left", create_editorbuttonuledge_243, true, true, -1, 0, 255,
     {{'K', -1}}, button},
    {"button edge, lower right", create_editorbuttondredge_250, true, true, -1, 0, 255,
     {{'K', -1}}, button},
    {"button edge S", create_editorbuttonsedge_282, true, true, -1, 0, 255, {{'K', -1}},
     button},
    {"intro logo, forced",
     create_introgamejam2_251,
     true,
     false,
     3,
     0,
     255,
     {},
     {{'A', "intro"}, {'B', "presents"}}},
    {"sprite holder",
     create_datasprite_252,
     true,
     true,
     -1,
     0,
     255,
     {{'A', 24}, {'C', 1}, {'D', 2}, {'I', 24}},
     {}},
    {"ending holder", create_dataending_253, true, true, -1, 0, 255, {}, {}},
    {"control icon, direction 31",
     create_controlicon_254,
     true,
     true,
     -1,
     31,
     255,
     {{'G', -1}},
     {{'D', "default"}}},
    {"border cover 2", create_gamebordercover2_255, true, true, -1, 0, 255, {}, {}},
    {"intro text", create_levelintrotext_256, true, false, -1, 0, 255, {{'F', 1}}, {}},
    {"vertical grid line", create_gridvertical_258, false, true, -1, 0, 81, {}, {}},
    {"general holder 4", create_datageneral4_259, true, false, -1, 0, 255, {}, {}},
    {"title background", create_titlebackground_260, false, true, -1, 0, 153, {}, {}},
    {"thanks", create_demothanks_261, false, false, -1, 0, 255, {}, {}},
    {"big tuvo", create_titlebigtuvo_262, false, false, -1, 0, 255, {}, intro_dash},
    {"presents 2", create_intropresents2_263, false, false, -1, 0, 255, {}, intro_dash},
    {"kesh 3, forced", create_titlekesh3_264, true, false, 3, 0, 255, {}, intro_dash},
    {"special object",
     create_specialobject_265,
     true,
     true,
     -1,
     0,
     255,
     {},
     {{'A', "specialobject"}, {'B', "blocka"}, {'C', "specialobject"}, {'D', "a"}}},
    {"petal, hidden and forced", create_flowerpetal_266, false, true, 3, 0, 255, {}, {}},
    {"flower centre",
     create_flowercenter_267,
     false,
     true,
     3,
     0,
     255,
     {{'H', 1}},
     {{'A', "1,4"}}},
    {"palette picker 2",
     create_editorpalettepicker2_268,
     true,
     false,
     -1,
     0,
     255,
     {{'D', -1}, {'E', -1}},
     {}},
    {"tovi, forced", create_introtovi_269, true, false, 3, 0, 255, {}, intro_dash},
    {"gate indicator",
     create_hudgateindicator_271,
     true,
     true,
     -1,
     0,
     255,
     {},
     {{'A', "gateindicator"}, {'B', "GateIndicator"}, {'D', "editorui"}}},
    {"gate requirement", create_hudgaterequirement_272, true, true, -1, 0, 255, {}, {}},
    {"gate requirement type", create_hudgatereqtype_273, true, true, -1, 0, 255, {}, {}},
    {"clear icon", create_hudclear_274, false, false, -1, 0, 255, {}, {}},
    {"clear count", create_hudclearcount_275, false, true, -1, 0, 255, {}, {}},
    {"bonus icon", create_hudbonus_276, false, true, -1, 0, 255, {}, {}},
    {"bonus count", create_hudbonuscount_277, false, true, -1, 0, 255, {}, {}},
    {"the end", create_endingtheend_279, true, true, -1, 0, 255, {}, intro_r},
    {"sprout", create_endingsprout_280, true, true, -1, 0, 255, {}, {}},
    {"the end, back", create_endingtheendback_281, true, true, -1, 0, 255, {}, intro_r},
    {"done blob", create_endingdoneblob_283, true, true, -1, 0, 255, {}, {}},
    {"done sub-blob", create_endingdonesubblob_284, true, true, -1, 0, 255, {}, {}},
    {"counter digit", create_hudcounter_285, true, true, -1, 0, 255, {{'F', 1}}, {}},
    {"credits", create_endingcredits_286, false, true, -1, 0, 255, {}, {}},
    {"secret art", create_secretart_287, true, true, -1, 0, 255, {}, {}},
    {"electricity", create_effectelectricity_289, false, true, -1, 0, 255, {}, {}},
    {"infinity special, mask", create_specialinfinity_290, false, false, -1, 0, 255, {},
     {}},
    {"infinity effect, forced", create_effectinfinity_291, false, true, 3, 0, 255, {}, {}},
};

// Each row is built once and read without an update in between, so the values seen are those the
// factory left behind. The trace label is set before construction, which lets a failure inside
// make be matched to its row as well.
TEST_F(SecondHalf, StartStateAndExactInitialAlterables)
{
    for (const StartRow &row : start_rows) {
        SCOPED_TRACE(row.what);
        Active *a = make<Active>(row.create);
        EXPECT_EQ(bool(a->flags & VISIBLE), row.visible);
        // The box bit and the collision type are two separate records of the same choice. The next
        // check ties them together, so an object with the bit set but the sprite type, or the
        // other way round, fails.
        EXPECT_EQ(bool(a->collision.flags & BOX_COLLISION), row.box);
        EXPECT_EQ(a->collision.type, row.box ? SPRITE_BOX_COLLISION : SPRITE_COLLISION);
        // The plain animation number stays 0 even for an object with a forced start. The 3 shows
        // up only in forced_animation and in current_animation, which is why the three are checked
        // separately.
        EXPECT_EQ(int(a->animation), 0);
        // The cast to int8_t makes a stored byte of 255 read as -1, the mark for no forced
        // animation, whether or not the field itself is signed.
        EXPECT_EQ(int(int8_t(a->forced_animation)), row.forced);
        EXPECT_EQ(int(a->current_animation), row.forced == 3 ? 3 : 0);
        EXPECT_EQ(a->get_direction(), row.direction);
        EXPECT_TRUE(a->active_flags & TRANSPARENT) << "always blend";
        EXPECT_EQ(a->blend_color.r, 255);
        EXPECT_EQ(a->blend_color.g, 255);
        EXPECT_EQ(a->blend_color.b, 255);
        EXPECT_EQ(a->blend_color.a, row.alpha);
        expect_alterables(a->alterables, row.values, row.strings);
    }
}

// Builds all nine edges, including the six that start_rows leaves out, and holds them to one set
// of settings. Only three of them appear in start_rows: upper left, lower right and S.
TEST_F(SecondHalf, TheNineButtonEdgesShareTheirSettings)
{
    ObjectCreator edges[] = {create_editorbuttonuledge_243, create_editorbuttonuedge_244,
                             create_editorbuttonuredge_245, create_editorbuttonledge_246,
                             create_editorbuttonredge_247,  create_editorbuttondledge_248,
                             create_editorbuttondedge_249,  create_editorbuttondredge_250,
                             create_editorbuttonsedge_282};
    for (ObjectCreator create : edges) {
        Active *a = make<Active>(create);
        SCOPED_TRACE(a->get_name());
        EXPECT_TRUE(a->flags & VISIBLE);
        EXPECT_TRUE(a->collision.flags & BOX_COLLISION);
        EXPECT_EQ(a->alterables->values[10], -1.0) << "K";
        EXPECT_EQ(a->alterables->string(0), "level");
        EXPECT_EQ(a->alterables->string(1), "EditorButton");
        // There must be exactly one animation. This is an assertion because the loop below goes
        // straight into items[0].
        ASSERT_EQ(a->animations->count, 1);
        for (int d = 0; d < 3; d++) {
            Direction *rec = a->animations->items[0]->dirs[d];
            // An unauthored direction slot can point at a neighbour's record, whose index then
            // differs from the slot number. Requiring index d proves that directions 0, 1 and 2
            // each have a record of their own.
            EXPECT_EQ(rec->index, d);
            EXPECT_EQ(rec->frame_count, 1);
            EXPECT_EQ(rec->max_speed, 12);
            EXPECT_EQ(rec->loop_count, -1);
        }
    }
}

// The listed values follow seed * 214013 + 2531011 modulo 2 to the 32nd: 0 gives 2531011, which
// gives 505908858. The direction matches bit 30 of the seed after the step, so 3539360597 gives
// direction 1 and the other four give direction 0.
TEST_F(SecondHalf, MusicNotesStartInARandomDirectionFromTheSharedSequence)
{
    // From seed 0 the sequence reads 2531011, 505908858, 3539360597,
    // 159719620, 2727824503: only the third has bit 30 set.
    std::vector<int> dirs;
    // Five constructions must leave the seed at the fifth value of the sequence. That shows each
    // one draws exactly once; an extra draw would shift the later directions and miss the final
    // seed, even if the early directions happened to agree.
    for (int i = 0; i < 5; i++)
        dirs.push_back(make<Active>(create_effectmusic_292)->get_direction());
    EXPECT_EQ(dirs, (std::vector<int>{0, 0, 1, 0, 0}));
    EXPECT_EQ(cross_seed, 2727824503u);

    cross_seed = 2531011u; // the next seed 505908858 leaves bit 30 clear
    Active *zero = make<Active>(create_effectmusic_292);
    EXPECT_EQ(zero->image->id, 1952);
    // The step from 505908858 leads to 3539360597, which has bit 30 set, so this note has to start
    // in direction 1.
    cross_seed = 505908858u;
    Active *one = make<Active>(create_effectmusic_292);
    EXPECT_EQ(one->get_direction(), 1);
    EXPECT_EQ(one->image->id, 1955) << "direction 1's own frames";

    // No other type of the range draws from the sequence.
    cross_seed = 77u;
    for (const TypeRow &row : type_rows)
        if (row.type_id != 284)
            make(row.create);
    EXPECT_EQ(cross_seed, 77u);
}

// Each of the 32 direction slots has to lead to the closest authored direction, counted round the
// circle so that 31 is next to 0. For the prize, slot 13 is 10 steps from 3 and 11 from 24 and
// takes 3, while slot 14 is 11 from 3 and 10 from 24 and takes 24.
TEST_F(SecondHalf, SlotsFollowTheNearestAuthoredDirection)
{
    // The list want has one entry per slot, built from ranges of first slot, last slot and
    // authored direction. A -1 stands where both neighbours are equally far: with 0, 1 and 2
    // authored, slot 17 is 15 steps from 2 and 15 from 0 across the wrap.
    struct Case {
        const char *what;
        const Animations &table;
        int anim;
        std::vector<int> want;
    } cases[] = {
        {"only 0", anim_editorselector_209, 0,
         expect_slots({{{0, 15}, 0}, {{16, 16}, -1}, {{17, 31}, 0}})},
        {"prize: 0 to 3, 24, 31", anim_prize_210, 0,
         expect_slots({{{0, 0}, 0},
                       {{1, 1}, 1},
                       {{2, 2}, 2},
                       {{3, 13}, 3},
                       {{14, 27}, 24},
                       {{28, 31}, 31}})},
        {"particle: 0 to 13, 24, 31", anim_levelparticle_224, 0,
         expect_slots({{{0, 0}, 0},   {{1, 1}, 1},   {{2, 2}, 2},   {{3, 3}, 3},
                       {{4, 4}, 4},   {{5, 5}, 5},   {{6, 6}, 6},   {{7, 7}, 7},
                       {{8, 8}, 8},   {{9, 9}, 9},   {{10, 10}, 10}, {{11, 11}, 11},
                       {{12, 12}, 12}, {{13, 18}, 13}, {{19, 27}, 24}, {{28, 31}, 31}})},
        {"catalogue animation 1", anim_customsprite_222, 1,
         expect_slots({{{0, 0}, 0},   {{1, 1}, 1},   {{2, 2}, 2},   {{3, 3}, 3},
                       {{4, 4}, 4},   {{5, 5}, 5},   {{6, 6}, 6},   {{7, 7}, 7},
                       {{8, 9}, 8},   {{10, 11}, 11}, {{12, 12}, 12}, {{13, 13}, 13},
                       {{14, 15}, 14}, {{16, 17}, 17}, {{18, 18}, 18}, {{19, 19}, 19},
                       {{20, 20}, 20}, {{21, 21}, 21}, {{22, 22}, 22}, {{23, 24}, 23},
                       {{25, 25}, -1}, {{26, 29}, 27}, {{30, 31}, 0}})},
        {"catalogue animation 18: 0 to 3", anim_customsprite_222, 18,
         expect_slots({{{0, 0}, 0}, {{1, 1}, 1}, {{2, 2}, 2}, {{3, 17}, 3}, {{18, 31}, 0}})},
        {"control icon 1", anim_controlicon_254, 1,
         [] {
             // Only the upper slots are given as ranges; the loop then fills in 0 to 13, where
             // each direction is authored and leads to itself. Between 13 and 31 the middle is
             // slot 22, nine steps from either, hence its -1.
             std::vector<int> v = expect_slots({{{14, 21}, 13}, {{22, 22}, -1}, {{23, 31}, 31}});
             for (int d = 0; d <= 13; d++)
                 v[d] = d;
             return v;
         }()},
        {"control icon 5: 0, 1, 2", anim_controlicon_254, 5,
         expect_slots({{{0, 0}, 0}, {{1, 1}, 1}, {{2, 16}, 2}, {{17, 17}, -1}, {{18, 31}, 0}})},
        {"control icon 11", anim_controlicon_254, 11,
         [] {
             // Built like the case for animation 1, with 0 to 9 authored and 31 as the next one.
             // Slot 20 is 11 steps from both 9 and 31.
             std::vector<int> v = expect_slots({{{10, 19}, 9}, {{20, 20}, -1}, {{21, 31}, 31}});
             for (int d = 0; d <= 9; d++)
                 v[d] = d;
             return v;
         }()},
        {"title background: 0 and 1", anim_titlebackground_260, 0,
         expect_slots({{{0, 0}, 0}, {{1, 16}, 1}, {{17, 31}, 0}})},
        {"gate requirement type: 0 to 3", anim_hudgatereqtype_273, 0,
         expect_slots({{{0, 0}, 0}, {{1, 1}, 1}, {{2, 2}, 2}, {{3, 17}, 3}, {{18, 31}, 0}})},
        {"S edge: 0, 1, 2", anim_editorbuttonsedge_282, 0,
         expect_slots({{{0, 0}, 0}, {{1, 1}, 1}, {{2, 16}, 2}, {{17, 17}, -1}, {{18, 31}, 0}})},
        {"credits: 0 to 28", anim_endingcredits_286, 0,
         [] {
             // The gap runs from 28 across the wrap to 0, which counts as 32. Slot 29 is nearer to
             // 28, slot 31 is nearer to 0, and slot 30 is two steps from each.
             std::vector<int> v = expect_slots({{{29, 29}, 28}, {{30, 30}, -1}, {{31, 31}, 0}});
             for (int d = 0; d <= 28; d++)
                 v[d] = d;
             return v;
         }()},
        {"secret art: 0 to 16", anim_secretart_287, 0,
         [] {
             // Here the gap lies between 16 and 0 across the wrap, so slot 24 is the tie with
             // eight steps either way.
             std::vector<int> v = expect_slots({{{17, 23}, 16}, {{24, 24}, -1}, {{25, 31}, 0}});
             for (int d = 0; d <= 16; d++)
                 v[d] = d;
             return v;
         }()},
        {"music 0", anim_effectmusic_292, 0,
         expect_slots({{{0, 0}, 0}, {{1, 16}, 1}, {{17, 31}, 0}})},
        {"music 12", anim_effectmusic_292, 12,
         expect_slots({{{0, 0}, 0}, {{1, 16}, 1}, {{17, 31}, 0}})},
    };
    // Each case compares all 32 slots at once, so a failure prints both lists and shows where a
    // range boundary has moved.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(slots(c.table, c.anim), c.want);
    }
}

// Authored directions and frame slots of a type: records in their own slot.
std::pair<int, int> authored(const Animations &table)
{
    // Walks every slot but counts a record only where its index equals the slot. The prize's slot
    // 28 holds the record of direction 31, for example, and is passed over there, so a record
    // shared by several slots adds its frames once.
    int dirs = 0, frames = 0;
    for (int a = 0; a < table.count; a++) {
        // Animation numbers can have gaps, such as 3 and 4 of the picture catalogue, and a gap is
        // a null entry in items.
        if (table.items[a] == nullptr)
            continue;
        for (int d = 0; d < 32; d++) {
            Direction *rec = table.items[a]->dirs[d];
            if (rec != nullptr && rec->index == d) {
                dirs++;
                frames += rec->frame_count;
            }
        }
    }
    return {dirs, frames};
}

// Checks the tables in three steps: which animation numbers exist, how many frames some of the
// larger types hold in total, and the playback settings of chosen single directions. None of this
// needs an object to be built, because the counts and speeds are read straight from the tables.
TEST_F(SecondHalf, RecordsHoldTheAuthoredCountsSpeedsAndLoops)
{
    // In every row count is one more than the highest authored number, since items is indexed by
    // animation number. The catalogue has 17 authored animations but a count of 19, because its
    // highest is 18 and the numbers 3 and 4 are empty.
    struct Count {
        const Animations &table;
        int count;
        std::vector<int> authored;
    } counts[] = {
        {anim_customsprite_222, 19, {0, 1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
        {anim_controlicon_254, 12, {0, 1, 2, 5, 11}},
        {anim_levelparticle_224, 13, {0, 12}},
        {anim_prize_210, 2, {0, 1}},
        {anim_victorytext_231, 13, {0, 12}},
        {anim_titleqpxr_234, 6, {0, 3, 5}},
        {anim_introgamejam2_251, 6, {0, 3, 5}},
        {anim_titlekesh3_264, 6, {0, 3, 5}},
        {anim_introtovi_269, 6, {0, 3, 5}},
        {anim_flowerpetal_266, 14, {0, 3, 12, 13}},
        {anim_flowercenter_267, 4, {0, 3}},
        {anim_endingtheend_279, 13, {0, 12}},
        {anim_endingtheendback_281, 13, {0, 12}},
        {anim_effectmusic_292, 13, {0, 12}},
        {anim_effectelectricity_289, 12, {0, 11}},
        {anim_effectinfinity_291, 12, {0, 3, 11}},
        {anim_specialinfinity_290, 14, {0, 12, 13}},
        {anim_hudcounter_285, 1, {0}},
    };
    for (const Count &c : counts) {
        EXPECT_EQ(c.table.count, c.count);
        std::vector<int> got;
        for (int a = 0; a < c.table.count; a++)
            if (c.table.items[a] != nullptr)
                got.push_back(a);
        EXPECT_EQ(got, c.authored);
    }
    // The 485 is the number of authored directions and the 1440 their frames together. The same
    // 1440 is the number of fetches expected in the test that marks and counts the catalogue's
    // frame slots.
    EXPECT_EQ(authored(anim_customsprite_222), std::make_pair(485, 1440));
    EXPECT_EQ(authored(anim_controlicon_254).second, 180);
    EXPECT_EQ(authored(anim_levelintrotext_256).second, 220);
    EXPECT_EQ(authored(anim_levelparticle_224).second, 98);
    EXPECT_EQ(authored(anim_hudprizecount_212).second, 152);
    EXPECT_EQ(authored(anim_hudgaterequirement_272).second, 101);
    EXPECT_EQ(authored(anim_endingcredits_286).second, 87);

    // One authored direction with its playback settings. A loops value of 1 plays once and -1
    // repeats; back_to is the frame a repeat returns to. Victory text 0/0 has 15 frames and
    // back_to 12, so after the first pass only frames 12, 13 and 14 go on repeating.
    struct Rec {
        const char *what;
        const Animations &table;
        int anim, dir;
        int speed, loops, back_to, frames;
    } recs[] = {
        {"catalogue 9/12", anim_customsprite_222, 9, 12, 50, 1, 0, 1},
        {"catalogue 9/23", anim_customsprite_222, 9, 23, 12, -1, 0, 2},
        {"catalogue 9/26", anim_customsprite_222, 9, 26, 50, 1, 0, 3},
        {"catalogue 10/24", anim_customsprite_222, 10, 24, 12, -1, 0, 4},
        {"catalogue 11/28", anim_customsprite_222, 11, 28, 15, -1, 0, 3},
        {"catalogue 2/30", anim_customsprite_222, 2, 30, 12, -1, 0, 1},
        {"catalogue 2/31", anim_customsprite_222, 2, 31, 12, -1, 0, 2},
        {"catalogue 15/21", anim_customsprite_222, 15, 21, 12, -1, 0, 1},
        {"particle 0/9", anim_levelparticle_224, 0, 9, 12, -1, 0, 10},
        {"particle 0/10", anim_levelparticle_224, 0, 10, 12, -1, 0, 12},
        {"particle 0/31", anim_levelparticle_224, 0, 31, 20, 1, 0, 5},
        {"particle 12/6", anim_levelparticle_224, 12, 6, 30, 1, 0, 3},
        {"particle 12/7", anim_levelparticle_224, 12, 7, 40, 1, 0, 5},
        {"particle 12/8", anim_levelparticle_224, 12, 8, 40, 1, 0, 4},
        {"particle 12/11", anim_levelparticle_224, 12, 11, 40, 1, 0, 3},
        {"victory text 0/0", anim_victorytext_231, 0, 0, 20, -1, 12, 15},
        {"victory text 0/1", anim_victorytext_231, 0, 1, 20, -1, 10, 13},
        {"victory text 12/1", anim_victorytextback_232, 12, 1, 20, 1, 0, 10},
        {"prize count", anim_hudprizecount_212, 0, 0, 0, 1, 0, 152},
        {"control icon 5/0", anim_controlicon_254, 5, 0, 0, -1, 0, 56},
        {"control icon 5/1", anim_controlicon_254, 5, 1, 0, 1, 0, 1},
        {"control icon 2/16", anim_controlicon_254, 2, 16, 12, -1, 0, 3},
        {"petal 12", anim_flowerpetal_266, 12, 0, 20, 1, 6, 7},
        {"the end 0", anim_endingtheend_279, 0, 0, 15, 1, 0, 16},
        {"the end back 12", anim_endingtheendback_281, 12, 0, 15, -1, 0, 3},
        {"secret art 0", anim_secretart_287, 0, 0, 12, -1, 0, 3},
        {"secret art 3", anim_secretart_287, 0, 3, 2, -1, 0, 8},
        {"secret art 5", anim_secretart_287, 0, 5, 2, 1, 0, 1},
        {"secret art 6", anim_secretart_287, 0, 6, 50, 1, 0, 1},
        {"electricity 11", anim_effectelectricity_289, 11, 0, 25, 1, 0, 4},
        {"infinity 12", anim_specialinfinity_290, 12, 0, 20, 1, 0, 26},
        {"infinity 13", anim_specialinfinity_290, 13, 0, 20, 1, 0, 23},
        {"counter digit", anim_hudcounter_285, 0, 1, 0, 1, 0, 10},
        {"top left", anim_editortopleft_214, 0, 0, 50, 1, 0, 1},
        {"holder", anim_datageneral4_259, 0, 0, 0, 1, 0, 1},
    };
    // The index check makes sure that the row describes a direction authored in that slot and not
    // a neighbour's record found there. A single expected speed covers both limits, since
    // min_speed and max_speed are equal in all of these rows.
    for (const Rec &r : recs) {
        SCOPED_TRACE(r.what);
        Direction *d = r.table.items[r.anim]->dirs[r.dir];
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->index, r.dir);
        EXPECT_EQ(d->min_speed, r.speed);
        EXPECT_EQ(d->max_speed, r.speed);
        EXPECT_EQ(d->loop_count, r.loops);
        EXPECT_EQ(d->back_to, r.back_to);
        EXPECT_EQ(d->frame_count, r.frames);
    }
}

// The frame slots get their images from construction, so every type is built before a table is
// read. Lists are compared by image id in frame order. Where slots share a record the ids agree
// too: prize slot 28 shows the same three images as direction 24, though it leads to 31.
TEST_F(SecondHalf, FrameImagesOfTheTellingRows)
{
    for (const TypeRow &row : type_rows)
        make(row.create); // fills every type's frames
    using V = std::vector<int>;
    // The ids are the complete frame list of that animation and direction, so a row also fixes the
    // number of frames.
    struct Case {
        const char *what;
        const Animations &table;
        int anim, dir;
        V ids;
    } cases[] = {
        {"selector", anim_editorselector_209, 0, 0, {1336, 1355, 1357}},
        {"prize 0/24", anim_prize_210, 0, 24, {1161, 1162, 1167}},
        {"prize 0/28 is 31's", anim_prize_210, 0, 28, {1161, 1162, 1167}},
        {"hud prize 0/1", anim_hudprize_211, 0, 1, {951, 956, 488}},
        {"path 0/3", anim_path_213, 0, 3, {2369, 2366, 2370}},
        {"level object 125", anim_object125_218, 0, 17, {350, 349, 351}},
        {"catalogue 0/0", anim_customsprite_222, 0, 0, {3, 11, 9}},
        {"particle 0/9",
         anim_levelparticle_224,
         0,
         9,
         {2594, 2590, 2596, 2596, 2595, 2594, 2598, 2599, 2599, 2598}},
        {"particle 0/31", anim_levelparticle_224, 0, 31, {1609, 1517, 1375, 1519, 1520}},
        {"particle 12/31", anim_levelparticle_224, 12, 31, {1609, 1517, 1375, 1519, 1520}},
        {"particle 12/2 is 0/24", anim_levelparticle_224, 12, 2, {668, 671, 670}},
        {"particle 0/24", anim_levelparticle_224, 0, 24, {668, 671, 670}},
        {"victory text 12/0",
         anim_victorytext_231,
         12,
         0,
         {623, 622, 621, 620, 618, 617, 616, 613, 614, 611, 607, 604}},
        {"victory copy 0/1",
         anim_victorytextback_232,
         0,
         1,
         {1476, 1475, 1478, 1479, 1482, 1483, 1484, 1481, 1486, 1485, 1395, 1474, 1467}},
        {"qpxr 3/1",
         anim_titleqpxr_234,
         3,
         1,
         {1989, 1994, 1995, 1996, 1997, 1998, 1999, 2000}},
        {"qpxr 5/0",
         anim_titleqpxr_234,
         5,
         0,
         {1857, 1865, 1856, 1861, 1864, 1866, 1863, 1862}},
        {"direction 0/2", anim_editordirection_238, 0, 2, {2957, 2958, 2959}},
        {"ur edge 0/1", anim_editorbuttonuredge_245, 0, 1, {685}},
        {"d edge 0/1", anim_editorbuttondedge_249, 0, 1, {698}},
        {"gamejam 3/0",
         anim_introgamejam2_251,
         3,
         0,
         {1065, 1064, 1060, 1062, 1061, 1057, 1052, 1063, 1056, 1058, 681}},
        {"control icon 0/0", anim_controlicon_254, 0, 0, {865}},
        {"control icon 0/2", anim_controlicon_254, 0, 2, {905}},
        {"control icon 0/26", anim_controlicon_254, 0, 26, {287}},
        {"control icon 1/3", anim_controlicon_254, 1, 3, {286}},
        {"control icon 1/13", anim_controlicon_254, 1, 13, {958}},
        {"control icon 2/20", anim_controlicon_254, 2, 20, {714, 715, 716}},
        {"control icon 5/1", anim_controlicon_254, 5, 1, {1090}},
        {"control icon 5/2", anim_controlicon_254, 5, 2, {974}},
        {"control icon 11/4", anim_controlicon_254, 11, 4, {723, 725, 726}},
        {"title background 0/1",
         anim_titlebackground_260,
         0,
         1,
         {996, 1000, 1002, 996, 1000, 1002}},
        {"kesh 3/0",
         anim_titlekesh3_264,
         3,
         0,
         {1080, 1079, 1078, 1077, 1076, 1075, 1074, 969}},
        {"petal 12", anim_flowerpetal_266, 12, 0, {977, 1009, 1010, 1005, 998, 1004, 1006}},
        {"tovi 5/0",
         anim_introtovi_269,
         5,
         0,
         {1012, 1088, 1092, 1093, 1094, 1095, 1096, 1100, 1101, 1086, 1102}},
        {"gate requirement type 0/3", anim_hudgatereqtype_273, 0, 3, {1598, 1597, 1595}},
        {"bonus 0/1", anim_hudbonus_276, 0, 1, {2728, 2729, 2722}},
        {"the end back 12", anim_endingtheendback_281, 12, 0, {1627, 1364, 1366}},
        {"S edge 0/2", anim_editorbuttonsedge_282, 0, 2, {1513}},
        {"counter digit 0/1",
         anim_hudcounter_285,
         0,
         1,
         {2720, 2682, 2683, 2705, 2710, 2711, 2712, 2716, 2717, 2718}},
        {"credits 0/0", anim_endingcredits_286, 0, 0, {1610, 1667, 1668}},
        {"credits 0/28", anim_endingcredits_286, 0, 28, {1792, 1793, 1795}},
        {"secret art 0/3",
         anim_secretart_287,
         0,
         3,
         {1987, 1815, 1816, 1817, 1818, 1819, 1820, 1821}},
        {"electricity 11", anim_effectelectricity_289, 11, 0, {1901, 1907, 1909, 1910}},
        {"infinity effect 11", anim_effectinfinity_291, 11, 0, {1922, 1947, 1946, 1948, 1949}},
        {"music 12/1", anim_effectmusic_292, 12, 1, {1283, 1286, 1285}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(frame_ids(c.table, c.anim, c.dir), c.ids);
    }

    // Secret art: one image per direction, 4 to 16 in direction order.
    V art;
    // Takes the first image of each direction. The ids are not in ascending order, direction 4
    // being 1825 and direction 5 being 1823, so the expected list must not be sorted.
    for (int d = 4; d <= 16; d++)
        art.push_back(frame_ids(anim_secretart_287, 0, d)[0]);
    EXPECT_EQ(art, (V{1825, 1823, 1826, 1827, 1824, 1828, 1836, 1822, 1831, 1832, 1876,
                      1834, 1875}));
    // Animation 13 of the infinity special is frames 22 down to 0 of 12.
    V twelve = frame_ids(anim_specialinfinity_290, 12, 0);
    EXPECT_EQ(twelve.back(), 1943);
    // rend() stands just before frame 0, and 23 steps back from it is frame 22, so the pair of
    // reverse iterators yields frames 22, 21 and so on down to 0. Frames 23 to 25 of the 26 in
    // animation 12 are not part of animation 13.
    EXPECT_EQ(frame_ids(anim_specialinfinity_290, 13, 0),
              V(twelve.rend() - 23, twelve.rend()));
    // The intro text's first 26 frames come back as frames 180 to 205.
    V intro = frame_ids(anim_levelintrotext_256, 0, 0);
    // The size is asserted first because the slices below reach up to frame 205.
    ASSERT_EQ(intro.size(), 220u);
    V first26(intro.begin(), intro.begin() + 26);
    EXPECT_EQ(first26, (V{748, 747, 751, 758, 752, 761, 762, 764, 763, 766, 765, 767, 768,
                          2018, 770, 771, 773, 774, 775, 776, 777, 779, 772, 781, 782, 780}));
    EXPECT_EQ(V(intro.begin() + 180, intro.begin() + 206), first26);
    // The gate requirement begins with the ten digits of the counter.
    V req = frame_ids(anim_hudgaterequirement_272, 0, 0);
    ASSERT_EQ(req.size(), 101u);
    // Only the first ten of the 101 frames are compared with the counter's direction 0, digit by
    // digit. The checks after this one pick single positions from the rest, up to the last frame
    // at 100.
    EXPECT_EQ(V(req.begin(), req.begin() + 10), frame_ids(anim_hudcounter_285, 0, 0));
    EXPECT_EQ(req[0], 855);
    EXPECT_EQ(req[10], 44);
    EXPECT_EQ(req[22], 6);
    EXPECT_EQ(req[100], 461);
    V count = frame_ids(anim_hudprizecount_212, 0, 0);
    ASSERT_EQ(count.size(), 152u);
    EXPECT_EQ(V(count.begin(), count.begin() + 13),
              (V{442, 517, 518, 519, 521, 522, 523, 524, 526, 527, 44, 45, 46}));
    // The needed count has a single frame, the same image 442 that opens the prize count above.
    EXPECT_EQ(frame_ids(anim_hudprizecountneeded_216, 0, 0), V{442});
    V icon = frame_ids(anim_controlicon_254, 5, 0);
    ASSERT_EQ(icon.size(), 56u);
    EXPECT_EQ(icon[0], 750);
    // Direction 31 of animations 0, 1, 2 and 11 of the control icon.
    for (int a : {0, 1, 2, 11})
        EXPECT_EQ(frame_ids(anim_controlicon_254, a, 31), (V{742, 745, 744})) << a;
    // Slots without an authored direction show a neighbour's frames, so the range check can run
    // over every number from 2 to 30. Slot 26 is skipped because the table above expects image 287
    // there, which lies outside 904 to 940.
    for (int d = 2; d <= 30; d++)
        if (d != 26) {
            int id = frame_ids(anim_controlicon_254, 0, d)[0];
            EXPECT_TRUE(id >= 904 && id <= 940) << d;
        }
}

// Here the image pointers are compared, not the ids. Types that use the same image have to hold
// the very same record from the image bank, so a second copy with an equal id would fail.
TEST_F(SecondHalf, SharedImagesAreOneRecord)
{
    // All the types compared below are built first, since their tables get their images from
    // construction. The objects themselves are not used.
    make(create_prize_210);
    make(create_hudprize_211);
    make(create_hudgatereqtype_273);
    make(create_hudclear_274);
    make(create_hudbonus_276);
    make(create_backgroundimage_242);
    make(create_victorytext_231);
    make(create_victorytextback_232);
    // True when two directions have equally many frames and hold the same pointer at each
    // position. A null frame counts as a mismatch; otherwise two tables that were never filled
    // would compare as equal.
    auto same = [](const Animations &a, int an, int ad, const Animations &b, int bn, int bd) {
        Direction *x = a.items[an]->dirs[ad];
        Direction *y = b.items[bn]->dirs[bd];
        if (x->frame_count != y->frame_count)
            return false;
        for (int i = 0; i < x->frame_count; i++)
            if (x->frames[i] == nullptr || x->frames[i] != y->frames[i])
                return false;
        return true;
    };
    // Ties directions 0 and 3 of the prize to each other, then to the hud prize. The next check
    // anchors the whole group to image 1598 of the bank, so the three cannot agree on some other
    // image.
    EXPECT_TRUE(same(anim_prize_210, 0, 0, anim_prize_210, 0, 3));
    EXPECT_TRUE(same(anim_prize_210, 0, 0, anim_hudprize_211, 0, 0));
    EXPECT_EQ(anim_prize_210.items[0]->dirs[0]->frames[0], get_internal_image_direct(1598));
    EXPECT_TRUE(same(anim_hudclear_274, 0, 0, anim_hudgatereqtype_273, 0, 1));
    EXPECT_TRUE(same(anim_hudbonus_276, 0, 0, anim_hudgatereqtype_273, 0, 2));
    // The text and its copy must match in directions 0 to 2 of both authored animations, 0 and 12.
    for (int d = 0; d < 3; d++)
        for (int a : {0, 12})
            EXPECT_TRUE(same(anim_victorytext_231, a, d, anim_victorytextback_232, a, d));
    // Fifteen frame slots, five directions of three frames each, go into a set of pointers. Since
    // a set keeps one entry per distinct pointer, the result has a single element only if all
    // fifteen are the same record.
    std::set<Image *> background;
    for (int d = 0; d <= 4; d++)
        for (int i = 0; i < 3; i++)
            background.insert(anim_backgroundimage_242.items[0]->dirs[d]->frames[i]);
    EXPECT_EQ(background, (std::set<Image *>{get_internal_image_direct(674)}));
}

// Writes a marker over every authored frame slot, constructs an object and counts what is left.
// The first construction after a reset has to replace all 1440 markers, the second none of them.
TEST_F(SecondHalf, TheCatalogueFetchesItsFourteenHundredFortyFramesOnce)
{
    // Earlier tests may already have built this type, so the globals are reset to make the next
    // construction the first again. The assertion on the flag shows that the reset took effect
    // before anything is marked.
    GameManager::reset_globals();
    ASSERT_EQ(anim_customsprite_222_initialized, 0);
    // A local image whose address cannot occur in the image bank, so a slot holding it has
    // certainly not been filled since it was marked.
    Image marker;
    auto mark = [&] {
        // Goes through records in their own slots only, as authored does, so a record shared by
        // several slots is written once. The counting below uses the same rule, which is what lets
        // its totals be compared with 1440.
        for (int a = 0; a < anim_customsprite_222.count; a++) {
            if (anim_customsprite_222.items[a] == nullptr)
                continue;
            for (int d = 0; d < 32; d++) {
                Direction *rec = anim_customsprite_222.items[a]->dirs[d];
                if (rec != nullptr && rec->index == d)
                    for (int i = 0; i < rec->frame_count; i++)
                        rec->frames[i] = &marker;
            }
        }
    };
    // The slots a construction left as the marker, and those it filled
    // with the bank's own record of their id.
    auto count = [&](int &kept, int &fetched) {
        // Both totals restart at each call. A slot that holds neither the marker nor the bank's
        // record for its id is added to neither of them, so a wrong image shows up as a sum below
        // 1440.
        kept = fetched = 0;
        for (int a = 0; a < anim_customsprite_222.count; a++) {
            if (anim_customsprite_222.items[a] == nullptr)
                continue;
            for (int d = 0; d < 32; d++) {
                Direction *rec = anim_customsprite_222.items[a]->dirs[d];
                if (rec == nullptr || rec->index != d)
                    continue;
                for (int i = 0; i < rec->frame_count; i++) {
                    Image *img = rec->frames[i];
                    if (img == &marker)
                        kept++;
                    else if (img != nullptr && img == get_internal_image_direct(img->id) &&
                             img->id >= 1 && img->id <= 3184)
                        fetched++;
                }
            }
        }
    };
    mark();
    Active *first = make<Active>(create_customsprite_222);
    int kept = 0, fetched = 0;
    count(kept, fetched);
    EXPECT_EQ(kept, 0);
    EXPECT_EQ(fetched, 1440);
    // Image 3 is the first frame of animation 0, direction 0, so the object took its picture after
    // the slots were filled and not from the marker.
    EXPECT_EQ(first->image, get_internal_image_direct(3));
    EXPECT_EQ(anim_customsprite_222_initialized, 1);

    // The slots are overwritten again while the initialized flag is still 1. The object's own
    // image being the marker shows that it is read from the table as it stands.
    mark();
    Active *second = make<Active>(create_customsprite_222);
    count(kept, fetched);
    EXPECT_EQ(kept, 1440) << "the second construction fetches nothing";
    EXPECT_EQ(second->image, &marker);
    // Without this second reset the table would keep pointing at the local marker after the test
    // returns, and later tests would read a destroyed image. Clearing the flag makes the next
    // construction fetch the real records.
    GameManager::reset_globals();
    make(create_customsprite_222); // leave real records behind
}

// The numbers tried are the null entries below each table's count: 3 and 4 for the catalogue, and
// 3, 4 and 6 to 10 for the control icon. The exact substitute is left open; it only has to be a
// different number with a real animation behind it.
TEST_F(SecondHalf, UnauthoredAnimationsFallBackToAnAuthoredOne)
{
    Active *c = make<Active>(create_customsprite_222);
    for (int n : {3, 4}) {
        int got = c->get_animation(n);
        EXPECT_NE(got, n);
        // Asserted before got is used as an index, since a negative result would read in front of
        // items.
        ASSERT_GE(got, 0);
        EXPECT_NE(anim_customsprite_222.items[got], nullptr);
    }
    Active *icon = make<Active>(create_controlicon_254);
    for (int n : {3, 4, 6, 7, 8, 9, 10}) {
        int got = icon->get_animation(n);
        EXPECT_NE(got, n);
        ASSERT_GE(got, 0);
        EXPECT_NE(anim_controlicon_254.items[got], nullptr);
    }
    // An authored number comes back unchanged, even though its neighbours 6 to 10 are empty.
    EXPECT_EQ(icon->get_animation(11), 11);
}

// The icon is put into the frame, so that frame.update() acts on it. The direction is kept when
// the animation changes, but slot 31 of the new animation may lead to a record with another index,
// which is what the second half checks.
TEST_F(SecondHalf, ControlIconStartsOnItsDirectionThirtyOne)
{
    Active *a = add(create_controlicon_254);
    EXPECT_EQ(a->direction_data, anim_controlicon_254.items[0]->dirs[31]);
    EXPECT_EQ(a->image->id, 742);
    // The new record is looked at after one update, so the test does not rely on set_animation
    // having switched direction_data by itself.
    a->set_animation(5);
    frame.update();
    EXPECT_EQ(a->direction_data, anim_controlicon_254.items[5]->dirs[0])
        << "slot 31 of animation 5 leads to direction 0";
    EXPECT_EQ(a->direction_data->frame_count, 56);
}

// The image shown after each of n updates.
std::vector<int> play(Frames &frame, Active *a, int n)
{
    // The image shown at creation is not recorded, so out[0] is already the picture after the
    // first update. The updates run the whole frame, and objects added earlier in the same test
    // advance too.
    std::vector<int> out;
    for (int i = 0; i < n; i++) {
        frame.update();
        out.push_back(a->image->id);
    }
    return out;
}

std::vector<int> distinct_runs(const std::vector<int> &ids)
{
    // Collapses neighbouring repeats into one entry and keeps later returns, so 5, 5, 7, 5 becomes
    // 5, 7, 5. This takes the duration of each frame out of the comparison and leaves the order,
    // including the loops.
    std::vector<int> out;
    for (int id : ids)
        if (out.empty() || out.back() != id)
            out.push_back(id);
    return out;
}

// Checks the timing tick by tick at the start, then the order of the eight frames, then the return
// to animation 0. At 20 per tick a frame lasts 100 / 20 = 5 ticks, so 1863 covers shown[3] to
// shown[7] and 1866 begins at shown[8].
TEST_F(SecondHalf, TitleLogoPlaysAnimationThreeOnceInFiveTickFrames)
{
    Active *a = add(create_titleqpxr_234);
    EXPECT_EQ(a->image->id, 1862);
    EXPECT_EQ(a->counter, 40) << "two steps of 20 on creation";
    // Eight frames of five ticks are 40 ticks, and 80 updates leave ample time for animation 0 to
    // take over.
    std::vector<int> shown = play(frame, a, 80);
    // Frame 0 is on screen for the creation tick and three updates.
    EXPECT_EQ(shown[2], 1862);
    EXPECT_EQ(shown[3], 1863);
    EXPECT_EQ(shown[7], 1863);
    EXPECT_EQ(shown[8], 1866);
    std::vector<int> three;
    // Only the first eight runs belong to animation 3. What follows is animation 0, which starts
    // wherever the forced one ends and is not compared in order here.
    for (int id : distinct_runs(shown)) {
        three.push_back(id);
        if (three.size() == 8)
            break;
    }
    EXPECT_EQ(three, (std::vector<int>{1862, 1863, 1866, 1864, 1861, 1856, 1865, 1857}));
    // After the single pass the forced number has to be back at -1, with animation 0 current. If
    // it stayed at 3, the object would not leave its opening.
    EXPECT_EQ(int(a->current_animation), 0);
    EXPECT_EQ(int8_t(a->forced_animation), -1);
    // Any of three images is accepted, so the check does not depend on the exact tick at which
    // animation 0 has arrived.
    EXPECT_TRUE(shown.back() == 1857 || shown.back() == 1858 || shown.back() == 1859);
}

// At speed 20 each frame lasts five ticks, so the 15 frames of direction 0 and one more round of
// its last three take about 90. The expected list ends with 624, 625, 626 twice, which is the
// return to frame 12 and not to frame 0.
TEST_F(SecondHalf, VictoryTextLoopsItsTail)
{
    Active *a = add(create_victorytext_231);
    std::vector<int> runs = distinct_runs(play(frame, a, 95));
    std::vector<int> want = {604, 607, 611, 614, 613, 616, 617, 618, 620, 621, 622,
                             623, 624, 625, 626, 624, 625, 626};
    // Having enough runs is asserted first, because the next line takes want.size() entries from
    // the front of runs and would go past its end otherwise.
    ASSERT_GE(runs.size(), want.size());
    EXPECT_EQ(std::vector<int>(runs.begin(), runs.begin() + want.size()), want);

    Active *b = add(create_victorytext_231);
    // The direction is changed before any update, so nothing of direction 0 gets into the recorded
    // images. This direction has 13 frames and returns to frame 10, so 1395, 1474 and 1467 come
    // round again.
    b->set_direction(1, true);
    runs = distinct_runs(play(frame, b, 100));
    want = {1476, 1475, 1478, 1479, 1482, 1483, 1484, 1481, 1486,
            1485, 1395, 1474, 1467, 1395, 1474, 1467};
    ASSERT_GE(runs.size(), want.size());
    EXPECT_EQ(std::vector<int>(runs.begin(), runs.begin() + want.size()), want);
}

// For each type with a forced start, first is the image shown right after creation and zero holds
// the images it may show once the opening is over. The title logo and the game jam logo also start
// forced but have no row here.
TEST_F(SecondHalf, ForcedStartsBeginOnAnimationThreeAndEndOnZero)
{
    struct Case {
        ObjectCreator create;
        int first;
        std::vector<int> zero;
    } cases[] = {
        {create_titlekesh3_264, 1080, {969, 970, 972}},
        {create_introtovi_269, 1102, {1012, 1025, 1008}},
        {create_effectinfinity_291, 1949, {1922, 1923, 1945}},
        {create_flowerpetal_266, 1019, {1007, 1014, 1013}},
        {create_flowercenter_267, 1015, {1026, 1029, 1030}},
    };
    for (const Case &c : cases) {
        Active *a = add(c.create);
        SCOPED_TRACE(a->get_name());
        EXPECT_EQ(a->image->id, c.first);
        // The 90 updates have to outlast the whole opening of each type. If an opening is made
        // longer or slower, this number may need to grow, or the checks on current_animation below
        // will fail.
        std::vector<int> shown = play(frame, a, 90);
        EXPECT_EQ(int(a->current_animation), 0);
        EXPECT_EQ(int8_t(a->forced_animation), -1);
        // The final image only has to be one of the three, since the point reached after 90
        // updates differs with the length of each opening.
        int last = shown.back();
        EXPECT_TRUE(last == c.zero[0] || last == c.zero[1] || last == c.zero[2]) << last;
    }
}

// These types use their frames as a set of pictures to choose from, such as digits, so time must
// not move them. With speed 0 the frame number and the image have to be the same after 60 updates
// as at creation.
TEST_F(SecondHalf, SpeedZeroCountersNeverAdvanceByThemselves)
{
    for (ObjectCreator create : {create_hudprizecount_212, create_levelintrotext_256,
                                 create_hudgaterequirement_272, create_hudcounter_285,
                                 create_datageneral4_259}) {
        Active *a = add(create);
        SCOPED_TRACE(a->get_name());
        Image *first = a->image;
        play(frame, a, 60);
        EXPECT_EQ(a->image, first);
        EXPECT_EQ(a->frame, 0);
    }
    // Direction 0 of animation 5 has speed 0 but a loop count of -1 and 56 frames. It shows that
    // endless looping alone does not move an animation whose speed is 0.
    Active *icon = add(create_controlicon_254);
    icon->set_animation(5);
    // The icon starts in direction 31, so the direction is set to 0 explicitly and one update is
    // run before the reference image is taken.
    icon->set_direction(0, true);
    frame.update();
    Image *first = icon->image;
    EXPECT_EQ(first->id, 750);
    play(frame, icon, 60);
    EXPECT_EQ(icon->image, first);
}

// Covers the types that are not of the Active base. Each is read through its own class, and for
// all four alterables is null, so code that handles these objects must not expect values or
// strings there.
TEST_F(SecondHalf, DataHoldersTakeTheirSettings)
{
    ArrayObject *arr = make<ArrayObject>(create_array_257);
    EXPECT_FALSE(arr->numeric);
    EXPECT_EQ(arr->base, 0);
    EXPECT_EQ(arr->size_x, 4);
    EXPECT_EQ(arr->size_y, 26);
    EXPECT_EQ(arr->size_z, 1);
    // The storage is one flat list of strings with 4 * 26 * 1 = 104 entries. It exists in full
    // from the start, so every cell can be read before anything has been written.
    EXPECT_EQ(arr->strings.size(), 104u);
    for (int x = 0; x < 4; x++)
        for (int y = 0; y < 26; y++)
            EXPECT_EQ(arr->get_string(x, y, 0), "");
    EXPECT_EQ(arr->cursor_x, 0);
    EXPECT_EQ(arr->cursor_y, 0);
    EXPECT_EQ(arr->cursor_z, 0);
    EXPECT_EQ(arr->alterables, nullptr);
    EXPECT_TRUE(arr->flags & VISIBLE) << "as the base left it";

    // Two objects of the same type are made so that their data can be compared. With shared off
    // each must have its own map, or a value set through one would appear in the other.
    INI *a = make<INI>(create_inilang_270);
    INI *b = make<INI>(create_inilang_270);
    EXPECT_TRUE(a->auto_save);
    EXPECT_FALSE(a->shared);
    // Asserted because the next line looks into the map through this pointer.
    ASSERT_NE(a->data, nullptr);
    EXPECT_TRUE(a->data->empty());
    EXPECT_NE(a->data, b->data) << "a map of its own";
    EXPECT_TRUE(a->filename.empty()) << "no file at construction";
    EXPECT_EQ(a->alterables, nullptr);

    StringParser *p = make<StringParser>(create_stringparserspacequote_288);
    EXPECT_TRUE(p->delimiters.empty());
    EXPECT_TRUE(p->elements.empty());
    EXPECT_EQ(p->alterables, nullptr);

    EXPECT_EQ(make(create_steamworks_278)->alterables, nullptr);
}

// Releases one object from each of three bases and builds new ones. Getting the old address back
// shows that the slot returned to the pool of its own base class; for the Active base the new
// object is of a different type than the released one.
TEST_F(SecondHalf, ReleasedSlotsGoBackToTheirOwnBase)
{
    // The factories are called directly here and not through make, because the test releases these
    // objects itself.
    FrameObject *arr = create_array_257(0, 0);
    FrameObject *steam = create_steamworks_278(0, 0);
    FrameObject *active = create_prize_210(0, 0);
    arr->dealloc();
    steam->dealloc();
    active->dealloc();
    // The three pointers are stale by now and are only compared as addresses, not followed.
    // Editor_selector can take over the slot of Prize because both are built on Active.
    EXPECT_EQ(make(create_editorselector_209), active) << "Prize and selector share a pool";
    EXPECT_EQ(make(create_array_257), arr);
    EXPECT_EQ(make(create_steamworks_278), steam);
}

} // namespace
