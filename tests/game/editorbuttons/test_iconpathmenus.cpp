// A world map's level-icon menu, its level list and the path menu in the
// editor (editorframe.h). Each press goes through the game's "buttonpress"
// pass with the open menu and the pressed button set as the press events
// set them; the recording scripts say what the menus were told.
#include "game/editorframe.h"
#include "game/editor/editor.h"

#include "fileops.h"
#include "platform.h"

#include <set>

using namespace sheet;
using namespace editorframe;

namespace
{

// The level opened unnamed and given six ticks, each counted once.
class IconPathMenus : public MenuButtonFrame
{
protected:
    FrameObject *icon = nullptr, *display = nullptr, *selector = nullptr;
    FrameObject *colour = nullptr, *clear = nullptr;

    IconPathMenus()
    {
        frame_counts_ticks = true;
        settle = 6;
        named = false;
    }
    // The recorded calls of the menu globals, joined by ";".
    std::string menu_calls()
    {
        return calls_of({"submenu", "closemenu", "changemenu", "makeselection",
                         "updatebuttontext", "removetile", "setundo_editor"});
    }
    // The add-level menu as it opens on an icon at cell (5, 4): the icon,
    // its number display, a colour choice and the two palette markers.
    void open_icon_menu()
    {
        icon = make(create_level_85(100, 100));
        set_value(icon, D, 5.0);
        set_value(icon, E, 4.0);
        display = make(create_editorlevelnum_152(300, 300));
        set_value(display, A, 0.0);
        selector = make(create_editorcolourselector_334(400, 200));
        set_string(selector, B, "addlevel");
        colour = make(create_editorpalettepicker_208(10, 10));
        clear = make(create_editorpalettepicker2_268(20, 20));
        set_value(ed(), M, handle(icon));
    }
    bool alive_display() { return alive(display); }
};

// ---- the add-level menu ------------------------------------------------------------

// A row per button: the display's number and style, the icon's state and the
// colour-pick mode before; what the menus were told, the flags, and the
// same fields after.
TEST_F(IconPathMenus, EachAddLevelButtonChangesItsFieldAndTellsTheMenus)
{
    const struct {
        const char *button;
        double number, style, state, pick;
        const char *calls;
        double handled, delay, number_after, style_after;
        bool shown_after;
        double state_after, pick_after;
    } rows[] = {
        {"y--", 5, 0, 0, 0, "", 1, 5, 0, 0, true, 0, 0},
        {"y--", 42, 0, 0, 0, "", 1, 5, 32, 0, true, 0, 0},
        {"y-", 0, 0, 0, 0, "", 1, 5, 0, 0, true, 0, 0},
        {"y+", 99, 0, 0, 0, "", 1, 5, 99, 0, true, 0, 0},
        {"y+", 7, 0, 0, 0, "", 1, 5, 8, 0, true, 0, 0},
        {"y++", 95, 0, 0, 0, "", 1, 5, 99, 0, true, 0, 0},
        {"l1", 7, 1, 0, 0, "makeselection({l1,l2,l3,l4,l5},1)", 1, 5, 0, -2, false, 0, 0},
        {"l2", 7, -2, 0, 0, "makeselection({l1,l2,l3,l4,l5},2)", 1, 5, 0, 0, true, 0, 0},
        {"l3", 7, 0, 0, 0, "makeselection({l1,l2,l3,l4,l5},3)", 1, 5, 0, 1, true, 0, 0},
        {"l4", 7, 0, 0, 0, "makeselection({l1,l2,l3,l4,l5},4)", 1, 5, 0, 2, true, 0, 0},
        // The symbol choice keeps number and style.
        {"l5", 7, 1, 0, 0, "makeselection({l1,l2,l3,l4,l5},5);submenu(icons)", 1, 5, 7, 1,
         false, 0, 0},
        {"s1", 3, 0, 2, 0, "makeselection({s1,s2,s3},1)", 1, 5, 3, 0, true, 0, 0},
        {"s2", 3, 0, 0, 0, "makeselection({s1,s2,s3},2)", 1, 5, 3, 0, true, 1, 0},
        {"s3", 3, 0, 0, 0, "makeselection({s1,s2,s3},3)", 1, 5, 3, 0, true, 2, 0},
        {"setcolour", 3, 0, 0, 0, "makeselection({setcolour,setclearcolour},1)", 1, 5, 3,
         0, true, 0, 1},
        {"setclearcolour", 3, 0, 0, 0, "makeselection({setcolour,setclearcolour},2)", 1,
         5, 3, 0, true, 0, 1},
        // A pick already running.
        {"setcolour", 3, 0, 0, 1, "", 0, 0, 3, 0, true, 0, 1},
        // Names compare exactly.
        {"Y+", 3, 0, 0, 0, "", 0, 0, 3, 0, true, 0, 0},
        {"s4", 3, 0, 0, 0, "", 0, 0, 3, 0, true, 0, 0},
    };
    open_icon_menu();
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.button) + " on " + std::to_string(r.number));
        ScriptFixture::reset();
        set_value(display, B, r.number);
        set_value(display, C, r.style);
        display->set_visible(true);
        set_value(icon, L, r.state);
        set_value(ed2(), W, r.pick);
        press("addlevel", r.button);
        EXPECT_EQ(menu_calls(), r.calls);
        EXPECT_EQ(value(ed2(), H), r.handled);
        EXPECT_EQ(value(ed(), H), r.delay);
        EXPECT_EQ(value(display, B), r.number_after);
        EXPECT_EQ(value(display, C), r.style_after);
        EXPECT_EQ(visible(display), r.shown_after);
        EXPECT_EQ(value(icon, L), r.state_after);
        EXPECT_EQ(value(ed2(), W), r.pick_after);
    }
    // Numbers reach the scripts as integers.
    ScriptFixture::reset();
    press("addlevel", "s2");
    EXPECT_EQ(scripts.describe("script_arg(1, 2)"), "1:integer 2");
}

