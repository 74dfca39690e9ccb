// The editor's object palette and hotbar in the game's own frame, driven by
// keys and the mouse through SDL: the fixture's "submenu", "changemenu"
// and "closemenu" set the current menu as the game's scripts do, object
// buttons and hotbar slots are made here the way the scripts make them,
// and what the events hand the scripts is checked against values worked
// out by hand.
#include "game/editorframe.h"

#include "game/editor/editor.h"
#include "objects/active.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace sheet;
using namespace editorframe;

namespace
{

// Wraps the fixture's recording functions: a call is still recorded, and then the current menu is
// set in the editor holder, where string 3 is the one the tests read as C. The recorders are kept
// in a global the first time, so running the chunk again in the same Lua state wraps them and not
// an earlier wrapper. Closing any menu leads to 'editor', whichever menu was open before.
const char *PALETTE_SCRIPTS = R"(
palette_record = palette_record or {submenu = submenu, changemenu = changemenu,
                                    closemenu = closemenu}
local record = palette_record
local function set_menu(name)
    if editor_holder then kesh.newObject(editor_holder).strings[3] = name end
end
function submenu(name, ...) record.submenu(name, ...); set_menu(name) end
function changemenu(name, ...) record.changemenu(name, ...); set_menu(name) end
function closemenu(...) record.closemenu(...); set_menu('editor') end
)";

// SDL's key code for Tab, which equals the character code of a tab.
constexpr int TAB = 9;

// Fixture for the object list and the hotbar. SetUp installs the scripts, loads the level and
// places the grid's first cell; entry() and make_hotbar() then add the buttons a test needs, and
// answer_pick() prepares what the scripts return. Input goes through real key and mouse events
// followed by ticks, and a test checks the recorded script calls, the brush and the holders'
// values. Cells are 36 pixels wide and high.
class Palette : public EditorFrame
{
protected:
    // Held by pointer because recording starts only at the end of SetUp and has to stop before the
    // frame is torn down.
    std::unique_ptr<RecordedSounds> sounds;
    RecordedSounds &heard_sounds() { return *sounds; }

    void SetUp() override
    {
        EditorFrame::SetUp();
        if (HasFatalFailure())
            return;
        scripts.run(PALETTE_SCRIPTS);
        holder_in_scripts();
        load();
        split_at_commas();
        // Where the scripts put the grid's first cell.
        marker()->set_global_position(54, 120);
        // These ticks settle the frame after the load. The reset that follows drops the calls they
        // recorded, so a test sees only its own.
        ticks(6);
        ScriptFixture::reset();
        sounds.reset(new RecordedSounds(
            {"burn1_short", "burn2_short", "burn3_short", "burn4_short", "burn5_short",
             "burn6_short", "editor_chk1", "editor_chk2", "editor_chk3", "editor_chk4",
             "editor_chk5", "editor_chuk1", "editor_chuk2", "editor_chuk3",
             "editor_chuk4", "editor_chuk5"}));
    }
    void TearDown() override
    {
        // Before the base TearDown, so that the recorder is gone while the frame it listened to is
        // still there.
        sounds.reset();
        EditorFrame::TearDown();
    }
    FrameObject *marker() { return data(TYPE_GAMEOBJLISTTOPLEFT_322); }
    // An entry of the current list as the scripts make it, on its cell.
    FrameObject *entry(const std::string &name, int id, int column, int row)
    {
        // The list's text is "id,name,id + 100": entry("rock", 6, 2, 1) gives "6,rock,106" at 54 +
        // 72 = 126 and 120 + 36 = 156. The distinct numbers show which part a script call was
        // given: picking and adding pass the 6, removing passes the 106.
        FrameObject *b = frame.add_object(create_editorobjlistbutton_320(0, 0), 2);
        const int x = frame_x(marker()) + 36 * column, y = frame_y(marker()) + 36 * row;
        b->set_global_position(x, y);
        b->set_visible(true);
        set_string(b, A,
                   std::to_string(id) + "," + name + "," + std::to_string(id + 100));
        set_string(b, E, name);
        set_string(b, D, "0,0");
        // The position is stored next to the object's own, since a drag moves the button away and
        // has to find its home again.
        set_value(b, D, x);
        set_value(b, R, x);
        set_value(b, E, y);
        set_value(b, S, y);
        set_value(b, G, column);
        set_value(b, H, row);
        return b;
    }
    // Ten hotbar slots, a button and a thumbnail each.
    void make_hotbar()
    {
        // Button and thumbnail of a slot share its number, which is how the events and the checks
        // below match them up. They start off the screen, away from any click a test makes.
        for (int s = 0; s < 10; s++) {
            slots[s] = frame.add_object(create_editorhotbarbutton_351(-100, -100), 2);
            thumbs[s] = frame.add_object(create_editorthumbnailhotbar_353(-100, -100), 2);
            set_value(slots[s], B, s);
            set_value(thumbs[s], B, s);
            set_value(slots[s], D, -1.0);
            set_value(slots[s], E, -1.0);
        }
    }
    // The slots' names in order with a bar between them: "wall" in slot 0 and nine empty slots
    // read as "wall|||||||||". It needs make_hotbar() to have run.
    std::string hotbar()
    {
        std::string out;
        for (FrameObject *s : slots)
            out += (out.empty() ? "" : "|") + string(s, A);
        return out;
    }
    void open_list()
    {
        // Tab also closes an open list, so this helper may only be called while another menu is
        // current.
        press_key(TAB);
        ASSERT_EQ(menu(), "currobjlist");
        // Until the menu has slid in.
        ticks(30);
    }
    // The pointer moves there (a warp onto where it already is tells the
    // game nothing).
    void point(int x, int y)
    {
        // The detour of 7 and 5 pixels makes the second warp a real movement, even when the
        // pointer already stands on the target.
        ASSERT_TRUE(warp(x + 7, y + 5));
        tick();
        ASSERT_TRUE(warp(x, y));
    }
    void click_on(FrameObject *b, int button = 1)
    {
        point(frame_x(b), frame_y(b));
        // The hover has to be worked out before the press, because a click acts on the entry found
        // under the pointer by then.
        ticks(2);
        click(button);
    }
    // What the scripts' pick answers: the name, then 7 and 8.
    static void answer_pick(const char *name)
    {
        // The function's name comes first and its results follow in order. It has to be called
        // before the click, since the event reads the results as soon as it calls the script.
        LuaObject::push_str("editor_pickobj");
        LuaObject::push_str(name);
        LuaObject::push_int(7);
        LuaObject::push_int(8);
        LuaObject::call_func("script_set_result");
    }
    // Null until make_hotbar() fills both arrays.
    FrameObject *slots[10] = {};
    FrameObject *thumbs[10] = {};
};

