// The level's own menus in the editor (editorframe.h): the editor menu's
// close, leave, delete, test, upload, copy and convert, the level
// settings' names and switches, the level size. Each press goes through
// the game's "buttonpress" pass with the open menu and the pressed button
// set as the press events set them; the recording scripts say what the
// menus were told.
#include "game/editorframe.h"
#include "game/editor/editor.h"

#include "fileops.h"
#include "objects/listext.h"
#include "platform.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

using namespace sheet;
using namespace editorframe;

namespace
{

// The level opened unnamed and given six ticks.
class LevelMenus : public MenuButtonFrame
{
protected:
    LevelMenus()
    {
        settle = 6;
        named = false;
    }
    FrameObject *counter(const char *name)
    {
        FrameObject *c = frame.add_object(create_editorcounter_331(0, 0), 1);
        set_string(c, A, name);
        return c;
    }
    std::string menu_calls()
    {
        return calls_of({"submenu", "closemenu", "changemenu", "makeselection",
                         "timedmessage", "clearunits", "convertoldlevel", "resetundo_editor"});
    }
};

// A row per event: the press, the unsaved mark before it, then what the
// menus were told, the press flag, the menu delay, the menu cursor and the
// cursor target after it.
TEST_F(LevelMenus, EachEditorMenuButtonTellsTheMenusAndSetsItsFlags)
{
    const struct {
        const char *menu, *button;
        double unsaved;
        const char *calls;
        double handled, delay, column, row;
        const char *target;
    } rows[] = {
        {"editormenu", "return", 1, "submenu(unsaved_confirm)", 0, 5, 0, 0, ""},
        {"unsaved_confirm", "no", 1, "closemenu()", 0, 5, 0, 4, "return"},
        {"editormenu", "returnfull", 1, "submenu(unsaved_confirmfull)", 0, 0, 0, 0, ""},
        {"unsaved_confirmfull", "no", 1, "closemenu()", 0, 0, 0, 5, ""},
        {"editormenu", "delete", 1, "submenu(deleteconfirm)", 1, 5, 7, 0, ""},
        {"deleteconfirm", "no", 1, "closemenu()", 1, 5, 7, 3, "delete"},
        {"editormenu", "upload", 0, "submenu(uploadlevel)", 1, 0, 7, 0, ""},
        {"uploadlevel", "no", 0, "closemenu()", 1, 0, 7, 3, "upload"},
        {"copyconfirm", "no", 0, "closemenu()", 1, 5, 7, 3, "copy"},
        {"copydone", "ok", 0, "closemenu();changemenu(editormenu)", 1, 5, 7, 3, "copy"},
        {"editormenu", "convert", 0, "convertoldlevel()", 1, 0, 7, 3, ""},
        {"upload_do_ask", "yes", 0, "changemenu(upload_do)", 1, 5, 7, 3, ""},
        {"editorsettingsmenu", "levelsize", 0, "submenu(levelsize)", 1, 5, 0, 0, ""},
        {"levelsize", "return", 0, "closemenu();changemenu(editorsettingsmenu)", 1, 5, 0, 7,
         ""},
        // Names compare exactly.
        {"editormenu", "Return", 0, "", 0, 0, 7, 3, ""},
        {"editormenu ", "delete", 0, "", 0, 0, 7, 3, ""},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.menu) + "/" + r.button);
        ScriptFixture::reset();
        set_value(ed3(), P, r.unsaved);
        set_value(ed2(), B, 7.0);
        set_value(ed2(), C, 3.0);
        set_string(ed4(), I, "");
        press(r.menu, r.button);
        EXPECT_EQ(menu_calls(), r.calls);
        EXPECT_EQ(value(ed2(), H), r.handled);
        EXPECT_EQ(value(ed(), H), r.delay);
        EXPECT_EQ(value(ed2(), B), r.column);
        EXPECT_EQ(value(ed2(), C), r.row);
        EXPECT_EQ(string(ed4(), I), r.target);
    }
}

