// The editor's saves keep the player's work: what a save writes is the
// edited level's, a save that fails says so and keeps the edits (no test
// played on an old copy, no other level opened over them), the mark of
// unsaved changes follows the files, and a map that does not read is kept
// beside the new one. Driven on the sample by the keys and mouse, the files
// read back with the test's own readers.
#include "game/samplegame.h"
#include "game/editor/mapreader.h"
#include "support/inireader.h"

#include <functional>

namespace
{

using namespace sample_game;

const std::string WORLD = "Data/Worlds/1world/";
const std::pair<int, int> WALL = {1, 0}, UNREADABLE = {-1, -1};

class SampleEditorSaves : public SampleEditor
{
protected:
    void TearDown() override
    {
        INI::reset_cache("./Data\\Worlds\\1world\\2level.ld");
        SampleEditor::TearDown();
    }
    std::string world_file(const std::string &name)
    {
        return scripts.scratch.file(WORLD + name);
    }
    std::string level_item(const char *level, const char *group, const char *key)
    {
        return inireader::value(read_whole_file(world_file(std::string(level) + ".ld")),
                                group, key, "<none>");
    }
    // A file's name taken by a folder, so no write can replace it; its
    // bytes come back with give_back.
    std::string take(const std::string &path)
    {
        const std::string bytes = read_whole_file(path);
        fs::remove(path);
        fs::create_directories(path);
        return bytes;
    }
    void give_back(const std::string &path, const std::string &bytes)
    {
        fs::remove(path);
        if (!bytes.empty())
            std::ofstream(path, std::ios::binary) << bytes;
    }
    // A button of the menu open now, by name.
    FrameObject *here(const std::string &name)
    {
        FrameObject *found = nullptr;
        each(&frame, TYPE_EDITOREDITORBUTTON_206, [&](FrameObject *o) {
            if (alive(o) && string(o, A) == name && string(o, B) == menu())
                found = o;
        });
        return found;
    }
    // The marker layer chosen in the object palette, the cursor on the map
    // level's marker.
    void point_at_marker()
    {
        tick(6);
        open_palette();
        tick(6);
        click(here("brush_level"));
        tick(6);
        click(here("editor_return"));
        ASSERT_TRUE(tick_until([&] { return menu() == "editor"; }, 10));
        tick(10);
        point_at(3, 3);
        tick(3);
    }
    const std::string &edited() { return string(last(&frame, TYPE_DATAEDITOR_194), D); }

