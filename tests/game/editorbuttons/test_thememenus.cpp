// The theme menus over the canvas (editorframe.h): saving, loading (after
// a question, or at once for a new level) and deleting themes, on real
// theme files of the scratch data folder. Each press goes through the
// game's "buttonpress" pass.
#include "game/editorframe.h"
#include "game/editor/editor.h"

#include "fileops.h"

#include <set>
#include <string>

using namespace sheet;
using namespace editorframe;

namespace
{

class ThemeMenus : public MenuButtonFrame
{
protected:
    ThemeMenus()
    {
        cached = {"./Data\\Worlds\\w\\Themes\\1theme.txt",
                  "./Data\\Worlds\\w\\Themes\\3theme.txt", "./Data\\Themes\\g.txt"};
    }
    std::string menu_calls()
    {
        return calls_of({"submenu", "closemenu", "changemenu", "getnamegivingtitle"});
    }
    std::string theme(const std::string &name) { return scripts.scratch.file(name); }
};

// A row per press: the button flags and list state before, then what the
// menus were told, the flags, the cursor target and the chosen entry.
TEST_F(ThemeMenus, EachThemeButtonTellsTheMenusAndSetsItsFlags)
{
    const struct {
        const char *menu, *button;
        double delay, taken, mode, at_once, page;
        const char *calls;
        double handled, delay_after;
        const char *target, *file;
        double source, page_after;
    } rows[] = {
        {"editormenu", "theme", 0, 0, 0, 1, 2, "submenu(themes)", 1, 5, "", "", -1, 2},
        {"themes", "loadtheme", 3, 0, 1, 0, 2, "submenu(themeload,{false,2})", 0, 5, "",
         "", -1, 2},
        {"themes", "deletetheme", 3, 0, 0, 0, 2, "submenu(themedelete,{false,2})", 0, 5,
         "", "", -1, 2},
        {"themes", "return", 3, 0, 0, 0, 2, "closemenu()", 0, 3, "theme", "", -1, 2},
        {"themes", "savetheme", 0, 1, 0, 0, 2, "", 1, 0, "", "", -1, 2},
        {"themedelete", "return", 0, 0, 0, 0, 2, "closemenu()", 0, 5, "deletetheme", "",
         -1, 2},
        {"themedelete", "a,b.ini,0", 0, 0, 0, 0, 2, "submenu(themedelete_confirm)", 0, 5,
         "", "a,b.ini", 0, 2},
        {"themedelete", "plain", 0, 0, 0, 0, 2, "submenu(themedelete_confirm)", 0, 5, "",
         "plain", 0, 2},
        {"themedelete", "scroll_left", 0, 0, 0, 0, 2, "", 0, 0, "", "", -1, 2},
        {"themedelete_confirm", "no", 0, 0, 0, 0, 2, "closemenu()", 0, 5, "", "", -1, 2},
        {"themeload", "return", 0, 0, 0, 0, 2, "closemenu()", 1, 5, "loadtheme", "", -1,
         2},
        {"themeload", "return", 0, 0, 1, 1, 2, "closemenu()", 1, 5, "", "", -1, 2},
        {"themeload", "x.txt,1", 0, 0, 0, 0, 2, "submenu(themeload_confirm)", 1, 5, "",
         "x.txt", 1, 2},
        {"themeload_confirm", "no", 0, 0, 0, 1, 2, "closemenu()", 1, 5, "", "", -1, 2},
        {"themeload", "scroll_left", 0, 0, 1, 1, 0, "changemenu(themeload,{true,-1})", 1,
         5, "scroll_left", "", -1, -1},
        {"themeload", "scroll_right", 0, 0, 0, 0, 0, "changemenu(themeload,{false,1})", 1,
         5, "scroll_right", "", -1, 1},
        // The menu delay holds every button but the four of "themes".
        {"editormenu", "theme", 3, 0, 0, 1, 2, "", 0, 3, "", "", -1, 2},
        {"themeload", "scroll_right", 1, 0, 0, 0, 0, "", 0, 1, "", "", -1, 0},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.menu) + "/" + r.button);
        ScriptFixture::reset();
        set_value(ed4(), L, r.mode);
        set_value(ed3(), M, r.at_once);
        set_value(ed3(), D, r.page);
        set_string(ed4(), I, "");
        set_string(vars(), A, "");
        set_value(vars(), B, -1.0);
        press(r.menu, r.button, r.delay, r.taken);
        EXPECT_EQ(menu_calls(), r.calls);
        EXPECT_EQ(value(ed2(), H), r.handled);
        EXPECT_EQ(value(ed(), H), r.delay_after);
        EXPECT_EQ(string(ed4(), I), r.target);
        EXPECT_EQ(string(vars(), A), r.file);
        EXPECT_EQ(value(vars(), B), r.source);
        EXPECT_EQ(value(ed3(), D), r.page_after);
    }
}