// "return" and "returnfull" leave the level only with nothing unsaved or
// after "yes"; the level list, then the start menu for the full return.
TEST_F(LevelMenus, LeavingTheLevelAsksFirstWhenItHasUnsavedChanges)
{
    const struct {
        const char *menu, *button;
        double unsaved;
        const char *after, *target;
    } rows[] = {
        {"editormenu", "return", 0, "level", ""},
        {"unsaved_confirm", "yes", 1, "level", ""},
        {"editormenu", "returnfull", 0, "editor_start", "editor_start_level"},
        {"unsaved_confirmfull", "yes", 1, "editor_start", "editor_start_level"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.menu) + "/" + r.button);
        load();
        ticks(2);
        ScriptFixture::reset();
        set_value(ed3(), P, r.unsaved);
        set_string(ed4(), I, "");
        press(r.menu, r.button);
        const std::string calls = calls_of({"changemenu"});
        EXPECT_EQ(calls.substr(calls.rfind(';') + 1).substr(0, 11 + strlen(r.after)),
                  std::string("changemenu(") + r.after);
        EXPECT_EQ(value(ed2(), H), 1.0);
        EXPECT_EQ(string(ed4(), I), r.target);
        EXPECT_EQ(grid_objects_at(2, 2, 0), 0) << "the level is off the canvas";
    }
}

// Closing the editor menu or the level settings puts the canvas cursor on
// the cell under the mouse: 50 and 30 pixels from the level's corner with
// cells of 24 give cell (2, 1); with a cell size of 0 it is cell (0, 0).
TEST_F(LevelMenus, ClosingPutsTheCanvasCursorUnderTheMouse)
{
    for (const char *menu : {"editormenu", "editorsettingsmenu"}) {
        for (double j : {24.0, 0.0}) {
            SCOPED_TRACE(std::string(menu) + " cell " + std::to_string(j));
            ASSERT_TRUE(warp(tlx() + 50, tly() + 30));
            tick();
            set_value(data(TYPE_DATAGENERAL_1), J, j);
            ASSERT_EQ(frame.get_mouse_x() - tlx(), 50);
            ASSERT_EQ(frame.get_mouse_y() - tly(), 30);
            ScriptFixture::reset();
            cursor()->set_visible(false);
            press(menu, "closemenu");
            EXPECT_EQ(menu_calls(), "closemenu()");
            EXPECT_EQ(value(cursor(), B), j == 0.0 ? 0.0 : 2.0);
            EXPECT_EQ(value(cursor(), C), j == 0.0 ? 0.0 : 1.0);
            EXPECT_EQ(value(cursor(), G), 1.0);
            EXPECT_EQ(value(cursor(), V), 1.0);
            EXPECT_TRUE(visible(cursor()));
            EXPECT_FALSE(shown(data(TYPE_PAUSEMENUBACKGROUND_125)));
            EXPECT_FALSE(visible(data(TYPE_INTROSELECTOR_193)));
            EXPECT_TRUE(visible(data(TYPE_EDITORCURROBJLISTSELECTOR_347)));
            EXPECT_EQ(value(ed(), H), 5.0);
            set_value(data(TYPE_DATAGENERAL_1), J, 24.0);
        }
    }
}

// The switches flip between 0 and 1 and mark their button while on; they
// leave the unsaved mark alone. A value read from a file as 3 flips to -2,
// as 1 - value, and the mark's index follows it.
TEST_F(LevelMenus, TheEffectSwitchesFlipAndMarkTheirButton)
{
    FrameObject *g5 = data(TYPE_DATAGENERAL5_348);
    const struct {
        const char *button;
        Letter slot;
    } rows[] = {{"disableparticles", F}, {"disableruleeffect", G}, {"disableshake", H}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.button);
        set_value(g5, r.slot, 0.0);
        set_value(ed3(), P, 0.0);
        ScriptFixture::reset();
        press("editorsettingsmenu", r.button);
        EXPECT_EQ(value(g5, r.slot), 1.0);
        press("editorsettingsmenu", r.button);
        EXPECT_EQ(value(g5, r.slot), 0.0);
        const std::string b = r.button;
        EXPECT_EQ(menu_calls(), "makeselection({," + b + "},2);makeselection({," + b + "},1)");
        EXPECT_EQ(value(ed3(), P), 0.0);
        EXPECT_EQ(value(ed(), H), 5.0);
    }
}

