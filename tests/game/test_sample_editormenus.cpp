// The editor's menus and dialogs on the sample as a first-time player meets
// them: Escape backs out, the name entry starts on the current text, the
// canvas comes back clean from a test play, every line is readable text, the
// palette and the level list show what they hold, icons say what they do,
// and the palette's object-edit menu chooses a unit's sprite and names it.
#include "game/samplegame.h"
#include "keyconv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace sheet;
using namespace sample_game;

namespace
{

class SampleEditorMenus : public SampleEditor
{
protected:
    void wait(int ticks = 8) { tick(ticks); }
    // The level settings over the canvas, by F1.
    void open_settings()
    {
        wait();
        tap(SDLK_F1);
        ASSERT_TRUE(tick_until([&] { return menu() == "editorsettingsmenu"; }, 10))
            << menu();
        wait();
    }
    // A row of a menu that opens the name entry: the entry's text.
    std::string open_entry(const char *row)
    {
        wait();
        click(button(row));
        EXPECT_TRUE(tick_until([&] { return show_text_input; }, 10)) << row;
        tick(2);
        return input_text;
    }
    // The entry's text typed anew, then Return (or Escape), back in menu.
    void type_over(const std::string &text, const char *back_in, bool confirm = true)
    {
        for (size_t i = input_text.size(); i > 0; i--)
            tap(SDLK_BACKSPACE);
        push_text(text.c_str());
        tick(2);
        tap(confirm ? SDLK_RETURN : 27);
        ASSERT_TRUE(tick_until([&] { return !show_text_input && menu() == back_in; }, 20))
            << menu();
        wait();
    }
    // The palette's right click on the unit's entry: its object-edit menu.
    void open_objectedit(const char *unit)
    {
        wait(12);
        tap(9); // Tab
        ASSERT_TRUE(tick_until([&] { return menu() == "currobjlist"; }, 5));
        tick(30);
        right_click(palette_button(unit));
        ASSERT_TRUE(
            tick_until([&] { return menu() == "objectedit" && edited() != nullptr; }, 5));
        wait(6);
    }
    const std::string &caption(const char *row) { return string(button(row), E); }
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
// file, on one of its areas (the level list's undo by what it does there);
// a key bound anew shows the next time an area opens. The canvas's area
// names the canvas's own keys, which no binding changes.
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
        const std::string label = action == "undo" || action == "undo2"
                                      ? "levellist_" + action
                                      : action;
        return lua_text("langtext('hotkey_" + label + "')") + ": " + key;
    };
    auto key = [](int code) { return translate_key_to_string(code); };
    const int ctrl = 0x400000E0;
    auto shown = [](const std::vector<std::string> &all, const std::string &line) {
        return std::find(all.begin(), all.end(), line) != all.end();
    };
    const char *actions[] = {"right", "up",   "left",   "down",    "right2",   "up2",
                             "left2", "down2", "idle",   "undo",    "restart",  "confirm",
                             "pause", "idle2", "undo2",  "restart2", "confirm2"};
    std::vector<std::string> all;
    for (const char *area : {"currobjlist", "levellist", "misc"}) {
        open_area(area);
        const auto now = lines();
        EXPECT_FALSE(now.empty()) << area;
        all.insert(all.end(), now.begin(), now.end());
    }
    open_area("editor");
    const auto canvas = lines();
    const struct {
        const char *label;
        std::string keys;
    } canvas_keys[] = {
        {"save", key(ctrl) + " + " + key('s')},
        {"undo", key(ctrl) + " + " + key('z')},
        {"objects", key('\t')},
        {"letgo", key('q')},
        {"layers", key(ctrl) + " + " + key('1') + ", " + key('2') + ", " + key('3')},
        {"tools", key(0x400000E1) + " + " + lua_text("langtext('hotkey_wheel')")},
        {"moveall", key('w') + " " + key('a') + " " + key('s') + " " + key('d')},
        {"clear", key(ctrl) + " + " + key(127)},
        {"openicon", key('e')},
        {"settings", key(0x4000003A)},
        {"menu", key(27)},
        {"leave", key(8)},
    };
    EXPECT_EQ(canvas.size(), sizeof(canvas_keys) / sizeof(canvas_keys[0]));
    for (const auto &k : canvas_keys) {
        SCOPED_TRACE(k.label);
        EXPECT_TRUE(shown(canvas, lua_text(std::string("langtext('hotkey_editor_") + k.label +
                                           "')") + ": " + k.keys));
    }
    EXPECT_EQ(key(ctrl), "Control Left");
    for (const char *action : actions) {
        SCOPED_TRACE(action);
        const std::string code = file_setting("keyboard", action);
        ASSERT_NE(code, "") << "bound in the settings file";
        const std::string line = line_of(action, translate_key_to_string(std::stoi(code)));
        // A second binding that is the first again is one key, listed once
        // (restart's two are both R by default).
        const std::string name = action;
        if (name.back() == '2' &&
            file_setting("keyboard", name.substr(0, name.size() - 1)) == code) {
            EXPECT_FALSE(shown(all, line));
            continue;
        }
        EXPECT_TRUE(shown(all, line));
    }
    // A new key for undo: the next area opened shows it, not the old one.
    const std::string old_key = translate_key_to_string(std::stoi(file_setting("keyboard", "undo")));
    scripts.run("KS_store('settings', 'keyboard', 'undo', '120')");
    open_area("levellist");
    EXPECT_TRUE(shown(lines(), line_of("undo", translate_key_to_string(120))));
    EXPECT_FALSE(shown(lines(), line_of("undo", old_key)));
    // The pad layout names the editor's pad inputs, and leaving takes every
    // line away.
    open_area("editor");
    open_area("gamepad");
    EXPECT_TRUE(shown(lines(), line_of("save", lua_text("sample.hotkeyname('gamepad_editor', 'save')"))));
    for (const std::string &line : lines())
        EXPECT_EQ(line.find(": " + lua_text("langtext('hotkey_none')")), std::string::npos) << line;
    click(button("return"));
    ASSERT_TRUE(tick_until([&] { return menu() == "editor_start_settings_help"; }, 10));
    EXPECT_TRUE(lines().empty());
}

