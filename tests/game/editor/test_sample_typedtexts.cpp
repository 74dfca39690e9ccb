// What the player types into the editor's name entries reaches the level's
// file, and the editor again, exactly as typed: blanks around it and a ";"
// after a blank included. Driven on the sample by the keys and mouse, the
// files read back with the test's own reader of the INI format.
#include "game/samplegame.h"
#include "support/inireader.h"

namespace
{

using namespace sample_game;

class SampleEditorTypedTexts : public SampleEditor
{
protected:
    // Opens the level settings' name entry of button, replaces what it
    // offers by text, typed, and confirms it.
    void type_into(const char *entry, const char *text)
    {
        tick(6);
        click(button(entry));
        ASSERT_TRUE(tick_until([&] { return menu() == "name" && show_text_input; }, 10))
            << entry;
        for (int i = 0; i < 64 && !input_text.empty(); i++)
            tap(SDLK_BACKSPACE);
        ASSERT_EQ(input_text, "");
        push_text(text);
        tick();
        ASSERT_EQ(input_text, text);
        tap(SDLK_RETURN);
        ASSERT_TRUE(tick_until(
            [&] { return menu() == "editorsettingsmenu" && !show_text_input; }, 20))
            << entry;
    }
};

TEST_F(SampleEditorTypedTexts, ANameAnAuthorAndASubtitleComeBackAsTypedAfterASave)
{
    const char *name = "Hard ; really", *author = " Ann ", *subtitle = "Hard ; really";
    open_canvas();
    if (HasFatalFailure())
        return;
    FrameObject *e2 = last(&frame, TYPE_DATAEDITOR2_241);
    FrameObject *gen = last(&frame, TYPE_DATAGENERAL_1);
    tap(SDLK_F1);
    ASSERT_TRUE(tick_until([&] { return menu() == "editorsettingsmenu"; }, 10));
    type_into("rename", name);
    if (HasFatalFailure())
        return;
    type_into("author", author);
    if (HasFatalFailure())
        return;
    type_into("subtitle", subtitle);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(string(gen, D), name);
    EXPECT_EQ(string(e2, E), author);
    EXPECT_EQ(string(e2, F), subtitle);
    tick(6);
    click(button("closemenu"));
    ASSERT_TRUE(tick_until([&] { return menu() == "editor"; }, 10));

    // Ctrl+S; the level's data file follows by the deferred save.
    const std::string level = scripts.scratch.file("Data/Worlds/1world/1level.ld");
    tick(6);
    push_key(SDLK_LCTRL, true);
    tap(SDLK_s);
    push_key(SDLK_LCTRL, false);
    ASSERT_TRUE(tick_until(
        [&] {
            return inireader::value(read_whole_file(level), "general", "subtitle") != "";
        },
        120))
        << read_whole_file(level);
    const std::string written = read_whole_file(level);
    EXPECT_EQ(inireader::value(written, "general", "name"), name) << written;
    EXPECT_EQ(inireader::value(written, "general", "author"), author) << written;
    EXPECT_EQ(inireader::value(written, "general", "subtitle"), subtitle) << written;
    EXPECT_EQ(inireader::value(written, "general", "palette"), "default.png")
        << "the plain values stay readable";
    // The settings keep the author for the next new level.
    INI::save_pending();
    EXPECT_EQ(inireader::value(read_whole_file(settings), "editor", "author"), author);

    // Back to the list, and the level opened again from its file, as a new
    // run of the game would read it.
    tick(6);
    tap(SDLK_ESCAPE);
    ASSERT_TRUE(tick_until([&] { return menu() == "editormenu"; }, 10));
    tick(6);
    click(button("return"));
    // Asked whether to leave unsaved changes, the player leaves: the save is
    // on disk.
    ASSERT_TRUE(
        tick_until([&] { return menu() == "level" || menu() == "unsaved_confirm"; }, 10))
        << menu();
    if (menu() == "unsaved_confirm") {
        tick(6);
        click(button("yes"));
    }
    ASSERT_TRUE(tick_until([&] { return menu() == "level"; }, 10)) << menu();
    // The holders forget the texts, so only the file can give them back.
    set_string(gen, D, std::string());
    set_string(e2, E, std::string());
    set_string(e2, F, std::string());
    INI::save_pending();
    const size_t seen = log.text().size();
    INI::reset_cache("./Data\\Worlds\\1world\\1level.ld");
    INI::reset_cache(ScriptFixture::save_folder() + "\\SettingsC.txt");
    tick(10);
    click(level_button("1level"));
    ASSERT_TRUE(tick_until([&] { return menu() == "editor"; }, 10));
    tick(3);
    EXPECT_EQ(string(gen, D), name);
    EXPECT_EQ(string(e2, E), author);
    EXPECT_EQ(string(e2, F), subtitle);
    EXPECT_NE(log.text().find("Loading ./Data/Worlds/1world/1level.ld", seen),
              std::string::npos)
        << "read from disk";
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

} // namespace