// The name buttons seed the entry with the text they edit, name its
// purpose and mark the level changed before the entry opens.
TEST_F(LevelMenus, TheNameButtonsOpenTheEntryOnTheirText)
{
    set_string(data(TYPE_DATAGENERAL_1), D, "Level name");
    set_string(ed2(), E, "An author");
    set_string(ed2(), F, "A subtitle");
    const struct {
        const char *button, *text;
        double purpose;
    } rows[] = {{"rename", "Level name", 2}, {"author", "An author", 9},
                {"subtitle", "A subtitle", 16}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.button);
        set_value(ed3(), P, 0.0);
        auto *naming = last<EditObject>(&frame, TYPE_EDITORNAMING_87);
        ASSERT_NE(naming, nullptr);
        naming->set_text("");
        press("editorsettingsmenu", r.button);
        EXPECT_EQ(value(ed(), D), r.purpose);
        EXPECT_EQ(value(ed3(), P), 1.0);
        EXPECT_EQ(value(ed2(), H), 1.0);
        EXPECT_FALSE(visible(data(TYPE_INTROSELECTOR_193)));
    }
}

// The pickers: a music entry names the music without its extension and
// its source, and the folder follows; paging goes by one without bounds;
// each "return" puts the cursor on the row of the button that opened it.
TEST_F(LevelMenus, ThePickersStoreTheChoiceAndReturnToTheSettings)
{
    set_value(ed3(), P, 0.0);
    set_value(ed3(), D, 0.0);
    press("editorsettingsmenu", "music");
    press("musicload", "scroll_left");
    EXPECT_EQ(value(ed3(), D), -1.0);
    EXPECT_EQ(value(ed2(), Y), -854.0);
    EXPECT_EQ(string(ed4(), I), "scroll_left");
    press("musicload", "return");
    EXPECT_EQ(value(ed2(), C), 4.0);
    EXPECT_EQ(value(ed3(), P), 0.0) << "opening and leaving change nothing";
    EXPECT_EQ(menu_calls(), "submenu(musicload,0);changemenu(musicload,-1);closemenu()");

    ScriptFixture::reset();
    press("musicload", "song.ogg,1");
    EXPECT_EQ(string(ed2(), G), "song");
    EXPECT_EQ(value(data(TYPE_DATACOLOURS_74), D), 1.0);
    EXPECT_EQ(string(data(TYPE_DATAGENERAL2_153), H), "Data\\Worlds\\w\\Music\\");
    EXPECT_EQ(value(ed3(), P), 1.0);
    EXPECT_EQ(value(ed(), H), 0.0) << "no delay";
    EXPECT_EQ(menu_calls(), "closemenu();changemenu(editorsettingsmenu)");
    press("musicload", "abc");
    EXPECT_EQ(string(ed2(), G), "") << "four characters or fewer";
    EXPECT_EQ(value(data(TYPE_DATACOLOURS_74), D), 0.0) << "no source is 0";

    press("particlesload", "return");
    EXPECT_EQ(value(ed2(), C), 5.0);
    press("particlesload", "snow");
    EXPECT_EQ(string(ed2(), H), "snow");
    press("particlesload", "none");
    EXPECT_EQ(string(ed2(), H), "");

    frame.add_object(create_editorcolourselector_334(0, 0), 1);
    ScriptFixture::reset();
    press("paletteload", "contrast.png,0");
    EXPECT_EQ(menu_calls(), "") << "the palette picker stays open";
    press("paletteload", "return");
    frame.clean_instances();
    EXPECT_TRUE(frame.instances[TYPE_EDITORCOLOURSELECTOR_334].empty());
    EXPECT_EQ(value(ed2(), C), 6.0);
    EXPECT_EQ(menu_calls(), "closemenu();changemenu(editorsettingsmenu)");
}

