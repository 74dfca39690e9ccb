// The sample's screens around its puzzles as a returning player meets
// them: a level's particles, flowers and settings switches, the debug and
// restart keys, the continue box, the story's intro, gate, ending and
// prizes, and a player with only a gamepad.
#include "game/readability.h"
#include "game/samplegame.h"
#include "game/readability.h"
#include "game/samplelevels.h"
#include "base/xwindow.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace sheet;
namespace fs = std::filesystem;
using namespace sample_game;


namespace
{

// The level presentation as a returning player meets it: the main game
// started from the menu, the map walked and a level entered by keys, and
// what the window shows read back.
class SampleScreen : public SampleMenu
{
protected:
    // Whether the object's middle lies under a shown cover beside the room.
    bool under_cover(FrameObject *o)
    {
        int b[4];
        o->get_screen_aabb(b);
        const int x = (b[0] + b[2]) / 2, y = (b[1] + b[3]) / 2;
        bool under = false;
        for (int type : {TYPE_GAMEBORDERCOVER_240, TYPE_GAMEBORDERCOVER2_255})
            for (FrameObject *c : living(type)) {
                int cb[4];
                c->get_screen_aabb(cb);
                under = under || ((c->flags & VISIBLE) && x >= cb[0] && x < cb[2] &&
                                  y >= cb[1] && y < cb[3]);
            }
        return under;
    }
    std::vector<FrameObject *> living(int type, const char *kind = nullptr)
    {
        std::vector<FrameObject *> out;
        each(&frame, type, [&](FrameObject *o) {
            if (alive(o) && (kind == nullptr || string(o, A) == kind))
                out.push_back(o);
        });
        return out;
    }
    // How many of objs the window shows: some pixel of an object's shape
    // (its centre, or a ring's band a quarter in from its sides) is another
    // once they are hidden.
    int seen(const std::vector<FrameObject *> &objs)
    {
        std::vector<std::pair<int, int>> at;
        std::vector<FrameObject *> on;
        for (FrameObject *o : objs) {
            int b[4];
            o->get_screen_aabb(b);
            const int x = (b[0] + b[2]) / 2, y = (b[1] + b[3]) / 2;
            const int dx = (b[2] - b[0]) * 3 / 8, dy = (b[3] - b[1]) * 3 / 8;
            if (x < 0 || x >= 854 || y < 0 || y >= 480)
                continue;
            on.push_back(o);
            for (auto p : {std::make_pair(x, y), std::make_pair(x - dx, y),
                           std::make_pair(x + dx, y), std::make_pair(x, y - dy),
                           std::make_pair(x, y + dy)})
                at.push_back({std::min(std::max(p.first, 0), 853),
                              std::min(std::max(p.second, 0), 479)});
        }
        platform_before_swap = present_hook;
        const std::vector<uint32_t> with = draw_frame_and_read(3, nullptr, at);
        std::vector<bool> visible;
        for (FrameObject *o : on) {
            visible.push_back((o->flags & VISIBLE) != 0);
            o->set_visible(false);
        }
        const std::vector<uint32_t> without = draw_frame_and_read(3, nullptr, at);
        for (size_t i = 0; i < on.size(); i++)
            on[i]->set_visible(visible[i]);
        int n = 0;
        for (size_t i = 0; i < on.size(); i++) {
            bool differs = false;
            for (size_t k = i * 5; k < i * 5 + 5; k++)
                differs = differs || !near_color(with[k], without[k], 6);
            n += differs;
        }
        return n;
    }
    // Whether the picture an object draws changes within some ticks. The
    // units bob by a pixel now and then, so the picture is told by the
    // frame image the renderer is handed rather than by pixels.
    bool animates(FrameObject *o, int ticks)
    {
        const Image *first = static_cast<Active *>(o)->image;
        for (int i = 0; i < ticks; i++) {
            tick();
            if (static_cast<Active *>(o)->image != first)
                return true;
        }
        return false;
    }
};

TEST_F(SampleScreen, ALevelShowsItsParticlesAndAWinGrowsAFlowerOnTheMap)
{
    start_game();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(living(TYPE_LEVELPARTICLE_224).empty()) << "the map's file names none";
    // Neither the grid nor the freeze is on: the grid lines are there but
    // hidden, and the player's picture runs its animation.
    std::vector<FrameObject *> lines = living(TYPE_GRIDHORIZONTAL_228);
    ASSERT_FALSE(lines.empty()) << "the map builds its grid";
    EXPECT_EQ(seen(lines), 0);
    ASSERT_NE(last(&frame, TYPE_OBJECT002_5), nullptr);
    EXPECT_TRUE(animates(last(&frame, TYPE_OBJECT002_5), 40));

    // Onto the first level's icon, and in.
    step(RIGHT);
    step(RIGHT);
    ASSERT_EQ(cell(), "4,2");
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return playing("1level"); }, 400)) << menu();
    tick(5);
    std::vector<FrameObject *> snow = living(TYPE_LEVELPARTICLE_224, "snow");
    ASSERT_EQ(snow.size(), 40u);
    // The covers beside the room hide the flakes that drift under them.
    std::vector<FrameObject *> over_room;
    for (FrameObject *f : snow)
        if (!under_cover(f))
            over_room.push_back(f);
    ASSERT_GE(over_room.size(), 10u);
    EXPECT_GE(seen(over_room), int(over_room.size()) * 3 / 4);
    // Snow falls and the shared wind blows it: no flake keeps its place.
    std::vector<std::pair<int, int>> was;
    for (FrameObject *f : snow)
        was.push_back({frame_x(f), frame_y(f)});
    tick(10);
    for (size_t i = 0; i < snow.size(); i++)
        EXPECT_NE(std::make_pair(frame_x(snow[i]), frame_y(snow[i])), was[i]) << i;
    EXPECT_GE(value(snow[0], B), -1.0);
    EXPECT_LE(value(snow[0], B), 20.0);

    // Won by keys; back on the map its icon has a flower.
    for (int key : {RIGHT, RIGHT, RIGHT, DOWN, DOWN, DOWN, RIGHT, RIGHT, RIGHT, UP, UP})
        step(key);
    ASSERT_TRUE(tick_until(
        [&] { return lua_text("KS_read('save', 'tuvo_complete', '1level')") == "1"; }, 30));
    tick(30);
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return playing("106level") && cell() == "4,2"; }, 400))
        << menu();
    EXPECT_TRUE(living(TYPE_LEVELPARTICLE_224).empty()) << "the level's went with it";
    std::vector<FrameObject *> centres = living(TYPE_FLOWERCENTER_267);
    ASSERT_EQ(centres.size(), 1u) << "one won level";
    FrameObject *centre = centres[0], *won = icon("1level");
    ASSERT_NE(won, nullptr);
    EXPECT_EQ(value(centre, N), value(won, U)) << "it follows the icon";
    tick(60);
    EXPECT_FALSE(centre->flags & VISIBLE) << "only the petals show";
    EXPECT_EQ(frame_x(centre), frame_x(won));
    EXPECT_EQ(frame_y(centre), frame_y(won));
    std::vector<FrameObject *> petals = living(TYPE_FLOWERPETAL_266);
    ASSERT_EQ(petals.size(), 9u) << "one ring";
    // The player stands in front of the flower: a step off the icon shows
    // it whole.
    step(SDLK_LEFT);
    tick(10);
    EXPECT_GE(seen(petals), 5);
    for (FrameObject *p : petals) {
        EXPECT_TRUE(refers_to(value(p, F), centre));
        // The icon's clear colour, palette cell (0, 3).
        EXPECT_EQ(rgba(p->blend_color.r, p->blend_color.g, p->blend_color.b),
                  rgba(0xff, 0xf0, 0xb0));
        // Open: the ring has eased out towards 12 pixels.
        const double dx = frame_x(p) - frame_x(won), dy = frame_y(p) - frame_y(won);
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 11.5, 1.5);
    }
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// Settings an earlier run left: the grid, the freeze and the debug keys on,
// the particles off.
class SampleScreenToggles : public SampleScreen
{
protected:
    std::string earlier_settings() const override
    {
        return "grid=1\nwobble=1\ndebug=1\nparticles=1\n";
    }
};