// ---- the list opens, closes and tracks ----------------------------------------

TEST_F(Palette, TabOpensTheListWithoutClosingItAndALaterTabClosesIt)
{
    // Column 2 and row 3 of the grid, used for the selector's position further down.
    set_value(ed3(), U, 2.0);
    set_value(ed3(), V, 3.0);
    // The key stays down over the tick, so that the press which opens the list could also be taken
    // for the one that closes it.
    push_key(TAB, true);
    tick();
    EXPECT_EQ(menu(), "currobjlist") << "the same press keeps it open";
    EXPECT_EQ(calls_of({"submenu", "closemenu"}), "submenu(currobjlist)");
    EXPECT_LT(value(data(TYPE_DATAEDITOR2_241), Y), -500.0) << "slides in from the left";
    EXPECT_FALSE(data(TYPE_EDITORTILEPLACER_195)->flags & VISIBLE);
    push_key(TAB, false);
    // At rest the selector stands on its cell.
    set_value(data(TYPE_DATAEDITOR2_241), Y, 0.0);
    set_value(data(TYPE_DATAEDITOR2_241), Z, 0.0);
    tick();
    FrameObject *sel = data(TYPE_EDITORCURROBJLISTSELECTOR_347);
    // 72 + 54 = 126 across and 108 + 120 = 228 down.
    EXPECT_EQ(frame_x(sel), 36 * 2 + 54);
    EXPECT_EQ(frame_y(sel), 36 * 3 + 120);
    ticks(6);
    ScriptFixture::reset();
    press_key(TAB);
    EXPECT_EQ(menu(), "editor");
    EXPECT_EQ(calls_of({"submenu", "closemenu"}), "closemenu()");
}

// The grid has columns 0 to 14 and rows 0 to 9. A step right from column 14 lands on 0 and a step
// up from row 0 lands on 9, while the other coordinate stays. The last row of the table is a plain
// step inside the grid.
TEST_F(Palette, TheGridCursorWrapsAtTheEdges)
{
    open_list();
    const struct {
        double u, v, o, p, u2, v2;
    } rows[] = {{14, 4, 1, 0, 0, 4},
                {0, 4, -1, 0, 14, 4},
                {3, 9, 0, 1, 3, 0},
                {3, 0, 0, -1, 3, 9},
                {7, 5, 1, 0, 8, 5}};
    for (const auto &r : rows) {
        SCOPED_TRACE(std::to_string(r.u) + "," + std::to_string(r.v));
        set_value(ed3(), U, r.u);
        set_value(ed3(), V, r.v);
        // Both stages start from 0, because the 1 left by the row before would hold back this
        // row's step.
        set_value(ed4(), N, 0.0);
        set_value(ed4(), P, 0.0);
        set_value(data(TYPE_DATACONTROLSEDITOR2_344), O, r.o);
        set_value(data(TYPE_DATACONTROLSEDITOR2_344), P, r.p);
        // All four direction events run for every row, so a row also shows that the events of the
        // other directions leave the cursor alone.
        for (auto ev : {&Frames::event_func_2026, &Frames::event_func_2027,
                        &Frames::event_func_2028, &Frames::event_func_2029})
            (frame.*ev)();
        EXPECT_EQ(value(ed3(), U), r.u2);
        EXPECT_EQ(value(ed3(), V), r.v2);
        EXPECT_EQ(value(data(TYPE_DATACONTROLSEDITOR_343), C), 1.0);
        EXPECT_EQ(value(ed4(), r.o != 0 ? N : P), 1.0) << "the stage holds the next step";
    }
}

// ---- pick and remove -------------------------------------------------------------

TEST_F(Palette, AClickPicksTheObjectIntoTheHotbarAndClosesTheList)
{
    make_hotbar();
    FrameObject *wall = entry("wall", 5, 0, 0);
    entry("rock", 6, 1, 0);
    set_value(data(TYPE_DATAEDITOR2_241), N, 4.0); // the select tool
    open_list();
    ScriptFixture::reset();
    // Without an answer the scripts' pick would return nothing for the brush. The 7 and 8 that
    // come with the name are found again in it below.
    answer_pick("wall");
    click_on(wall);
    EXPECT_EQ(calls_of({"editor_pickobj", "closemenu"}),
              "editor_pickobj(5,wall);closemenu()");
    EXPECT_EQ(string(brush(), A), "wall");
    EXPECT_EQ(value(brush(), F), 7.0);
    EXPECT_EQ(value(brush(), G), 8.0);
    EXPECT_EQ(menu(), "editor");
    EXPECT_EQ(value(data(TYPE_DATAEDITOR2_241), N), 0.0) << "back to the normal tool";
    EXPECT_EQ(hotbar(), "wall|||||||||");
    EXPECT_EQ(value(ed4(), A), 0.0) << "its slot is selected";
}

// One entry serves all rows, because the removing script is only recorded and does not destroy the
// button. Holding Ctrl and Shift together must still remove once and play one burn sound, and
// without either key the right button opens the object's settings and keeps it in hand.
TEST_F(Palette, CtrlOrShiftRightClickRemovesOnceAndPlainRightClickOpensSettings)
{
    // Removed, then the list shown again on the next tick.
    const char *REMOVED =
        "editor_currobjlist_remove(106,rock);changemenu(currobjlist_update);"
        "changemenu(currobjlist)";
    const struct {
        std::vector<int> keys;
        const char *calls;
        int burns;
    } rows[] = {
        {{SDLK_LCTRL}, REMOVED, 1},
        {{SDLK_LSHIFT}, REMOVED, 1},
        {{SDLK_LCTRL, SDLK_LSHIFT}, REMOVED, 1},
        {{}, "submenu(objectedit,rock)", 0},
    };
    FrameObject *rock = entry("rock", 6, 2, 1);
    for (const auto &r : rows) {
        SCOPED_TRACE(r.calls);
        set_string(brush(), A, "rock");
        // open_list() presses Tab, which would close a list that is still open.
        if (menu() != "currobjlist")
            open_list();
        ticks(6);
        ScriptFixture::reset();
        heard_sounds().reset();
        // The answer names the removed object. It is the same name the brush holds, which is why
        // the brush is emptied in the removing rows.
        LuaObject::push_str("editor_currobjlist_remove");
        LuaObject::push_str("rock");
        LuaObject::call_func("script_set_result");
        for (int k : r.keys)
            push_key(k, true);
        click_on(rock, 3);
        for (int k : r.keys)
            push_key(k, false);
        // The removal hides the list for one tick; the last changemenu of the expected calls only
        // comes now.
        tick();
        EXPECT_EQ(calls_of({"editor_currobjlist_remove", "changemenu", "submenu"}),
                  r.calls);
        EXPECT_EQ(
            (heard_sounds().plays("burn1_short") + heard_sounds().plays("burn2_short") +
             heard_sounds().plays("burn3_short") + heard_sounds().plays("burn4_short") +
             heard_sounds().plays("burn5_short") + heard_sounds().plays("burn6_short")),
            r.burns);
        EXPECT_EQ(string(brush(), A), r.burns ? "" : "rock")
            << "the current object goes with its entry";
        // Leaves the list by hand, so that the next row opens it afresh whatever the click did.
        set_string(ed(), C, "editor");
        ticks(2);
    }
}