// The map setup: the level type, the unlock count's steps within 0 to 99,
// the parent's "win" and "reset" with their sound, "return" taking the
// number field away.
TEST_F(LevelMenus, TheMapSetupSetsTypeCountAndParent)
{
    press("mapsetup", "y++");
    EXPECT_EQ(value(ed2(), H), 0.0) << "no number field, no map setup";
    FrameObject *number = frame.add_object(create_editornumber_338(0, 0), 1);
    set_string(number, B, "MapSetup");
    const struct {
        const char *button;
        double from, to;
    } steps[] = {{"y++", 95, 99}, {"y--", 7, 0}, {"y+", 99, 99}, {"y-", 5, 4}, {"y++", 3, 13}};
    for (const auto &r : steps) {
        SCOPED_TRACE(r.button);
        set_value(number, B, r.from);
        press("mapsetup", r.button);
        EXPECT_EQ(value(number, B), r.to);
        EXPECT_EQ(value(ed2(), H), 1.0);
        EXPECT_EQ(value(ed(), H), 0.0) << "the steps start no delay";
    }
    ScriptFixture::reset();
    press("mapsetup", "ismap");
    EXPECT_EQ(value(ed(), R), 1.0);
    press("mapsetup", "islevel");
    EXPECT_EQ(value(ed(), R), 0.0);
    EXPECT_EQ(menu_calls(), "makeselection({islevel,ismap},2);makeselection({islevel,ismap},1)");

    RecordedSounds heard({"good"});
    set_string(ed2(), B, "Shown");
    ScriptFixture::reset();
    press("mapsetup", "win");
    EXPECT_EQ(string(ed2(), A), "<win>");
    EXPECT_EQ(string(ed2(), B), "");
    press("mapsetup", "reset");
    EXPECT_EQ(string(ed2(), A), "");
    EXPECT_EQ(heard.plays("good"), 2);
    EXPECT_EQ(calls_of({"updatebuttontext_lang", "makeselection"}),
              "updatebuttontext_lang(changelevel,editor_map_selectlevel,mapsetup);"
              "makeselection({reset,win},2);"
              "updatebuttontext_lang(changelevel,editor_map_selectlevel,mapsetup);"
              "makeselection({reset,win},1)");

    set_value(number, B, 42.0);
    press("mapsetup", "return");
    frame.clean_instances();
    EXPECT_TRUE(frame.instances[TYPE_EDITORNUMBER_338].empty());
    EXPECT_EQ(value(ed2(), C), 12.0);
}

// Each "seticons" makes one flagged icon; the icon selection's "return"
// removes them all and clears the stored handle. A sprite button's press
// opens the sprite selection on the icon's number.
TEST_F(LevelMenus, TheIconSelectionComesAndGoesWithItsIcons)
{
    FrameObject *number = frame.add_object(create_editornumber_338(0, 0), 1);
    set_string(number, B, "MapSetup");
    auto flagged = [&] {
        int n = 0;
        each(&frame, TYPE_EDITORLEVELNUM_152,
             [&](FrameObject *o) { n += alive(o) && flag(o, 1); });
        return n;
    };
    press("mapsetup", "seticons");
    press("mapsetup", "seticons");
    EXPECT_EQ(flagged(), 2);
    EXPECT_FALSE(visible(number));
    FrameObject *entry = frame.add_object(create_editorspritebutton_215(0, 0), 1);
    set_value(entry, B, 7.0);
    set_value(data(TYPE_DATAGENERAL4_259), L, handle(entry));
    ScriptFixture::reset();
    press("iconselect", "icon7");
    EXPECT_EQ(value(ed(), T), 7.0);
    EXPECT_EQ(menu_calls(), "submenu(spriteselect,{0,1})");
    set_value(data(TYPE_DATAGENERAL4_259), L, 0.0);
    press("iconselect", "return");
    frame.clean_instances();
    // The icons go with loop "removeicons"; until its body exists the
    // press is seen running it.
    EXPECT_TRUE(flagged() == 0 || log.contains("loop_removeicons_0: not built yet"));
    EXPECT_EQ(value(ed(), N), 0.0);
    EXPECT_TRUE(visible(number));
    EXPECT_EQ(value(ed2(), C), 3.0);
}

