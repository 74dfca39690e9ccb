// The editor's menu buttons on the frame with the recording scripts: each
// press is one pass of the fast loop "buttonpress", as the press events run
// it. The tables give, per button, the script calls (integers without a
// point, floats with one), the slots written, and the press lock and input
// cooldown left; then the gating over ticks, the switches on disk, real
// world folders, hostile names, the mode machine of the palette and the
// paging of the three paged lists.
#include "game/editorshared.h"
#include "game/loopharness.h"
#include "game/editor/editor.h"
#include "game/menus/menus.h"

#include "objects/editext.h"
#include "objects/ini.h"
#include "objects/tuvo/tuvo_textinput.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

using namespace sheet;
namespace fs = std::filesystem;

namespace
{

// Fixture for driving menu buttons one at a time. A test puts state into the numbered slots of the
// data holders, calls press() or pass(), then compares calls(), lock(), cooldown() and the slots.
// The lettered slots are shared by all menus, so a value left by one press is input to the next;
// tests that loop over tables therefore reset what their rows depend on.
class EditorButtons : public LoopFrame, protected editorframe::EditorShared
{
protected:
    // Refused folder and level names are checked through this: the log is cleared before a press
    // and must then hold exactly one line.
    LogCapture log;

    // The base set-up must come first, since the slots written here belong to its frame. Resetting
    // the recorder comes last, so that no script call made during set-up shows up in a test's
    // first calls().
    void SetUp() override
    {
        LoopFrame::SetUp();
        set_groups(true, false, false);
        // A known starting value: "return" in "editor_start" is expected to turn this 5 into 4 and
        // to leave the 5 in slot O.
        set_value(gen(), C, 5.0);
        // The flavour changes how "return" is gated and what it leaves. With "release" it closes a
        // submenu even during the cooldown; with "n" it has to wait like the other buttons.
        set_string(gen(), F, "release");
        ScriptFixture::reset();
    }
    // INI files are cached by path, and several tests write different contents under the same
    // name, such as the world data of w1. Dropping the entries keeps one test's data out of the
    // next. The paths are spelled with backslashes, unlike the names under which the tests write
    // the files. This has to happen before the base class takes the frame down.
    void TearDown() override
    {
        for (const char *f : {"./Data\\Worlds\\w1\\world_data.txt",
                              "./Data\\Worlds\\levels\\world_data.txt", "./Data\\x\\world_data.txt",
                              "./editor_settings.txt"})
            INI::reset_cache(f);
        LoopFrame::TearDown();
    }
    FrameObject *gen5() { return data(TYPE_DATAGENERAL5_348); }
    // Lock and cooldown both sit in slot H, but of different holders: the lock in ed2(), the
    // cooldown in ed(). Either one being non-zero can refuse a press.
    double lock() { return value(ed2(), H); }
    double cooldown() { return value(ed(), H); }