// The rename box opens on the name the level has now, whatever was typed
// into a name box before: an object's name, another level's rename.
TEST_F(SampleEditorMenus, TheRenameBoxOpensOnTheLevelsNameAfterOtherNamesWereTyped)
{
    open_canvas();
    if (HasFatalFailure())
        return;
    auto rename_shows = [&] {
        open_settings();
        return open_entry("rename");
    };
    open_objectedit("wall");
    if (HasFatalFailure())
        return;
    ASSERT_EQ(open_entry("name"), "wall");
    type_over("brick", "objectedit");
    click(button("return"));
    ASSERT_TRUE(tick_until([&] { return menu() == "currobjlist"; }, 5));
    wait();
    click(button("editor_return"));
    ASSERT_TRUE(tick_until([&] { return menu() == "editor"; }, 10));
    EXPECT_EQ(rename_shows(), "First draft") << "after an object's name";
    type_over("Brook", "editorsettingsmenu");
    click(button("closemenu"));
    ASSERT_TRUE(tick_until([&] { return menu() == "editor"; }, 10));
    wait();
    tap(SDLK_BACKSPACE);
    ASSERT_TRUE(tick_until([&] { return menu() == "unsaved_confirm"; }, 10)) << menu();
    wait();
    click(button("yes"));
    ASSERT_TRUE(tick_until([&] { return menu() == "level"; }, 30)) << menu();
    wait(10);
    click(level_button("2level"));
    ASSERT_TRUE(tick_until([&] { return menu() == "editor"; }, 10));
    wait(10);
    EXPECT_EQ(rename_shows(), "Draft map") << "after another level's rename";
    tap(27);
    ASSERT_TRUE(tick_until([&] { return !show_text_input; }, 10));
}

// The level settings' author row shows its caption and the author the
// level has; an author typed there shows at once, goes into the settings
// file and, saved, into the level's file.
TEST_F(SampleEditorMenus, TheAuthorRowShowsTheAuthorAndTypingOneKeepsIt)
{
    open_canvas();
    if (HasFatalFailure())
        return;
    open_settings();
    const std::string word = lua_text("langtext('editor_author')");
    ASSERT_NE(word, "");
    EXPECT_EQ(caption("author"), word) << "no author yet";
    EXPECT_EQ(open_entry("author"), "");
    type_over("Anna Berg", "editorsettingsmenu");
    EXPECT_EQ(caption("author"), word + ": Anna Berg");
    EXPECT_EQ(open_entry("author"), "Anna Berg");
    type_over("Anna", "editorsettingsmenu", false);
    EXPECT_EQ(caption("author"), word + ": Anna Berg") << "cancelled";
    tick(46);
    EXPECT_EQ(file_setting("editor", "author"), "Anna Berg");
    click(button("closemenu"));
    ASSERT_TRUE(tick_until([&] { return menu() == "editor"; }, 10));
    wait();
    click(button("save"));
    INI::save_pending();
    EXPECT_EQ(
        ini_item(read_whole_file(scripts.scratch.file("Data/Worlds/1world/1level.ld")),
                 "general", "author"),
        "Anna Berg");
}