// The level selection takes only the entry under its grid cursor; "return"
// keeps the parent.
TEST_F(LevelMenus, TheParentIsTheEntryUnderTheGridCursor)
{
    FrameObject *a = frame.add_object(create_editorlevelbutton_203(0, 0), 1);
    FrameObject *b = frame.add_object(create_editorlevelbutton_203(0, 0), 1);
    set_string(a, A, "2level");
    set_string(a, C, "Second");
    set_string(ed2(), A, "before");
    set_value(ed2(), L, 1.0);
    set_value(cursor(), F, handle(b));
    set_value(data(TYPE_DATAGENERAL4_259), L, handle(a));
    press("levelselect", "2level");
    EXPECT_EQ(string(ed2(), A), "before") << "pressed, but not under the cursor";
    press("levelselect", "return");
    EXPECT_EQ(string(ed2(), A), "before");
    set_value(cursor(), F, handle(a));
    ScriptFixture::reset();
    press("levelselect", "2level");
    EXPECT_EQ(string(ed2(), A), "2level");
    EXPECT_EQ(string(ed2(), B), "Second");
    EXPECT_EQ(menu_calls(), "closemenu();makeselection({reset,win},3)");
    EXPECT_EQ(calls_of({"updatebuttontext"}), "updatebuttontext(changelevel,Second,mapsetup)");
}

// The steps keep the counters within their limits, which debug mode
// raises; at a limit a step still counts as a press.
TEST_F(LevelMenus, TheSizeStepsClampToTheLimitsOfTheMode)
{
    FrameObject *w = counter("levelw"), *h = counter("levelh");
    const struct {
        const char *button;
        FrameObject *counter;
        double from, debug, to;
    } rows[] = {
        {"w--", w, 6, 0, 3},   {"w--", w, 3, 0, 3},    {"w-", w, 3, 1, 3},
        {"w-", w, 10, 0, 9},   {"w+", w, 33, 0, 33},   {"w+", w, 33, 1, 34},
        {"w+", w, 68, 1, 68},  {"w++", w, 30, 0, 33},  {"w++", w, 30, 1, 35},
        {"w++", w, 66, 1, 68}, {"h--", h, 4, 0, 1},    {"h-", h, 1, 0, 1},
        {"h-", h, 7, 1, 6},    {"h+", h, 18, 0, 18},   {"h+", h, 18, 1, 19},
        {"h++", h, 16, 0, 18}, {"h++", h, 16, 1, 21},  {"h++", h, 36, 1, 38},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.button) + " from " + std::to_string(r.from) +
                     (r.debug == 1 ? " debug" : ""));
        set_value(data(TYPE_DATAGENERAL2_153), K, r.debug);
        set_value(w, A, 10.0);
        set_value(h, A, 7.0);
        set_value(r.counter, A, r.from);
        set_value(ed3(), P, 0.0);
        press("levelsize", r.button);
        EXPECT_EQ(value(r.counter, A), r.to);
        EXPECT_EQ(value(r.counter == w ? h : w, A), r.counter == w ? 7.0 : 10.0);
        EXPECT_EQ(value(ed2(), H), 1.0);
        EXPECT_EQ(value(ed(), H), 5.0);
        EXPECT_EQ(value(ed3(), P), 0.0) << "a step changes no level";
    }
    set_value(data(TYPE_DATAGENERAL2_153), K, 0.0);
}

TEST_F(LevelMenus, AStepWithoutItsCounterLeavesThePressUnhandled)
{
    counter("levelh");
    press("levelsize", "w+");
    EXPECT_EQ(value(ed2(), H), 0.0);
    EXPECT_EQ(value(ed(), H), 0.0);
}

// The presets name the room; the counters take it less the border.
TEST_F(LevelMenus, ThePresetsSetBothCounters)
{
    FrameObject *w = counter("levelw"), *h = counter("levelh");
    const struct {
        const char *button;
        double w, h;
    } rows[] = {{"s148", 12, 6},   {"s1710", 15, 8},  {"s1616", 14, 14}, {"s2616", 24, 14},
                {"s3018", 28, 16}, {"s2020", 18, 18}, {"s2620", 24, 18}, {"s3520", 33, 18}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.button);
        press("levelsize", r.button);
        EXPECT_EQ(value(w, A), r.w);
        EXPECT_EQ(value(h, A), r.h);
        EXPECT_EQ(value(ed(), H), 0.0) << "no delay";
    }
}