// Without the number display or the edited icon the buttons that need them
// do nothing; nor do they when the icon was taken off.
TEST_F(IconPathMenus, ButtonsWithoutTheirDisplayOrIconDoNothing)
{
    const struct {
        const char *button;
        bool display, icon;
    } rows[] = {
        {"changelevel", false, true}, {"l1", false, true},          {"l3", false, true},
        {"l5", false, true},          {"y--", false, true},         {"y++", false, true},
        {"return", false, true},      {"s1", true, false},          {"s3", true, false},
        {"removelevel", true, false}, {"removelevel", false, true},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.button) + (r.display ? " no icon" : " no display"));
        open_icon_menu();
        set_value(display, B, 50.0);
        set_value(icon, L, 1.0);
        if (!r.display)
            display->destroy();
        if (!r.icon)
            icon->destroy();
        frame.clean_instances();
        ScriptFixture::reset();
        press("addlevel", r.button);
        EXPECT_EQ(menu_calls(), "");
        EXPECT_EQ(value(ed2(), H), 0.0);
        EXPECT_EQ(value(ed(), H), 0.0);
        if (r.display) {
            EXPECT_EQ(value(display, B), 50.0);
        }
        if (r.icon) {
            EXPECT_EQ(value(icon, L), 1.0);
        }
        for (int type :
             {TYPE_LEVEL_85, TYPE_EDITORLEVELNUM_152, TYPE_EDITORCOLOURSELECTOR_334,
              TYPE_EDITORPALETTEPICKER_208, TYPE_EDITORPALETTEPICKER2_268})
            each(&frame, type, [](FrameObject *o) {
                if (alive(o))
                    o->destroy();
            });
        frame.clean_instances();
    }
}

