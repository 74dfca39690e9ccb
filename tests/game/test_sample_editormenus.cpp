// The editor's menus and dialogs on the sample as a first-time player meets
// them: Escape backs out, the name entry starts on the current text, the
// canvas comes back clean from a test play, every line is readable text, the
// palette and the level list show what they hold, and icons say what they do.
#include "game/samplegame.h"
#include "keyconv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace sheet;
using namespace sample_game;

namespace
{

class SampleEditorMenus : public SampleEditor
{
protected:
    // The share of the box's pixels (frame coordinates, both ends in) within
    // tol of the colour, read from the next presented picture.
    double share(int x0, int y0, int x1, int y1, uint32_t colour, int tol = 8)
    {
        int hits = 0, all = 0;
        platform_before_swap = present_hook;
        on_present = [&] {
            for (int y = y0; y <= y1; y++)
                for (int x = x0; x <= x1; x++, all++)
                    hits += near_color(read_pixel_top(x, y, 480) | 0xFF000000u,
                                       colour | 0xFF000000u, tol);
        };
        tick();
        on_present = nullptr;
        return all ? double(hits) / all : 0.0;
    }
    // A colour of the level's palette, by its cell "column,row".
    uint32_t palette_colour(const std::string &cell)
    {
        const size_t comma = cell.find(',');
        return last<Active>(&frame, TYPE_DATACOLOURS_74)
            ->get_color(std::stoi(cell.substr(0, comma)), std::stoi(cell.substr(comma + 1)));
    }
    std::vector<FrameObject *> texts_named(const char *name)
    {
        std::vector<FrameObject *> out;
        each(&frame, TYPE_HUDCUSTOMTEXT_319, [&](FrameObject *o) {
            if (alive(o) && string(o, B) == name)
                out.push_back(o);
        });
        return out;
    }
    int text_width(const std::string &text)
    {
        return std::stoi(lua_text("KS_gettextwidth('" + text + "', 16)"));
    }
};

// The palette shows each unit it places, in the colour the canvas gives it,
// where its entry stands; Escape closes it and takes the pictures along.
TEST_F(SampleEditorMenus, ThePaletteShowsItsUnitsInTheirColoursAndEscapeClosesIt)
{
    open_canvas();
    if (HasFatalFailure())
        return;
    open_palette();
    if (HasFatalFailure())
        return;
    tick(5);
    const std::vector<std::string> units{"wall", "player", "goal", "block", "hole", "gate"};
    ASSERT_EQ(palette_names(), units);
    // The opaque pixels of each unit's first picture, tinted, where its
    // entry's middle stands: the share of them the screen shows, within 4
    // of each channel.
    auto shown = [&](const std::string &name, int x, int y, uint32_t tint) {
        int w = 0, h = 0, n = 0;
        const std::string file = SAMPLE + "/Data/Sprites/" + name + "_1.png";
        unsigned char *px = stbi_load(file.c_str(), &w, &h, &n, 4);
        if (px == nullptr) {
            ADD_FAILURE() << file;
            return 0.0;
        }
        std::vector<std::pair<std::pair<int, int>, uint32_t>> want;
        for (int sy = 0; sy < h; sy++)
            for (int sx = 0; sx < w; sx++) {
                const unsigned char *p = px + 4 * (sy * w + sx);
                if (p[3] != 255)
                    continue;
                uint32_t c = 0xFF000000u;
                for (int ch = 0; ch < 3; ch++)
                    c |= uint32_t(p[ch] * ((tint >> (8 * ch)) & 0xFF) / 255) << (8 * ch);
                want.push_back({{x - w / 2 + sx, y - h / 2 + sy}, c});
            }
        stbi_image_free(px);
        int hits = 0;
        platform_before_swap = present_hook;
        on_present = [&] {
            for (const auto &p : want)
                hits += near_color(read_pixel_top(p.first.first, p.first.second, 480) |
                                       0xFF000000u,
                                   p.second, 4);
        };
        tick();
        on_present = nullptr;
        return want.empty() ? 0.0 : double(hits) / want.size();
    };
    std::vector<std::pair<int, int>> at;
    const uint32_t player = palette_colour(string(palette_button("player"), D));
    for (const std::string &name : units) {
        SCOPED_TRACE(name);
        FrameObject *entry = palette_button(name);
        const int x = frame_x(entry), y = frame_y(entry);
        at.push_back({x, y});
        // The grid's selector frames the first entry's corners only.
        EXPECT_GT(shown(name, x, y, palette_colour(string(entry, D))), 0.8);
    }
    tap(27);
    ASSERT_TRUE(tick_until([&] { return menu() == "editor"; }, 10)) << menu();
    tick(3);
    EXPECT_LT(shown("player", at[1].first, at[1].second, player), 0.3)
        << "the player's picture left with the palette";
    EXPECT_NE(button("brush_wall"), nullptr) << "the canvas's tool bar is back";
}

// The level list names each level below its button, in its own column,
// and the names leave with the list.
TEST_F(SampleEditorMenus, TheLevelListNamesEachLevelBelowItsButton)
{
    open_level_list();
    if (HasFatalFailure())
        return;
    tick(3);
    const struct {
        const char *file, *name;
    } levels[] = {{"1level", "First draft"}, {"2level", "Draft map"}};
    const uint32_t light = palette_colour("4,0");
    std::vector<std::pair<int, int>> spans;
    for (const auto &l : levels) {
        SCOPED_TRACE(l.file);
        FrameObject *b = level_button(l.file);
        ASSERT_NE(b, nullptr);
        FrameObject *shown = nullptr;
        for (FrameObject *t : texts_named("leveltext"))
            if (string(t, A) == l.name)
                shown = t;
        ASSERT_NE(shown, nullptr) << "no name drawn";
        EXPECT_EQ(frame_x(shown), frame_x(b)) << "centred under its button";
        EXPECT_GT(frame_y(shown), frame_y(b) + 12) << "below its button";
        const int half = text_width(l.name) / 2, x = frame_x(b), y = frame_y(shown);
        spans.push_back({x - half, x + half});
        EXPECT_GT(share(x - half, y - 8, x + half, y + 8, light, 40), 0.08) << "readable";
    }
    EXPECT_LT(spans[0].second + 8, spans[1].first) << "the names stand apart";
    // "New level" stands on a button as wide as its caption.
    FrameObject *add = button("newlevel");
    ASSERT_NE(add, nullptr);
    int box[4];
    add->get_screen_aabb(box);
    EXPECT_GE(box[2] - box[0], text_width(string(add, E)));
    click(level_button("1level"));
    ASSERT_TRUE(tick_until([&] { return menu() == "editor"; }, 10));
    tick(3);
    EXPECT_TRUE(texts_named("leveltext").empty());
}

// Resting the pointer on an icon button shows what it does, in a strip of
// one line's height; the info line under the brushes is readable.
TEST_F(SampleEditorMenus, IconButtonsSayWhatTheyDoAndTheInfoLineReads)
{
    open_canvas();
    if (HasFatalFailure())
        return;
    for (const char *name : {"brush_wall", "objects", "save", "tool_normal", "layer1", "l1"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(button(name), nullptr);
        const std::string tip = lua_text(std::string("langtext('tip_") + name + "')");
        EXPECT_NE(tip, "");
        EXPECT_EQ(string(button(name), F), tip);
    }
    // The pencil on the sidebar: after 50 ticks its tooltip shows left of
    // the pointer, which the right edge pushes it to.
    FrameObject *pencil = button("tool_normal");
    const int px = frame_x(pencil), py = frame_y(pencil);
    ASSERT_TRUE(warp(px, py));
    tick(60);
    // The strip stands where the game put it, a line high, the text on it.
    FrameObject *back = last(&frame, TYPE_EDITORTOOLTIPBACKGROUND_329);
    ASSERT_TRUE(shown(back));
    const int sx = frame_x(back), sy = frame_y(back);
    EXPECT_GE(sx, 854 - 100) << "pushed left by the right edge";
    EXPECT_NEAR(sy, py - 25, 1) << "just above the pointer";
    const int w = text_width(lua_text("langtext('tip_tool_normal')")) * 14 / 16;
    const uint32_t strip = rgba(20, 22, 34);
    EXPECT_GT(share(sx, sy, sx + w / 2, sy + 1, strip, 4), 0.9) << "the strip";
    EXPECT_GT(share(sx + 2, sy + 2, sx + w, sy + 16, rgba(255, 255, 255), 60), 0.05)
        << "its text";
    EXPECT_LT(share(sx, sy + 19, sx + w, sy + 20, strip, 4), 0.1) << "one line high";
    ASSERT_TRUE(warp(300, 100));
    tick(3);
    EXPECT_LT(share(sx, sy, sx + w / 2, sy + 1, strip, 4), 0.1) << "gone with the pointer";
    // The info line, below the brushes: letters of the light cell.
    EXPECT_GT(share(24, 464, 140, 478, palette_colour("4,0"), 40), 0.05);
}

// Escape backs out of the level settings and the dialogs over them, step by
// step, to the canvas; each step is what the player sees next.
TEST_F(SampleEditorMenus, EscapeBacksOutOfTheLevelSettingsAndItsDialogs)
{
    open_canvas();
    if (HasFatalFailure())
        return;
    const struct {
        const char *click; // a button, else Escape, else F1 when "F1"
        const char *then;
    } steps[] = {
        {"F1", "editorsettingsmenu"}, {"levelsize", "levelsize"}, {nullptr, "editorsettingsmenu"},
        {"palette", "paletteload"},   {nullptr, "editorsettingsmenu"}, {nullptr, "editor"},
        {"F1", "editorsettingsmenu"}, {nullptr, "editor"},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(std::string(s.click ? s.click : "Escape") + " -> " + s.then);
        tick(8);
        if (s.click == nullptr)
            tap(27);
        else if (std::string(s.click) == "F1")
            tap(SDLK_F1);
        else
            click(button(s.click));
        ASSERT_TRUE(tick_until([&] { return menu() == s.then; }, 10)) << menu();
    }
    EXPECT_NE(button("brush_wall"), nullptr) << "the canvas's tool bar is back";
}

// The rename box starts on the level's name as it stands: the saved one
// first, then the one just given.
TEST_F(SampleEditorMenus, TheRenameBoxOpensOnTheCurrentName)
{
    open_canvas();
    if (HasFatalFailure())
        return;
    auto open_rename = [&] {
        tick(8);
        tap(SDLK_F1);
        ASSERT_TRUE(tick_until([&] { return menu() == "editorsettingsmenu"; }, 10));
        tick(8);
        click(button("rename"));
        ASSERT_TRUE(tick_until([&] { return show_text_input; }, 10));
        tick(2);
    };
    open_rename();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(input_text, "First draft");
    for (size_t i = 0; i < std::string("First draft").size(); i++)
        tap(SDLK_BACKSPACE);
    push_text("Brook");
    tick(2);
    tap(SDLK_RETURN);
    ASSERT_TRUE(tick_until([&] { return !show_text_input && menu() == "editorsettingsmenu"; }, 20))
        << menu();
    tick(8);
    click(button("closemenu"));
    ASSERT_TRUE(tick_until([&] { return menu() == "editor"; }, 10));
    open_rename();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(input_text, "Brook");
    tap(27);
    ASSERT_TRUE(tick_until([&] { return !show_text_input; }, 10));
}

// Back on the canvas from a test play the frame is cleared with the
// canvas's colour again, not the level's.
TEST_F(SampleEditorMenus, TheCanvasComesBackFromATestPlayOnItsOwnBackground)
{
    open_canvas();
    if (HasFatalFailure())
        return;
    platform_before_swap = present_hook;
    // An empty cell of the canvas, away from units, the sidebar and the
    // info line.
    auto backdrop = [&] {
        uint32_t c = 0;
        on_present = [&] { c = read_pixel_top(300, 100, 480) | 0xFF000000u; };
        tick();
        on_present = nullptr;
        return c;
    };
    const uint32_t canvas = backdrop();
    tick(8);
    tap(27);
    ASSERT_TRUE(tick_until([&] { return menu() == "editormenu"; }, 10));
    tick(8);
    click(button("test"));
    ASSERT_TRUE(tick_until([&] { return frame.group_play && !frame.group_editor; }, 10));
    tick(30);
    EXPECT_NE(backdrop(), canvas) << "the play has the level's background";
    tap(SDLK_F3);
    ASSERT_TRUE(tick_until([&] { return frame.group_editor && menu() == "editor"; }, 30));
    tick(5);
    EXPECT_EQ(color_text(backdrop()), color_text(canvas));
}

// The editor's lines are text in the sample's font: the info line, the
// saved message, and the captions of the editor menu's rows.
TEST_F(SampleEditorMenus, TheInfoLineTheSavedMessageAndTheEditorMenuAreText)
{
    open_canvas();
    if (HasFatalFailure())
        return;
    auto texts = [&](const char *name) {
        std::vector<std::string> out;
        each(&frame, TYPE_HUDCUSTOMTEXT_319, [&](FrameObject *o) {
            if (alive(o) && string(o, B) == name)
                out.push_back(string(o, A));
        });
        return out;
    };
    using Lines = std::vector<std::string>;
    EXPECT_EQ(texts("editorname"), Lines{"First draft (1level)"});
    tick(8);
    click(button("save"));
    ASSERT_TRUE(tick_until([&] { return !texts("timedmessage").empty(); }, 10));
    EXPECT_EQ(texts("timedmessage"), Lines{"Level saved"});
    tick(8);
    tap(27);
    ASSERT_TRUE(tick_until([&] { return menu() == "editormenu"; }, 10));
    for (const char *row : {"closemenu", "test", "delete", "convert", "return", "returnfull",
                            "theme"}) {
        SCOPED_TRACE(row);
        ASSERT_NE(button(row), nullptr);
        EXPECT_NE(string(button(row), E), "") << "no caption";
    }
}

// The hotkey page names the key each keyboard action has in the settings
// file, on one of its areas; a key bound anew shows the next time an area
// opens.
TEST_F(SampleEditorMenus, TheHotkeyPageNamesTheKeyOfEveryBoundAction)
{
    open_editor_start();
    if (HasFatalFailure())
        return;
    for (const char *step : {"editor_start_settings", "editor_settings_help",
                             "editor_settings_hotkeys"}) {
        SCOPED_TRACE(step);
        const std::string from = menu();
        click(button(step));
        ASSERT_TRUE(tick_until([&] { return menu() != from; }, 10));
        tick(8);
    }
    ASSERT_EQ(menu(), "editor_hotkeys");
    auto lines = [&] {
        std::vector<std::string> out;
        each(&frame, TYPE_HUDCUSTOMTEXT_319, [&](FrameObject *o) {
            if (alive(o) && string(o, B) == "hotkeys")
                out.push_back(string(o, A));
        });
        return out;
    };
    auto open_area = [&](const char *area) {
        click(button(area));
        tick(8);
    };
    auto line_of = [&](const std::string &action, const std::string &key) {
        return lua_text("langtext('hotkey_" + action + "')") + ": " + key;
    };
    auto shown = [](const std::vector<std::string> &all, const std::string &line) {
        return std::find(all.begin(), all.end(), line) != all.end();
    };
    const char *actions[] = {"right", "up",   "left",   "down",    "right2",   "up2",
                             "left2", "down2", "idle",   "undo",    "restart",  "confirm",
                             "pause", "idle2", "undo2",  "restart2", "confirm2"};
    std::vector<std::string> all;
    for (const char *area : {"editor", "currobjlist", "levellist", "misc"}) {
        open_area(area);
        const auto now = lines();
        EXPECT_FALSE(now.empty()) << area;
        all.insert(all.end(), now.begin(), now.end());
    }
    for (const char *action : actions) {
        SCOPED_TRACE(action);
        const std::string code = file_setting("keyboard", action);
        ASSERT_NE(code, "") << "bound in the settings file";
        EXPECT_TRUE(shown(all, line_of(action, translate_key_to_string(std::stoi(code)))));
    }
    // A new key for undo: the next area opened shows it, not the old one.
    const std::string old_key = translate_key_to_string(std::stoi(file_setting("keyboard", "undo")));
    scripts.run("KS_store('settings', 'keyboard', 'undo', '120')");
    open_area("editor");
    EXPECT_TRUE(shown(lines(), line_of("undo", translate_key_to_string(120))));
    EXPECT_FALSE(shown(lines(), line_of("undo", old_key)));
    // The pad layout names the editor's pad inputs, and leaving takes every
    // line away.
    open_area("gamepad");
    EXPECT_TRUE(shown(lines(), line_of("save", lua_text("sample.hotkeyname('gamepad_editor', 'save')"))));
    for (const std::string &line : lines())
        EXPECT_EQ(line.find(": " + lua_text("langtext('hotkey_none')")), std::string::npos) << line;
    click(button("return"));
    ASSERT_TRUE(tick_until([&] { return menu() == "editor_start_settings_help"; }, 10));
    EXPECT_TRUE(lines().empty());
}

} // namespace