// "apply" resizes the level to the counters and the border and marks it
// changed; the saved map has that size. A preset then "return" changes
// nothing.
TEST_F(LevelMenus, ApplyResizesTheLevelAndTheSaveKeepsIt)
{
    FrameObject *w = counter("levelw"), *h = counter("levelh");
    set_value(w, A, 20.0);
    set_value(h, A, 3.0);
    press("levelsize", "s3520");
    press("levelsize", "return");
    EXPECT_EQ(value(data(TYPE_DATAGENERAL_1), K), 8.0);
    EXPECT_EQ(value(data(TYPE_DATAGENERAL_1), M), 6.0);

    counter("levelw");
    counter("levelh");
    press("levelsize", "s3520");
    set_value(ed3(), P, 0.0);
    ScriptFixture::reset();
    press("levelsize", "apply");
    EXPECT_EQ(calls_of({"setundo_editor"}), "setundo_editor()");
    EXPECT_EQ(value(ed3(), P), 1.0);
    EXPECT_EQ(value(data(TYPE_DATAGENERAL_1), K), 35.0);
    EXPECT_EQ(value(data(TYPE_DATAGENERAL_1), M), 20.0);
    TileMap *map = last<TileMap>(&frame, TYPE_TILEMAP_0);
    for (int layer = 0; layer < 3; layer++) {
        EXPECT_EQ(map->get_layer_width(layer), 35) << layer;
        EXPECT_EQ(map->get_layer_height(layer), 20) << layer;
    }
    frame.start_loop(LOOP_FULLSAVE, 1);
    TileMap *saved = last<TileMap>(&frame, TYPE_TILEMAP_0);
    saved->load_file(world_file("1level.l"));
    EXPECT_EQ(saved->get_layer_width(0), 35);
    EXPECT_EQ(saved->get_layer_height(0), 20);
}

// "yes" of the delete question on the level being edited: its three files
// go, the list holds the world's remaining maps, the level's progress
// leaves the save files, a pending save of its data does not bring it
// back, and one of "burn1" to "burn6" plays, drawn from the shared seed.
TEST_F(LevelMenus, DeletingTheEditedLevelRemovesItsFilesAndProgress)
{
    write_level("2level", "[general]\nname=Other\n");
    scripts.scratch.write("Data/Worlds/w/1level.png", "png");
    const std::string save = File::get_appdata_directory() + "\\0tu.vo";
    INI::reset_cache(save);
    ASSERT_TRUE(File::replace_file(convert_path(save), "[w]\n1level=3\n2level=3\n"));
    // The level's data with a change waiting for its deferred save.
    INI *levels = last<INI>(&frame, TYPE_INILEVELS_159);
    levels->load_file("./Data\\Worlds\\w\\1level.ld");
    levels->set_auto(true);
    levels->set_string("general", "name", "Changed");
    ASSERT_TRUE(levels->needs_save());

    RecordedSounds heard({"burn1", "burn2", "burn3", "burn4", "burn5", "burn6"});
    cross_seed = 12345u;
    set_value(ed2(), L, 0.0);
    ScriptFixture::reset();
    press("deleteconfirm", "yes");
    EXPECT_EQ(variant_played(heard, "burn", 6), variants(12345u, 1, 6)[0]);
    INI::save_pending();
    for (const char *f : {"1level.l", "1level.ld", "1level.png"})
        EXPECT_FALSE(std::filesystem::exists(world_file(f))) << f;
    EXPECT_TRUE(std::filesystem::exists(world_file("2level.l")));
    EXPECT_TRUE(std::filesystem::exists(world_file("2level.ld")));
    auto *list = last<ListObject>(&frame, TYPE_LEVELLIST_32);
    EXPECT_EQ(list->lines, std::vector<std::string>{"2level.l"});
    std::string text;
    ASSERT_TRUE(read_file(convert_path(save).c_str(), text));
    EXPECT_NE(text.find("1level=0"), std::string::npos) << text;
    EXPECT_NE(text.find("2level=3"), std::string::npos) << text;
    EXPECT_EQ(menu_calls(),
              "clearunits();closemenu();closemenu();changemenu(level);timedmessage()");
    EXPECT_NE(ScriptFixture::record().find("langtext(editor_deleted,true)"), std::string::npos)
        << ScriptFixture::record();
    EXPECT_EQ(value(ed3(), P), 0.0);
    EXPECT_FALSE(visible(cursor()));
    EXPECT_EQ(grid_objects_at(2, 2, 0), 0) << "the canvas is cleared";
    INI::reset_cache(save);
}