// "return" and "removelevel" leave for the canvas: the cursor on the cell
// under the mouse (50, 30 pixels from the level's corner, cells of 24: cell
// 2, 1), the menu's objects gone, both markers hidden at (98, -57).
TEST_F(IconPathMenus, ReturnAndRemovalLeaveForTheCanvasUnderTheMouse)
{
    for (const char *button : {"return", "removelevel"}) {
        SCOPED_TRACE(button);
        open_icon_menu();
        ASSERT_TRUE(warp(tlx() + 50, tly() + 30));
        tick();
        set_value(data(TYPE_DATAGENERAL_1), J, 24.0);
        ASSERT_EQ(frame.get_mouse_x() - tlx(), 50);
        ASSERT_EQ(frame.get_mouse_y() - tly(), 30);
        cursor()->set_visible(false);
        set_value(cursor(), V, 0.0);
        data(TYPE_PAUSEMENUBACKGROUND_125)->set_visible(true);
        data(TYPE_INTROSELECTOR_193)->set_visible(true);
        colour->set_visible(true);
        clear->set_visible(true);
        set_value(ed2(), W, 1.0);
        scripts.run("local remove = removetile\n"
                    "function removetile(h, x, y, marked)\n"
                    "    remove(h, x, y)\n"
                    "    removal_mark = marked\n"
                    "end\n");
        ScriptFixture::reset();
        const std::string h = LuaObject::get_str_func("tostring", handle(icon));
        press("addlevel", button);
        const bool removal = std::string(button) == "removelevel";
        EXPECT_EQ(menu_calls(),
                  removal ? "removetile(" + h + ",5,4);closemenu();setundo_editor()"
                          : std::string("closemenu()"));
        if (removal) {
            EXPECT_EQ(scripts.describe("removal_mark"), "1:boolean true");
        }
        EXPECT_EQ(value(ed(), M), 0.0);
        EXPECT_EQ(value(ed2(), H), 1.0);
        EXPECT_EQ(value(ed(), H), 5.0);
        EXPECT_EQ(value(cursor(), B), 2.0);
        EXPECT_EQ(value(cursor(), C), 1.0);
        EXPECT_EQ(value(cursor(), G), 1.0);
        EXPECT_EQ(value(cursor(), V), removal ? 0.0 : 1.0);
        EXPECT_TRUE(visible(cursor()));
        EXPECT_FALSE(alive_display());
        EXPECT_EQ(frame.instances[TYPE_EDITORCOLOURSELECTOR_334].size(), 0u);
        EXPECT_FALSE(visible(data(TYPE_PAUSEMENUBACKGROUND_125)));
        EXPECT_FALSE(visible(data(TYPE_INTROSELECTOR_193)));
        for (FrameObject *p : {colour, clear}) {
            EXPECT_FALSE(visible(p));
            EXPECT_EQ(frame_x(p), 98);
            EXPECT_EQ(frame_y(p), -57);
        }
        if (!removal) {
            EXPECT_EQ(value(ed2(), W), 0.0) << "the pick ends";
        }
        each(&frame, TYPE_LEVEL_85, destroy);
        frame.clean_instances();
    }
}

// "changelevel" opens the level list on its page over the menu, hiding
// the menu's colour choice, markers and number, and remembers the map.
TEST_F(IconPathMenus, ChangeLevelOpensTheListOnItsPage)
{
    open_icon_menu();
    set_value(ed3(), D, 3.0);
    set_value(ed2(), L, 1.0);
    set_string(data(TYPE_DATAGENERAL_1), C, "1level");
    for (FrameObject *o : {display, selector, colour, clear})
        o->set_visible(true);
    press("addlevel", "changelevel");
    EXPECT_EQ(menu_calls(), "submenu(levelselect,3)");
    EXPECT_EQ(value(ed2(), L), 0.0) << "opened by the icon";
    EXPECT_EQ(string(ed3(), I), "1level");
    for (FrameObject *o : {display, selector, colour, clear})
        EXPECT_FALSE(visible(o));
    EXPECT_EQ(value(ed2(), H), 1.0);
    EXPECT_EQ(value(ed(), H), 5.0);
}

// ---- the level list -------------------------------------------------------------------

// The page buttons stay within 0 and the limit, tell the list its new page
// and name themselves as the cursor's target; they slide nothing in.
TEST_F(IconPathMenus, ThePageButtonsStayWithinTheLimit)
{
    const struct {
        const char *button;
        double page, limit, after;
    } rows[] = {
        {"scroll_left", 2, 4, 1},   {"scroll_left", 0, 4, 0},   {"scroll_left2", 3, 4, 0},
        {"scroll_left2", 7, 9, 2},  {"scroll_right", 4, 4, 4},  {"scroll_right", 1, 4, 2},
        {"scroll_right2", 1, 4, 4}, {"scroll_right2", 1, 9, 6},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.button) + " from " + std::to_string(r.page));
        ScriptFixture::reset();
        set_value(ed3(), D, r.page);
        set_value(ed3(), R, r.limit);
        set_value(ed2(), Y, 0.0);
        set_string(ed4(), I, "");
        press("levelselect", r.button);
        EXPECT_EQ(value(ed3(), D), r.after);
        EXPECT_EQ(menu_calls(),
                  "changemenu(levelselect," + std::to_string(int(r.after)) + ")");
        EXPECT_EQ(string(ed4(), I), r.button);
        EXPECT_EQ(value(ed2(), Y), 0.0);
        EXPECT_EQ(value(ed2(), H), 1.0);
        EXPECT_EQ(value(ed(), H), 5.0);
    }
}