// The list's mode decides the slide: back from the list opened by
// "loadtheme" slides in from the left; a page comes in from the side it
// was asked for, in the style of a page turn; the mode is kept.
TEST_F(ThemeMenus, TheLoadListSlidesAndKeepsItsMode)
{
    const struct {
        const char *button;
        double mode, offset, style, at_once_after;
    } rows[] = {
        {"return", 0, -1, 0, 0},
        {"scroll_left", 1, -1, 2, 1},
        {"scroll_right", 1, 1, 2, 1},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.button);
        set_value(ed4(), L, r.mode);
        set_value(ed3(), M, r.mode);
        set_value(ed2(), Y, 0.0);
        set_value(ed4(), C, 9.0);
        set_value(data(TYPE_DATAGENERAL_1), O, 0.0);
        press("themeload", r.button);
        EXPECT_EQ(value(ed2(), Y), r.offset * frame.width);
        EXPECT_EQ(value(ed4(), C), r.style);
        EXPECT_EQ(value(ed3(), M), r.at_once_after);
        EXPECT_EQ(value(data(TYPE_DATAGENERAL_1), O), r.style == 2 ? 5.0 : 0.0);
    }
}

// "yes" deletes the world's theme the entry named, the whole name before
// the last comma, and opens the list again; a game theme or a name that
// leaves the world's themes folder deletes nothing.
TEST_F(ThemeMenus, DeletingRemovesOnlyTheWorldsNamedTheme)
{
    scripts.scratch.write("Data/Worlds/w/Themes/a,b.ini", "[general]\nname=AB\n");
    scripts.scratch.write("Data/Worlds/w/Themes/a", "[general]\nname=A\n");
    scripts.scratch.write("Data/Worlds/w/x", "keep");
    scripts.scratch.write("Data/Worlds/x", "keep");
    scripts.scratch.write("Data/Themes/g.txt", "[general]\nname=G\n");
    const std::set<std::string> before = data_listing();

    RecordedSounds heard({"burn1", "burn2", "burn3", "burn4", "burn5", "burn6"});
    cross_seed = 12345u;
    set_value(ed3(), D, 3.0);
    press("themedelete", "a,b.ini,0");
    ScriptFixture::reset();
    press("themedelete_confirm", "yes");
    EXPECT_FALSE(File::file_exists(theme("Data/Worlds/w/Themes/a,b.ini")));
    std::set<std::string> expected = before;
    expected.erase(theme("Data/Worlds/w/Themes/a,b.ini"));
    EXPECT_EQ(data_listing(), expected);
    EXPECT_EQ(menu_calls(), "closemenu();changemenu(themedelete,{false,3})");
    EXPECT_EQ(variant_played(heard, "burn", 6), variants(12345u, 1, 6)[0]);
    EXPECT_EQ(value(ed2(), H), 0.0) << "no later entry matches \"yes\" in the list";

    // A game theme is never deleted: the question stays until "no".
    press("themedelete", "g.txt,1");
    ScriptFixture::reset();
    press("themedelete_confirm", "yes");
    EXPECT_TRUE(File::file_exists(theme("Data/Themes/g.txt")));
    EXPECT_EQ(menu_calls(), "");
    EXPECT_EQ(variant_played(heard, "burn", 6), 0);

    for (const char *hostile : {"..,0", "a\\..\\x,0", "..\\x,0", ",0", "\\x,0"}) {
        SCOPED_TRACE(hostile);
        press("themedelete", hostile);
        ScriptFixture::reset();
        press("themedelete_confirm", "yes");
        EXPECT_EQ(data_listing(), expected);
        EXPECT_EQ(menu_calls(), "closemenu();changemenu(themedelete,{false,3})")
            << "the list opens again whether or not a file went";
    }
}