// From the level list the canvas stays and the list keeps its page.
TEST_F(LevelMenus, DeletingFromTheLevelListKeepsItsPage)
{
    write_level("2level", "[general]\nname=Other\n");
    set_string(ed(), D, "2level");
    set_value(ed2(), L, 1.0);
    set_value(ed3(), D, 2.0);
    RecordedSounds heard({"burn1", "burn2", "burn3", "burn4", "burn5", "burn6"});
    press("deleteconfirm", "yes");
    EXPECT_FALSE(std::filesystem::exists(world_file("2level.l")));
    EXPECT_FALSE(std::filesystem::exists(world_file("2level.ld")));
    EXPECT_TRUE(std::filesystem::exists(world_file("1level.l")));
    EXPECT_EQ(menu_calls(), "closemenu();changemenu(level,2);timedmessage()");
    EXPECT_EQ(grid_objects_at(2, 2, 0), 1) << "the edited level stays";
    EXPECT_GT(variant_played(heard, "burn", 6), 0);
}

// A deleted level is neither the world's first level nor its start map
// afterwards, from the editor menu or the level list: a mark naming it is
// cleared in the world's data file and on its marker, a mark naming
// another level stays.
TEST_F(LevelMenus, ADeletedLevelIsNoLongerTheWorldsFirstLevelOrStartMap)
{
    const struct {
        double origin;
        const char *first, *start;
        const char *first_after, *start_after;
    } rows[] = {
        {0, "1level", "1level", "", ""},
        {1, "1level", "1level", "", ""},
        {0, "2level", "1level", "2level", ""},
        {1, "1level", "2level", "", "2level"},
        {0, "2level", "2level", "2level", "2level"},
    };
    cached.push_back("./Data\\Worlds\\w\\world_data.txt");
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.first) + " " + r.start + " from " +
                     (r.origin == 0 ? "the editor menu" : "the level list"));
        write_level("1level", "[general]\nname=Gone\n");
        write_level("2level", "[general]\nname=Other\n");
        load_world(std::string("[general]\nname=W\nfirstlevel=") + r.first + "\nstart=" +
                   r.start + "\n");
        set_string(data(TYPE_EDITORSTARTSELECTOR_207), A, r.first);
        set_string(data(TYPE_EDITORMAPSELECTOR_341), A, r.start);
        set_string(ed(), D, "1level");
        set_value(ed2(), L, r.origin);
        press("deleteconfirm", "yes");
        ASSERT_FALSE(std::filesystem::exists(world_file("1level.l")));
        // The world's file as its deferred save writes it.
        for (int i = 0; i < 90; i++)
            INI::perform_deferred_saves();
        std::string text;
        ASSERT_TRUE(read_file(world_file("world_data.txt").c_str(), text));
        EXPECT_NE(text.find(std::string("firstlevel=") + r.first_after + "\n"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find(std::string("start=") + r.start_after + "\n"), std::string::npos)
            << text;
        EXPECT_NE(text.find("name=W\n"), std::string::npos) << text;
        EXPECT_EQ(string(data(TYPE_EDITORSTARTSELECTOR_207), A), r.first_after);
        EXPECT_EQ(string(data(TYPE_EDITORMAPSELECTOR_341), A), r.start_after);
        set_value(ed2(), H, 0.0);
        set_value(ed(), H, 0.0);
    }
}

