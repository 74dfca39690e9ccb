// The developer's keys on real input under Xvfb: keys pushed into SDL's
// queue go through the game's poll each tick, then the frame's whole passes
// run as the update runs them. What is checked is what the player would see
// (the cover, the room, the sway) and what lands on disk (the play log);
// the recording scripts stand in for the scripts' debug tools.
#include "game/realinput.h"

#include "fileops.h"
#include "objects/listext.h"
#include "objects/tilemap.h"

#include <SDL.h>

#include <string>
#include <vector>

using namespace sheet;

namespace
{

class DebugKeysGame : public RealInputFrame
{
protected:
    void SetUp() override
    {
        RealInputFrame::SetUp();
        if (HasFatalFailure())
            return;
        frame.group_editor = false;
        frame.group_play = true;
        frame.group_title = false;
        set_string(data(TYPE_DATAEDITOR_194), C, "ingame");
        for (int type : {TYPE_DATAGENERAL_1, TYPE_DATAGENERAL2_153, TYPE_DATAGENERAL3_225,
                         TYPE_DATALOG_230, TYPE_DATA3D_366})
            for (int l = A; l <= Z; l++)
                set_value(data(type), Letter(l), 0.0);
        value(data(TYPE_DATAGENERAL_1), J) = 24.0;
        set_string(data(TYPE_DATAGENERAL_1), B, "tuvo");
        set_string(data(TYPE_DATAGENERAL_1), I, "tuvo");
        ScriptFixture::reset();
    }
    void TearDown() override
    {
        if (started) {
            settings()->set_value_int("settings", "debug", 0);
            frame.next_frame = -1;
        }
        RealInputFrame::TearDown();
    }
    // Keys going down in one tick, the calls of that tick to global, and
    // the keys let go again in the next.
    std::string press(const std::vector<int> &keys, const std::string &global)
    {
        for (int k : keys)
            push_key(k, true);
        tick();
        const std::string sent = calls_of(global);
        for (int k : keys)
            push_key(k, false);
        tick();
        return sent;
    }
};

TEST_F(DebugKeysGame, CtrlLWritesThePlayLogToDiskOnlyWithTheDebugSwitch)
{
    FrameObject *log = data(TYPE_DATALOG_230);
    set_string(log, A, "session_1");
    static_cast<ListObject *>(data(TYPE_LOGGINGNEW_368))->add_line("a,b");
    const struct {
        const char *what;
        double debug_switch;
        std::vector<int> keys;
        bool saved;
    } rows[] = {
        {"switch off", 0, {SDLK_LCTRL, SDLK_l}, false},
        {"l alone", 1, {SDLK_l}, false},
        {"Ctrl alone", 1, {SDLK_LCTRL}, false},
        {"Right Ctrl is not Left Ctrl", 1, {SDLK_RCTRL, SDLK_l}, false},
        {"Left Ctrl and l with the switch", 1, {SDLK_LCTRL, SDLK_l}, true},
    };
    const std::string saved = scripts.scratch.path() + "/Logs/session_1.txt";
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        value(data(TYPE_DATAGENERAL2_153), K) = r.debug_switch;
        press(r.keys, "");
        EXPECT_EQ(File::file_exists(saved), r.saved);
    }
    EXPECT_EQ(read_whole_file(saved), "a,b\r\n") << "a line of the list, Windows line end";
}

// The promotional build's operator key in the focused window: Left Ctrl
// with T goes to the thanks screen (the transition to target 17) on a
// promo build (D of the fourth data holder 1 or more) and nowhere else.
TEST_F(DebugKeysGame, LeftCtrlAndTLeadAPromoBuildToTheThanks)
{
    const struct {
        const char *what;
        double promo;
        std::vector<int> keys;
        bool thanks;
    } rows[] = {
        {"not a promo build", 0, {SDLK_LCTRL, SDLK_t}, false},
        {"T alone", 1, {SDLK_t}, false},
        {"Right Ctrl is not Left Ctrl", 1, {SDLK_RCTRL, SDLK_t}, false},
        {"promo build 1", 1, {SDLK_LCTRL, SDLK_t}, true},
        {"promo build 2", 2, {SDLK_LCTRL, SDLK_t}, true},
    };
    FrameObject *general = data(TYPE_DATAGENERAL_1);
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        value(data(TYPE_DATAGENERAL4_259), D) = r.promo;
        value(general, S) = 0.0;
        value(general, T) = 0.0;
        press(r.keys, "");
        EXPECT_EQ(value(general, T), r.thanks ? 17.0 : 0.0);
        EXPECT_EQ(value(general, S), r.thanks ? 1.0 : 0.0);
    }
    value(data(TYPE_DATAGENERAL4_259), D) = 0.0;
}

TEST_F(DebugKeysGame, CtrlF2CoversTheScreenAndRestoresTheDefaultsInOneTick)
{
    FrameObject *cover = data(TYPE_PAUSEMENUBACKGROUND_125);
    cover->set_visible(false);
    EXPECT_EQ(press({SDLK_F2}, "restoredefaults"), "") << "F2 alone";
    EXPECT_FALSE(shown(cover));
    EXPECT_EQ(frame.next_frame, -1);

    push_key(SDLK_LCTRL, true);
    push_key(SDLK_F2, true);
    tick();
    EXPECT_EQ(calls_of("restoredefaults"), "restoredefaults()");
    EXPECT_TRUE(shown(cover));
    EXPECT_EQ(cover->layer->index, 2) << "over the level and the menus";
    EXPECT_EQ(frame_x(cover), 0);
    EXPECT_EQ(frame_y(cover), 0);
    EXPECT_EQ(cover->blend_color.a, 255);
    EXPECT_EQ(frame.next_frame, frame.index) << "the frame starts again";
    // The restart itself would load the real scripts, which are not here.
    frame.next_frame = -1;
    push_key(SDLK_F2, false);
    push_key(SDLK_LCTRL, false);
    tick();
}

