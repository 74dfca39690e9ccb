// Creation by name, checked against the authored names written here by hand:
// every authored name in three letter cases makes its own type, from its
// base's pool; texts that are no name, also those that the hash leads to a
// used entry, make nothing; the name of an object comes back from its handle
// only while the object lives.
#include "base/scenetest.h"

#include "fixedvalue.h"
#include "generated/createbyname.h"
#include "generated/objects.h"
#include "objects/arrayext.h"
#include "objects/editext.h"
#include "objects/ini.h"
#include "objects/listext.h"
#include "objects/steamext.h"
#include "objects/stringparser.h"
#include "objects/surface.h"
#include "objects/text.h"
#include "objects/tilemap.h"
#include "objects/tuvo/tuvo.h"
#include "objects/windowcontrol.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <string>

namespace
{

// Turns texts into creators, runs the creators and checks the resulting objects against expected
// rows. A row pairs a type id and its authored spelling with a base key, and that key leads to two
// functions, one counting the live objects of the base's pool and one testing an object's class.
// Lookup from text ignores letter case but no other difference, while lookup from a handle runs
// the other way and gives back the authored spelling. Pool counts are compared before and after
// creation, so an object made for a row has to be freed before the next one is measured.
struct NameRow {
    // Also decides the object's place in object_creators: ids start at 2, so the index is type_id
    // - 2. Tile Map with id 2 sits at index 0, and effect_pet with id 363 sits at index 361. A gap
    // or a swap in the ids would shift this relation for the rows after it.
    int type_id;
    const char *name;
    // Has to match a key of bases() letter for letter, because it is looked up there with at(). It
    // names the C++ class whose pool supplies the slot, which is unrelated to the authored name:
    // "Debug_list" comes from ListObject, but "Debug_symbol" from Active.
    const char *base;
};

// The authored names by type id. The seven title letters (102 to 108) are
// "Title_" and the letter each shows; which type shows which letter is ours.
const NameRow name_rows[] = {
    {2, "Tile Map", "TileMap"},
    {3, "Data_general", "Active"},
    {4, "Window Control", "WindowControl"},
    {5, "object000", "Active"},
    {6, "object002", "Active"},
    {7, "object059", "Active"},
    {8, "object033", "Active"},
    {9, "object036", "Active"},
    {10, "object057", "Active"},
    {11, "Debug_list", "ListObject"},
    {12, "object010", "Active"},
    {13, "object024", "Active"},
    {14, "object032", "Active"},
    {15, "object046", "Active"},
    {16, "object035", "Active"},
    {17, "object012", "Active"},
    {18, "object034", "Active"},
    {19, "object047", "Active"},
    {20, "object001", "Active"},
    {21, "object048", "Active"},
    {22, "object021", "Active"},
    {23, "object056", "Active"},
    {24, "object023", "Active"},
    {25, "object022", "Active"},
    {26, "object045", "Active"},
    {27, "object058", "Active"},
    {28, "object020", "Active"},
    {29, "object011", "Active"},
    {30, "object044", "Active"},
    {31, "levellist", "ListObject"},
    {32, "String Parser - comma", "StringParser"},
    {33, "error", "Active"},
    {34, "object060", "Active"},
    {35, "object069", "Active"},
    {36, "object070", "Active"},
    {37, "object071", "Active"},
    {38, "object072", "Active"},
    {39, "object003", "Active"},
    {40, "object013", "Active"},
    {41, "object025", "Active"},
    {42, "object037", "Active"},
    {43, "object049", "Active"},
    {44, "object061", "Active"},
    {45, "object073", "Active"},
    {46, "Letter", "Active"},
    {47, "object004", "Active"},
    {48, "object014", "Active"},
    {49, "object026", "Active"},
    {50, "object038", "Active"},
    {51, "Data_vars", "Active"},
    {52, "object050", "Active"},
    {53, "object062", "Active"},
    {54, "object074", "Active"},
    {55, "object080", "Active"},
    {56, "object081", "Active"},
    {57, "object082", "Active"},
    {58, "object083", "Active"},
    {59, "object084", "Active"},
    {60, "object085", "Active"},
    {61, "object086", "Active"},
    {62, "object005", "Active"},
    {63, "object015", "Active"},
    {64, "object027", "Active"},
    {65, "object039", "Active"},
    {66, "object051", "Active"},
    {67, "object063", "Active"},
    {68, "Ini_save", "INI"},
    {69, "object075", "Active"},
    {70, "Data_colours", "Active"},
    {71, "edge", "Active"},
    {72, "object087", "Active"},
    {73, "object092", "Active"},
    {74, "object093", "Active"},
    {75, "object094", "Active"},
    {76, "object095", "Active"},
    {77, "object096", "Active"},
    {78, "object097", "Active"},
    {79, "object006", "Active"},
    {80, "Editor_levelplacer", "Active"},
    {81, "level", "Active"},
    {82, "Ini_map", "INI"},
    {83, "Editor_naming", "EditObject"},
    {84, "object016", "Active"},
    {85, "Transition_blob", "Active"},
    {86, "object028", "Active"},
    {87, "object040", "Active"},
    {88, "object052", "Active"},
    {89, "object064", "Active"},
    {90, "effect_glow", "Active"},
    {91, "effect_win", "Active"},
    {92, "object088", "Active"},
    {93, "object101", "Active"},
    {94, "object102", "Active"},
    {95, "object103", "Active"},
    {96, "effect_smoke", "Active"},
    {97, "object105", "Active"},
    {98, "object104", "Active"},
    {99, "object106", "Active"},
    {100, "effect_bonus", "Active"},
    {101, "effect_unlock", "Active"},
    {102, "Title_e", "Active"},
    {103, "Title_a", "Active"},
    {104, "Title_s", "Active"},
    {105, "Title_y", "Active"},
    {106, "Title_t", "Active"},
    {107, "Title_o", "Active"},
    {108, "Title_r", "Active"},
    {109, "Title_arrows", "Active"},
    {110, "Title_space", "Active"},
    {111, "Title_restart", "Active"},
    {112, "Title_undo", "Active"},
    {113, "Title_escape", "Active"},
    {114, "Title_fullscreen", "Active"},
    {115, "Title_dash", "Active"},
    {116, "Ini_log", "INI"},
    {117, "Ini_settings", "INI"},
    {118, "object007", "Active"},
    {119, "effect_hot", "Active"},
    {120, "Pausemenu_background", "Active"},
    {121, "Pausemenu_selector", "Active"},
    {122, "Title_kesh2", "Active"},
    {123, "effect_destroy", "Active"},
    {124, "VersionString", "Text"},
    {125, "object068", "Active"},
    {126, "object017", "Active"},
    {127, "object029", "Active"},
    {128, "object041", "Active"},
    {129, "object053", "Active"},
    {130, "object065", "Active"},
    {131, "object077", "Active"},
    {132, "object089", "Active"},
    {133, "object098", "Active"},
    {134, "object107", "Active"},
    {135, "object008", "Active"},
    {136, "object018", "Active"},
    {137, "object030", "Active"},
    {138, "object042", "Active"},
    {139, "object066", "Active"},
    {140, "object054", "Active"},
    {141, "object078", "Active"},
    {142, "object090", "Active"},
    {143, "object099", "Active"},
    {144, "object108", "Active"},
    {145, "object110", "Active"},
    {146, "object111", "Active"},
    {147, "Editor_levelnum", "Active"},
    {148, "Data_general 2", "Active"},
    {149, "effect_poof", "Active"},
    {150, "object112", "Active"},
    {151, "effect_wonder", "Active"},
    {152, "Debug_symbol", "Active"},
    {153, "object113", "Active"},
    {154, "Ini_levels", "INI"},
    {155, "object115", "Active"},
    {156, "object114", "Active"},
    {157, "object116", "Active"},
    {158, "effect_eat", "Active"},
    {159, "effect_tear", "Active"},
    {160, "object119", "Active"},
    {161, "object120", "Active"},
    {162, "object076", "Active"},
    {163, "effect_sleep", "Active"},
    {164, "object009", "Active"},
    {165, "fps_graph", "Active"},
    {166, "effect_bling", "Active"},
    {167, "object031", "Active"},
    {168, "object019", "Active"},
    {169, "object055", "Active"},
    {170, "object043", "Active"},
    {171, "object079", "Active"},
    {172, "object067", "Active"},
    {173, "Intro_presents", "Active"},
    {174, "Background_effect", "Active"},
    {175, "Intro_gamejam", "Active"},
    {176, "Intro_winner", "Active"},
    {177, "Intro_velmar", "Active"},
    {178, "Title_space 2", "Active"},
    {179, "Title_space 3", "Active"},
    {180, "Title_space 4", "Active"},
    {181, "Title_space 5", "Active"},
    {182, "Title_space 6", "Active"},
    {183, "Title_space 7", "Active"},
    {184, "object100", "Active"},
    {185, "object091", "Active"},
    {186, "object121", "Active"},
    {187, "object109", "Active"},
    {188, "Intro_selector", "Active"},
    {189, "Data_editor", "Active"},
    {190, "Editor_tileplacer", "Active"},
    {191, "Editor_background", "Active"},
    {192, "object122", "Active"},
    {193, "Editor_letterbutton", "Active"},
    {194, "object123", "Active"},
    {195, "object124", "Active"},
    {196, "Data_controls", "Active"},
    {197, "Editor_levelbutton", "Active"},
    {198, "Editor_thumbnail", "SurfaceObject"},
    {199, "Editor_editorbutton", "Active"},
    {200, "Editor_startselector", "Active"},
    {201, "Editor_palettepicker", "Active"},
    {202, "Editor_selector", "Active"},
    {203, "Prize", "Active"},
    {204, "Hud_prize", "Active"},
    {205, "Hud_prizecount", "Active"},
    {206, "path", "Active"},
    {207, "Editor_Topleft", "Active"},
    {208, "Editor_spritebutton", "Active"},
    {209, "Hud_prizecount_needed", "Active"},
    {210, "Hud_prizecount_slash", "Active"},
    {211, "object125", "Active"},
    {212, "Editor_changedtile", "Active"},
    {213, "object118", "Active"},
    {214, "object117", "Active"},
    {215, "customsprite", "Active"},
    {216, "Level_particle", "Active"},
    {217, "Data_general 3", "Active"},
    {218, "Editor_slider", "Active"},
    {219, "Editor_sliderknob", "Active"},
    {220, "Grid_horizontal", "Active"},
    {221, "Transition_bigblob", "Active"},
    {222, "Data_log", "Active"},
    {223, "Victorytext", "Active"},
    {224, "Victorytext_back", "Active"},
    {225, "Victoryblob", "Active"},
    {226, "Title_qpxr", "Active"},
    {227, "Title_pressanykey", "Active"},
    {228, "Title_gamepadinfo", "Active"},
    {229, "Ingame_blocked", "Active"},
    {230, "Editor_direction", "Active"},
    {231, "Game_topleft", "Active"},
    {232, "Game_bordercover", "Active"},
    {233, "Data_editor 2", "Active"},
    {234, "Background_image", "Active"},
    {235, "Editor_button_ul_edge", "Active"},
    {236, "Editor_button_u_edge", "Active"},
    {237, "Editor_button_ur_edge", "Active"},
    {238, "Editor_button_l_edge", "Active"},
    {239, "Editor_button_r_edge", "Active"},
    {240, "Editor_button_dl_edge", "Active"},
    {241, "Editor_button_d_edge", "Active"},
    {242, "Editor_button_dr_edge", "Active"},
    {243, "Intro_gamejam 2", "Active"},
    {244, "Data_sprite", "Active"},
    {245, "Data_ending", "Active"},
    {246, "ControlIcon", "Active"},
    {247, "Game_bordercover 2", "Active"},
    {248, "Level_introtext", "Active"},
    {249, "Array", "ArrayObject"},
    {250, "Grid_vertical", "Active"},
    {251, "Data_general 4", "Active"},
    {252, "Title_background", "Active"},
    {253, "Demo_thanks", "Active"},
    {254, "Title_bigtuvo", "Active"},
    {255, "Intro_presents 2", "Active"},
    {256, "Title_kesh 3", "Active"},
    {257, "specialobject", "Active"},
    {258, "Flower_petal", "Active"},
    {259, "Flower_center", "Active"},
    {260, "Editor_palettepicker 2", "Active"},
    {261, "Intro_tovi", "Active"},
    {262, "Ini_lang", "INI"},
    {263, "Hud_gateindicator", "Active"},
    {264, "Hud_gaterequirement", "Active"},
    {265, "Hud_gatereqtype", "Active"},
    {266, "Hud_clear", "Active"},
    {267, "Hud_clearcount", "Active"},
    {268, "Hud_bonus", "Active"},
    {269, "Hud_bonuscount", "Active"},
    {270, "Steamworks", "SteamObject"},
    {271, "Ending_theend", "Active"},
    {272, "Ending_sprout", "Active"},
    {273, "Ending_theend_back", "Active"},
    {274, "Editor_button_s_edge", "Active"},
    {275, "Ending_done_blob", "Active"},
    {276, "Ending_done_subblob", "Active"},
    {277, "Hud_counter", "Active"},
    {278, "Ending_credits", "Active"},
    {279, "Secret_art", "Active"},
    {280, "String Parser - space quote", "StringParser"},
    {281, "effect_electricity", "Active"},
    {282, "Special_infinity", "Active"},
    {283, "effect_infinity", "Active"},
    {284, "effect_music", "Active"},
    {285, "object126", "Active"},
    {286, "object127", "Active"},
    {287, "object128", "Active"},
    {288, "object129", "Active"},
    {289, "object130", "Active"},
    {290, "object131", "Active"},
    {291, "object132", "Active"},
    {292, "object133", "Active"},
    {293, "object134", "Active"},
    {294, "object135", "Active"},
    {295, "object136", "Active"},
    {296, "object137", "Active"},
    {297, "object138", "Active"},
    {298, "object139", "Active"},
    {299, "object140", "Active"},
    {300, "object141", "Active"},
    {301, "object142", "Active"},
    {302, "object143", "Active"},
    {303, "object144", "Active"},
    {304, "object145", "Active"},
    {305, "object146", "Active"},
    {306, "object147", "Active"},
    {307, "object148", "Active"},
    {308, "object149", "Active"},
    {309, "object150", "Active"},
    {310, "Tuvo Extension", "TuvoObject"},
    {311, "Hud_customtext", "Active"},
    {312, "Editor_objlistbutton", "Active"},
    {313, "Editor_thumbnail_active", "Active"},
    {314, "Game_objlisttopleft", "Active"},
    {315, "Data_editor 3", "Active"},
    {316, "Editor_objectcursor", "Active"},
    {317, "Editor_preview_icon", "Active"},
    {318, "Editor_toolselection", "Active"},
    {319, "Editor_line_indicator", "Active"},
    {320, "Level_decor", "Active"},
    {321, "Editor_tooltip_background", "Active"},
    {322, "Editor_levelsizeframe", "Active"},
    {323, "Editor_counter", "Active"},
    {324, "Editor_levelsize_w", "Active"},
    {325, "Editor_levelsize_h", "Active"},
    {326, "Editor_colourselector", "Active"},
    {327, "effect_error", "Active"},
    {328, "object151", "Active"},
    {329, "object152", "Active"},
    {330, "Editor_number", "Active"},
    {331, "Editor_thumbnail_level", "Active"},
    {332, "Editor_thumbnail_sprite", "Active"},
    {333, "Editor_mapselector", "Active"},
    {334, "Hud_completionicon", "Active"},
    {335, "Data_controls_editor", "Active"},
    {336, "Data_controls_editor 2", "Active"},
    {337, "Editor_ebutton_icon", "Active"},
    {338, "Editor_objlistbuttonback", "Active"},
    {339, "Editor_currobjlist_selector", "Active"},
    {340, "Data_general 5", "Active"},
    {341, "Signpost", "Active"},
    {342, "String Parser - equals", "StringParser"},
    {343, "Editor_hotbarbutton", "Active"},
    {344, "Data_editor 4", "Active"},
    {345, "Editor_thumbnail_hotbar", "Active"},
    {346, "Editor_buttons_dpad", "Active"},
    {347, "Editor_toolindicator", "Active"},
    {348, "Editor_selection", "Active"},
    {349, "object153", "Active"},
    {350, "object154", "Active"},
    {351, "object155", "Active"},
    {352, "Editor_multidir", "Active"},
    {353, "Tutorial_arrow_base", "Active"},
    {354, "Tutorial_arrow_side", "Active"},
    {355, "Data_controls_editor 3", "Active"},
    {356, "Editor_flair", "Active"},
    {357, "Title_editorhype", "Active"},
    {358, "Data_3d", "Active"},
    {359, "effect_confetti", "Active"},
    {360, "Logging_new", "ListObject"},
    {361, "Continue_box", "Active"},
    {362, "Continue_icon", "Active"},
    {363, "effect_pet", "Active"},
};

// Hides the class behind two plain calls, so that bases with unrelated pool types can share one
// map and the test loop needs no branch per class.
struct Base {
    // Reads the pool at the moment of the call, not when the table is built, which is what makes a
    // before and after comparison possible.
    std::function<size_t()> live;
    // True for the base itself and for classes derived from it. It can't tell which pool the
    // object came from, so the count from live is needed as a second check.
    std::function<bool(FrameObject *)> is;
};

// B needs a static pool with live_count(), and FrameObject has to be polymorphic for the
// dynamic_cast to compile. The lambdas capture nothing; B is fixed by the instantiation, so
// base_of<INI>() counts the INI pool and tests for INI.
template <class B> Base base_of()
{
    return {[] { return B::pool.live_count(); },
            [](FrameObject *obj) { return dynamic_cast<B *>(obj) != nullptr; }};
}

// A new base class used in name_rows needs an entry here too. The map is const, so a lookup can't
// quietly add an empty entry for an unknown key.
const std::map<std::string, Base> &bases()
{
    // Built on the first call and kept until the program ends, so callers may hold a reference to
    // an entry across loop passes.
    static const std::map<std::string, Base> table = {
        {"Active", base_of<Active>()},
        {"ArrayObject", base_of<ArrayObject>()},
        {"EditObject", base_of<EditObject>()},
        {"INI", base_of<INI>()},
        {"ListObject", base_of<ListObject>()},
        {"SteamObject", base_of<SteamObject>()},
        {"StringParser", base_of<StringParser>()},
        {"SurfaceObject", base_of<SurfaceObject>()},
        {"Text", base_of<Text>()},
        {"TileMap", base_of<TileMap>()},
        {"TuvoObject", base_of<TuvoObject>()},
        {"WindowControl", base_of<WindowControl>()},
    };
    return table;
}

// Applies change to the bytes one at a time and leaves the authored text alone, working on a copy.
// Digits, blanks and underscores have no case and stay as they are: "Tile Map" becomes "tile map"
// or "TILE MAP", while "object000" is unchanged by tolower.
std::string with_case(const char *name, int (*change)(int))
{
    std::string out = name;
    for (char &c : out)
        c = char(change(static_cast<unsigned char>(c)));
    return out;
}

// Adds no state of its own. It puts SceneTest's set-up and tear-down around these tests and gives
// them their group name.
class CreateByName : public SceneTest
{
};

// Walks a full life for each row and spelling: look up, create, inspect, ask for the name by
// handle, free. With 362 rows and three forms that is 1086 rounds, less what an ASSERT cuts short.
TEST_F(CreateByName, EveryNameInThreeLetterCasesMakesItsTypeFromItsBasePool)
{
    // Guards the hand-written table itself, since a dropped row would otherwise just go untested.
    // Ids 2 to 363 give 363 - 2 + 1 = 362 rows. The check of OBJECT_CREATOR_COUNT at the end ties
    // the generated side to the same number.
    EXPECT_EQ(sizeof(name_rows) / sizeof(name_rows[0]), 362u);
    for (const NameRow &row : name_rows) {
        // Adds the authored name to failure messages inside this pass, since the EXPECT lines
        // below mostly show bare numbers or pointers.
        SCOPED_TRACE(row.name);
        // at() throws for a base that is not in the table, so a misspelt key fails the test here
        // instead of passing unchecked.
        const Base &base = bases().at(row.base);
        // For a name written wholly in lower case the second form repeats the first, which is
        // harmless. The authored form is in the list because mixed case, as in "Editor_Topleft",
        // is matched by neither of the other two.
        const std::string forms[] = {row.name, with_case(row.name, ::tolower),
                                     with_case(row.name, ::toupper)};
        for (const std::string &form : forms) {
            ObjectCreator create = get_object_creator(form);
            // An ASSERT, because create is called a few lines down and a null pointer would crash
            // the run. It leaves the whole test, so later rows are not examined after such a
            // failure.
            ASSERT_NE(create, nullptr) << form;
            // Compares function addresses, which shows that the name leads to the entry for this
            // id and not merely to some creator that makes a similar object.
            EXPECT_EQ(create, object_creators[row.type_id - 2]);
            // Taken afresh for each form, right before the creation, so the comparison depends on
            // the difference and not on an empty pool. Objects alive for other reasons do not
            // disturb it.
            size_t live = base.live();
            // Two different values, one of them negative, so that swapped coordinates or a lost
            // sign would show up in the checks of x and y.
            FrameObject *obj = create(3, -4);
            EXPECT_EQ(base.live(), live + 1) << "a slot of the " << row.base << " pool";
            EXPECT_TRUE(base.is(obj));
            EXPECT_EQ(obj->type_id, row.type_id);
            EXPECT_EQ(obj->x, 3);
            EXPECT_EQ(obj->y, -4);
            // The handle goes through double, the form in which a number would carry it. The
            // result is dereferenced without a null check, so the lookup is expected to return a
            // valid string pointer even when it finds no name.
            const std::string *name = get_name_from_fixed(double(FixedValue(obj)));
            EXPECT_EQ(*name, row.name) << "the authored spelling, whatever was asked";
            // Compares the pointers, not the texts: an equal string at another address would fail
            // here although the line above passed.
            EXPECT_EQ(name, obj->name) << "the shared constant, not a copy";
            // The handle can also be passed without the explicit conversion to double, and has to
            // lead to the same string.
            EXPECT_EQ(get_name_from_fixed(FixedValue(obj)), name);
            // Frees the slot before the next form is tried. The count must be back at its earlier
            // value straight away, so the release may not wait for a later step such as the end of
            // a frame.
            obj->dealloc();
            EXPECT_EQ(base.live(), live);
        }
    }
    EXPECT_EQ(OBJECT_CREATOR_COUNT, 362);
}

// Pins a few entries to creators named outright, because the test above compares the two lookups
// with each other and would not notice if both were wrong about a function. The first and last
// indexes, 0 and 361, cover the ends of the array.
TEST_F(CreateByName, TheCreatorsRunInTypeIdOrder)
{
    EXPECT_EQ(object_creators[0], &create_tilemap_0);
    // The number ending a creator's name is neither its type id nor its index. Editor_background
    // has type id 191, hence index 191 - 2 = 189, while its function ends in 196.
    EXPECT_EQ(object_creators[189], &create_editorbackground_196);
    EXPECT_EQ(get_object_creator("Editor_background"), &create_editorbackground_196);
    EXPECT_EQ(get_object_creator("EDITOR_BACKGROUND"), &create_editorbackground_196);
    // Uses a text joined at run time, so the lookup has to work from the characters and can't rely
    // on the address of a known constant.
    EXPECT_EQ(get_object_creator(std::string("effect_") + "glow"), &create_effectglow_95);
    EXPECT_EQ(get_object_creator("Data_general 2"), &create_datageneral2_153);
    EXPECT_EQ(object_creators[361], get_object_creator("effect_pet"));
    EXPECT_EQ(get_object_creator("String Parser - space quote"), object_creators[280 - 2]);
    EXPECT_EQ(get_object_creator("Tuvo Extension"), object_creators[310 - 2]);
    EXPECT_EQ(get_object_creator("Array"), object_creators[249 - 2]);
}

// Near misses come first: one character too many or too few, at the front or at the back, and a
// blank in place of an underscore. Blanks at the ends are not trimmed, and a prefix shared by many
// names, such as "effect_", is no match.
TEST_F(CreateByName, TextsThatAreNoNameMakeNothing)
{
    // The explicit length 18 keeps the NUL after the 17 characters of "Editor_background". Without
    // it the constructor would stop at the NUL and yield the real name. The 0xFF bytes try values
    // that are negative where char is signed, and the 4096 letters try a length far beyond the
    // longest name.
    const std::string none[] = {
        "", "a", "ab", "abc", "Editor_backgroundx", "Editor_backgroun", "xEditor_background",
        "Editor background", "Editor_background ", " Editor_background",
        std::string("Editor_background\0", 18), "Tile_Map", "TileMap", "object", "object999",
        "effect_", "String Parser - comma ", "Data_general\xC2\xA0", "\xFF\xFF\xFF\xFF\xFF",
        std::string(4096, 'a'),
    };
    for (const std::string &text : none)
        EXPECT_EQ(get_object_creator(text), nullptr) << text;
}

// Depends on which positions the hash reads. If the generated hash changes, these texts may stop
// colliding, and then they have to be chosen anew for the test to keep its point.
TEST_F(CreateByName, TheHashAloneWouldMakeAnotherType)
{
    // Each text has the bytes of a name at every position the hash reads,
    // so it reaches that name's entry; only the comparison turns it away.
    struct Case {
        // A std::string, not a char pointer, since one case holds a NUL in the middle that has to
        // count as part of the text.
        std::string text;
        const char *name;
    };
    // The changed byte sits where the hash does not look: "objecX000" differs from "object000" at
    // index 5 alone. For the last two cases, setting bit 5 (0x20) turns NUL, 0x00, into 0x20, a
    // blank, and turns '_', 0x5F, into 0x7F, which is DEL. Case folding therefore has to be
    // limited to letters.
    const Case cases[] = {
        {"Tile_Map", "Tile Map"},
        {"objecX000", "object000"},
        {"Xbject000", "object000"},
        {"Edito__background", "Editor_background"},
        // Folding by setting bit 5 alone would take NUL for a blank and
        // DEL for '_'.
        {std::string("Tile\0Map", 8), "Tile Map"},
        {"Data\x7F" "general", "Data_general"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int k = hash_cbn_key(c.name);
        // Makes sure the real name has an entry. Two negative keys would also be equal, and the
        // comparison below would then pass without showing a collision.
        ASSERT_GE(k, 0);
        // Proves that the text really reaches the entry, so the null result on the next line is
        // owed to the full comparison and not to a miss in the hash.
        EXPECT_EQ(hash_cbn_key(c.text), k);
        EXPECT_EQ(get_object_creator(c.text), nullptr);
    }
}

// Goes through the ways a handle can fail to give a name: numbers that belong to no object, a null
// object, an object already freed, and a living object without an authored name. All of them yield
// an empty text rather than a null pointer, so callers can dereference the result.
TEST_F(CreateByName, TheNameOfAHandleNeedsALivingNamedObject)
{
    EXPECT_EQ(*get_name_from_fixed(-1.0), "");
    EXPECT_EQ(*get_name_from_fixed(0.0), "");
    EXPECT_EQ(*get_name_from_fixed(12345.0), "") << "a number that is no object";
    EXPECT_EQ(*get_name_from_fixed(FixedValue(nullptr)), "");

    FrameObject *obj = get_object_creator("Data_editor")(0, 0);
    // Kept as a number so that the same value can be asked for before and after the object is
    // freed. Reading obj again after dealloc to build the handle would defeat the check.
    double handle = FixedValue(obj);
    EXPECT_EQ(*get_name_from_fixed(handle), "Data_editor");
    obj->dealloc();
    EXPECT_EQ(*get_name_from_fixed(handle), "") << "a stale handle";

    // An object the generated code did not make has no authored name.
    BoxObject *box = BoxObject::create(0, 0, 4, 4, 1);
    // The box is still alive here, which separates this case from the stale handle: the object is
    // found, but it has no name to give.
    EXPECT_EQ(*get_name_from_fixed(double(FixedValue(box))), "");
    box->dealloc();
}

} // namespace