// Each sort button flips its order, reopens the page and keeps the order
// in the settings file; twice restores it.
TEST_F(IconPathMenus, SortingFlipsAndIsKeptInTheSettings)
{
    INI *settings = last<INI>(&frame, TYPE_INISETTINGS_122);
    ASSERT_NE(settings, nullptr);
    for (auto [button, letter] : {std::pair{"sort", U}, std::pair{"sorttypes", V}}) {
        SCOPED_TRACE(button);
        set_value(ed2(), letter, 0.0);
        set_value(ed3(), D, 2.0);
        for (int expected : {1, 0}) {
            ScriptFixture::reset();
            press("levelselect", button);
            EXPECT_EQ(value(ed2(), letter), double(expected));
            EXPECT_EQ(settings->get_value_int("editor", button), expected);
            EXPECT_EQ(menu_calls(), "changemenu(levelselect,2)");
            EXPECT_EQ(value(ed2(), H), 1.0);
        }
    }
}

// "return" of the list goes back to the icon's menu only when the icon
// opened it (origin 0; the map setup's parent choice, origin 1, has its
// own, so 2 stands for another menu here).
TEST_F(IconPathMenus, TheListsReturnActsOnlyWhenTheIconOpenedIt)
{
    open_icon_menu();
    for (double origin : {0.0, 2.0}) {
        SCOPED_TRACE(origin);
        ScriptFixture::reset();
        selector->set_visible(false);
        set_value(ed2(), L, origin);
        press("levelselect", "return");
        EXPECT_EQ(menu_calls(), origin == 0.0 ? "closemenu()" : "");
        EXPECT_EQ(visible(selector), origin == 0.0);
        EXPECT_EQ(value(ed2(), H), origin == 0.0 ? 1.0 : 0.0);
    }
}