// ---- the drag ----------------------------------------------------------------------

TEST_F(Palette, CtrlDragSwapsTwoButtonsAndTellsTheScriptsBoth)
{
    // The buttons stand on cells 0 and 3 of the first row, three cells or 108 pixels apart.
    FrameObject *a = entry("wall", 1, 0, 0), *b = entry("rock", 2, 3, 0);
    open_list();
    ScriptFixture::reset();
    const int mx = frame_x(marker()), my = frame_y(marker());
    point(mx, my);
    ticks(2);
    // Ctrl goes down before the button: a plain left press on an entry would pick it instead of
    // dragging it.
    push_key(SDLK_LCTRL, true);
    push_button(1, true);
    ticks(3);
    ASSERT_EQ(value(ed3(), A), handle(a)) << "the drag started";
    // Over three cells to the one b stands on.
    for (int c = 1; c <= 3; c++) {
        ASSERT_TRUE(warp(mx + 36 * c, my));
        ticks(3);
    }
    // The partner is shown in the cell the drag started from, so the player sees the swap before
    // letting go. Nothing is told to the scripts until the release.
    EXPECT_EQ(value(ed3(), B), handle(b)) << "b previews in the start cell";
    EXPECT_EQ(frame_x(b), mx);
    EXPECT_EQ(val(b, M), 1.0) << "locked while the drag lasts";
    // Beyond the grid the target is its last cell; b goes back home.
    ASSERT_TRUE(warp(mx + 36 * 20, 470));
    // 720 pixels to the right would be column 20. The target is held at column 14 and row 9, where
    // no entry stands, so the swap partner is dropped.
    ticks(3);
    FrameObject *cur = data(TYPE_EDITOROBJECTCURSOR_324);
    EXPECT_EQ(val(cur, D), 14.0);
    EXPECT_EQ(val(cur, E), 9.0);
    EXPECT_EQ(frame_x(b), mx + 108) << "home again";
    EXPECT_EQ(value(ed3(), B), 0.0);
    // Back over b's home, to show that a partner given up once can be taken again.
    ASSERT_TRUE(warp(mx + 108, my));
    ticks(3);
    EXPECT_EQ(value(ed3(), B), handle(b));
    ticks(10);
    push_button(1, false);
    push_key(SDLK_LCTRL, false);
    ticks(3);
    // One call for each of the two buttons, with the new cell at the end: the dragged wall goes to
    // 3,0 and rock takes its start cell 0,0.
    EXPECT_EQ(
        calls_of({"changeobjectgridpos_tempid"}),
        "changeobjectgridpos_tempid(1,wall,3,0);changeobjectgridpos_tempid(2,rock,0,0)");
    EXPECT_EQ(val(a, G), 3.0);
    EXPECT_EQ(val(b, G), 0.0);
    // The stored home moves along with the swap; with the old one a later drag would send the
    // button back to its former cell.
    EXPECT_EQ(val(a, D), mx + 108.0);
    EXPECT_EQ(value(ed3(), A), 0.0);
    EXPECT_EQ(val(a, M) + val(b, M), 0.0) << "unlocked";
    EXPECT_EQ(value(ed3(), P), 1.0) << "unsaved";
}

// The holder remembers the dragged button by its handle, so after the button is destroyed the
// handle leads to nothing. The release must then clear both handles, leave the other entry
// unlocked and tell the scripts of no move.
TEST_F(Palette, ADragWhoseButtonWasDestroyedEndsCleanly)
{
    FrameObject *a = entry("wall", 1, 0, 0);
    FrameObject *b = entry("rock", 2, 3, 0);
    open_list();
    point(frame_x(a), frame_y(a));
    ticks(2);
    // The entry under the pointer is known before the press, and the drag starts from it.
    EXPECT_EQ(value(ed3(), W), handle(a));
    push_key(SDLK_LCTRL, true);
    push_button(1, true);
    ticks(3);
    ASSERT_EQ(value(ed3(), A), handle(a));
    a->destroy();
    ticks(2);
    // Placed after the ticks that follow the destruction, so the empty list of calls below covers
    // the release.
    ScriptFixture::reset();
    push_button(1, false);
    push_key(SDLK_LCTRL, false);
    ticks(3);
    EXPECT_EQ(value(ed3(), A), 0.0);
    EXPECT_EQ(value(ed3(), B), 0.0);
    EXPECT_EQ(val(b, M), 0.0);
    EXPECT_EQ(calls_of({"changeobjectgridpos_tempid"}), "");
}

// ---- the hotbar ---------------------------------------------------------------------