TEST_F(SampleScreenToggles, TheGridShowsTheFreezeHoldsAndNoParticlesDriftAndCtrlJShowsTheVersion)
{
    start_game();
    if (HasFatalFailure())
        return;
    std::vector<FrameObject *> lines = living(TYPE_GRIDHORIZONTAL_228);
    for (FrameObject *l : living(TYPE_GRIDVERTICAL_258))
        lines.push_back(l);
    ASSERT_FALSE(lines.empty());
    for (FrameObject *l : lines)
        EXPECT_EQ(l->blend_color.a, 0x51);
    EXPECT_GE(seen(lines), int(lines.size()) / 2) << lines.size() << " lines";

    FrameObject *player = last(&frame, TYPE_OBJECT002_5);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(flag(player, 12)) << "marked frozen";
    EXPECT_FALSE(animates(player, 40));
    EXPECT_EQ(static_cast<Active *>(player)->get_frame(), 0);

    // Left Ctrl + J: the version spelled along the top for 100 ticks.
    push_key(SDLK_LCTRL, true);
    tick();
    push_key('j', true);
    tick();
    push_key('j', false);
    push_key(SDLK_LCTRL, false);
    auto message = [&] {
        std::string out;
        each(&frame, TYPE_HUDCUSTOMTEXT_319, [&](FrameObject *o) {
            if (alive(o) && string(o, B) == "timedmessage")
                out += string(o, A);
        });
        return out;
    };
    EXPECT_NE(message().find("451c"), std::string::npos) << message();
    tick(100);
    EXPECT_EQ(message(), "");

    // V does nothing in play, even with the setting on.
    scripts.run("sample_menudebug = 0\n"
                "function menudebug() sample_menudebug = sample_menudebug + 1 end\n");
    tap('v');
    EXPECT_EQ(lua_text("sample_menudebug"), "0");

    // In the first puzzle: no particles, the grid over it, its units held.
    step(RIGHT);
    step(RIGHT);
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return playing("1level"); }, 400)) << menu();
    tick(5);
    EXPECT_TRUE(living(TYPE_LEVELPARTICLE_224).empty()) << "the particles setting is off";
    lines = living(TYPE_GRIDHORIZONTAL_228);
    ASSERT_FALSE(lines.empty());
    EXPECT_GE(seen(lines), int(lines.size()) / 2);
    player = last(&frame, TYPE_OBJECT002_5);
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(animates(player, 30));
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// A started slot is opened at once the next time: the main game's row
// checks the slot's own file, which the first visit marked started, and
// the levels won there are still won.
TEST_F(SampleScreen, AStartedSlotOpensAtOnceWithItsProgress)
{
    start_game();
    if (HasFatalFailure())
        return;
    auto *save = static_cast<INI *>(last(&frame, TYPE_INISAVE_72));
    EXPECT_EQ(save->get_string("tuvo", "0level"), "3");
    save->set_string("tuvo", "1level", "3");

    tap(SDLK_ESCAPE);
    ASSERT_TRUE(tick_until([&] { return menu() == "pause"; }, 5));
    tick(10);
    ASSERT_TRUE(cursor_to("returnmain"));
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return in_menu(); }, 300)) << menu();
    EXPECT_EQ(save->get_string("tuvo", "0level"), "") << "the title holds the global file";
    tick(12);
    bool asked = true;
    enter_main_game(&asked);
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(asked) << "a started slot asks nothing";
    EXPECT_EQ(save->get_string("tuvo", "1level"), "3") << "its won level kept";
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// The switches of the settings menu, pressed as a player does: the grid,
// the freeze and the slow fades take effect and the file keeps them; each
// button's caption shows its state.
TEST_F(SampleScreen, TheSettingsSwitchesShowTheGridFreezeAndSlowFadesInPlay)
{
    to_main_menu();
    if (HasFatalFailure())
        return;
    tick(12);
    ASSERT_TRUE(cursor_to("settings"));
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return menu() == "settings"; }, 30));
    tick(10);
    FrameObject *general4 = last(&frame, TYPE_DATAGENERAL4_259);
    FrameObject *general5 = last(&frame, TYPE_DATAGENERAL5_348);
    const struct {
        const char *button, *before, *after;
        FrameObject *holder;
        Letter live;
    } rows[] = {{"grid", "Grid: off", "Grid: on", general4, A},
                {"wobble", "Wobble: on", "Wobble: off", general4, B},
                {"blinking", "Slow fades: off", "Slow fades: on", general5, Y}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.button);
        ASSERT_TRUE(cursor_to(r.button));
        FrameObject *b = button(r.button);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(string(b, E), r.before);
        tap(RETURN);
        tick(3);
        EXPECT_EQ(value(r.holder, r.live), 1.0);
        EXPECT_EQ(string(b, E), r.after);
        tick(10);
    }
    tick(46);
    for (const char *item : {"grid", "wobble", "blinking"})
        EXPECT_EQ(file_setting("settings", item), "1") << item;

    ASSERT_TRUE(cursor_to("return"));
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return in_menu(); }, 60)) << menu();
    tick(12);
    enter_main_game();
    if (HasFatalFailure())
        return;
    std::vector<FrameObject *> lines = living(TYPE_GRIDHORIZONTAL_228);
    ASSERT_FALSE(lines.empty()) << "no grid on the map";
    EXPECT_GE(seen(lines), int(lines.size()) / 2) << lines.size() << " lines";
    FrameObject *player = last(&frame, TYPE_OBJECT002_5);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(flag(player, 12)) << "marked frozen";
    EXPECT_FALSE(animates(player, 40));
    EXPECT_EQ(last_value(&frame, TYPE_DATASPRITE_252, P), 0.05) << "the slow fade";
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// V outside play, with the window focused as a player's is: the debug list
// is cleared and the scripts' debug menu called.
TEST_F(SampleScreenToggles, VInTheMenuCallsTheDebugMenuWithTheWindowFocused)
{
    wait_in_intro();
    if (HasFatalFailure())
        return;
    tap(' ');
    ASSERT_TRUE(tick_until([&] { return in_menu(); }, 100));
    ASSERT_TRUE(platform_has_focus());
    scripts.run("sample_menudebug = 0\n"
                "function menudebug() sample_menudebug = sample_menudebug + 1 end\n");
    auto *list = last<ListObject>(&frame, TYPE_DEBUGLIST_11);
    list->add_line("old");
    tap('v');
    EXPECT_EQ(lua_text("sample_menudebug"), "1");
    EXPECT_EQ(list->get_count(), 0);
}