    // The pass of "buttonpress" one press makes: the pressed name, the
    // pressed object's handle and the open menu.
    void pass(const std::string &menu, const std::string &button, FrameObject *obj = nullptr)
    {
        // The slots must be written before the loop starts, because the events run inside
        // start_loop and read them there. Lock and cooldown are left as they are, so this is the
        // call to use when the gating itself is under test.
        set_string(ed(), C, menu);
        set_string(ed2(), C, button);
        // Without an object the slot gets -1.0, so that the handle from an earlier press is not
        // taken for this one.
        set_value(data(TYPE_DATAGENERAL4_259), L, obj != nullptr ? handle(obj) : -1.0);
        frame.start_loop(LOOP_BUTTONPRESS, 1);
    }
    // A fresh press: the lock released and the cooldown over first.
    void press(const std::string &menu, const std::string &button, FrameObject *obj = nullptr)
    {
        // Most buttons leave the lock at 1 and a cooldown of 5, so a second press in the same test
        // would be refused without these two lines.
        set_value(ed2(), H, 0.0);
        set_value(ed(), H, 0.0);
        pass(menu, button, obj);
    }
    // Reading empties the record: each call returns what was recorded since the last one, and a
    // second call in a row returns nothing. Tests also call it bare to throw calls away.
    // ScriptFixture::arg must be read before it.
    std::string calls()
    {
        std::string r = ScriptFixture::record();
        ScriptFixture::reset();
        return r;
    }
    // The scripts' "changemenu", "submenu" and "closemenu" switch the menu
    // as the game's do, besides being recorded.
    void switching_menus()
    {
        // The handle is pasted into the Lua source as a number so the script can find the holder.
        // The old functions are kept in c and s and called first, so the recording goes on. Lua
        // counts strings from 1, which makes strings[3] slot C, where pass() puts the open menu.
        const std::string h = ScriptFixture::lua_number(handle(ed()));
        scripts.run("local c, s = changemenu, submenu\n"
                    "function changemenu(name, ...) c(name, ...) kesh.newObject(" +
                    h + ").strings[3] = name end\n"
                    "function submenu(name, ...) s(name, ...) kesh.newObject(" +
                    h + ").strings[3] = name end\n");
        ScriptFixture::reset();
    }
    // Makes a list entry as the list scripts would leave it: the name in string A, the second text
    // in string C. A type other than the three tested for gives a plain editor button.
    FrameObject *entry(int create_type, const std::string &name, const std::string &second = "")
    {
        FrameObject *(*create)(int, int) = create_type == TYPE_EDITORLEVELBUTTON_203
                                               ? create_editorlevelbutton_203
                                           : create_type == TYPE_EDITORSPRITEBUTTON_215
                                               ? create_editorspritebutton_215
                                           : create_type == TYPE_EDITOROBJLISTBUTTON_320
                                               ? create_editorobjlistbutton_320
                                               : create_editoreditorbutton_206;
        FrameObject *o = make(create);
        set_string(o, A, name);
        set_string(o, C, second);
        return o;
    }
    // Empties the values and the ten strings but leaves position, visibility and flags alone, so a
    // row that depends on those must set them itself.
    static void clear(FrameObject *o)
    {
        for (double &v : o->alterables->values)
            v = 0.0;
        for (int i = 0; i < 10; i++)
            o->alterables->set_string(i, std::string());
    }
    bool loop_started(FastLoop l) { return started_once(frame, l); }
    // A started loop stays marked until this runs. Call it before a press whose loops are to be
    // checked, or loop_started() may answer for an earlier press.
    void forget_loops()
    {
        for (auto &l : frame.fast_loops)
            l.running = false;
    }
    // The frame's deferred-save pass runs its queue every 45th tick.
    static void deferred_saves()
    {
        // Wherever the tick counter stands, 45 calls in a row pass one multiple of 45, so the
        // queue is run once.
        for (int i = 0; i < 45; i++)
            INI::perform_deferred_saves();
    }
    static int lines(const std::string &text)
    {
        return int(std::count(text.begin(), text.end(), '\n'));
    }
    // Every file under the scratch folder with its bytes.
    std::set<std::string> listing()
    {
        // Each file becomes one "path=bytes" string, so comparing two listings finds a file added,
        // removed or changed. The set makes the order in which the directory is walked irrelevant.
        std::set<std::string> out;
        for (auto &e : fs::recursive_directory_iterator(scripts.scratch.path())) {
            if (!e.is_regular_file())
                continue;
            // Binary mode keeps line endings as they are on disk; a text read could hide a change
            // in them.
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            out.insert(e.path().string() + "=" + bytes.str());
        }
        return out;
    }
};

// One button press with its expected outcome. setup runs on emptied holders just before the press;
// record is the exact list of script calls joined by ";", or, when it begins with "...", a part
// that must occur; lock and cooldown are the values left; check looks at the remaining slots.
struct Row {
    const char *menu, *button;
    std::function<void()> setup;
    std::string record;
    double lock, cooldown;
    std::function<void()> check;
};

// Rows run in table order on one frame. Between rows the loop resets the editor holders and a few
// other slots, while objects created by a row stay, so a row may rely only on what the loop resets
// and on its own setup.
TEST_F(EditorButtons, EachButtonCallsItsScriptsAndLeavesItsSlots)
{
    // Fetched before the table because the lambdas capture it by reference and use it when their
    // row runs.
    FrameObject *menu_cursor = data(TYPE_INTROSELECTOR_193);
    const Row rows[] = {
        {"editor_start", "return", [] {}, "", 1, 0,
         [&] {
             EXPECT_FALSE(frame.group_title);
             EXPECT_EQ(value(gen(), C), 4.0);
             EXPECT_EQ(value(gen(), O), 5.0);
             EXPECT_EQ(value(ed2(), C), 1.0);
             EXPECT_EQ(string(ed4(), I), "editor");
         }},
        {"editor_start", "editor_start_world", [&] { set_value(ed3(), D, 4.0); },
         "changemenu(world,0)", 1, 0,
         [&] {
             // The page left from another list is dropped: D goes from 4 to 0, which is also the 0
             // in changemenu(world,0). The row for "editor_start_level" keeps its page, 3 in and 3
             // out.
             EXPECT_EQ(value(ed3(), D), 0.0);
             // E remembers the way into the level list. With 1, "return" there leads back to the
             // world list; with 0, as "editor_start_level" leaves it, back to "editor_start".
             EXPECT_EQ(value(ed3(), E), 1.0);
             // The sign carries the direction: positive going on to a menu or page, negative
             // coming back, as in the "return" rows that expect -854.
             EXPECT_EQ(value(ed2(), Y), 854.0);
         }},
        {"editor_start", "editor_start_level", [&] { set_value(ed3(), D, 3.0); },
         "worldinit();changemenu(level,3)", 1, 0,
         [&] {
             EXPECT_EQ(string(ed(), B), "levels");
             EXPECT_EQ(string(gen(), B), "levels");
             EXPECT_EQ(value(ed3(), E), 0.0);
             EXPECT_FALSE(visible(menu_cursor));
         }},
        {"editor_start", "editor_start_settings", [] {}, "submenu(editor_start_settings)", 1, 0,
         [&] {
             EXPECT_TRUE(visible(menu_cursor));
             EXPECT_EQ(frame_x(menu_cursor), 169);
             EXPECT_EQ(frame_y(menu_cursor), -158);
         }},
        {"editor_start", "customlevels_play_get", [] {}, "changemenu(playlevels_getmenu)", 1, 0,
         [&] { EXPECT_EQ(string(ed3(), J), "editor_start"); }},
        {"editor_start", "editor_start_getlist", [&] { set_value(ed(), B, 2.0); },
         "submenu(playlevels_getlist)", 1, 5,
         [&] {
             // Opening the list also ends a mark mode left on in the level list, here 2.
             EXPECT_EQ(value(ed(), B), 0.0);
             EXPECT_EQ(string(ed3(), J), "editor_start");
         }},
        {"editor_start_settings", "return", [&] { set_value(ed(), H, 3.0); }, "closemenu()", 1, 3,
         [&] { EXPECT_EQ(value(ed2(), C), 4.0); }},
        {"editor_start_settings", "return", [&] { set_string(gen(), F, "n"); }, "closemenu()", 1,
         5, [&] { EXPECT_EQ(value(ed2(), C), 3.0); }},
        {"editor_start_settings", "editor_settings_advanced", [] {},
         "makeselection({,editor_settings_advanced},2)", 1, 5,
         [&] { EXPECT_EQ(value(ed2(), R), 1.0); }},
        {"editor_start_settings", "editor_settings_mod", [&] { set_value(ed2(), S, 1.0); },
         "makeselection({,editor_settings_mod},1);updatecolours()", 1, 5,
         [&] { EXPECT_EQ(value(ed2(), S), 0.0); }},
        {"editor_start_settings", "editor_settings_tips", [] {},
         "makeselection({,editor_settings_tips},2)", 1, 5,
         [&] { EXPECT_EQ(value(ed4(), K), 1.0); }},
        {"editor_start_settings", "editor_settings_slide", [] {},
         "makeselection({,editor_settings_slide},2)", 1, 5,
         [&] { EXPECT_EQ(value(ed4(), Q), 1.0); }},
        {"editor_start_settings", "editor_settings_music", [] {},
         "makeselection({,editor_settings_music},2)", 1, 5,
         [&] { EXPECT_EQ(value(gen5(), M), 1.0); }},
        {"editor_start_settings", "editor_settings_help", [] {},
         "submenu(editor_start_settings_help)", 1, 5, [&] { EXPECT_EQ(value(ed2(), C), 0.0); }},
        {"editor_start_settings_help", "editor_settings_hotkeys",
         [&] {
             set_string(gen5(), C, "gamepad");
             set_value(ed3(), D, 2.0);
         },
         "submenu(editor_hotkeys,gamepad)", 1, 5, [&] { EXPECT_EQ(value(ed3(), D), 0.0); }},
        {"editor_start_settings_help", "return", [] {}, "closemenu()", 1, 5,
         [&] {
             EXPECT_EQ(value(ed2(), C), 1.0);
             EXPECT_EQ(string(ed4(), I), "editor_settings_help");
         }},
        {"editor_start_settings_help", "editor_tutorial1", [] {},
         "closemenu();closemenu();changemenu(tutorial_intro);tutorial_start(intro)", 1, 5,
         [&] { EXPECT_EQ(value(ed4(), Y), 1.0); }},
        {"editor_start_settings_help", "editor_tutorial10", [] {},
         "closemenu();closemenu();changemenu(tutorial_intro);tutorial_start(tutorial10)", 1, 5,
         [] {}},
        {"editor_hotkeys", "keyboard", [&] { set_value(ed3(), D, 2.0); },
         "changemenu(editor_hotkeys,keyboard)", 1, 5,
         [&] {
             EXPECT_EQ(string(gen5(), C), "keyboard");
             // Changing the device keeps the area: D is 2 before and after. The rows below change
             // D instead and keep the device, "levellist" giving 2 and "misc" 3.
             EXPECT_EQ(value(ed3(), D), 2.0) << "the area stays";
         }},
        {"editor_hotkeys", "levellist", [&] { set_string(gen5(), C, "gamepad"); },
         "changemenu(editor_hotkeys,gamepad)", 1, 5, [&] { EXPECT_EQ(value(ed3(), D), 2.0); }},
        {"editor_hotkeys", "misc", [] {}, "changemenu(editor_hotkeys,)", 1, 5,
         [&] { EXPECT_EQ(value(ed3(), D), 3.0); }},
        {"editor_hotkeys", "return", [] {}, "closemenu()", 1, 5,
         [&] { EXPECT_EQ(value(ed2(), C), 1.0); }},
        {"world", "make a new world", [&] { set_string(ed2(), D, "old search"); },
         "getnamegivingtitle(1);submenu(name)", 1, 5,
         [&] {
             // D tells the name dialog what is being named, and getnamegivingtitle gets the same
             // number: 1 for a new world, 3 a new level, 10 the author, 13 a level search and 14 a
             // sprite search.
             EXPECT_EQ(value(ed(), D), 1.0);
             EXPECT_EQ(string(ed2(), D), "");
             EXPECT_TRUE(loop_started(LOOP_GIVENAME));
         }},
        {"world", "return", [] {}, "changemenu(editor_start)", 1, 5,
         [&] { EXPECT_EQ(value(ed2(), Y), -854.0); }},
        {"world", "scroll_left", [] {}, "changemenu(world,-1)", 1, 5,
         [&] { EXPECT_EQ(string(ed4(), I), "scroll_left"); }},
        {"level", "newlevel", [] {}, "getnamegivingtitle(3);submenu(name)", 1, 5,
         [&] {
             EXPECT_EQ(value(ed(), D), 3.0);
             EXPECT_TRUE(loop_started(LOOP_GIVENAME));
         }},
        {"level", "newlevel", [&] { set_value(ed(), B, 1.0); }, "", 0, 0,
         [&] { EXPECT_FALSE(loop_started(LOOP_GIVENAME)) << "refused while marking"; }},
        {"level", "setauthor", [&] { set_string(ed2(), I, "Ann"); },
         "getnamegivingtitle(10);submenu(name)", 1, 5,
         [&] {
             EXPECT_EQ(value(ed(), D), 10.0);
             EXPECT_EQ(input_text, "Ann") << "the name dialog starts from the author";
         }},
        {"level", "search", [&] {
             // Unlike "newlevel", a search is accepted while a mark mode is on, so the mode is set
             // here to show it.
             set_value(ed(), B, 2.0);
             set_string(ed2(), D, "wall");
         },
         "getnamegivingtitle(13);submenu(name)", 1, 5,
         [&] {
             EXPECT_EQ(value(ed(), D), 13.0);
             EXPECT_EQ(input_text, "wall") << "the name dialog starts from the search";
         }},
        {"level", "sort", [&] { set_value(ed3(), D, 2.0); }, "changemenu(level,2)", 1, 5,
         [&] {
             // The sort switch flips from 0 to 1 and is stored at once in the settings held in
             // memory. The list is rebuilt on the page it was on, hence the 2 in the record.
             EXPECT_EQ(value(ed2(), U), 1.0);
             EXPECT_EQ(settings()->get_string("editor", "sort"), "1");
         }},
        {"level", "sorttypes", [&] { set_value(ed2(), V, 1.0); }, "changemenu(level,0)", 1, 5,
         [&] { EXPECT_EQ(settings()->get_string("editor", "sorttypes"), "0"); }},
        {"level", "removesearch",
         [&] {
             // Dropping the search keeps the page, so the 4 set below comes back in
             // changemenu(level,4).
             set_string(ed2(), D, "wall");
             set_value(ed3(), D, 4.0);
         },
         "changemenu(level,4)", 1, 5, [&] { EXPECT_EQ(string(ed2(), D), ""); }},
        {"level", "return", [&] {
             // Leaving the list must undo both the page and the mark mode; otherwise the next list
             // opened would start on page 3 with a mark pending.
             set_value(ed3(), D, 3.0);
             set_value(ed(), B, 1.0);
         },
         "changemenu(editor_start)", 1, 5,
         [&] {
             EXPECT_EQ(value(ed3(), D), 0.0);
             EXPECT_EQ(value(ed(), B), 0.0);
             EXPECT_EQ(frame_x(data(TYPE_EDITORTILEPLACER_195)), 176);
             EXPECT_FALSE(visible(data(TYPE_EDITORTILEPLACER_195)));
         }},
        {"level", "return", [&] { set_value(ed3(), E, 1.0); }, "changemenu(world)", 1, 5,
         [&] { EXPECT_EQ(frame_y(data(TYPE_EDITORTILEPLACER_195)), -60); }},
        {"spriteselect", "return", [] {}, "closemenu()", 1, 5, [] {}},
        {"spriteselect", "search", [] {}, "getnamegivingtitle(14);submenu(name)", 1, 5,
         [&] { EXPECT_EQ(value(ed(), D), 14.0); }},
        {"spriteselect", "removesearch",
         [&] {
             // The sprite list hands over a table made of the page D and slot Q, so 2 and 1 give
             // {2,1}.
             set_value(ed3(), D, 2.0);
             set_value(ed3(), Q, 1.0);
             set_string(ed2(), D, "x");
         },
         "changemenu(spriteselect,{2,1})", 1, 5, [&] { EXPECT_EQ(string(ed2(), D), ""); }},
        // Both answers make the new level first ("newlevel_init" opens it on
        // the canvas, its page back at 0): a record beginning "..." is a part
        // the calls must hold.
        {"themeload_confirm_newlevel", "no", [&] { set_value(ed3(), M, 1.0); },
         "...changemenu(editor);",
         1, 5,
         [&] {
             EXPECT_EQ(value(ed3(), M), 0.0);
             EXPECT_EQ(value(ed4(), L), 0.0);
         }},
        {"themeload_confirm_newlevel", "yes", [&] { set_value(ed3(), D, 2.0); },
         "...tool_erase},1);submenu(themeload,{true,0})", 1, 5,
         [&] {
             EXPECT_EQ(value(ed3(), M), 1.0);
             EXPECT_EQ(value(ed4(), L), 1.0);
         }},
        {"currobjlist", "add",
         [&] {
             set_value(ed3(), D, 3.0);
             // The background is created when the frame has none, because the check below reads
             // its visibility through data().
             if (data(TYPE_PAUSEMENUBACKGROUND_125) == nullptr)
                 make(create_pausemenubackground_125);
         },
         "submenu(objlist,3)", 1, 5,
         [&] {
             EXPECT_TRUE(visible(data(TYPE_PAUSEMENUBACKGROUND_125)));
             EXPECT_EQ(value(ed2(), C), 2.0);
         }},
        {"currobjlist", "tool_line", [&] { set_string(data(TYPE_EDITORLEVELPLACER_84), A, "w"); },
         "makeselection({tool_normal,tool_line,tool_rectangle,tool_fillrectangle,tool_select,"
         "tool_fill,tool_erase},2)",
         1, 4,
         [&] {
             // N counts tools from 0 while makeselection counts from 1: "tool_line" is entry 2 and
             // leaves N at 1. Choosing a tool leaves a cooldown of 4, not 5.
             EXPECT_EQ(value(ed2(), N), 1.0);
             // The brush keeps its object with this tool. The row for "tool_erase" starts with the
             // same "w" and ends with an empty string.
             EXPECT_EQ(string(data(TYPE_EDITORLEVELPLACER_84), A), "w");
         }},
        {"currobjlist", "tool_erase", [&] { set_string(data(TYPE_EDITORLEVELPLACER_84), A, "w"); },
         "makeselection({tool_normal,tool_line,tool_rectangle,tool_fillrectangle,tool_select,"
         "tool_fill,tool_erase},7)",
         1, 4, [&] { EXPECT_EQ(string(data(TYPE_EDITORLEVELPLACER_84), A), ""); }},
        {"currobjlist", "editor_return", [] {}, "", 0, 0, [] {}},
        {"currobjlist", "editor_return",
         [&] {
             // X decides whether "editor_return" does anything: the row above leaves it 0 and
             // expects no call, lock or cooldown.
             set_value(ed3(), X, 1.0);
             if (data(TYPE_EDITORBUTTONSDPAD_354) == nullptr)
                 make(create_editorbuttonsdpad_354);
         },
         "closemenu()", 1, 5,
         [&] {
             EXPECT_EQ(frame_x(data(TYPE_EDITORBUTTONSDPAD_354)), -160);
             EXPECT_EQ(frame_y(data(TYPE_EDITORBUTTONSDPAD_354)), 452);
         }},
        {"currobjlist", "search_remove", [] {},
         "editor_objects_build(,nil);changemenu(currobjlist_update)", 1, 5, [] {}},
        {"currobjlist", "search_tags", [] {}, "submenu(objlist_tags)", 1, 5,
         [&] { EXPECT_EQ(value(ed2(), L), 1.0); }},
        {"currobjlist", "swap", [&] { set_value(ed3(), X, 1.0); },
         "submenu(currobjlist_update_objects)", 1, 5,
         [&] {
             EXPECT_EQ(value(ed2(), K), 1.0);
             EXPECT_EQ(value(ed3(), X), 0.0);
         }},
        {"objlist", "return", [] {}, "closemenu();changemenu(currobjlist_update)", 1, 5,
         [&] { EXPECT_EQ(value(ed2(), Y), -854.0); }},
        {"objlist", "search_remove", [] {},
         "editor_objects_build(,nil);changemenu(objlist_update)", 1, 5, [] {}},
        {"objlist", "search_edit", [&] { set_value(ed4(), W, 1.0); }, "", 0, 0, [] {}},
        {"objlist_tags", "return", [&] { set_value(ed3(), D, 2.0); },
         "editor_objects_build(nil,{});closemenu();changemenu(objlist_update)", 1, 5,
         [&] { EXPECT_EQ(value(ed3(), D), 0.0); }},
        {"objlist_tags", "return",
         [&] {
             set_value(ed3(), D, 2.0);
             // L is what "search_tags" sets when the tags are opened from the palette. With it
             // "return" goes back to the palette and keeps page 2; in the row above, without it,
             // the full list is shown again and the page becomes 0.
             set_value(ed2(), L, 1.0);
         },
         "editor_objects_build(nil,{});closemenu();changemenu(currobjlist_update)", 1, 5,
         [&] { EXPECT_EQ(value(ed3(), D), 2.0); }},
        {"editorquickmenu", "editormenu", [] {}, "changemenu(editormenu)", 1, 5, [] {}},
        {"editorquickmenu", "editorsettingsmenu", [] {}, "changemenu(editorsettingsmenu)", 1, 5,
         [&] { EXPECT_EQ(value(ed2(), Z), 480.0); }},
        {"editorquickmenu", "save", [] {}, "closemenu()", 1, 5,
         [&] {
             EXPECT_EQ(value(ed3(), Y), 3.0);
             EXPECT_EQ(value(gen(), S), 1.0);
         }},
        // A name no event takes, and a press with the editor group off.
        {"editor_start", "scroll_left2", [] {}, "", 0, 0, [] {}},
        {"editor_start", "editor_start_settings", [&] { frame.group_editor = false; }, "", 0, 0,
         [&] { frame.group_editor = true; }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.menu) + " / " + row.button);
        // Each row begins with the editor's holders emptied.
        for (FrameObject *o : {ed(), ed2(), ed3(), ed4(), gen5()})
            clear(o);
        // Rows may switch groups, as the first one does on leaving the editor, so they are set
        // again for each row.
        set_groups(true, false, false);
        // The general holder is not among those cleared above, so the slots of it that rows read
        // or check are put back one by one.
        set_value(gen(), C, 5.0);
        set_value(gen(), O, 0.0);
        set_string(gen(), F, "release");
        set_string(data(TYPE_EDITORLEVELPLACER_84), A, "");
        // Needed by the refused "newlevel" row: the row before it starts the name loop, and that
        // mark would otherwise still be there.
        forget_loops();
        row.setup();
        // Whatever the setup caused to be recorded is dropped, so the record holds the press
        // alone.
        ScriptFixture::reset();
        set_value(ed2(), H, 0.0);
        // pass() and not press(): the lock was just released, but a cooldown set by the row must
        // survive. The "return" row with 3 depends on this and expects 3 afterwards.
        pass(row.menu, row.button);
        const std::string record = row.record;
        if (record.compare(0, 3, "...") == 0) {
            // Kept in a variable because calls() empties the record and the text is needed twice,
            // for the search and for the failure message.
            const std::string got = calls();
            EXPECT_NE(got.find(record.substr(3)), std::string::npos) << got;
        } else {
            EXPECT_EQ(calls(), record);
        }
        EXPECT_EQ(lock(), row.lock);
        EXPECT_EQ(cooldown(), row.cooldown);
        // The check runs before the text input is reset, since the "setauthor" and "search" rows
        // read the dialog's starting text. The last row also uses its check to turn the editor
        // group back on.
        row.check();
        // A name dialog a row opened is closed before the next.
        reset_text_input();
    }
}