TEST_F(Palette, TheQueueStepsOverFixedSlotsLikeARecentlyUsedList)
{
    make_hotbar();
    // Puts a name into the brush and runs the two loops in the order a pick needs: first the slots
    // are shifted, then the slot that holds the name is selected.
    auto put = [&](const char *name) {
        set_string(brush(), A, name);
        frame.start_loop(LOOP_HOTBAR_UPDATESLOT, 1);
        frame.start_loop(LOOP_HOTBAR_PICKSELECTED, 1);
    };
    // a, b (fixed), c, empty, then w.
    set_string(slots[0], A, "a");
    set_string(slots[1], A, "b");
    set_value(slots[1], C, 1.0);
    set_string(slots[2], A, "c");
    put("w");
    // w takes slot 0, a steps over the fixed b into slot 2, and c moves on into the empty slot 3.
    // The shift ends there, so the slots behind it are not touched.
    EXPECT_EQ(hotbar(), "w|b|a|c||||||");
    EXPECT_EQ(value(ed4(), A), 0.0);
    EXPECT_TRUE(thumbs[2]->flags & VISIBLE);
    EXPECT_EQ(string(thumbs[2], A), "a");

    // Already there: nothing moves, no thumbnail call, its slot selected.
    set_string(slots[6], A, "z");
    ScriptFixture::reset();
    put("z");
    EXPECT_EQ(hotbar(), "w|b|a|c|||z|||");
    EXPECT_EQ(calls_of({"hotbar_updatethumbnail"}), "");
    EXPECT_EQ(value(ed4(), A), 6.0);

    // Ten full free slots: the last falls out, every slot is redrawn.
    set_value(slots[1], C, 0.0);
    for (int s = 0; s < 10; s++)
        set_string(slots[s], A, "o" + std::to_string(s));
    ScriptFixture::reset();
    put("new");
    // Every name moves one slot on and o9, the last one, is lost.
    EXPECT_EQ(hotbar(), "new|o0|o1|o2|o3|o4|o5|o6|o7|o8");
    const std::string record = ScriptFixture::record();
    int calls = 0;
    // Counts the calls by searching on from one character past each find.
    for (size_t at = record.find("hotbar_updatethumbnail("); at != std::string::npos;
         at = record.find("hotbar_updatethumbnail(", at + 1))
        calls++;
    EXPECT_EQ(calls, 10);

    // Slots 0 and 1 fixed: the pick lands in 2.
    set_value(slots[0], C, 1.0);
    set_value(slots[1], C, 1.0);
    put("p");
    // The first free slot is 2. The names behind it move on by one and o8 falls out, while the two
    // fixed slots keep theirs.
    EXPECT_EQ(hotbar(), "new|o0|p|o1|o2|o3|o4|o5|o6|o7");
    EXPECT_EQ(value(ed4(), A), 2.0);
}

TEST_F(Palette, ALevelSaveStoresTheHotbarAndALoadBringsItBack)
{
    make_hotbar();
    set_string(slots[3], A, "wall");
    // A fraction, to show that the stored position is cut and not rounded: 2.9 is written as 2.
    set_value(slots[3], D, 2.9);
    set_value(slots[3], E, -1.0);
    set_value(slots[3], C, 1.0);
    set_string(slots[5], A, "bad\nline");
    INI *ini = last<INI>(&frame, TYPE_INILEVELS_159);
    // The load below only reads a hotbar from a level whose file carries this key.
    ini->set_value_int("hotbar", "saved", 1);
    frame.start_loop(LOOP_SAVEHOTBAR, 10);
    // Writes to a level file may still be pending, so they are forced out before the file is read
    // from the disk.
    INI::save_pending();
    INI check(0, 0, 0);
    check.load_string(read_whole_file(scripts.scratch.file("Data/Worlds/w/1level.ld")),
                      false);
    EXPECT_EQ(check.get_string("hotbar", "saved"), "1");
    EXPECT_EQ(check.get_string("hotbar", "3target"), "wall");
    EXPECT_EQ(check.get_string("hotbar", "3X"), "2");
    EXPECT_EQ(check.get_string("hotbar", "3Y"), "-1");
    EXPECT_EQ(check.get_string("hotbar", "3fixed"), "1");
    EXPECT_EQ(check.get_string("hotbar", "5target"), "") << "a line break is not stored";
    // Ten slots with four keys each, target, X, Y and fixed, and the one "saved" key: 10 * 4 + 1 =
    // 41. Empty slots are therefore written as well.
    EXPECT_EQ(check.get_item_count("hotbar"), 41);

    // Reopened: the next pass loads slot 3 and tells the scripts.
    for (FrameObject *s : slots) {
        // Name and fixed mark are cleared so that only the load can bring them back. The position
        // keeps its 2.9, and the 2 expected below shows that it too was read from the file.
        set_string(s, A, "");
        set_value(s, C, 0.0);
    }
    load();
    ScriptFixture::reset();
    tick();
    EXPECT_EQ(string(slots[3], A), "wall");
    EXPECT_EQ(value(slots[3], D), 2.0);
    EXPECT_EQ(value(slots[3], E), -1.0);
    EXPECT_EQ(value(slots[3], C), 1.0);
    EXPECT_EQ(string(thumbs[3], A), "wall");
    char expected[96];
    // The format Lua uses by default to turn a number into text, so the handle reads the same as
    // in the recorded call.
    std::snprintf(expected, sizeof expected, "hotbar_updatethumbnail(wall,%.14g,3)",
                  handle(thumbs[3]));
    EXPECT_NE(calls_of({"hotbar_updatethumbnail"}).find(expected), std::string::npos)
        << calls_of({"hotbar_updatethumbnail"});
    EXPECT_EQ(value(ed4(), H), 0.0) << "the request lasts one tick";
}

// Without a usable "saved" key the whole group is ignored and the slots keep their reset values,
// even though target and position are there. With saved=1 a position that is no number is read as
// 0 and the name is still taken.
TEST_F(Palette, DamagedHotbarKeysLoadNothingOrZeros)
{
    make_hotbar();
    const std::string big(4096, 'x');
    const struct {
        const char *name, *group;
        const char *target3;
        double x3;
    } rows[] = {
        {"no saved key", "[hotbar]\n3target=wall\n3X=4\n", "", -1.0},
        {"saved=yes", "[hotbar]\nsaved=yes\n3target=wall\n3X=4\n", "", -1.0},
        {"3X=abc", "[hotbar]\nsaved=1\n3target=wall\n3X=abc\n", "wall", 0.0},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        for (FrameObject *s : slots) {
            set_string(s, A, "");
            // Reset to -1, so that a position left alone can be told from one that was read as 0.
            set_value(s, D, -1.0);
        }
        write_level("1level", std::string("[general]\nname=Fixture\n") + r.group);
        load();
        tick();
        EXPECT_EQ(string(slots[3], A), r.target3);
        EXPECT_EQ(value(slots[3], D), r.x3);
        EXPECT_EQ(string(ed(), D), "1level") << "the level itself is still open";
    }
    // A name of 4096 characters must arrive in full, and the slot after it must still be read.
    write_level("1level", "[general]\nname=Fixture\n[hotbar]\nsaved=1\n3target=" + big +
                              "\n4target=rock\n");
    load();
    tick();
    EXPECT_EQ(string(slots[4], A), "rock") << "a long neighbour loses nothing";
    EXPECT_EQ(string(slots[3], A).size(), big.size());
}

// ---- copy, cut, empty -----------------------------------------------------------------