// Left Ctrl + F2, for every player: a full cover in palette cell (0, 4)
// over the map, the scripts' defaults, and the game starts again at its
// title.
TEST_F(SampleScreen, CtrlF2CoversTheScreenAndStartsTheGameAgainAtTheTitle)
{
    start_game();
    if (HasFatalFailure())
        return;
    FrameObject *player = last(&frame, TYPE_OBJECT002_5);
    ASSERT_NE(player, nullptr);
    int b[4];
    player->get_screen_aabb(b);
    const int x = (b[0] + b[2]) / 2, y = (b[1] + b[3]) / 2;
    const uint32_t cover_colour = rgba(0x90, 0x20, 0x30);
    const uint32_t player_colour = rgba(0xf0, 0xa0, 0x50);
    std::vector<uint32_t> pictures;
    platform_before_swap = present_hook;
    on_present = [&] { pictures.push_back(read_pixel_top(x, y, 480) | 0xFF000000u); };
    tick();
    ASSERT_FALSE(pictures.empty()) << "each tick presents a picture";
    EXPECT_TRUE(near_color(pictures.back(), player_colour, 2)) << "the player, uncovered";
    push_key(SDLK_LCTRL, true);
    tick();
    push_key(SDLK_F2, true);
    const size_t before = pictures.size();
    tick();
    ASSERT_GT(pictures.size(), before);
    // The picture of the key's tick, drawn before the restart, hides the
    // player under the cover.
    EXPECT_FALSE(near_color(pictures[before], player_colour, 40))
        << color_text(pictures[before]);
    // The cover: the whole screen on the top layer, opaque, in the cell's
    // colour over its picture.
    FrameObject *cover = last(&frame, TYPE_PAUSEMENUBACKGROUND_125);
    int cb[4];
    cover->get_screen_aabb(cb);
    EXPECT_TRUE(shown(cover));
    EXPECT_EQ(cover->layer->index, 2);
    EXPECT_EQ(std::vector<int>(cb, cb + 4), std::vector<int>({0, 0, 854, 480}));
    EXPECT_EQ(rgba(cover->blend_color.r, cover->blend_color.g, cover->blend_color.b,
                   cover->blend_color.a),
              cover_colour);
    push_key(SDLK_F2, false);
    push_key(SDLK_LCTRL, false);
    tick(2);
    on_present = nullptr;
    ASSERT_TRUE(tick_until(
        [&] { return frame.group_title && frame.instances[TYPE_INTROGAMEJAM_180].size() > 0; },
        120))
        << "the title again";
    EXPECT_FALSE(frame.group_play);
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// The picture follows the window the X server really gives the game. The
// player asked for full screen, which a server without a window manager
// (the test displays) refuses: the window keeps its size where it opened,
// is moved to the screen's corner, resized by the user, and given the
// screen's size as a window manager granting full screen would. Each time
// the title and the map look the same, whole and centred with black bars
// beside, read back from the server, and a click lands on the same button.
class SampleWindow : public SampleScreen
{
protected:
    bool asks_fullscreen() const override { return true; }

    struct Place {
        const char *what;
        int x, y, w, h;
    };
    // Where the game space stands in a window of w x h: scaled to fit with
    // its aspect kept, centred.
    struct Area {
        double x, y, scale;
    };
    static Area area_in(int w, int h)
    {
        const double s = std::min(w / 854.0, h / 480.0);
        return {(w - 854.0 * s) / 2.0, (h - 480.0 * s) / 2.0, s};
    }
    // The picture as 16 x 9 cells of the game space, each the mean colour
    // of its middle; and the brightest channel of the bars beside the area.
    struct Look {
        std::vector<double> cells;
        int bars = 0;
    };
    static Look look_of(const XPicture &p)
    {
        Look out;
        if (p.width == 0)
            return out;
        const Area a = area_in(p.width, p.height);
        const double cw = 854.0 / 16, ch = 480.0 / 9;
        for (int row = 0; row < 9; row++)
            for (int col = 0; col < 16; col++) {
                double sum[3] = {0, 0, 0};
                int n = 0;
                const int x0 = int(a.x + (col + 0.2) * cw * a.scale),
                          x1 = int(a.x + (col + 0.8) * cw * a.scale);
                const int y0 = int(a.y + (row + 0.2) * ch * a.scale),
                          y1 = int(a.y + (row + 0.8) * ch * a.scale);
                for (int y = y0; y < y1; y += 2)
                    for (int x = x0; x < x1; x += 2, n++)
                        for (int c = 0; c < 3; c++)
                            sum[c] += p.at(x, y)[c];
                for (int c = 0; c < 3; c++)
                    out.cells.push_back(n ? sum[c] / n : -1.0);
            }
        // Two pixels off the area's edge, to leave its rounding alone.
        const int left = int(a.x) - 2, top = int(a.y) - 2;
        for (int y = 0; y < p.height; y += 3)
            for (int x = 0; x < p.width; x += 3) {
                const bool bar = x < left || x >= p.width - left || y < top ||
                                 y >= p.height - top;
                if (bar)
                    for (int c = 0; c < 3; c++)
                        out.bars = std::max(out.bars, int(p.at(x, y)[c]));
            }
        return out;
    }
    // The largest difference of a cell's channel.
    static double distance(const Look &a, const Look &b)
    {
        if (a.cells.size() != b.cells.size() || a.cells.empty())
            return 1e9;
        double d = 0;
        for (size_t i = 0; i < a.cells.size(); i++)
            d = std::max(d, std::abs(a.cells[i] - b.cells[i]));
        return d;
    }
    // Cells differ by a few levels where the picture is drawn at another
    // size (text and edges scale) or a mark steps; a shifted or cut picture
    // differs by tens.
    static constexpr double SAME = 14.0;
    static constexpr int BLACK = 6;

    Area area() { return area_in(placed.w, placed.h); }
    // The pointer on a game pixel, through the area of the window.
    bool point_at_game(double gx, double gy)
    {
        const Area a = area();
        return warp(int(a.x + gx * a.scale), int(a.y + gy * a.scale));
    }
    void place(const Place &p)
    {
        xwin->place(p.x, p.y, p.w, p.h);
        placed = p;
        // No button under the pointer: a hovered one would change the look.
        ASSERT_TRUE(point_at_game(4, 4)) << p.what;
    }
    // Ticks until the window shows the look, at most 90 ticks.
    bool shows(const Look &want, Look *seen)
    {
        for (int i = 0; i < 90; i++) {
            tick();
            if (HasFatalFailure())
                return false;
            *seen = look_of(xwin->read());
            if (distance(*seen, want) <= SAME && seen->bars <= BLACK)
                return true;
        }
        return false;
    }
    // The window at each place in turn, the first where it stands now: the
    // look there is the one every other place must show; then at each place
    // the picture's own check (a click, say), which leaves the look as it
    // found it.
    template <class Check>
    void same_look_everywhere(const std::vector<Place> &places, const char *screen,
                              Check check)
    {
        Look want, seen;
        for (const Place &p : places) {
            SCOPED_TRACE(std::string(screen) + ", window " + p.what);
            place(p);
            if (HasFatalFailure())
                return;
            if (&p == &places.front()) {
                tick(20);
                want = look_of(xwin->read());
                ASSERT_FALSE(want.cells.empty());
                EXPECT_LE(want.bars, BLACK);
            } else {
                EXPECT_TRUE(shows(want, &seen))
                    << "cells differ by " << distance(seen, want) << ", bars " << seen.bars;
            }
            check();
            if (HasFatalFailure())
                return;
        }
    }
    // A click on a button of the main menu through the window's area: the
    // button takes the hovered look, and the click opens its menu.
    void click_into(const char *name, const char *next)
    {
        FrameObject *b = button(name);
        ASSERT_NE(b, nullptr) << name;
        int box[4];
        b->get_screen_aabb(box);
        ASSERT_TRUE(point_at_game((box[0] + box[2]) / 2.0, (box[1] + box[3]) / 2.0));
        EXPECT_TRUE(tick_until([&] { return b->get_direction() == 1; }, 10)) << "hovered";
        push_button(1, true);
        tick();
        push_button(1, false);
        EXPECT_TRUE(tick_until([&] { return menu() == next; }, 30)) << menu();
    }
    // Where the window stands now, under the name given.
    Place here(const char *what)
    {
        Place p{what, 0, 0, 0, 0};
        EXPECT_TRUE(xwin->geometry(&p.x, &p.y, &p.w, &p.h));
        return p;
    }
    // The main menu, with the game window's X11 side and the screen's size;
    // the test ends when it failed or was skipped (no X11).
    void to_main_menu_in_x(int *sw, int *sh)
    {
        to_main_menu();
        if (HasFatalFailure())
            return;
        xwin = std::make_unique<XWindow>(SDL_GL_GetCurrentWindow());
        if (!xwin->ok())
            SKIP_OR_FAIL_WHEN_MISSING("the game window is no X11 window");
        xwin->screen_size(sw, sh);
    }
    std::unique_ptr<XWindow> xwin;
    Place placed{"", 0, 0, 854, 480};
};

TEST_F(SampleWindow, TheTitleAndTheMapStayWholeAndCentredWhereverTheWindowIsAndHowBig)
{
    int sw = 0, sh = 0;
    to_main_menu_in_x(&sw, &sh);
    if (HasFatalFailure() || IsSkipped())
        return;
    Place opened = here("where it opened");
    if (opened.w == sw && opened.h == sh)
        GTEST_SKIP() << "a window manager granted full screen";
    ASSERT_EQ(opened.w, 854);
    ASSERT_EQ(opened.h, 480);
    ASSERT_TRUE(sw > 1100 && sh > 700) << sw << "x" << sh;
    // The refusal's notice is gone before the first look is taken.
    ASSERT_TRUE(tick_until([&] { return !GameManager::is_fullscreen() && notice().empty(); }, 300))
        << notice();
    std::vector<Place> places = {opened,
                                 {"in the corner", 0, 0, 854, 480},
                                 {"resized", 40, 30, 1100, 700},
                                 {"as large as the screen", 0, 0, sw, sh}};
    // The click leaves the cursor on "settings"; up takes it back.
    same_look_everywhere(places, "title", [&] {
        tick(3);
        click_into("settings", "settings");
        tick(10);
        tap(27);
        ASSERT_TRUE(tick_until([&] { return in_menu(); }, 60)) << menu();
        tick(10);
        ASSERT_TRUE(cursor_to("start", UP));
    });
    if (HasFatalFailure())
        return;

    enter_main_game();
    if (HasFatalFailure())
        return;
    // Back where it opened, full screen asked for again and refused again:
    // the map is drawn for the window as well.
    place(opened);
    push_key(SDLK_RETURN, true, KMOD_LALT);
    tick();
    push_key(SDLK_RETURN, false, KMOD_LALT);
    ASSERT_TRUE(tick_until([&] { return GameManager::is_fullscreen(); }, 10));
    ASSERT_TRUE(tick_until([&] { return !GameManager::is_fullscreen() && notice().empty(); }, 300))
        << "refused, and its notice gone";
    tick(5);
    places.front() = here("asked for full screen again");
    ASSERT_EQ(places.front().w, 854);
    same_look_everywhere(places, "map", [] {});
}

// The player asked for full screen, which a server without a window
// manager refuses: the game says why, the setting and its Settings caption
// say the window is a window, read where the caption stands, and Alt+Return
// asks again and says why not again. The words are the language file's.
TEST_F(SampleWindow, ARefusedFullScreenTurnsTheSettingOffAndSaysWhy)
{
    int sw = 0, sh = 0;
    to_main_menu_in_x(&sw, &sh);
    if (HasFatalFailure() || IsSkipped())
        return;
    const Place opened = here("where it opened");
    if (opened.w == sw && opened.h == sh)
        GTEST_SKIP() << "a window manager granted full screen";
    ASSERT_EQ(opened.w, 854);
    const std::string texts = ScriptFixture::english_texts();
    const auto text = [&](const char *key) { return ini_item(texts, "texts", key); };
    const auto spaceless = [](std::string t) {
        std::string out;
        for (char c : t)
            if (c != ' ')
                out += char(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    const std::string refused = spaceless(text("fullscreen_refused"));
    ASSERT_NE(refused, "<none>");
    const std::string off = text("fullscreen") + ": " + text("toggle_off");
    // The caption as the X server shows it, inside the button's rims.
    const auto caption_reads = [&](const std::string &want) {
        FrameObject *b = button("fullscreen");
        if (b == nullptr)
            return std::string("no fullscreen button");
        int box[4];
        b->get_screen_aabb(box);
        const int rim = (box[2] - box[0]) * 2 / 24 + 1;
        const XPicture p = xwin->read();
        std::vector<unsigned char> rgba;
        for (size_t i = 0; i < p.rgb.size(); i += 3)
            rgba.insert(rgba.end(), {p.rgb[i], p.rgb[i + 1], p.rgb[i + 2], 255});
        return readability::check({p.width, p.height, rgba.data()},
                                  {box[0] + rim, box[1] + 3, box[2] - rim, box[3] - 3}, want);
    };
    for (const char *ask : {"the settings file", "Alt+Return"}) {
        SCOPED_TRACE(ask);
        if (std::string(ask) == "Alt+Return") {
            ASSERT_TRUE(tick_until([&] { return notice().empty(); }, 300)) << "the first one gone";
            push_key(SDLK_RETURN, true, KMOD_LALT);
            tick();
            push_key(SDLK_RETURN, false, KMOD_LALT);
            ASSERT_TRUE(tick_until([&] { return GameManager::is_fullscreen(); }, 10))
                << "asked again";
            // Asked for and not yet answered, the caption says so.
            tick(3);
            EXPECT_EQ(caption_reads(text("fullscreen") + ": " + text("toggle_on")), "");
        }
        ASSERT_TRUE(tick_until([&] { return !GameManager::is_fullscreen(); }, 120))
            << "the refusal is seen";
        EXPECT_TRUE(tick_until([&] { return notice() == refused; }, 5)) << notice();
        EXPECT_EQ(lua_text("KS_read('settings', 'settings', 'fullscreen')"), "0");
        if (std::string(ask) != "Alt+Return") {
            click_into("settings", "settings");
            if (HasFatalFailure())
                return;
        }
        tick(10);
        EXPECT_EQ(caption_reads(off), "");
        EXPECT_EQ(here("after the refusal").w, 854);
    }
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// A window narrower than the game space, in German: the picture is drawn
// smaller than the game's 854 x 480, and every caption of the main menu
// still reads there, each letter's strokes kept, the words the language
// file's, read from the X server's picture where the button stands.
class SampleNarrowWindow : public SampleWindow
{
protected:
    bool asks_fullscreen() const override { return false; }
    std::string earlier_settings() const override { return "grid=0\nlang=de\n"; }
};

TEST_F(SampleNarrowWindow, TheMainMenusWordsReadInANarrowWindow)
{
    int sw = 0, sh = 0;
    to_main_menu_in_x(&sw, &sh);
    if (HasFatalFailure() || IsSkipped())
        return;
    // A player with a save: the main game entered and left, so the menu
    // offers to go on with it.
    enter_main_game();
    if (HasFatalFailure())
        return;
    tick(20);
    tap(27);
    ASSERT_TRUE(tick_until([&] { return menu() == "pause"; }, 30)) << menu();
    tick(12);
    ASSERT_TRUE(cursor_to("returnmain"));
    tick(12);
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return in_menu() && button("continue") != nullptr; }, 300))
        << menu();
    tick(30);
    const std::map<std::string, std::string> de = language_texts("de");
    const char *rows[] = {"continue", "start", "settings", "editor", "quit"};
    // The sizes the issue names, one the picture lost strokes at (680 wide),
    // one with bars above and below, the game space's own.
    for (const Place &size :
         {Place{"640 x 360", 0, 0, 640, 360}, Place{"680 x 383", 0, 0, 680, 383},
          Place{"700 x 400", 0, 0, 700, 400}, Place{"800 x 450", 0, 0, 800, 450},
          Place{"600 x 480", 0, 0, 600, 480},
          Place{"854 x 480", 0, 0, 854, 480}}) {
        SCOPED_TRACE(size.what);
        place(size);
        if (HasFatalFailure())
            return;
        XPicture p;
        ASSERT_TRUE(tick_until([&] {
            p = xwin->read();
            return p.width == size.w && p.height == size.h;
        }, 60)) << "the window is " << p.width << " x " << p.height;
        tick(5);
        p = xwin->read();
        std::vector<unsigned char> rgba;
        for (size_t i = 0; i < p.rgb.size(); i += 3)
            rgba.insert(rgba.end(), {p.rgb[i], p.rgb[i + 1], p.rgb[i + 2], 255});
        const Area a = area();
        for (const char *row : rows) {
            SCOPED_TRACE(row);
            FrameObject *b = button(row);
            ASSERT_NE(b, nullptr);
            int box[4];
            b->get_screen_aabb(box);
            const int rim = (box[2] - box[0]) * 2 / 24 + 1;
            const auto at = [&](double g, double off) { return int(std::lround(off + g * a.scale)); };
            const readability::Box in{at(box[0] + rim, a.x), at(box[1] + 3, a.y),
                                      at(box[2] - rim, a.x), at(box[3] - 3, a.y)};
            EXPECT_EQ(readability::check({p.width, p.height, rgba.data()}, in, de.at(row)), "");
        }
    }
}

// A default first start: no settings file, so the game asks for full
// screen, which a server without a window manager (the test displays)
// refuses. Left Shift and 1, 2 or 3 size the window all the same, as the X
// server has it.
class SampleFirstWindow : public SampleMenu
{
protected:
    void SetUp() override
    {
        Sample::SetUp();
        start_with([this] {
            std::remove(settings.c_str());
            INI::reset_cache(ScriptFixture::save_folder() + "\\SettingsC.txt");
        });
    }
};

TEST_F(SampleFirstWindow, LeftShiftAndANumberSizeTheWindowFullScreenWasRefused)
{
    wait_in_intro();
    if (HasFatalFailure())
        return;
    XWindow xwin(SDL_GL_GetCurrentWindow());
    if (!xwin.ok())
        SKIP_OR_FAIL_WHEN_MISSING("the game window is no X11 window");
    int x, y, w, h, sw, sh;
    ASSERT_TRUE(xwin.geometry(&x, &y, &w, &h));
    xwin.screen_size(&sw, &sh);
    if (w == sw && h == sh)
        GTEST_SKIP() << "a window manager granted full screen";
    ASSERT_EQ(std::make_pair(w, h), std::make_pair(854, 480));
    ASSERT_TRUE(sw >= 1708 && sh >= 960) << sw << "x" << sh;
    const struct {
        int key, w, h;
    } sizes[] = {{SDLK_2, 1281, 720}, {SDLK_3, 1708, 960}, {SDLK_1, 854, 480}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(size.w);
        push_key(size.key, true, KMOD_LSHIFT);
        tick();
        push_key(size.key, false, KMOD_LSHIFT);
        EXPECT_TRUE(tick_until(
            [&] { return xwin.geometry(&x, &y, &w, &h) && w == size.w && h == size.h; }, 60))
            << "the window is " << w << "x" << h;
    }
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// A first start plays the map's intro; once it has run its course level
// 1's icon shows its number, as a load of the map gives it: the scatter
// kept its anchors in the icons' values, the number and the label's style
// among them.
TEST_F(SampleFirstWindow, AfterTheFirstIntroLevelOnesIconShowsItsNumber)
{
    wait_in_intro();
    if (HasFatalFailure())
        return;
    tap(' ');
    FrameObject *ending = last(&frame, TYPE_DATAENDING_253);
    ASSERT_TRUE(tick_until([&] { return value(ending, E) > 0.0; }, 400)) << "the map's intro";
    ASSERT_TRUE(tick_until([&] { return value(ending, E) == 0.0; }, 1500))
        << "the intro runs its course";
    tick(10);
    FrameObject *icon = nullptr;
    each(&frame, TYPE_LEVEL_85, [&](FrameObject *o) {
        if (alive(o) && string(o, D) == "1level")
            icon = o;
    });
    ASSERT_NE(icon, nullptr);
    std::vector<FrameObject *> labels;
    each(&frame, TYPE_EDITORLEVELNUM_152, [&](FrameObject *o) {
        if (alive(o) && value(o, A) == handle(icon))
            labels.push_back(o);
    });
    ASSERT_EQ(labels.size(), 1u) << "one label on the icon: two would stand one over the other";
    FrameObject *label = labels[0];
    EXPECT_TRUE(label->flags & VISIBLE);
    EXPECT_EQ(static_cast<Active *>(label)->get_frame(), 1) << "the number 1";
    EXPECT_EQ(label->direction, 0) << "the label's one style";
    // The picture itself, as the X server shows the window: the digit reads
    // where the label stands, against the icon behind it.
    XWindow xwin(SDL_GL_GetCurrentWindow());
    ASSERT_TRUE(xwin.ok());
    tick(2);
    const XPicture shown = xwin.read();
    ASSERT_EQ(std::make_pair(shown.width, shown.height), std::make_pair(854, 480));
    // The label covers the icon; its digit stands at the middle.
    int box[4];
    label->get_screen_aabb(box);
    const int cx = (box[0] + box[2]) / 2, cy = (box[1] + box[3]) / 2;
    std::vector<unsigned char> rgba(size_t(shown.width) * shown.height * 4, 255);
    for (int y = 0; y < shown.height; y++)
        for (int x = 0; x < shown.width; x++)
            for (int c = 0; c < 3; c++)
                rgba[(size_t(y) * shown.width + x) * 4 + c] = shown.at(x, y)[c];
    EXPECT_EQ(readability::check({shown.width, shown.height, rgba.data()},
                                 {cx - 8, cy - 11, cx + 8, cy + 11}, "1"),
              "")
        << "level 1's number where it stands, around (" << cx << "," << cy << ")";
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// A returning player with a save: the main menu starts with "continue", and
// while the cursor stands on it the box beside it shows the saved world's
// icon and the sample's text naming the slot.
class SampleContinue : public SampleMenu
{
protected:
    std::string more_settings() override
    {
        return "[savegame]\nworld=tuvo\nslot=1\n[slotnames]\n1=Home\n";
    }
    FrameObject *box() { return last(&frame, TYPE_CONTINUEBOX_369); }
    FrameObject *icon() { return last(&frame, TYPE_CONTINUEICON_370); }
    int texts()
    {
        int n = 0;
        each(&frame, TYPE_HUDCUSTOMTEXT_319, [&](FrameObject *o) {
            n += alive(o) && string(o, B) == "ContinueText";
        });
        return n;
    }
    bool box_shown() { return (box()->flags & VISIBLE) != 0; }
    // Pixels of the box: its action point (the icon's centre), a corner of
    // the icon, the text's line and a spot of the box itself.
    struct Look {
        uint32_t centre, corner, box;
        bool text;
    };
    Look look()
    {
        FrameObject *b = box();
        const int x = frame_x(b), y = frame_y(b);
        std::vector<std::pair<int, int>> at = {{x + 20, y + 20}, {x + 7, y + 7}, {x + 150, y + 30}};
        for (int tx = x + 44; tx < x + 110; tx++)
            for (int ty = y + 10; ty < y + 30; ty += 2)
                at.push_back({tx, ty});
        // The picture read back is drawn anew: the texts are queued for it
        // as the tick's pass queues them.
        frame.event_func_2808();
        std::vector<uint32_t> got = draw_frame_and_read(3, nullptr, at);
        Look l{got[0], got[1], got[2], false};
        for (size_t i = 3; i < got.size(); i++)
            l.text = l.text || near_color(got[i], rgba(0xf0, 0xf0, 0xf4), 24);
        return l;
    }
    void world(const std::string &name)
    {
        INI *ini = settings_ini(&frame);
        ASSERT_NE(ini, nullptr);
        ini->set_string("savegame", "world", name);
    }
};

const uint32_t GOLD = rgba(250, 200, 40), TEAL = rgba(32, 160, 150);

TEST_F(SampleContinue, TheBoxShowsTheSavedWorldsIconAndTheSlotBesideContinue)
{
    wait_in_intro();
    if (HasFatalFailure())
        return;
    tap(32);
    ASSERT_TRUE(tick_until([&] { return in_menu(); }, 80));
    ASSERT_NE(button("continue"), nullptr) << "a save puts continue in the main menu";
    ASSERT_TRUE(tick_until([&] { return selected() == "continue"; }, 10));
    tick(2);
    platform_before_swap = present_hook;

    // The cursor on "continue": the box 12 pixels right of the button, at
    // its height, filled from the save once.
    ASSERT_TRUE(box_shown());
    FrameObject *cont = button("continue");
    EXPECT_EQ(frame_x(box()), cont->get_box_index(2) + 12);
    EXPECT_EQ(frame_y(box()), frame_y(cont));
    EXPECT_EQ(string(box(), A), "tuvo");
    EXPECT_EQ(string(box(), B), "Home");
    EXPECT_EQ(value(box(), B), 1.0);
    EXPECT_EQ(texts(), 1);
    Look shown = look();
    EXPECT_TRUE(near_color(shown.centre, GOLD, 8)) << color_text(shown.centre);
    EXPECT_TRUE(near_color(shown.corner, TEAL, 8)) << color_text(shown.corner);
    EXPECT_TRUE(shown.text) << "the slot's name is drawn";
    const uint32_t box_colour = shown.box;
    EXPECT_FALSE(near_color(box_colour, rgba(0x10, 0x12, 0x1c), 4)) << "the box is drawn";

    // A world with no icon, one whose icon is no picture, and a name that
    // leaves the worlds folder (there is an icon where it points): the box
    // fills and the text shows, the icon does not, also not the old one.
    scripts.scratch.write("Data/Worlds/bad/icon.png", "not a picture");
    fs::create_directories(scripts.scratch.file("Data/x"));
    fs::copy_file(scripts.scratch.file("Data/Worlds/tuvo/icon.png"),
                  scripts.scratch.file("Data/x/icon.png"));
    for (const char *name : {"nowhere", "bad", "../x"}) {
        SCOPED_TRACE(name);
        tap(1073741905); // down arrow: "start"
        ASSERT_TRUE(tick_until([&] { return selected() == "start"; }, 15));
        tick();
        EXPECT_FALSE(box_shown());
        EXPECT_EQ(texts(), 0) << "the box's texts go with it";
        world(name);
        tick(12);
        tap(1073741906); // up arrow: back on "continue"
        ASSERT_TRUE(tick_until([&] { return selected() == "continue"; }, 15));
        tick();
        ASSERT_TRUE(box_shown());
        EXPECT_EQ(string(box(), A), name);
        EXPECT_EQ(value(icon(), A), 0.0);
        EXPECT_FALSE(icon()->flags & VISIBLE);
        EXPECT_EQ(texts(), 1);
        Look l = look();
        EXPECT_TRUE(near_color(l.centre, box_colour, 8)) << color_text(l.centre);
        EXPECT_TRUE(l.text);
        tick(12);
    }

    // The pointer on "continue" while the cursor is elsewhere shows it too.
    world("tuvo");
    tap(1073741905);
    ASSERT_TRUE(tick_until([&] { return selected() == "start"; }, 15));
    tick();
    ASSERT_FALSE(box_shown());
    int b[4];
    cont->get_screen_aabb(b);
    ASSERT_TRUE(warp((b[0] + b[2]) / 2, (b[1] + b[3]) / 2));
    tick(2);
    EXPECT_TRUE(box_shown());
    Look hovered = look();
    EXPECT_TRUE(near_color(hovered.centre, GOLD, 8)) << color_text(hovered.centre);
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// The story around the puzzles as a player meets it: a new slot whose
// player asks for the intro sees it on the map and may hold pause to skip
// it; the last puzzle's win leads back to the map and into the ending.
class SampleStory : public SampleMenu
{
protected:
    static constexpr int RIGHT = 1073741903, LEFT = 1073741904, DOWN = 1073741905,
                         UP = 1073741906, RETURN = 13, SPACE = 32, PAUSE = 'p';
    const std::string slot_file = ScriptFixture::save_folder() + "/0tu.vo";
    const std::string slot = ScriptFixture::save_folder() + "\\0tu.vo";

    // The progress of a player who has begun, as items of the main world's
    // group in the first slot's file (levels won): nullptr for none, a new
    // game.
    virtual const char *slot_items() { return nullptr; }
    void SetUp() override
    {
        std::remove(slot_file.c_str());
        if (const char *items = slot_items())
            std::ofstream(slot_file, std::ios::binary)
                << "[tuvo]\n0level=3\nintro=1\nintroseen=1\n" << items;
        INI::reset_cache(slot);
        SampleMenu::SetUp();
    }
    void TearDown() override
    {
        SampleMenu::TearDown();
        std::remove(slot_file.c_str());
        INI::reset_cache(slot);
    }
    FrameObject *ending() { return last(&frame, TYPE_DATAENDING_253); }
    FrameObject *general() { return last(&frame, TYPE_DATAGENERAL_1); }
    // From the intro of the title to the main menu, then "start" and the
    // main game's row: a new slot asks about the intro, an old one goes on.
    void start_main_game()
    {
        wait_in_intro();
        if (HasFatalFailure())
            return;
        tap(SPACE);
        ASSERT_TRUE(tick_until([&] { return in_menu() && selected() == "start"; }, 100));
        tick(12);
        tap(RETURN);
        ASSERT_TRUE(tick_until([&] { return menu() == "start_new"; }, 30));
        ASSERT_TRUE(tick_until([&] { return selected() == "pack,tuvo"; }, 20));
        tick(12);
        tap(RETURN);
    }
    bool on_map()
    {
        return lua_text("sample.onmap() and sample.unit_of('player') ~= nil") == "true" &&
               menu() == "ingame";
    }
    std::string player_cell()
    {
        return lua_text("sample.playercell()");
    }
    // An item of the main world's group in the save file open now.
    std::string slot_item(const char *item)
    {
        return static_cast<INI *>(last(&frame, TYPE_INISAVE_72))->get_string("tuvo", item);
    }
    // One step by an arrow key, as long as a player holds it; false when
    // the player did not arrive at the cell.
    bool step(int key, const std::string &cell)
    {
        push_key(key, true);
        const bool moved = tick_until([&] { return player_cell() == cell; }, 30);
        push_key(key, false);
        tick(6);
        return moved;
    }
    // Steps by a key until the player stands on the cell; false when a step
    // did not move it or the cell was never reached.
    bool walk(int key, int dx, int dy, const std::string &to)
    {
        for (int n = 0; n < 20 && player_cell() != to; n++) {
            const std::string at = player_cell();
            const size_t comma = at.find(',');
            const int x = std::stoi(at.substr(0, comma)), y = std::stoi(at.substr(comma + 1));
            if (!step(key, std::to_string(x + dx) + "," + std::to_string(y + dy)))
                return false;
        }
        return player_cell() == to;
    }
    // A puzzle played by its recorded moves, each an arrow key held until
    // the move is made.
    void play_by_keys(const LevelRun &run)
    {
        const std::map<std::string, int> keys = {
            {"right", RIGHT}, {"left", LEFT}, {"up", UP}, {"down", DOWN}};
        for (const char *m : run.moves) {
            const int before = std::stoi(lua_text("#sample.history"));
            push_key(keys.at(m), true);
            EXPECT_TRUE(tick_until(
                [&] { return std::stoi(lua_text("#sample.history")) != before; }, 30))
                << m;
            push_key(keys.at(m), false);
            tick(6);
        }
    }
    // A level's title shows once it is built; confirm closes it.
    void close_title()
    {
        ASSERT_TRUE(tick_until([&] { return menu() == "levelintro"; }, 200));
        tick(15);
        tap(RETURN);
        ASSERT_TRUE(tick_until([&] { return menu() == "ingame"; }, 30));
        tick(5);
    }
    void to_map()
    {
        start_main_game();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(tick_until([&] { return on_map(); }, 300));
        // A map shows no title; confirm waits for the transition's blobs.
        ASSERT_TRUE(tick_until([&] { return blobs_gone(); }, 300));
    }
    bool blobs_gone()
    {
        bool gone = true;
        each(&frame, TYPE_TRANSITIONBLOB_89, [&](FrameObject *o) { gone = gone && !alive(o); });
        return gone;
    }
};

TEST_F(SampleStory, ANewSlotShowsTheIntroOnTheMapAndHoldingPauseSkipsIt)
{
    start_main_game();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(tick_until([&] { return menu() == "watchintro"; }, 30));
    ASSERT_TRUE(tick_until([&] { return selected() == "yes"; }, 20));
    tick(12);
    tap(RETURN);
    // The map comes with the intro: the units leave their cells and drift.
    ASSERT_TRUE(tick_until([&] { return value(ending(), E) == 2.0; }, 300))
        << "intro stage " << value(ending(), E);
    EXPECT_EQ(lua_text("sample.levelname()"), "106level");
    FrameObject *player = last(&frame, TYPE_OBJECT002_5);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(value(player, K), 3.0) << "scattered";
    EXPECT_EQ(slot_item("introseen"), "1") << "seen once begun";
    tick(20);
    EXPECT_EQ(value(ending(), E), 2.0) << "the intro waits for nobody but takes its time";

    // A short press only tells how to skip.
    tap(PAUSE);
    tick(4);
    EXPECT_EQ(value(last(&frame, TYPE_DATAGENERAL4_259), Q), 0.0);
    EXPECT_NE(value(ending(), E), 7.0);
    // Two seconds held skip it: the units are home at once (the intro's
    // own stage 7 would bring them home a tick later) and play is free.
    push_key(PAUSE, true);
    tick(100);
    EXPECT_EQ(value(ending(), E), 2.0) << "held, but not long enough yet";
    ASSERT_TRUE(tick_until([&] { return value(ending(), E) == 7.0; }, 40));
    push_key(PAUSE, false);
    EXPECT_EQ(value(player, K), 0.0);
    EXPECT_EQ(value(general(), S), 0.0);
    EXPECT_EQ(value(last(&frame, TYPE_DATAGENERAL4_259), Q), 0.0);
    ASSERT_TRUE(tick_until([&] { return value(ending(), E) == 0.0; }, 200))
        << "stage 7 runs out";
    tick(10);
    EXPECT_EQ(player_cell(), "2,2");
    EXPECT_TRUE(step(RIGHT, "3,2")) << "the player walks the map";
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

class SampleGate : public SampleStory
{
protected:
    const char *slot_items() override { return "1level=3\n2level=3\n3level=3\n"; }
};

TEST_F(SampleGate, TheGateOpensOnceTheTopRowIsWonAndThePlayerWalksThroughIt)
{
    start_main_game();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(tick_until([&] { return on_map(); }, 300));
    FrameObject *general2 = last(&frame, TYPE_DATAGENERAL2_153);
    // The game runs the gate sequence; the sample opens the gate at its end.
    ASSERT_TRUE(tick_until([&] { return value(general2, R) == 7.0; }, 200))
        << "the gate sequence never began";
    EXPECT_EQ(lua_text("sample.unit_at(13, 3, 'gate').open"), "false");
    ASSERT_TRUE(tick_until([&] { return value(general2, R) == 0.0; }, 100));
    EXPECT_EQ(lua_text("sample.unit_at(13, 3, 'gate').open"), "true");
    FrameObject *gate = last(&frame, TYPE_OBJECT005_66);
    ASSERT_NE(gate, nullptr);
    EXPECT_FALSE(gate->flags & VISIBLE);
    EXPECT_EQ(slot_item("gate"), "1") << "opened once for good";
    ASSERT_TRUE(walk(RIGHT, 1, 0, "13,2"));
    EXPECT_TRUE(walk(DOWN, 0, 1, "13,5")) << "through the gate";
    EXPECT_TRUE(walk(LEFT, -1, 0, "8,5")) << "to the fourth puzzle";
    // The map's counter reads "3/6": the three wins the gate asked for, of
    // the six prizes that clear the map.
    FrameObject *count = last(&frame, TYPE_HUDPRIZECOUNT_212);
    FrameObject *needed = last(&frame, TYPE_HUDPRIZECOUNTNEEDED_216);
    ASSERT_NE(count, nullptr);
    ASSERT_NE(needed, nullptr);
    EXPECT_TRUE(tick_until([&] { return value(count, A) == 3.0; }, 400)) << value(count, A);
    EXPECT_EQ(value(needed, A), 6.0) << "the map's six levels";
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// The fourth puzzle as a player meets it, the top row won and the gate
// open: a block pushed into the hole fills it, and the filled cell looks
// filled, apart from the floor and the open holes above and below it,
// which keep their picture; undo brings back the hole's picture and the
// block's.
class SampleHole : public SampleStory
{
protected:
    const char *slot_items() override { return "1level=3\n2level=3\n3level=3\ngate=1\n"; }
    // The colour of the middle of each cell of the room in the picture the
    // next tick presents: the colour most of nine points round the middle
    // show, so a particle drifting over one or two does not change it.
    std::vector<uint32_t> cells(const std::vector<std::pair<int, int>> &at)
    {
        FrameObject *topleft = last(&frame, TYPE_GAMETOPLEFT_239);
        const double s = value(general(), J) * value(last(&frame, TYPE_DATASPRITE_252), C);
        std::vector<std::pair<int, int>> points;
        for (auto [column, row] : at)
            for (int dy = -8; dy <= 8; dy += 8)
                for (int dx = -8; dx <= 8; dx += 8)
                    points.push_back({int(frame_x(topleft) + (column + 0.5) * s) + dx,
                                      int(frame_y(topleft) + (row + 0.5) * s) + dy});
        platform_before_swap = present_hook;
        const std::vector<uint32_t> read = draw_frame_and_read(3, nullptr, points);
        std::vector<uint32_t> out;
        for (size_t c = 0; c < at.size(); c++) {
            std::map<uint32_t, int> seen;
            for (size_t k = c * 9; k < c * 9 + 9; k++)
                seen[read[k]]++;
            out.push_back(std::max_element(seen.begin(), seen.end(), [](auto &a, auto &b) {
                              return a.second < b.second;
                          })->first);
        }
        return out;
    }
};

TEST_F(SampleHole, ABlockPushedIntoTheHoleFillsItAndUndoBringsBothBack)
{
    to_map();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(walk(RIGHT, 1, 0, "13,2"));
    ASSERT_TRUE(walk(DOWN, 0, 1, "13,5"));
    ASSERT_TRUE(walk(LEFT, -1, 0, "8,5")) << "the fourth puzzle's icon";
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return lua_text("sample.levelname()") == "4level"; }, 300));
    close_title();
    if (HasFatalFailure())
        return;
    tick(60);
    // The room: the player at 1,2, the block at 3,2, the hole down column 5.
    const std::vector<std::pair<int, int>> at = {{5, 2}, {5, 1}, {3, 2}, {7, 2}};
    const std::vector<uint32_t> before = cells(at);
    ASSERT_TRUE(step(RIGHT, "2,2"));
    ASSERT_TRUE(step(RIGHT, "3,2")) << "the block pushed to 4,2";
    ASSERT_TRUE(step(RIGHT, "4,2")) << "the block into the hole";
    tick(40);
    const std::vector<uint32_t> filled = cells(at);
    EXPECT_FALSE(near_color(filled[0], filled[1], 30))
        << "the filled cell " << color_text(filled[0]) << " and the open hole "
        << color_text(filled[1]) << " look alike";
    EXPECT_FALSE(near_color(filled[0], filled[3], 30))
        << "the filled cell " << color_text(filled[0]) << " and the floor "
        << color_text(filled[3]) << " look alike";
    EXPECT_TRUE(near_color(filled[2], filled[3], 30))
        << "the block's first cell is bare floor: " << color_text(filled[2]);
    EXPECT_TRUE(near_color(filled[1], before[1], 30))
        << "the open hole above keeps its picture: " << color_text(filled[1]) << ", was "
        << color_text(before[1]);
    // Undo, three times: the block, then the player, then back at the start.
    for (int i = 0; i < 3; i++) {
        const std::string from = player_cell();
        tap('z');
        ASSERT_TRUE(tick_until([&] { return player_cell() != from; }, 60)) << "undo " << i;
        tick(6);
    }
    tick(40);
    const std::vector<uint32_t> undone = cells(at);
    EXPECT_TRUE(near_color(undone[0], before[0], 30))
        << "the hole again: " << color_text(undone[0]) << ", was " << color_text(before[0]);
    EXPECT_TRUE(near_color(undone[2], before[2], 30))
        << "the block again: " << color_text(undone[2]) << ", was " << color_text(before[2]);
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// The ending in each language: its title reads in the language in use.
class SampleEnding : public SampleStory, public ::testing::WithParamInterface<const char *>
{
protected:
    std::string earlier_settings() const override
    {
        return std::string("lang=") + GetParam() + "\n";
    }
    const char *slot_items() override
    {
        return "1level=3\n2level=3\n3level=3\n4level=3\n5level=3\ngate=1\n";
    }
};

TEST_P(SampleEnding, FromTheTwoLevelIconsChooserTheLastWinLeadsIntoTheEnding)
{
    to_map();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(lua_text("sample.unit_at(13, 3, 'gate').open"), "true");
    ASSERT_TRUE(walk(RIGHT, 1, 0, "13,2"));
    ASSERT_TRUE(walk(DOWN, 0, 1, "13,5"));
    ASSERT_TRUE(walk(LEFT, -1, 0, "4,5")) << "the cell of two icons";
    // Confirm there asks which; the pad picks the second and enters it.
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return menu() == "enterlevel_multiple"; }, 20));
    EXPECT_EQ(value(editor2, E), 2.0) << "return and two levels";
    pad = VirtualPad::controller("Pad");
    tick();
    pad.open();
    pad_open = true;
    tick(15);
    FrameObject *cursor = last(&frame, TYPE_INTROSELECTOR_193);
    for (double want : {1.0, 2.0}) {
        pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
        EXPECT_TRUE(tick_until([&] { return value(cursor, A) == want; }, 15)) << want;
        pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
        tick(12);
    }
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    tick(2);
    pad.button(SDL_CONTROLLER_BUTTON_A, false);
    ASSERT_TRUE(tick_until([&] { return lua_text("sample.levelname()") == "6level" &&
                                        lua_text("sample.unit_of('player') ~= nil") == "true";
                           }, 300))
        << lua_text("sample.levelname()");
    EXPECT_EQ(frame.instances[TYPE_EDITOREDITORBUTTON_206].size(), 0u) << "the chooser is gone";
    close_title();
    if (HasFatalFailure())
        return;

    // The last puzzle won by its recorded moves, then back to the map.
    play_by_keys(level_runs[5]);
    EXPECT_EQ(slot_item("6level"), "3") << "won";
    tick(30);
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return value(ending(), A) >= 1.0; }, 400))
        << "the ending never began";
    EXPECT_EQ(value(general(), C), 3.0) << "the ending's mode";
    EXPECT_EQ(lua_text("sample.levelname()"), "106level");
    EXPECT_EQ(slot_item("end"), "1");
    // Its loop on channel 2, the flowers of the sample's file and the title
    // come stage by stage; the credits roll in stage 5.
    ASSERT_TRUE(tick_until([&] { return value(ending(), A) == 2.0; }, 200));
    EXPECT_EQ(int(media.channels[2].sample_id), Media::get_sound_id("ending_reverse_tuvo_loop"));
    ASSERT_TRUE(tick_until([&] { return value(ending(), A) == 3.0 && value(ending(), B) > 5.0; },
                           200));
    EXPECT_EQ(frame.instances[TYPE_ENDINGSPROUT_280].size(), 10u) << "one per line";
    EXPECT_EQ(frame.instances[TYPE_ENDINGTHEEND_279].size(), 1u);
    {
        // The ending's title reads on its plate round 427,200: the language
        // file's words. The texts are queued by the tick's events, so the
        // picture is the one a tick presents.
        const readability::Box box{335, 184, 519, 216};
        const int w = box.x1 - box.x0, h = box.y1 - box.y0;
        std::vector<unsigned char> rgba;
        platform_before_swap = present_hook;
        on_present = [&] {
            for (int y = box.y0; y < box.y1; y++)
                for (int x = box.x0; x < box.x1; x++) {
                    const uint32_t c = read_pixel_top(x, y, 480);
                    for (int k = 0; k < 3; k++)
                        rgba.push_back((c >> (8 * k)) & 0xFF);
                    rgba.push_back(255);
                }
        };
        tick();
        on_present = nullptr;
        ASSERT_EQ(rgba.size(), size_t(w) * h * 4);
        EXPECT_EQ(readability::check({w, h, rgba.data()}, {0, 0, w, h},
                                     language_texts(GetParam()).at("theend")),
                  "");
    }
    EXPECT_FALSE(last(&frame, TYPE_HUDPRIZE_211)->flags & VISIBLE) << "the counters are off";
    ASSERT_TRUE(tick_until([&] { return value(ending(), A) == 5.0; }, 400));
    tick(2);
    FrameObject *credits = last(&frame, TYPE_ENDINGCREDITS_286);
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(value(credits, C), -7.0) << "rolling";
    ASSERT_TRUE(tick_until([&] { return value(ending(), A) == 6.0; }, 200));
    // Held, the credits' lines stand whole in the picture and read there,
    // over whatever of the map lies behind them.
    tick(2);
    int b[4];
    credits->get_screen_aabb(b);
    ASSERT_TRUE(b[0] >= 0 && b[1] >= 0 && b[2] <= 854 && b[3] <= 480)
        << b[0] << "," << b[1] << "-" << b[2] << "," << b[3];
    std::vector<std::pair<int, int>> at;
    for (int y = 0; y < 480; y++)
        for (int x = b[0]; x < b[2]; x++)
            at.push_back({x, y});
    platform_before_swap = present_hook;
    const std::vector<uint32_t> px = draw_frame_and_read(3, nullptr, at);
    std::vector<unsigned char> rgba;
    for (uint32_t c : px)
        for (int k = 0; k < 4; k++)
            rgba.push_back((c >> (8 * k)) & 0xFF);
    const int w = b[2] - b[0];
    // The credits' four lines, as the sample's picture list writes them
    // (tools/sample/pictures/menus.txt, EndingCredits_286).
    static const char *const CREDITS[] = {"wuvolo sample", "made for this project",
                                          "pictures sounds and music generated",
                                          "thank you for playing"};
    for (int line = 0; line < 4; line++) {
        // A line of the four the plate holds: letters of 7 rows, 9 apart,
        // at two pixels a letter's, the four centred on the plate.
        const int y0 = b[1] + (b[3] - b[1] - 68) / 2 + 18 * line - 2;
        const int y1 = y0 + 18;
        EXPECT_EQ(readability::check({w, 480, rgba.data()}, {4, y0, w - 4, y1}, CREDITS[line]),
                  "")
            << "line " << line + 1 << " of (" << b[0] << "," << b[1] << ")-(" << b[2] << ","
            << b[3] << ")";
    }
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