TEST_F(DebugKeysGame, CtrlJShowsTheVersionAndCtrlBNeedsTheSwitch)
{
    const struct {
        const char *what;
        double debug_switch;
        std::vector<int> keys;
        const char *global;
        std::string sent;
    } rows[] = {
        {"Ctrl+J, switch off", 0, {SDLK_LCTRL, SDLK_j}, "timedmessage",
         "timedmessage(version: 451c)"},
        {"J alone", 0, {SDLK_j}, "timedmessage", ""},
        {"Ctrl+B, switch off", 0, {SDLK_LCTRL, SDLK_b}, "debugfunction", ""},
        {"B alone, switch on", 1, {SDLK_b}, "debugfunction", ""},
        {"Ctrl+B, switch on", 1, {SDLK_LCTRL, SDLK_b}, "debugfunction", "debugfunction()"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        value(data(TYPE_DATAGENERAL2_153), K) = r.debug_switch;
        EXPECT_EQ(press(r.keys, r.global), r.sent);
    }
}

// The sway: Data3D D set to -16 and counted back to 0 over 16 ticks, the
// level's picture moved by the ramp of H: 0 + 0.1 + ... + 1.0 (clamped) +
// five more ticks of 1, 10.5 cells in all.
TEST_F(DebugKeysGame, CtrlKSwaysTheLevelOverSixteenTicks)
{
    FrameObject *sprite = data(TYPE_DATASPRITE_252);
    FrameObject *d3 = data(TYPE_DATA3D_366);
    value(data(TYPE_DATAGENERAL2_153), K) = 1;
    value(sprite, G) = 0;
    value(sprite, V) = 0;
    push_key(SDLK_k, true);
    tick();
    EXPECT_EQ(value(d3, D), 0.0) << "k alone";
    push_key(SDLK_k, false);
    tick();

    push_key(SDLK_LCTRL, true);
    push_key(SDLK_k, true);
    tick();
    EXPECT_EQ(value(sprite, V), 1.0);
    EXPECT_EQ(value(d3, D), -15.0) << "-16, counted once in the same pass";
    push_key(SDLK_k, false);
    push_key(SDLK_LCTRL, false);
    for (int t = 1; t < 16; t++)
        tick();
    EXPECT_EQ(value(d3, D), 0.0);
    EXPECT_NEAR(value(sprite, G), 10.5, 1e-9);
    tick();
    EXPECT_NEAR(value(sprite, G), 10.5, 1e-9) << "over";
}

TEST_F(DebugKeysGame, CtrlIGivesTheEditorsRoomItsSmallSizeOnlyInTheEditor)
{
    auto *map = static_cast<TileMap *>(data(TYPE_TILEMAP_0));
    for (int layer = 0; layer < 3; layer++) {
        if (map->get_layer_count() <= layer)
            map->add_layer(35, 20);
        map->set_current_layer(layer);
        map->resize(35, 20);
    }
    FrameObject *g = data(TYPE_DATAGENERAL_1);
    value(data(TYPE_DATAGENERAL2_153), K) = 1;
    press({SDLK_LCTRL, SDLK_i}, "");
    EXPECT_EQ(map->get_layer_width(0), 35) << "in play";

    value(g, C) = 5;
    set_string(data(TYPE_DATAEDITOR_194), C, "editor");
    press({SDLK_i}, "");
    EXPECT_EQ(map->get_layer_width(0), 35) << "i alone";
    press({SDLK_LCTRL, SDLK_i}, "");
    for (int layer = 0; layer < 3; layer++) {
        EXPECT_EQ(map->get_layer_width(layer), 17) << "layer " << layer;
        EXPECT_EQ(map->get_layer_height(layer), 10) << "layer " << layer;
    }
    EXPECT_EQ(value(g, K), 17.0);
    EXPECT_EQ(value(g, M), 10.0);
}

TEST_F(DebugKeysGame, VOutsidePlayCallsTheMenuDebugWithTheSettingAndTheFocus)
{
    ListObject *list = static_cast<ListObject *>(data(TYPE_DEBUGLIST_11));
    list->add_line("old");
    FrameObject *g = data(TYPE_DATAGENERAL_1);
    value(g, C) = 4;
    EXPECT_EQ(press({SDLK_v}, "menudebug"), "") << "debug 0";
    EXPECT_EQ(list->get_count(), 1);
    settings()->set_value_int("settings", "debug", 1);
    EXPECT_EQ(press({SDLK_v}, "menudebug"), "menudebug()");
    EXPECT_EQ(list->get_count(), 0) << "the list is emptied first";
}

TEST_F(DebugKeysGame, CtrlF5StartsAReplayBehindACoverWithTheDebugSetting)
{
    FrameObject *g = data(TYPE_DATAGENERAL_1);
    press({SDLK_LCTRL, SDLK_F5}, "");
    EXPECT_EQ(value(g, T), 0.0) << "debug 0";
    settings()->set_value_int("settings", "debug", 1);
    push_key(SDLK_LCTRL, true);
    push_key(SDLK_F5, true);
    tick();
    EXPECT_EQ(value(g, T), 12.0) << "the cover's purpose: the replay";
    EXPECT_EQ(value(g, S), 1.0);
    push_key(SDLK_F5, false);
    push_key(SDLK_LCTRL, false);
    tick();
}

} // namespace