TEST_F(Palette, RightClickCopiesMiddleClickCutsCtrlMiddleEmptiesTheCell)
{
    make_hotbar();
    // The scripts' copy names the object after the one under the cursor.
    scripts.run(R"(
copy_record = copy_record or copytile
function copytile(p, h)
    copy_record(p, h)
    kesh.newObject(p).strings[1] = 'copied'
end
)");
    point_at(2, 2);
    ticks(3);
    // The object the canvas cursor found on the cell; its handle is expected as the second
    // argument of the copy.
    FrameObject *obj = referred(value(cursor(), F));
    ASSERT_NE(obj, nullptr) << "the fixture's tile stands there";
    ScriptFixture::reset();
    heard_sounds().reset();
    push_button(3, true);
    tick();
    push_button(3, false);
    ticks(2);
    char expected[96];
    // The brush is the target of the copy and the object under the cursor its source.
    std::snprintf(expected, sizeof expected, "copytile(%.14g,%.14g)", handle(brush()),
                  handle(obj));
    EXPECT_EQ(calls_of({"copytile", "removetile"}), expected);
    EXPECT_EQ(string(brush(), A), "copied");
    EXPECT_EQ(hotbar(), "copied|||||||||");
    EXPECT_NE(variant_played(heard_sounds(), "editor_chk", 5), 0);

    // The middle button cuts: copied, into the hotbar, removed.
    ticks(12);
    // Emptied, so that the name found in slot 0 afterwards was put there by the cut.
    set_string(slots[0], A, "");
    ScriptFixture::reset();
    push_button(2, true);
    tick();
    push_button(2, false);
    ticks(2);
    EXPECT_NE(calls_of({"removetile"}).find(",2,2)"), std::string::npos)
        << ScriptFixture::record();
    EXPECT_EQ(hotbar().substr(0, 6), "copied");
    // The cut opens an undo entry; the first tick without the place button
    // held closes it.
    const std::string cut_calls = calls_of({"removetile", "updateundo_editor"});
    EXPECT_NE(cut_calls.find("removetile"), std::string::npos);
    // The search starts at the removal, so an undo call from before it would not satisfy the
    // check.
    EXPECT_NE(cut_calls.find("updateundo_editor", cut_calls.find("removetile")),
              std::string::npos)
        << cut_calls;
    EXPECT_EQ(value(data(TYPE_DATAEDITOR3_323), S), 0.0);
    EXPECT_NE(variant_played(heard_sounds(), "editor_chuk", 5), 0);

    // Ctrl and the middle button: every layer of the cell, then the layer back.
    ticks(12);
    // A known layer to come back to, since emptying the cell works through the layers one after
    // another.
    set_value(ed(), I, 1.0);
    ScriptFixture::reset();
    push_key(SDLK_LCTRL, true);
    ticks(2);
    // Another cell than before, because the cut has already removed the tile from the first one.
    point_at(3, 3);
    ticks(2);
    push_button(2, true);
    tick();
    push_button(2, false);
    push_key(SDLK_LCTRL, false);
    ticks(2);
    TileMap *map = last<TileMap>(&frame, TYPE_TILEMAP_0);
    EXPECT_EQ(map->get_tile(1, 3, 3), -1) << "the layer 1 tile is gone";
    EXPECT_EQ(value(ed(), I), 1.0) << "the current layer is back";
    EXPECT_EQ(frame.fast_loops[LOOP_EMPTYTILE].index, 5)
        << "five passes for three layers";
    EXPECT_EQ(calls_of({"copytile"}), "") << "emptying copies nothing";
}

// The setting goes from 0 to 2 and then back to 1, so both states are stored as a number other
// than 0. With the default of 0 used here, a key that was not written would fail the check.
TEST_F(Palette, PairsToggledTwiceStoreTwoThenOne)
{
    INI *settings = last<INI>(&frame, TYPE_INISETTINGS_122);
    set_value(data(TYPE_DATAEDITOR2_241), M, 0.0);
    frame.start_loop(LOOP_CHANGEDOPAIRS, 1);
    EXPECT_EQ(settings->get_value_int("editor", "dopairs", 0), 2);
    frame.start_loop(LOOP_CHANGEDOPAIRS, 1);
    EXPECT_EQ(settings->get_value_int("editor", "dopairs", 0), 1);
    EXPECT_EQ(calls_of({"changemenu"}),
              "changemenu(currobjlist_update);changemenu(currobjlist_update)");
}

// ---- the full list ------------------------------------------------------------------

class FullList : public Palette
{
protected:
    // The full list open on page 3 with its buttons at rest, the lock run
    // out.
    void open_full_list()
    {
        // The page is set before the menu, because it is passed back to the scripts when the page
        // is shown again.
        set_value(ed3(), D, 3.0);
        set_string(ed(), C, "objlist");
        ticks(8);
        ScriptFixture::reset();
    }
    void answer_add(const char *current, const char *added)
    {
        // Three results for the add: the first is not used, the second becomes the current object
        // and the third is kept in another holder. Different texts show which result went where.
        LuaObject::push_str("editor_currobjlist_add");
        LuaObject::push_str("ignored");
        LuaObject::push_str(current);
        LuaObject::push_str(added);
        LuaObject::call_func("script_set_result");
    }
    static int adds_played(const RecordedSounds &heard)
    {
        // A random one of ten variants is played, so only the sum over all of them can be checked.
        int n = 0;
        for (int v = 1; v <= 10; v++)
            n += heard.plays("editor_add_short" + std::to_string(v));
        return n;
    }
    static std::vector<std::string> add_sounds()
    {
        std::vector<std::string> names;
        for (int v = 1; v <= 10; v++)
            names.push_back("editor_add_short" + std::to_string(v));
        return names;
    }
};