INSTANTIATE_TEST_SUITE_P(Languages, SampleEnding, ::testing::Values("en", "de"));

class SamplePrize : public SampleStory
{
protected:
    const char *slot_items() override { return ""; }
};

TEST_F(SamplePrize, AWonLevelsPrizeFliesToTheCounterWhichCountsIt)
{
    to_map();
    if (HasFatalFailure())
        return;
    FrameObject *count = last(&frame, TYPE_HUDPRIZECOUNT_212);
    EXPECT_EQ(value(count, E), 1.0) << "the map shows its counter";
    EXPECT_EQ(value(count, A), 0.0);
    ASSERT_TRUE(walk(RIGHT, 1, 0, "4,2"));
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return lua_text("sample.levelname()") == "1level" &&
                                        lua_text("sample.unit_of('player') ~= nil") == "true";
                           }, 300));
    close_title();
    if (HasFatalFailure())
        return;
    play_by_keys(level_runs[0]);
    EXPECT_EQ(slot_item("1level"), "3");
    tick(30);
    ASSERT_TRUE(tick_until([&] { return blobs_gone(); }, 300));
    tap(RETURN);
    ASSERT_TRUE(tick_until([&] { return on_map() && player_cell() == "4,2"; }, 300));
    // The prize leaves the icon, grows, then steers to the counter.
    ASSERT_EQ(frame.instances[TYPE_PRIZE_210].size(), 1u) << "one prize for the won level";
    EXPECT_EQ(value(count, B), 0.0) << "not counted before it arrives";
    EXPECT_EQ(slot_item("1level_prized"), "1");
    ASSERT_TRUE(tick_until([&] { return lua_text("sample.prizes_counted") == "1"; }, 400))
        << "the prize never reached the counter";
    EXPECT_TRUE(frame.instances[TYPE_PRIZE_210].empty() ||
                !alive(frame.instances[TYPE_PRIZE_210].back))
        << "gone at the counter";
    tick(2);
    EXPECT_EQ(value(count, B), 1.0) << "the world's total read again from the save";
    // It reads "1/6": the map's prizes won, of the six that clear it.
    FrameObject *needed = last(&frame, TYPE_HUDPRIZECOUNTNEEDED_216);
    EXPECT_EQ(value(count, A), 1.0);
    EXPECT_EQ(value(needed, E), 1.0) << "the count needed shows";
    EXPECT_EQ(value(needed, A), 6.0);
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// A player with a gamepad plugged in before the game starts, and nothing
// else: the pad leaves the intro, goes through the menus to a new game,
// walks the map, enters the first puzzle and plays it (the d-pad and the
// stick walk, X undoes, the left trigger asks for a restart, the d-pad and
// A answer it), wins and returns to the map. What is checked is what the
// player sees: where the player unit is drawn, the menus, the victory.
class SamplePad : public SampleMenu
{
protected:
    // The defaults the first start gives a pad attached at start: A
    // confirms, X undoes, the left trigger restarts.
    static constexpr int CONFIRM = SDL_CONTROLLER_BUTTON_A;
    static constexpr int UNDO = SDL_CONTROLLER_BUTTON_X;

