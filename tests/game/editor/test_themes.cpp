// The editor's themes in the game's own frame: saving writes the level's
// five settings into a world theme, loading one empties the level and
// brings them back; a game theme is read and never written, and a theme
// name that is not digits + "theme.txt" writes nothing.
#include "game/editorframe.h"

#include "game/editor/editor.h"
#include "fileops.h"
#include "stringcommon.h"

#include <gtest/gtest.h>

#include <string>

using namespace sheet;
using namespace editorframe;

namespace
{

class Themes : public EditorFrame
{
protected:
    Themes()
    {
        cached = {"./Data\\Worlds\\w\\Themes\\1theme.txt", "./Data\\Themes\\g.txt"};
    }
    void SetUp() override
    {
        EditorFrame::SetUp();
        if (HasFatalFailure())
            return;
        name_level();
        load();
        ScriptFixture::reset();
    }
    FrameObject *colours() { return data(TYPE_DATACOLOURS_74); }
    void set_settings(const char *name, const char *palette, double root, const char *music,
                      const char *particles)
    {
        set_string(ed3(), A, name);
        set_string(colours(), A, palette);
        set_value(colours(), A, root);
        set_string(ed2(), G, music);
        set_string(ed2(), H, particles);
    }
    std::string settings()
    {
        return string(ed3(), A) + "|" + string(colours(), A) + "|" +
               fast_dtoa(value(colours(), A)) + "|" + string(ed2(), G) + "|" + string(ed2(), H);
    }
    std::string text(const std::string &name)
    {
        const std::string path = scripts.scratch.file(name);
        return File::file_exists(path) ? read_whole_file(path) : "(none)";
    }
    void load_theme(const char *name, double folder)
    {
        set_string(vars(), A, name);
        set_value(vars(), B, folder);
        frame.start_loop(LOOP_LOADTHEME_INIT, 1);
    }
};

TEST_F(Themes, ARoundTripRestoresTheFiveSettingsAndEmptiesTheLevel)
{
    set_settings("Forest", "contrast.png", 2.7, "tuvo", "snow");
    set_string(vars(), B, "1theme.txt");
    frame.start_loop(LOOP_SAVETHEME, 1);
    EXPECT_EQ(calls_of({"storechanges", "savecurrobjlist"}), "storechanges();savecurrobjlist()");
    INI saved(0, 0, 0);
    saved.load_string(text("Data/Worlds/w/Themes/1theme.txt"), false);
    EXPECT_EQ(saved.get_string("general", "name"), "Forest");
    EXPECT_EQ(saved.get_string("general", "paletteroot"), "2") << "a whole number";
    EXPECT_EQ(saved.get_string("general", "particles"), "snow");
    EXPECT_EQ(levels()->get_string("general", "name"), "Fixture") << "the level file again";

    // A later save of the level goes to the level's file, not the theme.
    levels()->set_string("general", "later", "1");
    levels()->save_file();
    EXPECT_NE(text("Data/Worlds/w/1level.ld").find("later=1"), std::string::npos);

    ASSERT_NE(last<TileMap>(&frame, TYPE_TILEMAP_0)->get_tile(0, 2, 2), -1);
    set_settings("Other", "default.png", 1, "other", "rain");
    ScriptFixture::reset();
    load_theme("1theme.txt", 0);
    EXPECT_EQ(settings(), "Forest|contrast.png|2|tuvo|snow");
    EXPECT_EQ(last<TileMap>(&frame, TYPE_TILEMAP_0)->get_tile(0, 2, 2), -1) << "emptied";
    EXPECT_EQ(calls_of({"clearunits", "clearcurrobjlist", "loadcurrobjlist",
                        "editor_objects_build", "updatecolours"}),
              "clearunits();clearcurrobjlist();loadcurrobjlist();editor_objects_build(,{});"
              "updatecolours(true)");
    EXPECT_EQ(levels()->get_string("general", "name"), "Fixture");
}

TEST_F(Themes, AGameThemeIsReadAndNeverWritten)
{
    const std::string theme = "[general]\nname=Game\nmusic=m\nparticles=dust\npaletteroot=1\n";
    scripts.scratch.write("Data/Themes/g.txt", theme);
    load_theme("g.txt", 1);
    EXPECT_EQ(string(ed3(), A), "Game");
    EXPECT_EQ(string(ed2(), H), "dust");
    // The theme's object palette reaches the file only through the scripts;
    // whatever they leave in it is not written.
    EXPECT_EQ(text("Data/Themes/g.txt"), theme);
}

TEST_F(Themes, NamesFromTheScriptsStayInTheirFolder)
{
    const struct {
        const char *name;
        const char *file; // what must not appear
    } rows[] = {
        {"../x.txt", "Data/Worlds/w/x.txt"},
        {"..\\..\\..\\x.txt", "x.txt"},
        {"x.txt", "Data/Worlds/w/Themes/x.txt"},
        {"theme.txt", "Data/Worlds/w/Themes/theme.txt"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        set_string(vars(), B, r.name);
        frame.start_loop(LOOP_SAVETHEME, 1);
        EXPECT_EQ(text(r.file), "(none)");
        EXPECT_EQ(calls_of({"storechanges"}), "");
    }
    // Loading refuses to leave the folders too: nothing changes.
    set_settings("Kept", "default.png", 1, "tuvo", "");
    load_theme("../../1level.ld", 0);
    load_theme("../Worlds/w/1level.ld", 1);
    EXPECT_EQ(string(ed3(), A), "Kept");
    EXPECT_EQ(calls_of({"clearunits"}), "");

    // A theme name keeps to one line.
    set_settings("A\r\n[general]\nx=1", "default.png", 1, "tuvo", "");
    set_string(vars(), B, "1theme.txt");
    frame.start_loop(LOOP_SAVETHEME, 1);
    INI saved(0, 0, 0);
    saved.load_string(text("Data/Worlds/w/Themes/1theme.txt"), false);
    EXPECT_EQ(saved.get_string("general", "name"), "A[general]x=1");
    EXPECT_FALSE(saved.has_item("general", "x"));
}

} // namespace