// A plain click does three things in one tick: it adds the object, makes the scripts' answer the
// current one, and closes the full list. The current list follows on the next tick.
TEST_F(FullList, APlainClickAddsPicksAndGoesBackToTheCurrentList)
{
    FrameObject *rock = entry("rock", 6, 2, 1);
    set_string(brush(), A, "wall");
    open_full_list();
    EXPECT_FALSE(shown(cursor())) << "the canvas cursor is hidden under the list";
    answer_add("rock_current", "rock_added");
    RecordedSounds heard(add_sounds());
    // Over no button, over a hidden one, then over the shown one.
    point(frame_x(rock) + 300, frame_y(rock) + 200);
    ticks(2);
    EXPECT_EQ(value(data(TYPE_DATAEDITOR2_241), A), 0.0);
    rock->set_visible(false);
    point(frame_x(rock), frame_y(rock));
    ticks(2);
    EXPECT_EQ(value(data(TYPE_DATAEDITOR2_241), A), 0.0) << "a hidden button";
    // The pointer has not moved since the button was hidden, so showing it again must be enough
    // for the hover to be found.
    rock->set_visible(true);
    ticks(2);
    EXPECT_EQ(value(data(TYPE_DATAEDITOR2_241), A), 1.0) << "the pointer rests on a button";
    // One tick with the button down, so the checks below read the state right after the press,
    // before the lock counts down.
    push_button(1, true);
    tick();
    push_button(1, false);
    EXPECT_EQ(calls_of({"editor_currobjlist_add", "closemenu", "changemenu"}),
              "editor_currobjlist_add(6,rock,106);closemenu();changemenu(currobjlist_update)");
    EXPECT_EQ(string(brush(), A), "rock_current");
    EXPECT_EQ(string(ed4(), C), "rock_added");
    EXPECT_EQ(value(ed3(), P), 1.0) << "unsaved";
    EXPECT_EQ(value(ed(), H), 5.0);
    EXPECT_EQ(value(data(TYPE_DATAEDITOR2_241), B), 10.0);
    EXPECT_LT(value(data(TYPE_DATAEDITOR2_241), Y), -500.0) << "the list slides in again";
    // Only the start of the call is looked for, since what follows the name does not matter here.
    EXPECT_NE(calls_of({"updatecursorthumbnail"}).find("(rock_current,"), std::string::npos)
        << "the preview shows the new object";
    EXPECT_EQ(adds_played(heard), 1);
    tick();
    EXPECT_EQ(menu(), "currobjlist") << "the current list is shown again";
    ticks(8);
    EXPECT_EQ(calls_of({"editor_currobjlist_add"}), "editor_currobjlist_add(6,rock,106)")
        << "one press adds once";
    EXPECT_EQ(adds_played(heard), 1);
}

// With Ctrl held the object is added to the current list, but the brush keeps "wall" and the page
// opens again. The 3 in the last call is the page open_full_list() chose.
TEST_F(FullList, ACtrlClickAddsAndStaysOnThePage)
{
    FrameObject *rock = entry("rock", 6, 2, 1);
    set_string(brush(), A, "wall");
    open_full_list();
    answer_add("rock_current", "rock_added");
    RecordedSounds heard(add_sounds());
    point(frame_x(rock), frame_y(rock));
    ticks(2);
    push_key(SDLK_LCTRL, true);
    ticks(2);
    push_button(1, true);
    tick();
    push_button(1, false);
    tick();
    push_key(SDLK_LCTRL, false);
    tick();
    EXPECT_EQ(calls_of({"editor_currobjlist_add", "closemenu", "changemenu"}),
              "editor_currobjlist_add(6,rock,106);changemenu(objlist_update);"
              "changemenu(objlist,3)");
    EXPECT_EQ(menu(), "objlist");
    EXPECT_EQ(string(brush(), A), "wall") << "the current object stays";
    EXPECT_EQ(string(ed4(), C), "") << "the results are not read";
    EXPECT_EQ(value(ed3(), P), 1.0);
    EXPECT_EQ(adds_played(heard), 1);
}

TEST_F(FullList, TabClosesTheListOnceTheLockHasRunOut)
{
    open_full_list();
    // press_key() takes two ticks, so a lock of 3 outlasts the whole press and Tab has no effect.
    // Four more ticks let it run out.
    set_value(ed(), H, 3.0);
    press_key(TAB);
    EXPECT_EQ(menu(), "objlist");
    EXPECT_EQ(calls_of({"closemenu", "changemenu"}), "");
    ticks(4);
    // Pressed for a single tick, so the position can be checked while the list has only just been
    // moved out.
    push_key(TAB, true);
    tick();
    push_key(TAB, false);
    EXPECT_EQ(calls_of({"closemenu", "changemenu"}),
              "closemenu();changemenu(currobjlist_update)");
    EXPECT_LT(value(data(TYPE_DATAEDITOR2_241), Y), -500.0) << "out to the left";
}

// ---- clicks on the current list by button, keys and mode ---------------------------

TEST_F(Palette, EachClickOfTheCurrentListActsByItsModeAndKeys)
{
    const std::string REMOVED =
        "editor_currobjlist_remove(106,rock);changemenu(currobjlist_update);"
        "changemenu(currobjlist)";
    const std::string PICKED = "editor_pickobj(6,rock);closemenu()";
    // The modes are 0 for picking, 1 for removing and 2 for editing. The right button with Shift
    // removes even in the pick mode, and the left button with Ctrl does none of the three, as it
    // belongs to the drag. While a name is wanted, the answer is handed over instead of going into
    // the brush, which keeps "wall". Removing some other object leaves the held one alone.
    const struct {
        const char *what;
        double mode, placing;
        std::vector<int> keys;
        int button;
        const char *held;
        std::string calls;
        int burns;
        const char *held_after, *handed;
    } rows[] = {
        {"left, pick mode", 0, 0, {}, 1, "wall", PICKED, 0, "picked", ""},
        {"left, remove mode, the held object", 1, 0, {}, 1, "rock", REMOVED, 1, "", ""},
        {"left, remove mode, another object", 1, 0, {}, 1, "wall", REMOVED, 1, "wall", ""},
        {"Ctrl left, pick mode", 0, 0, {SDLK_LCTRL}, 1, "wall", "", 0, "wall", ""},
        {"Ctrl left, remove mode", 1, 0, {SDLK_LCTRL}, 1, "rock", "", 0, "rock", ""},
        {"left, edit mode", 2, 0, {}, 1, "wall", "submenu(objectedit,rock)", 0, "wall", ""},
        {"Ctrl left, edit mode", 2, 0, {SDLK_LCTRL}, 1, "wall", "", 0, "wall", ""},
        {"left, the name wanted", 0, 3, {}, 1, "wall", PICKED, 0, "wall", "picked"},
        {"Shift right, another object", 0, 0, {SDLK_LSHIFT}, 3, "wall", REMOVED, 1, "wall",
         ""},
    };
    FrameObject *rock = entry("rock", 6, 2, 1);
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        // A row may end in the list or in the settings menu. Starting from the canvas makes the
        // Tab of open_list() open the list and not close it.
        set_string(ed(), C, "editor");
        set_string(ed(), F, "");
        // A pick locks the menus for 10 ticks.
        ticks(12);
        open_list();
        set_string(brush(), A, r.held);
        set_value(ed3(), C, r.mode);
        set_value(ed(), B, r.placing);
        ScriptFixture::reset();
        heard_sounds().reset();
        // Both answers are prepared for every row; a row uses only the one its click asks for.
        answer_pick("picked");
        LuaObject::push_str("editor_currobjlist_remove");
        LuaObject::push_str("rock");
        LuaObject::call_func("script_set_result");
        for (int k : r.keys)
            push_key(k, true);
        click_on(rock, r.button);
        for (int k : r.keys)
            push_key(k, false);
        tick();
        // The wish for a name must not leak into the next row.
        set_value(ed(), B, 0.0);
        EXPECT_EQ(calls_of({"editor_pickobj", "editor_currobjlist_remove", "changemenu",
                            "submenu", "closemenu"}),
                  r.calls);
        int burns = 0;
        for (int v = 1; v <= 6; v++)
            burns += heard_sounds().plays("burn" + std::to_string(v) + "_short");
        EXPECT_EQ(burns, r.burns);
        EXPECT_EQ(string(brush(), A), r.held_after);
        EXPECT_EQ(string(ed(), F), r.handed);
        if (r.burns > 0) {
            EXPECT_EQ(value(ed3(), C), 0.0) << "a removal goes back to the pick mode";
            EXPECT_EQ(string(data(TYPE_DATAVARS_55), A), "rock");
        }
        // True when the expected calls begin with the settings menu. The edited entry is then
        // remembered by its handle.
        if (r.calls.rfind("submenu(objectedit", 0) == 0) {
            EXPECT_EQ(value(ed4(), Z), handle(rock));
            EXPECT_EQ(value(ed3(), N), 1.0);
        }
    }
}