// The object-edit menu's "sprite" lists every sprite of the sample's
// folder, each with its picture on its button; "return" backs out, a
// choice gives the unit that sprite on the canvas, also where it is placed
// afterwards.
TEST_F(SampleEditorMenus, TheSpriteChoiceListsTheSpritesAndAChoiceRepaintsTheUnit)
{
    open_canvas();
    if (HasFatalFailure())
        return;
    platform_before_swap = present_hook;
    // Which pixels of a cell differ from those of an empty cell: the
    // outline of what stands there.
    const int empty_col = 3, empty_row = 6;
    auto outline = [&](int col, int row) {
        FrameObject *topleft = last(&frame, TYPE_GAMETOPLEFT_239);
        const int s =
            int(value(general(), J) * value(last(&frame, TYPE_DATASPRITE_252), C));
        const int x0 = frame_x(topleft), y0 = frame_y(topleft);
        std::vector<bool> out;
        on_present = [&] {
            for (int y = 0; y < s; y++)
                for (int x = 0; x < s; x++)
                    out.push_back(
                        read_pixel_top(x0 + col * s + x, y0 + row * s + y, 480) !=
                        read_pixel_top(x0 + empty_col * s + x, y0 + empty_row * s + y,
                                       480));
        };
        tick();
        on_present = nullptr;
        return out;
    };
    auto away = [&] {
        point_at(9, 1);
        tick(3);
    };
    // The same of a sprite's pictures as the canvas draws them, scaled to
    // the cell, black being transparent: one of them is what a cell shows.
    auto looks_like = [&](const std::vector<bool> &cell, const std::string &sprite) {
        const size_t s = size_t(std::sqrt(double(cell.size())));
        for (int k = 1; k <= 3; k++) {
            int w = 0, h = 0, n = 0;
            const std::string file = scripts.scratch.file("Data/Sprites/" + sprite + "_" +
                                                          std::to_string(k) + ".png");
            unsigned char *px = stbi_load(file.c_str(), &w, &h, &n, 4);
            if (px == nullptr)
                continue;
            std::vector<bool> picture;
            for (size_t y = 0; y < s; y++)
                for (size_t x = 0; x < s; x++) {
                    const unsigned char *p = px + ((y * h / s) * w + x * w / s) * 4;
                    picture.push_back(p[3] != 0 && (p[0] | p[1] | p[2]) != 0);
                }
            stbi_image_free(px);
            if (picture == cell)
                return true;
        }
        return false;
    };
    away();
    ASSERT_TRUE(looks_like(outline(2, 2), "player")) << "the way a cell is read";
    EXPECT_TRUE(looks_like(outline(6, 3), "wall"));
    ASSERT_FALSE(looks_like(outline(6, 3), "player"));

    // The sprites a player finds in the folder: names with three pictures.
    std::set<std::string> folder, listed;
    for (const auto &e :
         std::filesystem::directory_iterator(scripts.scratch.file("Data/Sprites"))) {
        const std::string f = e.path().filename().string();
        const std::string stem = f.size() > 6 ? f.substr(0, f.size() - 6) : "";
        if (f.size() > 6 && f.compare(f.size() - 6, 6, "_1.png") == 0 &&
            std::filesystem::exists(
                scripts.scratch.file("Data/Sprites/" + stem + "_2.png")) &&
            std::filesystem::exists(
                scripts.scratch.file("Data/Sprites/" + stem + "_3.png")))
            folder.insert(stem + ",1");
    }
    ASSERT_GE(folder.size(), 2u);
    auto sprite_button = [&](const std::string &name) {
        FrameObject *found = nullptr;
        each(&frame, TYPE_EDITORSPRITEBUTTON_215, [&](FrameObject *o) {
            if (alive(o) && shown(o) && string(o, A) == name)
                found = o;
        });
        return found;
    };
    auto thumbnails = [&] {
        int n = 0;
        each(&frame, TYPE_EDITORTHUMBNAILSPRITE_340,
             [&](FrameObject *o) { n += alive(o); });
        return n;
    };

    open_objectedit("wall");
    if (HasFatalFailure())
        return;
    for (const char *leave : {"return", "player,1"}) {
        SCOPED_TRACE(leave);
        click(button("sprite"));
        ASSERT_TRUE(tick_until([&] { return menu() == "spriteselect"; }, 10)) << menu();
        wait(3);
        listed.clear();
        int on_button = 0;
        each(&frame, TYPE_EDITORSPRITEBUTTON_215, [&](FrameObject *b) {
            if (!alive(b) || !shown(b))
                return;
            listed.insert(string(b, A));
            EXPECT_EQ(string(b, C) + ",1", string(b, A));
            each(&frame, TYPE_EDITORTHUMBNAILSPRITE_340, [&](FrameObject *t) {
                if (alive(t) && shown(t) && value(t, A) == handle(b) &&
                    frame_x(t) == frame_x(b) && frame_y(t) == frame_y(b))
                    on_button++;
            });
        });
        EXPECT_EQ(listed, folder);
        EXPECT_EQ(on_button, int(folder.size())) << "a picture on each button";
        for (const char *row : {"search", "removesearch", "return"}) {
            ASSERT_NE(button(row), nullptr) << row;
            EXPECT_NE(caption(row), "") << row;
        }
        wait();
        if (std::string(leave) == "return")
            click(button("return"));
        else
            click(sprite_button(leave));
        ASSERT_TRUE(tick_until([&] { return menu() == "objectedit"; }, 10)) << menu();
        wait(3);
        EXPECT_EQ(thumbnails(), 0) << "the pictures went with the list";
        EXPECT_TRUE(shown(edited()));
    }
    click(button("return"));
    ASSERT_TRUE(tick_until([&] { return menu() == "currobjlist"; }, 5));
    wait();
    click(button("editor_return"));
    ASSERT_TRUE(tick_until([&] { return menu() == "editor"; }, 10));
    wait();
    // A wall placed now is the player's picture as well.
    point_at(4, 6);
    tick(2);
    push_button(1, true);
    tick(2);
    push_button(1, false);
    tick(2);
    ASSERT_EQ(units_at(4, 6), std::vector<std::string>{"object001"});
    away();
    EXPECT_TRUE(looks_like(outline(6, 3), "player"));
    // The placed one grows into its cell first.
    EXPECT_TRUE(tick_until([&] { return looks_like(outline(4, 6), "player"); }, 60));
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

// The object-edit menu's "name" opens the name box on the unit's name; a
// name the scripts accept shows on the row and in the next box, one they
// refuse brings their message and changes nothing, a cancel nothing.
TEST_F(SampleEditorMenus, TypingAnObjectsNameAppliesItOrIsRefused)
{
    open_canvas();
    if (HasFatalFailure())
        return;
    open_objectedit("wall");
    if (HasFatalFailure())
        return;
    const std::string word = lua_text("langtext('name')");
    const std::string refused = lua_text("langtext('editor_object_name_invalid')");
    ASSERT_NE(refused, "");
    auto squeezed = [](std::string t) {
        t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
        std::transform(t.begin(), t.end(), t.begin(), ::tolower);
        return t;
    };
    const struct {
        const char *typed;
        bool confirm;
        const char *name; // after
        bool message;
    } cases[] = {
        {"zzz", false, "wall", false},
        {"player", true, "wall", true}, // another unit's
        {"two words", true, "wall", true},
        {"brick", true, "brick", false},
    };
    EXPECT_EQ(caption("name"), word + ": wall");
    const double h = handle(edited());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        wait(12);
        ASSERT_TRUE(tick_until([&] { return notice().empty(); }, 150)) << notice();
        const std::string before = caption("name");
        EXPECT_EQ(open_entry("name"), before.substr(word.size() + 2));
        type_over(c.typed, "objectedit", c.confirm);
        EXPECT_EQ(caption("name"), word + ": " + c.name);
        EXPECT_EQ(notice() == squeezed(refused), c.message) << notice();
        ASSERT_NE(edited(), nullptr);
        EXPECT_EQ(handle(edited()), h);
        EXPECT_TRUE(shown(edited())) << "the menu is back as it was";
    }
}

} // namespace