// A level entry is the pressed level button that the pointer is on: the
// icon leads to its level and the "changelevel" button names it; the map's
// data is the open level data again. Another entry, a list opened from
// elsewhere or a map name the guard refuses change nothing or load nothing.
TEST_F(IconPathMenus, ALevelEntryIsTheButtonUnderThePointer)
{
    write_level("5level", "[general]\nname=Fifth\n");
    INI *levels = last<INI>(&frame, TYPE_INILEVELS_159);
    ASSERT_NE(levels, nullptr);
    const struct {
        const char *name;
        bool under_pointer;
        double origin;
        const char *map;
        bool chosen, reloaded;
    } rows[] = {
        {"chosen", true, 0, "1level", true, true},
        {"other entry under the pointer", false, 0, "1level", false, false},
        {"list of another menu", true, 2, "1level", false, false},
        {"refused map name", true, 0, "..\\x", true, false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        open_icon_menu();
        set_string(icon, D, "2level");
        set_string(icon, E, "Second");
        FrameObject *entry = make(create_editorlevelbutton_203(200, 200));
        set_string(entry, A, "5level");
        set_string(entry, C, "Fifth");
        FrameObject *other = make(create_editorlevelbutton_203(260, 200));
        make(create_editorthumbnaillevel_339(200, 200));
        colour->set_visible(false);
        clear->set_visible(false);
        selector->set_visible(false);
        set_value(data(TYPE_DATAGENERAL4_259), L, handle(entry));
        set_value(cursor(), F, handle(r.under_pointer ? entry : other));
        set_value(ed2(), L, r.origin);
        set_string(ed(), D, r.map);
        levels->load_file(scripts.scratch.file("Data/Worlds/w/5level.ld"));
        ScriptFixture::reset();
        press("levelselect", "5level");
        EXPECT_EQ(string(icon, D), r.chosen ? "5level" : "2level");
        EXPECT_EQ(string(icon, E), r.chosen ? "Fifth" : "Second");
        EXPECT_EQ(menu_calls(),
                  r.chosen ? "updatebuttontext(changelevel,Fifth,addlevel);closemenu()"
                           : "");
        EXPECT_EQ(levels->get_string("general", "name"),
                  r.reloaded ? "Fixture" : "Fifth");
        EXPECT_EQ(frame.instances[TYPE_EDITORTHUMBNAILLEVEL_339].size(),
                  r.chosen ? 0u : 1u);
        EXPECT_EQ(visible(colour), r.chosen);
        EXPECT_EQ(visible(clear), r.chosen);
        EXPECT_EQ(visible(selector), r.chosen);
        EXPECT_EQ(value(ed2(), H), r.chosen ? 1.0 : 0.0);
        for (int type :
             {TYPE_LEVEL_85, TYPE_EDITORLEVELNUM_152, TYPE_EDITORCOLOURSELECTOR_334,
              TYPE_EDITORPALETTEPICKER_208, TYPE_EDITORPALETTEPICKER2_268,
              TYPE_EDITORLEVELBUTTON_203, TYPE_EDITORTHUMBNAILLEVEL_339})
            each(&frame, type, [](FrameObject *o) {
                if (alive(o))
                    o->destroy();
            });
        frame.clean_instances();
    }
    EXPECT_TRUE(log.contains("..\\x"));
    set_string(ed(), D, "1level");
}

// ---- the path menu --------------------------------------------------------------------

// A row per button: the working values before and after and the choice
// the menus mark.
TEST_F(IconPathMenus, EachPathButtonSetsItsWorkingValue)
{
    const struct {
        const char *button;
        double q, w, x;
        const char *calls;
        double q_after, w_after, x_after;
    } rows[] = {
        {"hidden", 1, 2, 3, "makeselection({hidden,visible},1)", 0, 2, 3},
        {"visible", 1, 2, 3, "makeselection({hidden,visible},2)", 1, 2, 3},
        {"s1", 0, 3, 3, "makeselection({s1,s2,s3,s4,s5},1)", 0, 0, 3},
        {"s2", 0, 0, 3, "makeselection({s1,s2,s3,s4,s5},2)", 0, 1, 3},
        {"s3", 0, 0, 3, "makeselection({s1,s2,s3,s4,s5},3)", 0, 2, 3},
        {"s4", 0, 0, 3, "makeselection({s1,s2,s3,s4,s5},4)", 0, 3, 3},
        {"s5", 0, 0, 3, "makeselection({s1,s2,s3,s4,s5},5)", 0, 4, 3},
        {"y--", 0, 0, 3, "", 0, 0, 0},
        {"y--", 0, 0, 12, "", 0, 0, 7},
        {"y-", 0, 0, 0, "", 0, 0, 0},
        {"y-", 0, 0, 4, "", 0, 0, 3},
        // No upper bound.
        {"y++", 0, 0, 97, "", 0, 0, 102},
        {"y+", 0, 0, 99, "", 0, 0, 100},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.button) + " on " + std::to_string(r.x));
        ScriptFixture::reset();
        set_value(ed(), Q, r.q);
        set_value(ed(), W, r.w);
        set_value(ed(), X, r.x);
        set_value(ed(), M, 0.0);
        press("setpath", r.button);
        EXPECT_EQ(menu_calls(), r.calls);
        EXPECT_EQ(value(ed(), Q), r.q_after);
        EXPECT_EQ(value(ed(), W), r.w_after);
        EXPECT_EQ(value(ed(), X), r.x_after);
        EXPECT_EQ(value(ed(), M), 0.0);
        EXPECT_EQ(value(ed2(), H), 1.0);
        EXPECT_EQ(value(ed(), H), 5.0);
    }
    // The same names in another menu are not the path's.
    set_value(ed(), X, 3.0);
    press("addlevel", "y--");
    EXPECT_EQ(value(ed(), X), 3.0);
}