    void SetUp() override
    {
        // Plugged in before the start: the game opens it with its first
        // look at the devices, and sets up the pad's own defaults.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        pad = VirtualPad::controller("Pad");
        ASSERT_GE(pad.device_index, 0) << SDL_GetError();
        pad.open();
        pad_open = true;
        SampleMenu::SetUp();
    }
    // A button held for two ticks, then let go.
    void press(int b)
    {
        pad.button(b, true);
        tick(2);
        pad.button(b, false);
        tick();
    }
    // The stick pushed to one side for two ticks, then back in the middle.
    void push_stick(int axis, int value)
    {
        pad.axis(axis, value);
        tick(2);
        pad.axis(axis, 0);
        tick();
    }
    FrameObject *general() { return last(&frame, TYPE_DATAGENERAL_1); }
    const std::string &level() { return string(general(), C); }
    FrameObject *player() { return last(&frame, TYPE_OBJECT002_5); }
    // The cell the player unit is drawn on, from its place on screen and
    // the room's corner: the nearest cell centre, within a quarter of a
    // cell (units bob a little where they stand); "-" while it is on its
    // way or not shown.
    std::string seen_cell()
    {
        FrameObject *p = player();
        FrameObject *corner = last(&frame, TYPE_GAMETOPLEFT_239);
        const int size = to_int(last_value(&frame, TYPE_DATAGENERAL_1, J) *
                                last_value(&frame, TYPE_DATASPRITE_252, C));
        if (p == nullptr || corner == nullptr || size <= 0 || !(p->flags & VISIBLE))
            return "-";
        const int dx = frame_x(p) - frame_x(corner) - size / 2;
        const int dy = frame_y(p) - frame_y(corner) - size / 2;
        const int cx = int(std::lround(double(dx) / size));
        const int cy = int(std::lround(double(dy) / size));
        if (std::abs(dx - cx * size) * 4 > size || std::abs(dy - cy * size) * 4 > size)
            return "-";
        return std::to_string(cx) + "," + std::to_string(cy);
    }
    // Ticks until the player is seen standing on the cell.
    bool seen_at(const std::string &cell, int limit = 40)
    {
        return tick_until([&] { return seen_cell() == cell; }, limit);
    }
    // A d-pad step: the player is then seen on the cell, and the game
    // takes input again unless the step won the level.
    void step(int dpad, const std::string &cell, bool wins = false)
    {
        press(dpad);
        EXPECT_TRUE(seen_at(cell)) << "now " << seen_cell() << ", not " << cell;
        if (!wins)
            settle();
    }
    // Until the game takes input again: no turn, lock or transition on
    // (its blobs gone from the screen).
    bool settled()
    {
        return value(general(), A) == 0.0 && value(general(), O) == 0.0 &&
               value(general(), S) == 0.0 && frame.instances[TYPE_TRANSITIONBLOB_89].size() == 0;
    }
    void settle()
    {
        EXPECT_TRUE(tick_until([&] { return settled(); }, 120));
        tick(2);
    }
    // Plays the level until the player can act: its title has gone.
    bool playing(const char *name)
    {
        return tick_until([&] { return level() == name && menu() == "ingame" && settled() &&
                                       seen_cell() != "-"; },
                          400);
    }
    // A key of the save file the game plays into, as written on disk.
    std::string save_key(const char *group, const char *key)
    {
        INI::save_pending();
        INI check(0, 0, 0);
        check.load_string(read_whole_file(static_cast<INI *>(last(&frame, TYPE_INISAVE_72))->filename),
                          false);
        return check.get_string(group, key);
    }
};