// Nothing on the canvas's bars stands over anything else at 854 x 480: the
// tool bar's buttons, the layer buttons along the top and the hotbar's
// slots each keep a box of their own.
TEST_F(SampleEditorMenus, TheCanvasBarsButtonsAndHotbarSlotsDoNotOverlap)
{
    open_canvas();
    if (HasFatalFailure())
        return;
    std::vector<ScreenBox> boxes =
        shown_boxes(TYPE_EDITOREDITORBUTTON_206, [](FrameObject *o) { return string(o, A); });
    for (const ScreenBox &slot : shown_boxes(TYPE_EDITORHOTBARBUTTON_351, [](FrameObject *o) {
             return "hotbar slot " + std::to_string(int(value(o, B)));
         }))
        boxes.push_back(slot);
    ASSERT_GE(boxes.size(), 20u) << "the bars' buttons and the ten slots";
    for (const ScreenBox &box : boxes) {
        EXPECT_GE(box.b[0], 0) << box.name;
        EXPECT_GE(box.b[1], 0) << box.name;
        EXPECT_LE(box.b[2], 854) << box.name;
        EXPECT_LE(box.b[3], 480) << box.name;
    }
    for (size_t i = 0; i < boxes.size(); i++)
        for (size_t j = i + 1; j < boxes.size(); j++) {
            const ScreenBox &a = boxes[i], &b = boxes[j];
            EXPECT_TRUE(apart(a, b)) << a.name << " at " << a.b[0] << "," << a.b[1] << " and "
                               << b.name << " at " << b.b[0] << "," << b.b[1];
        }
}