    void paint_wall(int column, int row)
    {
        tick(6);
        click(button("brush_wall"));
        point_at(column, row);
        tick(3);
        push_button(1, true);
        tick(3);
        push_button(1, false);
        tick(2);
        ASSERT_EQ(units_at(column, row), std::vector<std::string>{"object001"});
    }
    // What the editor says next, once the last message has gone.
    std::string said_after(const std::function<void()> &act)
    {
        EXPECT_TRUE(tick_until([&] { return notice().empty(); }, 120)) << notice();
        act();
        tick_until([&] { return !notice().empty(); }, 10);
        return notice();
    }
    void ctrl_s()
    {
        tick(6);
        push_key(SDLK_LCTRL, true);
        tap(SDLK_s);
        push_key(SDLK_LCTRL, false);
    }
    void open_editor_menu()
    {
        tick(6);
        tap(SDLK_ESCAPE);
        ASSERT_TRUE(tick_until([&] { return menu() == "editormenu"; }, 10));
        tick(6);
    }
    // The editor menu's "return": true when it asks about unsaved changes
    // instead of going straight to the level list; answer answers it.
    bool leaving_asks(const char *answer)
    {
        open_editor_menu();
        click(here("return"));
        EXPECT_TRUE(tick_until(
            [&] { return menu() == "level" || menu() == "unsaved_confirm"; }, 10))
            << menu();
        if (menu() != "unsaved_confirm")
            return false;
        tick(6);
        click(here(answer));
        return true;
    }
    // Asked, the player stays: back to the canvas.
    bool leaving_asks()
    {
        if (!leaving_asks("no"))
            return false;
        EXPECT_TRUE(tick_until([&] { return menu() == "editormenu"; }, 10)) << menu();
        tick(6);
        click(here("closemenu"));
        EXPECT_TRUE(tick_until([&] { return menu() == "editor"; }, 10)) << menu();
        return true;
    }
    // From the map level by its marker to the draft whose map damage
    // spoilt: the editor says so once it shows the draft, and the draft's
    // save keeps the damaged file as the n-th copy and writes a map that
    // reads.
    void damaged_map_kept(std::function<void(std::string &)> damage, int n)
    {
        ASSERT_EQ(edited(), "2level");
        EXPECT_EQ(said_after([&] { ctrl_s(); }), "levelsaved");
        const std::string path = world_file("1level.l");
        std::string bytes = read_whole_file(path);
        damage(bytes);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        EXPECT_EQ(said_after([&] {
                      point_at_marker();
                      tap('e');
                  }),
                  "mapdamaged:acopywaskeptbesideit,inthefolderofworld1world");
        EXPECT_EQ(edited(), "1level");
        EXPECT_EQ(said_after([&] { ctrl_s(); }), "levelsaved");
        const std::string copy = path + ".damaged-" + std::to_string(n);
        EXPECT_EQ(read_whole_file(copy), bytes);
        EXPECT_NE(mapreader::tile(read_whole_file(path), 5, 5), UNREADABLE)
            << "a map that reads";
        EXPECT_FALSE(fs::exists(path + ".damaged-" + std::to_string(n + 1)));
        EXPECT_FALSE(leaving_asks("yes"));
        open_from_list("2level");
    }
    void open_from_list(const char *level)
    {
        ASSERT_TRUE(tick_until([&] { return menu() == "level"; }, 10)) << menu();
        tick(10);
        click(level_button(level));
        ASSERT_TRUE(tick_until([&] { return menu() == "editor"; }, 10));
        tick(10);
    }
};

TEST_F(SampleEditorSaves, NoSaveLosesOrMixesUpThePlayersWork)
{
    // The draft carries ids, the map level none.
    const std::string first = world_file("1level.ld");
    std::string text = read_whole_file(first);
    text.insert(text.find("[general]\n") + 10, "levelid=0001\n");
    std::ofstream(first, std::ios::binary) << text << "[levels]\nlevelid=0001\n";

    const std::string temp_map = convert_path("./Data\\Temp\\temp.l");
    const std::string second_map = world_file("2level.l");
    // Writes that fail: a folder has taken the name of the file they write.
    struct Failure {
        const char *what;
        std::string taken;
        std::function<void()> act;
        const char *word;
    };
    const Failure failures[] = {
        {"E over the marker", second_map,
         [&] {
             point_at_marker();
             tap('e');
         },
         "levelnotsaved,soitstaysopen!"},
        {"Ctrl+S", second_map, [&] { ctrl_s(); }, "levelnotsaved!"},
        {"the canvas's test", temp_map,
         [&] {
             tick(6);
             click(here("test"));
         },
         "levelnotsaved,soitwasnottested!"},
        {"the editor menu's test", temp_map,
         [&] {
             open_editor_menu();
             click(here("test"));
         },
         "levelnotsaved,soitwasnottested!"},
    };
    struct Case {
        const char *what;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"a save keeps the level's name and ids, and leaving then asks nothing",
         [&] {
             open_canvas();
             paint_wall(4, 5);
             EXPECT_EQ(said_after([&] { ctrl_s(); }), "levelsaved");
             EXPECT_EQ(mapreader::tile(read_whole_file(world_file("1level.l")), 4, 5),
                       WALL);
             EXPECT_EQ(level_item("1level", "general", "name"), "First draft");
             EXPECT_EQ(level_item("1level", "general", "levelid"), "0001");
             EXPECT_EQ(level_item("1level", "levels", "levelid"), "0001");
             EXPECT_FALSE(leaving_asks());
         }},
        {"the level opened next saves its own name and none of the other's ids",
         [&] {
             open_from_list("2level");
             ASSERT_EQ(edited(), "2level");
             EXPECT_EQ(said_after([&] { ctrl_s(); }), "levelsaved");
             EXPECT_EQ(level_item("2level", "general", "name"), "Draft map");
             EXPECT_EQ(level_item("2level", "general", "levelid"), "");
             EXPECT_EQ(level_item("2level", "levels", "levelid"), "");
             EXPECT_EQ(level_item("2level", "levels", "0file"), "1level") << "its marker";
         }},
        {"a save or test that cannot write keeps the edits open, says so and leaves them "
         "unsaved",
         [&] {
             paint_wall(5, 5);
             for (const Failure &f : failures) {
                 SCOPED_TRACE(f.what);
                 const std::string bytes = take(f.taken);
                 EXPECT_EQ(said_after(f.act), f.word);
                 tick(10);
                 EXPECT_EQ(frame.group_play, 0) << "no test played";
                 if (menu() == "editormenu") {
                     tick(6);
                     click(here("closemenu"));
                 }
                 ASSERT_TRUE(tick_until([&] { return menu() == "editor"; }, 10))
                     << menu();
                 EXPECT_EQ(edited(), "2level");
                 EXPECT_EQ(units_at(5, 5), std::vector<std::string>{"object001"});
                 EXPECT_TRUE(leaving_asks());
                 give_back(f.taken, bytes);
             }
         }},
        {"the marker's level opened by E saves none of this level's texts",
         [&] {
             text = read_whole_file(first);
             text.erase(text.find("name=First draft\n"), 17);
             std::ofstream(first, std::ios::binary | std::ios::trunc) << text;
             INI::reset_cache("./Data\\Worlds\\1world\\1level.ld");
             point_at_marker();
             tap('e');
             ASSERT_TRUE(tick_until([&] { return edited() == "1level"; }, 10));
             EXPECT_EQ(mapreader::tile(read_whole_file(second_map), 5, 5), WALL)
                 << "the map level saved first";
             EXPECT_EQ(said_after([&] { ctrl_s(); }), "levelsaved");
             EXPECT_EQ(level_item("1level", "general", "name"), "");
             EXPECT_EQ(level_item("1level", "general", "levelid"), "0001") << "its own";
             EXPECT_FALSE(leaving_asks("yes"));
             open_from_list("2level");
         }},
        {"a map cut short is kept beside the one the next save writes",
         [&] { damaged_map_kept([](std::string &map) { map.resize(40); }, 1); }},
        {"a map with a layer too big is kept beside the one the next save writes",
         [&] {
             damaged_map_kept(
                 [](std::string &map) { map.replace(30, 4, "\xff\xff\xff\x7f", 4); }, 2);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.run();
        if (HasFatalFailure())
            return;
    }
}

} // namespace
