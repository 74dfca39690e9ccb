// The pause menu in the running game: Escape over a level opens it (not in
// the credits, not while the input cool-down runs, not while transition
// blobs move), a later Escape closes it, and its buttons, pressed with the
// confirm key, resume, restart, open the settings, report the level or
// leave it by its play context; the covered screen of a leave acts.
#include "game/gamemenus.h"

#include <algorithm>
#include <fstream>
#include <vector>

using namespace sheet;

namespace
{

class Pause : public GameMenus
{
protected:
    FrameObject *general = nullptr, *general2 = nullptr, *editor = nullptr, *backdrop = nullptr;

    void in_level()
    {
        start();
        general = data(TYPE_DATAGENERAL_1);
        general2 = data(TYPE_DATAGENERAL2_153);
        editor = data(TYPE_DATAEDITOR_194);
        backdrop = data(TYPE_PAUSEMENUBACKGROUND_125);
        set_value(general, C, 0.0);
        // Play, as the level's start leaves it.
        frame().group_play = 1;
        menu("ingame");
    }
    // Opens the menu with Escape and lets the cool-down run out.
    void open()
    {
        key(SDLK_ESCAPE);
        ASSERT_TRUE(called("submenu(pause)")) << calls();
        menu("pause");
        ticks(5);
        ScriptFixture::reset();
    }
    bool covered(double purpose)
    {
        return value(general, T) == purpose && value(general, S) == 1.0;
    }
};

TEST_F(Pause, EscapeOpensTheMenuOverALevelAndALaterEscapeClosesIt)
{
    in_level();
    button("return");
    key(SDLK_ESCAPE);
    EXPECT_TRUE(called("submenu(pause)")) << calls();
    EXPECT_TRUE(shown(backdrop));
    EXPECT_EQ(frame_x(backdrop), 0);
    EXPECT_EQ(frame_y(backdrop), 0);
    menu("pause");
    tick();
    EXPECT_EQ(value(general2, G), 1.0) << "paused while the menu is open";

    // The press that opened it is still cooling down: a second Escape two
    // ticks later closes nothing.
    ScriptFixture::reset();
    key(SDLK_ESCAPE);
    EXPECT_FALSE(called("closemenu")) << calls();
    ticks(3);
    key(SDLK_ESCAPE);
    EXPECT_TRUE(called("closemenu()")) << calls();
    EXPECT_FALSE(shown(backdrop));
    EXPECT_EQ(value(general2, G), 0.0);
    EXPECT_EQ(value(general, D), -1.0);
    EXPECT_FALSE(called("click_"));
}

TEST_F(Pause, TheMenuStaysShutInTheCreditsInACoolDownAndDuringATransition)
{
    in_level();
    set_value(general, C, 2.0);
    key(SDLK_ESCAPE);
    EXPECT_FALSE(called("submenu(pause)")) << "credits";

    set_value(general, C, 0.0);
    frame().add_object(create_transitionblob_89(0, 0), 2);
    key(SDLK_ESCAPE);
    EXPECT_FALSE(called("submenu(pause)")) << "blobs";
    each(&frame(), TYPE_TRANSITIONBLOB_89, [](FrameObject *o) { o->destroy(); });
    ticks(2);

    set_value(general, O, 30.0);
    key(SDLK_ESCAPE);
    EXPECT_FALSE(called("submenu(pause)")) << "cool-down";
    EXPECT_FALSE(shown(backdrop));

    // Without a "return" button (a submenu is open) Escape closes nothing.
    set_value(general, O, 0.0);
    open();
    key(SDLK_ESCAPE);
    EXPECT_FALSE(called("closemenu")) << calls();
}

TEST_F(Pause, ResumeAndSettingsAct)
{
    in_level();
    FrameObject *resume = button("resume");
    button("settings");
    open();
    press("settings");
    EXPECT_TRUE(called("submenu(settings)")) << calls();
    EXPECT_EQ(value(resume, N), 0.0);

    ticks(5);
    ScriptFixture::reset();
    press("resume");
    EXPECT_TRUE(called("closemenu()")) << calls();
    EXPECT_FALSE(shown(backdrop));
    EXPECT_EQ(value(general, D), -1.0);
    EXPECT_EQ(value(general2, G), 0.0);
    EXPECT_GT(value(resume, N), 0.0) << "the pressed button flashes";
}

// The tile placer's shown and stored cells as the pass leaves the menus'
// events, each tick: from the next tick on the editor's cursor takes the
// shown cell from the pointer.
struct PlacerCells {
    double b, c, d, e;
};
std::vector<PlacerCells> placer_cells;
void note_placer_cell(Frames *f, int event)
{
    if (event != 2664)
        return;
    FrameObject *tile = sheet::last(f, TYPE_EDITORTILEPLACER_195);
    placer_cells.push_back({value(tile, B), value(tile, C), value(tile, D), value(tile, E)});
}

TEST_F(Pause, ReturnLeavesByThePlayContext)
{
    const struct {
        double context;
        const char *call;
        double purpose;
    } rows[] = {{1, "closemenu()", 0}, {2, "closemenu()", 0}, {3, "dolog(end)", 61}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.context);
        TearDown();
        SetUp();
        in_level();
        button("return");
        FrameObject *tile = data(TYPE_EDITORTILEPLACER_195);
        set_value(editor, O, r.context);
        set_value(general, S, 0.0);
        set_value(general, T, 0.0);
        menu("ingame");
        open();
        set_value(tile, D, 7);
        set_value(tile, E, 9);
        placer_cells.clear();
        event_observer = note_placer_cell;
        press("return");
        event_observer = nullptr;
        EXPECT_TRUE(called(r.call)) << calls();
        EXPECT_EQ(value(general, T), r.purpose);
        if (r.context < 3) {
            // The editor reloads the level first, which resets the stored
            // cell; the placer then shows the stored cell.
            auto reloaded = std::find_if(placer_cells.begin(), placer_cells.end(),
                                         [](const PlacerCells &p) { return p.d != 7.0; });
            ASSERT_NE(reloaded, placer_cells.end());
            const PlacerCells &at_press = *reloaded;
            EXPECT_NE(at_press.b, 0.0) << "the cell before the return was 0, 0";
            EXPECT_EQ(at_press.b, at_press.d);
            EXPECT_EQ(at_press.c, at_press.e);
            EXPECT_TRUE(shown(tile));
        } else {
            EXPECT_TRUE(called("do_mod_hook(level_end)"));
            EXPECT_EQ(value(general, S), 1.0);
        }
    }
}