// "savetheme" opens the name entry for a theme's name on the current
// theme's name, even while the menu delay runs.
TEST_F(ThemeMenus, SaveThemeOpensTheNameEntryOnTheThemesName)
{
    set_string(ed3(), A, "Forest");
    data(TYPE_INTROSELECTOR_193)->set_visible(true);
    press("themes", "savetheme", 2);
    EXPECT_EQ(menu_calls(), "getnamegivingtitle(8);submenu(name)");
    EXPECT_EQ(value(ed(), D), 8.0);
    EXPECT_EQ(value(ed(), H), 5.0);
    EXPECT_EQ(value(ed2(), H), 0.0);
    EXPECT_FALSE(visible(data(TYPE_INTROSELECTOR_193)));
    tick();
    EXPECT_EQ(input_text, "Forest") << "the entry starts on the theme's name";
}

// A change to the theme still waiting to be written does not bring the
// deleted file back.
TEST_F(ThemeMenus, ADeletedThemeStaysGoneWithAChangeStillPending)
{
    scripts.scratch.write("Data/Worlds/w/Themes/1theme.txt", "[general]\nname=Forest\n");
    levels()->load_file("./Data\\Worlds\\w\\Themes\\1theme.txt");
    levels()->set_auto(true);
    levels()->set_string("general", "name", "Changed");
    press("themedelete", "1theme.txt,0");
    press("themedelete_confirm", "yes");
    INI::save_pending();
    EXPECT_FALSE(File::file_exists(theme("Data/Worlds/w/Themes/1theme.txt")));
}

// An entry of the load list loads its theme at once for a new level, and
// after the question otherwise; source 1 is the game's themes folder.
TEST_F(ThemeMenus, AnEntryLoadsItsThemeAtOnceOrAfterTheQuestion)
{
    scripts.scratch.write("Data/Worlds/w/Themes/1theme.txt", "[general]\nname=Forest\n");
    scripts.scratch.write("Data/Themes/g.txt", "[general]\nname=Game\n");
    RecordedSounds heard({"confirm"});

    set_value(ed3(), M, 1.0);
    press("themeload", "1theme.txt,0");
    EXPECT_EQ(string(ed3(), A), "Forest");
    EXPECT_EQ(menu_calls(), "") << "no question for a new level";
    EXPECT_EQ(levels()->filename, convert_path("./Data\\Worlds\\w\\1level.ld"))
        << "the level's data is open again";

    set_value(ed3(), M, 0.0);
    ScriptFixture::reset();
    press("themeload", "g.txt,1");
    EXPECT_EQ(string(ed3(), A), "Forest") << "nothing loaded before the answer";
    EXPECT_EQ(menu_calls(), "submenu(themeload_confirm)");
    ScriptFixture::reset();
    press("themeload_confirm", "yes");
    EXPECT_EQ(string(ed3(), A), "Game");
    EXPECT_EQ(heard.plays("confirm"), 1);
    EXPECT_EQ(value(ed2(), H), 1.0);
    EXPECT_EQ(calls_of({"closemenu"}), "closemenu()");
}

// "yes" of the save question saves the theme under the file the name entry
// found and keeps the name without its extension; "no" opens the level's
// own data again.
TEST_F(ThemeMenus, TheSaveQuestionSavesOrGoesBackToTheLevel)
{
    RecordedSounds heard({"confirm"});
    set_string(ed3(), A, "Meadow");
    set_string(vars(), B, "3theme.txt");
    press("themesave_confirm", "yes");
    EXPECT_EQ(string(ed(), E), "3theme");
    INI saved(0, 0, 0);
    ASSERT_TRUE(File::file_exists(theme("Data/Worlds/w/Themes/3theme.txt")));
    saved.load_string(read_whole_file(theme("Data/Worlds/w/Themes/3theme.txt")), false);
    EXPECT_EQ(saved.get_string("general", "name"), "Meadow");
    EXPECT_EQ(heard.plays("confirm"), 1);
    EXPECT_EQ(value(ed(), H), 5.0);

    // Four characters or fewer leave no name.
    set_string(vars(), B, "a.tx");
    press("themesave_confirm", "yes");
    EXPECT_EQ(string(ed(), E), "");

    levels()->load_file("./Data\\Worlds\\w\\Themes\\3theme.txt");
    ScriptFixture::reset();
    press("themesave_confirm", "no");
    EXPECT_EQ(levels()->filename, convert_path("./Data\\Worlds\\w\\1level.ld"));
    EXPECT_EQ(menu_calls(), "closemenu()");
}

} // namespace