// The remove mode must not outlive the list, or the first click after opening it again would
// remove an object. The buttons are told as well: position 1 is the one with the empty name, ahead
// of "remove" and "editobject".
TEST_F(Palette, LeavingTheListInTheRemoveModeGoesBackToPicking)
{
    open_list();
    set_value(ed3(), C, 1.0);
    ticks(6);
    ScriptFixture::reset();
    press_key(TAB);
    EXPECT_EQ(menu(), "editor");
    EXPECT_EQ(value(ed3(), C), 0.0);
    EXPECT_NE(calls_of({"makeselection"}).find("makeselection({,remove,editobject},1)"),
              std::string::npos)
        << calls_of({"makeselection"});
}

// With the pad there is no pointer, so the entry is found from the cell of the grid cursor. Both
// bindings act on the entry hovered in this way, and the remove button must not pick it as well.
TEST_F(Palette, ThePadPicksAndRemovesTheEntryUnderTheGridCursor)
{
    AttachedPad attached;
    VirtualPad &pad = attached.pad;
    ArrayObject *bindings = open_pad(pad);
    ASSERT_NE(bindings, nullptr);
    // The list's select and remove bindings: the game's shoulder buttons.
    const int SELECT = SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
              REMOVE = SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
    bindings->set_string("b6", 3, 1, 0);
    bindings->set_string("b7", 3, 9, 0);
    make_hotbar();
    FrameObject *wall = entry("wall", 5, 0, 0);
    FrameObject *rock = entry("rock", 6, 2, 1);
    // Down for one tick, then two ticks after the release, so that a button held on does not count
    // as a second press.
    auto press = [&](int button) {
        pad.button(button, true);
        tick();
        pad.button(button, false);
        ticks(2);
    };
    // Marks the grid cursor as the one in use before moving it; with the pointer in charge the
    // cell would not decide the hover. Two ticks let the entry be found.
    auto cursor_on = [&](int column, int row) {
        set_value(data(TYPE_DATACONTROLSEDITOR_343), C, 1.0);
        set_value(ed3(), U, column);
        set_value(ed3(), V, row);
        ticks(2);
    };
    open_list();
    cursor_on(2, 1);
    ASSERT_EQ(value(ed3(), W), handle(rock)) << "the grid cursor hovers the entry";
    set_string(brush(), A, "rock");
    ScriptFixture::reset();
    LuaObject::push_str("editor_currobjlist_remove");
    LuaObject::push_str("rock");
    LuaObject::call_func("script_set_result");
    press(REMOVE);
    EXPECT_EQ(calls_of({"editor_currobjlist_remove", "editor_pickobj"}),
              "editor_currobjlist_remove(106,rock)");
    int burns = 0;
    for (int v = 1; v <= 6; v++)
        burns += heard_sounds().plays("burn" + std::to_string(v) + "_short");
    EXPECT_EQ(burns, 1);
    EXPECT_EQ(string(brush(), A), "");

    // Time for any lock to run out. The list is opened again only if the removal has left it
    // closed.
    ticks(6);
    if (menu() != "currobjlist")
        open_list();
    cursor_on(0, 0);
    ASSERT_EQ(value(ed3(), W), handle(wall));
    ScriptFixture::reset();
    answer_pick("wall");
    press(SELECT);
    EXPECT_EQ(calls_of({"editor_pickobj", "closemenu"}), "editor_pickobj(5,wall);closemenu()");
    EXPECT_EQ(string(brush(), A), "wall");
    EXPECT_EQ(hotbar().substr(0, 4), "wall");
}

// ---- the current list's own commands ------------------------------------------------

TEST_F(Palette, F4AsksForNamesToAddUnlessAnObjectIsDragged)
{
    open_list();
    ticks(6);
    FrameObject *preview = data(TYPE_EDITORPREVIEWICON_325);
    ASSERT_NE(preview, nullptr);
    set_value(ed(), D, 0.0);
    // An object dragged on the canvas holds the key.
    set_value(ed(), N, 1234.0);
    press_key(SDLK_F4);
    EXPECT_EQ(value(ed(), D), 0.0);
    set_value(ed(), N, 0.0);
    preview->set_visible(true);
    // A single tick instead of press_key()'s two, since the lock is checked at its full 5 before
    // it counts down.
    push_key(SDLK_F4, true);
    tick();
    push_key(SDLK_F4, false);
    EXPECT_EQ(value(ed(), D), 18.0) << "the names go to the automatic add";
    EXPECT_EQ(value(ed(), H), 5.0) << "locked";
    EXPECT_FALSE(shown(preview));
}