// "return" needs the path's number display: it closes the menu, takes the
// display (and only it) away and gives the canvas its markers and cursor.
TEST_F(IconPathMenus, ThePathMenusReturnNeedsItsDisplay)
{
    FrameObject *other = make(create_editornumber_338(0, 0));
    set_string(other, B, "objectedit");
    FrameObject *marker = make(create_editorselector_209(0, 0));
    FrameObject *picker = make(create_editorpalettepicker_208(0, 0));
    for (bool with_display : {false, true}) {
        SCOPED_TRACE(with_display);
        FrameObject *number = nullptr;
        if (with_display) {
            number = make(create_editornumber_338(0, 0));
            set_string(number, B, "PathSetup");
        }
        marker->set_visible(false);
        picker->set_visible(true);
        cursor()->set_visible(false);
        data(TYPE_INTROSELECTOR_193)->set_visible(true);
        ScriptFixture::reset();
        press("setpath", "return");
        EXPECT_EQ(menu_calls(), with_display ? "closemenu()" : "");
        EXPECT_EQ(value(ed2(), H), with_display ? 1.0 : 0.0);
        EXPECT_EQ(value(ed(), H), with_display ? 5.0 : 0.0);
        EXPECT_EQ(visible(marker), with_display);
        EXPECT_EQ(visible(picker), !with_display);
        EXPECT_EQ(visible(cursor()), with_display);
        EXPECT_EQ(visible(data(TYPE_INTROSELECTOR_193)), !with_display);
        EXPECT_TRUE(alive(other));
        EXPECT_EQ(frame.instances[TYPE_EDITORNUMBER_338].size(), 1u);
    }
}

// Two paths opened in turn keep their own values: the per-tick copy
// starts from the path the menu names, and the buttons change only it.
// The saved level data holds both.
TEST_F(IconPathMenus, PathsOpenedInTurnKeepTheirOwnValuesInTheSavedLevel)
{
    FrameObject *number = make(create_editornumber_338(0, 0));
    set_string(number, B, "PathSetup");
    FrameObject *a = make(create_path_213(0, 0)), *b = make(create_path_213(0, 0));
    const struct {
        FrameObject *path;
        double column, style, gate, requirement;
    } paths[] = {{a, 1, 1, 3, 7}, {b, 2, 0, 0, 2}};
    for (const auto &p : paths) {
        set_value(p.path, A, 3.0);
        set_value(p.path, D, p.column);
        set_value(p.path, E, 1.0);
        set_value(p.path, M, p.style);
        set_value(p.path, N, p.gate);
        set_value(p.path, P, p.requirement);
    }
    set_value(ed(), M, handle(a));
    set_string(ed(), C, "setpath");
    tick();
    EXPECT_EQ(value(ed(), X), 7.0) << "the menu starts from path A";
    press("setpath", "y+");
    tick();
    EXPECT_EQ(value(a, P), 8.0);
    set_value(ed(), M, handle(b));
    tick();
    EXPECT_EQ(value(ed(), Q), 0.0) << "then from path B";
    EXPECT_EQ(value(ed(), X), 2.0);
    press("setpath", "visible");
    press("setpath", "s3");
    tick();
    EXPECT_EQ(value(a, M), 1.0);
    EXPECT_EQ(value(a, N), 3.0);
    EXPECT_EQ(value(a, P), 8.0);
    EXPECT_EQ(value(b, M), 1.0);
    EXPECT_EQ(value(b, N), 2.0);
    EXPECT_EQ(value(b, P), 2.0);

    set_string(data(TYPE_DATAGENERAL_1), C, "1level");
    set_value(data(TYPE_DATAGENERAL5_348), X, 1.0); // no thumbnail
    frame.start_loop(LOOP_HANDLEFULLSAVE, 1);
    INI::save_pending();
    // Read back from the disk through another of the game's INI objects.
    INI::reset_cache("./Data\\Worlds\\w\\1level.ld");
    INI *saved = last<INI>(&frame, TYPE_INIMAP_86);
    ASSERT_NE(saved, nullptr);
    saved->load_file("./Data\\Worlds\\w\\1level.ld");
    ASSERT_EQ(saved->get_value_int("general", "paths"), 2);
    std::set<std::string> got;
    for (int i = 0; i < 2; i++) {
        const std::string n = std::to_string(i);
        got.insert(std::to_string(saved->get_value_int("paths", n + "X")) + ":" +
                   std::to_string(saved->get_value_int("paths", n + "style")) + "," +
                   std::to_string(saved->get_value_int("paths", n + "gate")) + "," +
                   std::to_string(saved->get_value_int("paths", n + "requirement")));
    }
    EXPECT_EQ(got, (std::set<std::string>{"1:1,3,8", "2:1,2,2"}));
}

} // namespace