TEST_F(Pause, RestartAndReturnMainWaitForBlobsAndReturnMainReachesTheTitle)
{
    in_level();
    button("restart");
    button("returnmain");
    open();
    frame().add_object(create_transitionblob_89(0, 0), 2);
    press("restart");
    press("returnmain");
    EXPECT_FALSE(called("closemenu")) << calls();
    each(&frame(), TYPE_TRANSITIONBLOB_89, [](FrameObject *o) { o->destroy(); });
    ticks(6);

    set_string(general, B, "tuvo");
    set_value(editor, O, 3.0);
    press("returnmain");
    EXPECT_TRUE(called("dolog(end);closemenu()")) << calls();
    EXPECT_TRUE(called("resetleveltree()"));
    EXPECT_TRUE(covered(19));
    EXPECT_EQ(string(general, B), "");

    // The covered screen of that transition: the title comes back.
    frame().group_title = 1;
    set_value(general, R, 1.0);
    tick();
    EXPECT_EQ(frame().group_title, 0) << "a custom level's return";
    EXPECT_EQ(value(editor, O), 0.0);
    EXPECT_EQ(value(general, C), 4.0);
    EXPECT_EQ(string(general2, H), "Data\\Music\\");
}

TEST_F(Pause, AReportIsAskedThenItsReturnDisablesEveryReportButton)
{
    in_level();
    FrameObject *report = button("report");
    button("yes");
    button("return");
    set_string(data(TYPE_DATAGENERAL4_259), C, "ABCD-1234");
    open();
    press("report");
    EXPECT_TRUE(called("submenu(reportlevel_confirm)")) << calls();
    menu("reportlevel_confirm");
    ticks(10);
    press("yes");
    EXPECT_TRUE(called("changemenu(reportlevel_wait)")) << calls();
    EXPECT_GT(value(editor, H), 500.0) << "the report's wait";

    menu("reportlevel_result");
    ticks(5);
    set_value(editor, H, 0.0);
    ScriptFixture::reset();
    press("return");
    EXPECT_TRUE(called("closemenu()")) << calls();
    EXPECT_EQ(value(report, M), 1.0);
    EXPECT_EQ(string(data(TYPE_DATAGENERAL4_259), C), "");
}

TEST_F(Pause, InLevelTextsHideWhileTheMenuIsOpenAndTheMenusOwnGoAfter)
{
    in_level();
    FrameObject *level_text = frame().add_object(create_hudcustomtext_319(0, 0), 1);
    set_string(level_text, B, "InGame");
    open();
    // The pause menu's own text, made as the menu opens.
    FrameObject *menu_text = frame().add_object(create_hudcustomtext_319(0, 0), 1);
    set_value(menu_text, A, 1.0);
    tick();
    EXPECT_EQ(value(level_text, C), 2.0);
    EXPECT_TRUE(alive(menu_text));
    menu("ingame");
    tick();
    EXPECT_EQ(value(level_text, C), 0.0);
    EXPECT_FALSE(alive(menu_text));
}

} // namespace
