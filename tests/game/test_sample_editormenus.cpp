// The editor's menus and dialogs on the sample as a first-time player meets
// them: Escape backs out, the name entry starts on the current text, the
// canvas comes back clean from a test play, and every line is text.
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

using SampleEditorMenus = SampleEditor;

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