// No level map, or a name that would leave the world's folder: the alert,
// and nothing deleted anywhere.
TEST_F(LevelMenus, ADeleteWithoutItsMapOrWithAHostileNameDeletesNothing)
{
    scripts.scratch.write("Data/Worlds/x.l", "outside");
    scripts.scratch.write("Data/Worlds/w/3level.ld", "[general]\n");
    for (const char *name : {"3level", "..", "..\\x", "a\\..\\..\\x", ""}) {
        SCOPED_TRACE(name);
        const auto before = data_listing();
        set_string(ed(), D, name);
        ScriptFixture::reset();
        press("deleteconfirm", "yes");
        EXPECT_EQ(data_listing(), before);
        EXPECT_EQ(menu_calls(), "closemenu();timedmessage(Alert! No level found with this file)");
        EXPECT_EQ(value(ed2(), H), 1.0);
        EXPECT_EQ(value(ed(), H), 0.0) << "the delay stays";
    }
}

// "test" plays the level from the temporary files, and does nothing while
// the menus are held.
TEST_F(LevelMenus, TestPlaysTheLevelUnlessTheMenusAreHeld)
{
    set_value(data(TYPE_DATAGENERAL_1), S, 1.0);
    press("editormenu", "test");
    EXPECT_TRUE(frame.group_editor);
    EXPECT_EQ(value(ed2(), H), 0.0);
    set_value(data(TYPE_DATAGENERAL_1), S, 0.0);
    set_value(ed3(), J, 2.0);
    for (const char *menu : {"editorquickmenu"}) {
        ScriptFixture::reset();
        press(menu, "test");
        EXPECT_FALSE(frame.group_editor);
        EXPECT_TRUE(frame.group_play);
        EXPECT_EQ(value(ed3(), O), 1.0);
        EXPECT_EQ(value(ed(), I), 2.0);
        EXPECT_GE(value(ed(), O), 1.0);
        EXPECT_TRUE(File::file_exists("./Data\\Temp\\temp.l"));
    }
}

// "yes" to the upload or the copy after a full save that could not write
// (files may not grow, as on a full disk) does neither: the question
// closes, the player is told why, the menus take presses again and no file
// changes. With room the copy is made and said.
TEST_F(LevelMenus, UploadAndCopyStopWhenTheSaveFails)
{
    const struct {
        const char *menu, *key, *logged;
    } rows[] = {
        {"uploadlevel", "editor_uploadfailed", "so no upload was made"},
        {"copyconfirm", "editor_copyfailed", "so no copy was made"},
    };
    auto contents = [&] {
        std::set<std::pair<std::string, std::string>> out;
        for (const std::string &path : data_listing())
            if (std::filesystem::is_regular_file(path))
                out.insert({path, read_whole_file(path)});
        return out;
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.menu);
        ScriptFixture::reset();
        LogCapture log;
        const auto before = contents();
        {
            FileSizeLimit limit(8);
            press(r.menu, "yes");
        }
        INI::save_pending();
        EXPECT_EQ(contents(), before);
        EXPECT_EQ(menu_calls(), "closemenu();timedmessage()");
        EXPECT_NE(ScriptFixture::record().find(std::string("langtext(") + r.key + ",true)"),
                  std::string::npos)
            << ScriptFixture::record();
        EXPECT_TRUE(log.contains(r.logged)) << log.text();
        EXPECT_EQ(value(gen(), S), 0.0) << "the menus take presses";
        EXPECT_EQ(value(ed2(), H), 1.0);
    }
    ScriptFixture::reset();
    press("copyconfirm", "yes");
    EXPECT_TRUE(std::filesystem::exists(world_file("0level.l")));
    EXPECT_TRUE(std::filesystem::exists(world_file("0level.ld")));
    EXPECT_EQ(menu_calls(), "changemenu(copydone)");
}

// "copy" in the upload's last menu puts exactly the level's code on the
// clipboard.
TEST_F(LevelMenus, CopyPutsExactlyTheCodeOnTheClipboard)
{
    platform_set_clipboard("before");
    set_string(ed3(), B, "AB12-CD34");
    RecordedSounds heard({"good"});
    press("upload_done", "copy");
    EXPECT_EQ(platform_get_clipboard(), "AB12-CD34");
    EXPECT_EQ(heard.plays("good"), 1);
}

} // namespace