// One press, one event, also when an event switched the menu: the world
// list's catch-all would take "editor_start_world" as a world's name.
TEST_F(EditorButtons, APressActsOnceEvenAfterTheMenuChanged)
{
    // The recording scripts alone would leave the menu at "editor_start", and the press could not
    // run on into the events of the world list.
    switching_menus();
    press("editor_start", "editor_start_world");
    EXPECT_EQ(calls(), "changemenu(world,0)");
    EXPECT_EQ(current_menu(&frame), "world");
    // Taking a world writes its folder name to this slot, so an empty string shows that the world
    // list did not act on the press.
    EXPECT_EQ(string(ed(), B), "") << "no world chosen";
}

// The cooldown of 5 set in tick t lets presses act again in tick t + 5;
// the lock is released on the tick after a press.
TEST_F(EditorButtons, APressWaitsOutTheCooldownOverTicks)
{
    // One game tick: the two event functions release the lock and count the cooldown down, and
    // then the button is held down again. press() would clear both and make the wait invisible.
    auto tick = [&](const char *menu, const char *button) {
        frame.event_func_2016();
        frame.event_func_2624();
        pass(menu, button);
        return calls();
    };
    EXPECT_EQ(tick("editor_start_settings", "editor_settings_tips"),
              "makeselection({,editor_settings_tips},2)");
    // The 5 set in tick t has gone down to 4, 3, 2 and 1 in these ticks, and each of them still
    // refuses. In the fifth it is 0 and the switch flips back, which is why the selection goes
    // from 2 to 1.
    for (int t = 1; t <= 4; t++)
        EXPECT_EQ(tick("editor_start_settings", "editor_settings_tips"), "") << "tick t+" << t;
    EXPECT_EQ(tick("editor_start_settings", "editor_settings_tips"),
              "makeselection({,editor_settings_tips},1)");

    // "return" acts during the cooldown, unless the flavour is "n".
    EXPECT_EQ(tick("editor_start_settings", "return"), "closemenu()");
    // "return" neither waits for the cooldown nor ends it: the tips button is still held off by
    // its own press two ticks earlier.
    EXPECT_EQ(tick("editor_start_settings", "editor_settings_tips"), "");
    set_string(gen(), F, "n");
    EXPECT_EQ(tick("editor_start_settings", "return"), "");
}

