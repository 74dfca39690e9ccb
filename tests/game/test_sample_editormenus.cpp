// The editor's menus and dialogs on the sample as a first-time player meets
// them: Escape backs out, the name entry starts on the current text, the
// canvas comes back clean from a test play, and every line is text.
#include "game/samplegame.h"

#include <gtest/gtest.h>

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

} // namespace