TEST_F(SamplePad, APadAloneGoesFromTheIntroThroughALevelWonAndBackOnTheMap)
{
    wait_in_intro();
    if (HasFatalFailure())
        return;
    // The intro, the main menu's "start", the main game and the first slot.
    press(CONFIRM);
    ASSERT_TRUE(tick_until([&] { return in_menu() && selected() == "start"; }, 120));
    tick(12);
    press(CONFIRM);
    ASSERT_TRUE(tick_until([&] { return menu() == "start_new" && selected() != ""; }, 60));
    tick(12);
    press(CONFIRM);
    ASSERT_TRUE(tick_until([&] { return menu() == "watchintro" || level() == "106level"; },
                           200));
    if (menu() == "watchintro") {
        tick(12);
        for (int i = 0; i < 4 && selected() != "no"; i++) {
            press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
            tick(12);
        }
        ASSERT_EQ(selected(), "no");
        press(CONFIRM);
    }
    ASSERT_TRUE(playing("106level")) << "the map, menu " << menu();
    EXPECT_EQ(seen_cell(), "2,2") << "a new game starts on the map's first cell";

    // The map: the d-pad walks onto level 1's icon and A enters it.
    step(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "3,2");
    step(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "4,2");
    press(CONFIRM);
    ASSERT_TRUE(tick_until([&] { return level() == "1level"; }, 200)) << "entered";
    EXPECT_TRUE(tick_until([&] { return menu() == "levelintro"; }, 200)) << "its title first";
    ASSERT_TRUE(playing("1level")) << "menu " << menu();
    EXPECT_EQ(seen_cell(), "1,1");
    tick(10);

    // The stick walks as the d-pad does; X takes the step back.
    push_stick(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    EXPECT_TRUE(seen_at("2,1")) << seen_cell();
    tick(6);
    push_stick(SDL_CONTROLLER_AXIS_LEFTY, 32767);
    EXPECT_TRUE(seen_at("2,2")) << seen_cell();
    tick(6);
    press(UNDO);
    EXPECT_TRUE(seen_at("2,1")) << seen_cell();
    tick(12);
    press(UNDO);
    EXPECT_TRUE(seen_at("1,1")) << seen_cell();
    tick(12);

    // A restart asks first; "no" keeps the level as it is, "yes" (one step
    // up from "no") builds it again.
    step(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "2,1");
    step(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "3,1");
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
        tick(2);
        pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768); // its rest
        ASSERT_TRUE(tick_until([&] { return menu() == "restartconfirm"; }, 20));
        tick(12);
        if (yes) {
            press(SDL_CONTROLLER_BUTTON_DPAD_UP);
            tick(12);
        }
        press(CONFIRM);
        ASSERT_TRUE(tick_until([&] { return menu() == "ingame"; }, 30));
        if (yes)
            EXPECT_TRUE(playing("1level") && seen_at("1,1")) << seen_cell();
        else
            EXPECT_EQ(seen_cell(), "3,1") << "nothing restarted";
        tick(12);
    }
    EXPECT_EQ(lua_text("#sample.units"), "7") << "the level whole again, once";

    // The recorded way to the goal, by d-pad; the last step wins.
    const std::map<std::string, int> dpad = {{"right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
                                             {"left", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
                                             {"up", SDL_CONTROLLER_BUTTON_DPAD_UP},
                                             {"down", SDL_CONTROLLER_BUTTON_DPAD_DOWN}};
    int x = 1, y = 1;
    const std::vector<const char *> &moves = level_runs[0].moves;
    for (size_t i = 0; i < moves.size(); i++) {
        const std::string move = moves[i];
        x += move == "right" ? 1 : move == "left" ? -1 : 0;
        y += move == "down" ? 1 : move == "up" ? -1 : 0;
        EXPECT_EQ(frame.instances[TYPE_VICTORYTEXT_231].size(), 0u) << "not won yet";
        step(dpad.at(move), std::to_string(x) + "," + std::to_string(y), i + 1 == moves.size());
    }
    EXPECT_EQ(seen_cell(), "7,2") << "on the goal";
    EXPECT_TRUE(tick_until([&] { return frame.instances[TYPE_VICTORYTEXT_231].size() > 0; }, 30))
        << "the victory shows";
    EXPECT_EQ(save_key("tuvo", "1level"), "3") << "the win is stored";
    EXPECT_EQ(save_key("tuvo_prize", "106level"), "1") << "as a prize of the map's area";

    // A leaves the won level: back on the map, on the icon of the level won.
    tick(20);
    press(CONFIRM);
    ASSERT_TRUE(playing("106level")) << "menu " << menu() << ", level " << level();
    EXPECT_EQ(seen_cell(), "4,2");
    step(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "5,2");
    step(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "6,2");
    EXPECT_EQ(lua_text("sample.unit_of('player').x"), "6") << "level 2's icon is open";

    // Every file the way read was there.
    EXPECT_FALSE(log.contains("Could not load file ./Data")) << log.text();
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

} // namespace