// The switches in the settings file: each flip written as an integer by the
// deferred save; a damaged 2 counts as on and flips to 0.
TEST_F(EditorButtons, TheSwitchesAreStoredInTheSettingsFileAsIntegers)
{
    // Only the first switch has a stored value. The other four start from emptied slots, so one
    // press each gives 1, while 2 counts as on and gives 0.
    scripts.scratch.write("editor_settings.txt", "[editor]\nspecial=2\n");
    settings()->load_file("./editor_settings.txt");
    set_value(ed2(), R, 2.0); // as the start events read it
    for (const char *b : {"editor_settings_advanced", "editor_settings_mod",
                          "editor_settings_tips", "editor_settings_slide",
                          "editor_settings_music"})
        press("editor_start_settings", b);
    // A press changes the settings in memory and queues the write; the file has the new values
    // after the queue has run.
    deferred_saves();
    std::ifstream in(scripts.scratch.file("editor_settings.txt"));
    std::stringstream text;
    text << in.rdbuf();
    for (const char *line : {"special=0", "mode=1", "tips=1", "slide=1", "musictype=1"})
        EXPECT_NE(text.str().find(line), std::string::npos) << line << " in\n" << text.str();
    EXPECT_EQ(value(ed2(), R), 0.0);
    press("editor_start_settings", "editor_settings_advanced");
    EXPECT_EQ(value(ed2(), R), 1.0) << "and back on";
}