TEST_F(Palette, EscapeAndTheListButtonsLeaveTheListOrDropTheObject)
{
    // Apart, so each press meets its own button.
    FrameObject *nothing = frame.add_object(create_editoreditorbutton_206(760, 150), 2);
    FrameObject *back = frame.add_object(create_editoreditorbutton_206(760, 420), 2);
    // The bottom edge of one button lies above the top edge of the other, so a click cannot hit
    // both.
    ASSERT_LT(nothing->get_box_index(3), back->get_box_index(1));
    set_string(nothing, A, "nothing");
    set_string(brush(), A, "wall");
    set_value(brush(), F, 4.0);
    // Without its "editor_return" button Escape does nothing.
    set_string(back, A, "other");
    open_list();
    ticks(6);
    ScriptFixture::reset();
    press_key(SDLK_ESCAPE);
    EXPECT_EQ(menu(), "currobjlist");
    EXPECT_EQ(calls_of({"closemenu"}), "");
    // Only the button's name has changed since the press that did nothing, so it is this name that
    // Escape looks for.
    set_string(back, A, "editor_return");
    press_key(SDLK_ESCAPE);
    EXPECT_EQ(calls_of({"closemenu"}), "closemenu()");
    EXPECT_EQ(menu(), "editor");
    EXPECT_FALSE(shown(data(TYPE_EDITORCURROBJLISTSELECTOR_347)));
    EXPECT_EQ(string(brush(), A), "wall") << "going back keeps the object";

    // "nothing" empties the hand and closes the list.
    ticks(6);
    open_list();
    ticks(6);
    ScriptFixture::reset();
    click_on(nothing);
    EXPECT_EQ(calls_of({"closemenu"}), "closemenu()");
    EXPECT_EQ(string(brush(), A), "");
    // -1 marks a brush without an object, so emptying the name alone would not be enough.
    EXPECT_EQ(value(brush(), F), -1.0);
    EXPECT_NE(calls_of({"updatecursorthumbnail"}).find("updatecursorthumbnail(,"),
              std::string::npos)
        << "the preview is told";
}

// The brush, the layer and the placing state all start with values that differ from the expected
// ones, so each check shows a change made by the key.
TEST_F(Palette, QOnTheCanvasDropsTheHeldObject)
{
    set_string(brush(), A, "wall");
    set_value(brush(), F, 4.0);
    set_value(ed3(), J, 2.0);
    set_value(ed(), I, 0.0);
    set_value(ed(), B, 1.0);
    ticks(6);
    ScriptFixture::reset();
    heard_sounds().reset();
    // One tick only, so that the lock is still at 5 when it is read.
    push_key(SDLK_q, true);
    tick();
    push_key(SDLK_q, false);
    EXPECT_EQ(string(brush(), A), "");
    EXPECT_EQ(value(brush(), F), -1.0);
    EXPECT_EQ(value(ed(), I), 2.0) << "the layer the list keeps";
    EXPECT_EQ(value(ed(), B), 0.0);
    EXPECT_EQ(value(ed(), H), 5.0);
    EXPECT_NE(calls_of({"updatecursorthumbnail"}), "");
    EXPECT_GT(variant_played(heard_sounds(), "editor_chk", 5), 0) << "one of five";
}

// ---- upkeep of the sprite and icon menus and the paths ------------------------------

TEST_F(Palette, ThumbnailsSitOnTheirSpriteButtonsIconsShowAndPathsShowTheirGate)
{
    // The thumbnails first, so they start behind their buttons.
    FrameObject *gone = frame.add_object(create_editorspritebutton_215(500, 300), 2);
    // Four cases: two thumbnails with a button each, one that names no button and one whose button
    // is destroyed before the first tick. Only the first two may be moved.
    FrameObject *t1 = frame.add_object(create_editorthumbnailsprite_340(10, 10), 2);
    FrameObject *t2 = frame.add_object(create_editorthumbnailsprite_340(20, 10), 2);
    FrameObject *none = frame.add_object(create_editorthumbnailsprite_340(30, 10), 2);
    FrameObject *orphan = frame.add_object(create_editorthumbnailsprite_340(40, 10), 2);
    FrameObject *b1 = frame.add_object(create_editorspritebutton_215(300, 200), 2);
    FrameObject *b2 = frame.add_object(create_editorspritebutton_215(420, 260), 2);
    // Objects made later lie in front, so t1 starts behind its button. Without this the later
    // check on the depth would prove nothing.
    ASSERT_LT(t1->depth, b1->depth);
    set_value(t1, A, handle(b1));
    set_value(t2, A, handle(b2));
    set_value(orphan, A, handle(gone));
    gone->destroy();
    FrameObject *icon = frame.add_object(create_editorlevelnum_152(100, 100), 1);
    FrameObject *other = frame.add_object(create_editorlevelnum_152(140, 100), 1);
    // This flag marks an icon of the menu; its neighbour goes without it and has to stay hidden.
    set_flag(icon, 1, true);
    icon->set_visible(false);
    other->set_visible(false);
    FrameObject *gate = frame.add_object(create_path_213(200, 100), 1);
    FrameObject *plain = frame.add_object(create_path_213(240, 100), 1);
    set_value(gate, N, 3.0);
    set_value(plain, N, -1.0);
    // A direction of its own, which must survive because a gate kind of -1 turns nothing.
    plain->set_direction(5, false);

    // Another menu: the thumbnails and icons stay; the paths turn anyway.
    tick();
    EXPECT_EQ(frame_x(t1), 10);
    EXPECT_FALSE(shown(icon));
    EXPECT_EQ(gate->get_direction(), 3);
    EXPECT_EQ(plain->get_direction(), 5) << "no gate kind keeps the direction";

    set_string(ed(), C, "spriteselect");
    // Remembered before the tick, since a thumbnail that finds its button is also brought to the
    // front.
    const uint32_t orphan_depth = orphan->depth;
    tick();
    EXPECT_EQ(frame_x(t1), frame_x(b1));
    EXPECT_EQ(frame_y(t1), frame_y(b1));
    EXPECT_EQ(frame_x(t2), frame_x(b2));
    EXPECT_EQ(frame_y(t2), frame_y(b2));
    EXPECT_GT(t1->depth, b1->depth) << "in front of its button";
    EXPECT_EQ(frame_x(none), 30);
    EXPECT_EQ(frame_x(orphan), 40) << "its button is gone";
    EXPECT_EQ(orphan->depth, orphan_depth) << "nor brought to the front";
    // A button that moves takes its thumbnail along on the next tick.
    b1->set_global_position(330, 210);
    tick();
    EXPECT_EQ(frame_x(t1), 330);
    EXPECT_EQ(frame_y(t1), 210);

    set_string(ed(), C, "iconselect");
    tick();
    EXPECT_TRUE(shown(icon));
    EXPECT_FALSE(shown(other)) << "not an icon of the menu";
    // Hidden by hand once more, to show that the icon is shown again while the menu stays open and
    // not just when it opens.
    icon->set_visible(false);
    tick();
    EXPECT_TRUE(shown(icon)) << "every tick";

    // The direction follows the gate kind while the menu is open too, so a changed kind shows on
    // the next tick.
    set_value(gate, N, 1.0);
    tick();
    EXPECT_EQ(gate->get_direction(), 1);
}

} // namespace