// A single session in order: load a world, switch the marks, mark an entry, open it, then press
// one that is gone. Later steps use the mode, the entries and the cursor handle left by earlier
// ones, so the order matters.
TEST_F(EditorButtons, AWorldFolderLoadsItsFileAndOpensItsLevelList)
{
    scripts.scratch.write("Data/Worlds/w1/world_data.txt",
                          "[general]\nname=First\nfirstlevel=2level\nstart=9level\n");
    // The page is kept on the way into the level list and comes back as the 2 in
    // changemenu(level,2); the search text set next is dropped.
    set_value(ed3(), D, 2.0);
    set_string(ed2(), D, "old search");
    press("world", "w1");
    EXPECT_EQ(calls(), "worldinit();changemenu(level,2)");
    EXPECT_EQ(world()->get_string("general", "name"), "First");
    EXPECT_EQ(string(ed(), B), "w1");
    EXPECT_EQ(string(gen(), B), "w1");
    EXPECT_EQ(string(ed2(), D), "");
    EXPECT_EQ(string(ed4(), I), "return");
    // The start selector shows the key "firstlevel" (2level), not the key "start" (9level).
    EXPECT_EQ(string(data(TYPE_EDITORSTARTSELECTOR_207), A), "2level") << "basicworlddata";
    EXPECT_EQ(lock(), 1.0);

    // The marks: "setstart" twice gives 1 then 0; "setstart" then "setmap"
    // 1 then 2, each by one press.
    struct Mark {
        double before;
        const char *button;
        double after;
        const char *record;
    };
    const Mark marks[] = {
        {0, "setstart", 1, "makeselection({,setstart,setmap},2)"},
        {1, "setstart", 0, "makeselection({,setstart,setmap},1)"},
        {0, "setmap", 2, "makeselection({,setstart,setmap},3)"},
        {2, "setmap", 0, "makeselection({,setstart,setmap},1)"},
        {1, "setmap", 2, "makeselection({,setstart,setmap},1);makeselection({,setstart,setmap},3)"},
        {2, "setstart", 1,
         "makeselection({,setstart,setmap},1);makeselection({,setstart,setmap},2)"},
    };
    for (const Mark &m : marks) {
        // The mode is written directly, so a row does not depend on how the previous one ended.
        set_value(ed(), B, m.before);
        press("level", m.button);
        EXPECT_EQ(value(ed(), B), m.after) << m.before << " " << m.button;
        EXPECT_EQ(calls(), m.record) << m.before << " " << m.button;
    }
    // Now the same change by two real presses, without writing the slot. It leaves mode 2, which
    // the entry presses below need.
    press("level", "setstart");
    press("level", "setmap");
    EXPECT_EQ(value(ed(), B), 2.0);
    calls();

    // The entry under the list cursor takes the map mark, then the first.
    FrameObject *e = entry(TYPE_EDITORLEVELBUTTON_203, "3level", "Third");
    FrameObject *other = entry(TYPE_EDITORLEVELBUTTON_203, "4level", "Fourth");
    // Slot F of the placer holds the handle of the entry under the list cursor. An entry is
    // accepted when it is that one, so "4level" is refused although it exists and has a proper
    // name.
    set_value(data(TYPE_EDITORTILEPLACER_195), F, handle(e));
    press("level", "4level", other);
    EXPECT_EQ(value(ed(), B), 2.0) << "not the entry under the cursor";
    EXPECT_EQ(lock(), 0.0);
    press("level", "3level", e);
    EXPECT_EQ(calls(), "makeselection({,setstart,setmap},1)");
    // Marking an entry uses the mode up, so it has to be switched on again for the second mark.
    EXPECT_EQ(value(ed(), B), 0.0);
    EXPECT_EQ(string(data(TYPE_EDITORMAPSELECTOR_341), A), "3level");
    set_value(ed(), B, 1.0);
    press("level", "3level", e);
    EXPECT_EQ(string(data(TYPE_EDITORSTARTSELECTOR_207), A), "3level");
    deferred_saves();
    std::ifstream in(scripts.scratch.file("Data/Worlds/w1/world_data.txt"));
    std::stringstream text;
    text << in.rdbuf();
    // The two marks have replaced both values of the file: 2level and 9level are now 3level.
    EXPECT_NE(text.str().find("firstlevel=3level"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("start=3level"), std::string::npos) << text.str();

    // Outside a mode the entry opens the level.
    forget_loops();
    // The second mark has ended the mode, so the same press on the same entry now opens the level.
    press("level", "3level", e);
    EXPECT_TRUE(loop_started(LOOP_LOADEDITOR));
    // The entry's name and second text go to both holders, but to different slots: D and E of
    // ed(), C and D of gen().
    EXPECT_EQ(string(ed(), D), "3level");
    EXPECT_EQ(string(ed(), E), "Third");
    EXPECT_EQ(string(gen(), C), "3level");
    EXPECT_EQ(string(gen(), D), "Third");
    // Opening a level makes further script calls, so the menu change is looked for and the record
    // is not compared whole.
    EXPECT_NE(calls().find("changemenu(editor)"), std::string::npos);
    EXPECT_EQ(value(data(TYPE_EDITORTILEPLACER_195), G), 1.0);

    // A stale entry handle does nothing.
    e->destroy();
    frame.clean_instances();
    // A mode is switched on so that a press that was taken would show, by turning the 1 into 0.
    set_value(ed(), B, 1.0);
    press("level", "3level", e);
    EXPECT_EQ(value(ed(), B), 1.0);
    EXPECT_EQ(lock(), 0.0);
}

TEST_F(EditorButtons, HostileNamesReadAndWriteNothing)
{
    // This file lies outside the worlds folder, where one of the names below would lead: from
    // Data\Worlds, "a\..\..\x" goes down one folder, up two and ends at Data\x.
    scripts.scratch.write("Data/x/world_data.txt", "[general]\nname=Outside\n");
    scripts.scratch.write("Data/Worlds/w1/world_data.txt", "[general]\nname=First\n");
    // An ordinary world is opened first, so there is a loaded state that the refused names must
    // leave as it is.
    press("world", "w1");
    // Taken after the ordinary press, so a later difference can come only from the refused names.
    const std::set<std::string> before = listing();
    // In turn: the parent folder, a path that climbs out through a folder, an empty name, and one
    // with a drive prefix.
    for (const char *name : {"..", "a\\..\\..\\x", "", "c:x"}) {
        SCOPED_TRACE(name);
        log.clear();
        ScriptFixture::reset();
        press("world", name);
        EXPECT_EQ(calls(), "");
        EXPECT_EQ(lock(), 0.0);
        EXPECT_EQ(string(ed(), B), "w1");
        EXPECT_EQ(world()->get_string("general", "name"), "First");
        EXPECT_EQ(lines(log.text()), 1) << log.text();

        // The same names as level entries: no mark, no level opened.
        FrameObject *e = entry(TYPE_EDITORLEVELBUTTON_203, name);
        // The cursor is put on the entry so that the name is the reason for the refusal; an entry
        // away from the cursor would be refused anyway.
        set_value(data(TYPE_EDITORTILEPLACER_195), F, handle(e));
        // Modes 1 and 2 would write a mark into the world's file, and mode 0 would open the level,
        // so all three uses of an entry are covered.
        for (double mode : {1.0, 2.0, 0.0}) {
            log.clear();
            forget_loops();
            set_value(ed(), B, mode);
            press("level", name, e);
            EXPECT_EQ(calls(), "");
            EXPECT_EQ(lock(), 0.0);
            EXPECT_EQ(value(ed(), B), mode);
            EXPECT_FALSE(loop_started(LOOP_LOADEDITOR));
            EXPECT_EQ(lines(log.text()), 1) << log.text();
        }
        // The file of w1 has neither key, so any text in them would come from a mark that was
        // accepted.
        EXPECT_EQ(world()->get_string("general", "firstlevel"), "");
        EXPECT_EQ(world()->get_string("general", "start"), "");
        e->destroy();
        frame.clean_instances();
    }
    // The queue must run before the comparison; a write still waiting in it would not be on disk
    // yet and would go unnoticed.
    deferred_saves();
    EXPECT_EQ(listing(), before);
}

TEST_F(EditorButtons, TheListsPageByTheirOwnSteps)
{
    // d is the page before the press, r the value of slot R that the long steps to the right are
    // held against, and after the page left. The long step goes back five pages in the sprite
    // list, 7 to 2, and stops at 0 elsewhere; in the level list both 7 and 12 go to 9 when r is 9.
    struct Page {
        const char *menu, *button;
        double d, r, after;
        const char *record; // "" when nothing acts
    };
    const Page pages[] = {
        {"level", "scroll_left", 0, 9, 0, "changemenu(level,0)"},
        {"level", "scroll_left2", 3, 9, 0, "changemenu(level,0)"},
        {"level", "scroll_right", 9, 9, 10, "changemenu(level,10)"},
        {"level", "scroll_right2", 7, 9, 9, "changemenu(level,9)"},
        {"level", "scroll_right2", 12, 9, 9, "changemenu(level,9)"},
        {"spriteselect", "scroll_left", 0, 4, 0, "changemenu(spriteselect,{0,0})"},
        {"spriteselect", "scroll_left2", 7, 9, 2, "changemenu(spriteselect,{2,0})"},
        {"spriteselect", "scroll_right", 4, 4, 5, "changemenu(spriteselect,{5,0})"},
        {"spriteselect", "scroll_right2", 2, 4, 4, "changemenu(spriteselect,{4,0})"},
        {"objlist", "scroll_left", 0, 5, 0, ""},
        {"objlist", "scroll_left2", 0, 5, 0, ""},
        {"objlist", "scroll_left2", 2, 5, 0, "changemenu(objlist,0)"},
        {"objlist", "scroll_right", 4, 5, 5, "changemenu(objlist,5)"},
        {"objlist", "scroll_right2", 3, 5, 4, "changemenu(objlist,4)"},
        {"world", "scroll_left", 0, 0, -1, "changemenu(world,-1)"},
        {"world", "scroll_right", 2, 0, 3, "changemenu(world,3)"},
    };
    for (const Page &p : pages) {
        SCOPED_TRACE(std::string(p.menu) + " " + p.button + " from " + std::to_string(p.d));
        set_value(ed3(), D, p.d);
        set_value(ed3(), R, p.r);
        // Zeroed for each row so that a refused press can be told from the direction left by the
        // row before.
        set_value(ed2(), Y, 0.0);
        press(p.menu, p.button);
        EXPECT_EQ(calls(), p.record);
        EXPECT_EQ(value(ed3(), D), p.after);
        // The object list on page 0 refuses a step to the left altogether, where the level and
        // sprite lists take the press and show page 0 again. Refused means no lock and no
        // direction written.
        if (*p.record == '\0') {
            EXPECT_EQ(lock(), 0.0);
            EXPECT_EQ(value(ed2(), Y), 0.0);
            continue;
        }
        EXPECT_EQ(lock(), 1.0);
        EXPECT_EQ(value(ed2(), Y), std::string(p.button).find("left") != std::string::npos
                                      ? -854.0
                                      : 854.0);
        EXPECT_EQ(string(ed4(), I), p.button);
    }
}

TEST_F(EditorButtons, ThePaletteModesFollowTheMouseAndTheControl)
{
    // Slot C of ed3() is the palette's mode: 0 none, 1 "remove", 2 "editobject". As with the marks
    // of the level list, the selection is the mode plus one, and changing from one to the other
    // first switches the old one off.
    struct Mode {
        double before;
        const char *button;
        double after;
        const char *record;
    };
    const Mode modes[] = {
        {0, "remove", 1, "makeselection({,remove,editobject},2)"},
        {1, "remove", 0, "makeselection({,remove,editobject},1)"},
        {2, "remove", 1,
         "makeselection({,remove,editobject},1);makeselection({,remove,editobject},2)"},
        {0, "editobject", 2, "makeselection({,remove,editobject},3)"},
        {2, "editobject", 0, "makeselection({,remove,editobject},1)"},
        {1, "editobject", 2,
         "makeselection({,remove,editobject},1);makeselection({,remove,editobject},3)"},
    };
    for (const Mode &m : modes) {
        set_value(ed3(), C, m.before);
        press("currobjlist", m.button);
        EXPECT_EQ(value(ed3(), C), m.after) << m.before << " " << m.button;
        EXPECT_EQ(calls(), m.record) << m.before << " " << m.button;
        EXPECT_EQ(lock(), 1.0);
    }
    // A drag in the palette grid keeps the mode.
    set_value(ed3(), A, 1.0);
    set_value(ed3(), C, 0.0);
    press("currobjlist", "remove");
    press("currobjlist", "editobject");
    EXPECT_EQ(value(ed3(), C), 0.0);
    // The drag has to end here, or the presses by control below would be held back as well.
    set_value(ed3(), A, 0.0);

    // By control: the highlighted entry is removed, or edited.
    set_value(data(TYPE_DATACONTROLSEDITOR_343), C, 1.0);
    // The name has three parts divided by commas. The second is the object and the third the
    // number, and the remove script gets them in reverse order: "x,wall,7" becomes (7,wall).
    FrameObject *e = entry(TYPE_EDITOROBJLISTBUTTON_320, "x,wall,7");
    // With the control in use there is no pressed object, so the entry is found through this
    // handle of the highlighted one.
    set_value(ed3(), W, handle(e));
    set_value(ed3(), C, 1.0);
    set_string(data(TYPE_EDITORLEVELPLACER_84), A, "wall");
    scripts.run("script_set_result('editor_currobjlist_remove', 'wall')");
    press("currobjlist", "remove");
    const std::string removed = calls();
    // Compared up to the undo call, since more calls may follow it. The line after makes sure that
    // the undo call is there at all.
    EXPECT_EQ(removed.substr(0, removed.find(";setundo_editor()")),
              "editor_currobjlist_remove(7,wall);changemenu(currobjlist_update)");
    EXPECT_NE(removed.find("setundo_editor()"), std::string::npos) << removed;
    EXPECT_EQ(value(ed3(), C), 0.0) << "a removal ends the mode";
    EXPECT_EQ(value(ed3(), P), 1.0);
    EXPECT_EQ(string(data(TYPE_DATAVARS_55), A), "wall");
    EXPECT_EQ(cooldown(), 5.0);
    EXPECT_EQ(lock(), 0.0) << "the removal leaves the press to the cooldown";

    // No mode is needed by control: the removal has just set it to 0, and this press still opens
    // the dialog for the highlighted entry.
    press("currobjlist", "editobject");
    EXPECT_EQ(calls(), "submenu(objectedit,wall)");
    EXPECT_EQ(value(ed4(), Z), handle(e));
    EXPECT_EQ(value(ed3(), N), 1.0);
    EXPECT_EQ(lock(), 1.0);

    // A stale entry does nothing, by control.
    e->destroy();
    // Until the clean-up a destroyed object can still be found by its handle; after it, slot W
    // refers to nothing, which is the case wanted here.
    frame.clean_instances();
    for (const char *b : {"remove", "editobject"}) {
        press("currobjlist", b);
        EXPECT_EQ(calls(), "") << b;
        EXPECT_EQ(lock(), 0.0) << b;
    }
}

TEST_F(EditorButtons, TheFullListPutsAnEntryOnTheBrush)
{
    FrameObject *e = entry(TYPE_EDITOROBJLISTBUTTON_320, "r,wall");
    // The add script is made to return three strings. The second goes onto the brush and the third
    // into slot C of ed4(), as the checks below show.
    scripts.run("script_set_result('editor_currobjlist_add', 'r,wall', 'wall', 'third')");
    press("objlist", "r,wall", e);
    const std::string r = calls();
    EXPECT_EQ(r.substr(0, r.find(";closemenu")), "editor_currobjlist_add(r,wall)");
    EXPECT_NE(r.find("closemenu();changemenu(currobjlist_update)"), std::string::npos) << r;
    EXPECT_EQ(string(data(TYPE_EDITORLEVELPLACER_84), A), "wall");
    EXPECT_EQ(string(ed4(), C), "third");
    EXPECT_EQ(value(ed2(), B), 10.0);
    EXPECT_EQ(value(ed2(), C), 4.0);
    EXPECT_EQ(lock(), 1.0);

    set_value(e, M, 1.0);
    press("objlist", "r,wall", e);
    EXPECT_EQ(calls(), "") << "an entry with M set cannot be added";

    // Tags: a toggle tells its state; "cleartags" switches each off.
    FrameObject *a = entry(TYPE_EDITOREDITORBUTTON_206, "tag,a");
    FrameObject *b = entry(TYPE_EDITOREDITORBUTTON_206, "tag,b");
    press("objlist_tags", "tag,a", a);
    // The arguments are read before calls(), which would drop them. The handle and the new state
    // are checked here, so the record is compared only up to the bracket, 19 characters.
    EXPECT_EQ(ScriptFixture::arg(1, 1), handle(a));
    EXPECT_EQ(ScriptFixture::arg(1, 2), 1.0);
    EXPECT_EQ(calls().substr(0, 19), "updatebuttoncolour(");
    EXPECT_EQ(value(a, Q), 1.0);
    // The second tag is switched on directly, so that "cleartags" has two to switch off.
    set_value(b, Q, 1.0);
    press("objlist_tags", "cleartags");
    // Collected in a set because the order in which the two buttons are cleared does not matter.
    std::set<double> cleared;
    for (int call = 1; call <= 2; call++) {
        cleared.insert(ScriptFixture::arg(call, 1));
        EXPECT_EQ(ScriptFixture::arg(call, 2), 0.0);
    }
    EXPECT_EQ(cleared, (std::set<double>{handle(a), handle(b)}));
    EXPECT_EQ(lock(), 1.0);
    EXPECT_EQ(value(a, Q) + value(b, Q), 0.0);
}

TEST_F(EditorButtons, TheQuickMenuGivesTheCanvasItsPlacerBack)
{
    FrameObject *placer = data(TYPE_EDITORTILEPLACER_195);
    FrameObject *selector = data(TYPE_EDITORSELECTOR_209);
    for (const char *b : {"save", "closemenu"}) {
        SCOPED_TRACE(b);
        placer->set_visible(false);
        // D and E hold the placer's position to be given back: after the press B must be 4 and C
        // must be 2. Everything checked below is set to something else first, so the second button
        // cannot pass on what the first one left.
        set_value(placer, D, 4.0);
        set_value(placer, E, 2.0);
        set_value(placer, V, 0.0);
        // The frame may have no selector, so it is touched and checked only when there is one.
        if (selector != nullptr)
            selector->set_visible(false);
        press("editorquickmenu", b);
        EXPECT_EQ(calls(), "closemenu()");
        EXPECT_TRUE(visible(placer));
        EXPECT_EQ(frame_x(placer), 170);
        EXPECT_EQ(frame_y(placer), -146);
        EXPECT_EQ(value(placer, B), 4.0);
        EXPECT_EQ(value(placer, C), 2.0);
        EXPECT_EQ(value(placer, G), 1.0);
        EXPECT_EQ(value(placer, V), 1.0);
        if (selector != nullptr) {
            EXPECT_TRUE(visible(selector)) << "the selector frames are shown again";
        }
        EXPECT_FALSE(visible(data(TYPE_INTROSELECTOR_193)));
    }
}

TEST_F(EditorButtons, ATutorialHandsItsOwnButtonsToTheScripts)
{
    FrameObject *own = entry(TYPE_EDITOREDITORBUTTON_206, "next");
    // Two things must hold for a press to go to the tutorial script: this text in string B of the
    // button and slot W of ed4() set. The presses below try the button without W, the button with
    // W, and W with a plain button.
    set_string(own, B, "tutorial");
    FrameObject *plain = entry(TYPE_EDITOREDITORBUTTON_206, "editor_settings_tips");
    // No tutorial: the press falls through to the open menu's events.
    press("editor_start_settings", "next", own);
    EXPECT_EQ(calls(), "");
    set_value(ed4(), W, 1.0);
    press("editor_start_settings", "next", own);
    EXPECT_EQ(calls(), "tutorial_buttonpress(next)");
    EXPECT_EQ(lock(), 1.0);
    // A running tutorial does not take over the menu: a button without the mark still reaches the
    // menu's own events.
    press("editor_start_settings", "editor_settings_tips", plain);
    EXPECT_EQ(calls(), "makeselection({,editor_settings_tips},2)");
    // During the cooldown neither acts.
    set_value(ed2(), H, 0.0);
    set_value(ed(), H, 2.0);
    // pass() keeps the cooldown of 2 that press() would clear. The lock is released, so it is the
    // cooldown alone that refuses.
    pass("editor_start_settings", "next", own);
    EXPECT_EQ(calls(), "");
}

} // namespace
