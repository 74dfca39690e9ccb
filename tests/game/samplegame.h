// The sample game as a player meets it, for the tests that drive it: the
// real game started on a scratch copy of build/sample (Sample), driven
// through its menus by keys, the mouse and a pad (SampleMenu), walked by
// keys into the menus behind the main menu and onto the map (SampleSettings),
// and opened on the editable world's first level in the editor (SampleEditor).
#ifndef WUVOLO_SAMPLEGAME_H
#define WUVOLO_SAMPLEGAME_H

#include "base/gametest.h"
#include "base/objects/tuvo/tlstestserver.h"
#include "base/sdlevents.h"
#include "base/virtualpad.h"

#include "assetfile.h"
#include "datastream.h"
#include "generated/frame1_1.h"
#include "game/scriptfixture.h"
#include "game/spine/access.h"
#include "game/menus/menus.h"
#include "image.h"
#include "media.h"
#include "objects/active.h"
#include "objects/arrayext.h"
#include "objects/ini.h"
#include "objects/listext.h"
#include "objects/tilemap.h"
#include "objects/tuvo/tuvo.h"
#include "objects/tuvo/tuvo_protocol.h"
#include "objects/tuvo/tuvo_worker.h"
#include "objects/tuvo/tuvo_text.h"
#include "objects/tuvo/tuvo_textinput.h"
#include "platform.h"
#include "platform_display.h"
#include "run.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace sample_game
{

using namespace sheet;
namespace fs = std::filesystem;

inline const std::string SAMPLE = std::string(WUVOLO_BINARY_DIR) + "/sample";

// Every loop started is recorded in order. Loading itself, the room layout
// and the tile walk run for real; the loops of the turn, of wins and of the
// other game-flow parts are stood in for.
const FastLoop run_for_real[] = {LOOP_LOAD,     LOOP_ROOMSIZE, LOOP_GRID,
                                 LOOP_BORDERCOVER, LOOP_X,    LOOP_Y,
                                 LOOP_LOADLEVEL, LOOP_LOADPATH, LOOP_LOADSPECIALS,
                                 LOOP_LOADIMAGES, LOOP_PARTICLES};
inline std::vector<FastLoop> started;
inline bool stand_in(Frames *, FastLoop loop)
{
    started.push_back(loop);
    for (FastLoop l : run_for_real)
        if (l == loop)
            return false;
    return true;
}
inline int starts_of(FastLoop loop)
{
    int n = 0;
    for (FastLoop l : started)
        n += l == loop;
    return n;
}

// An item of an INI file's text, read line by line as the format is
// written; "<none>" when it is missing.
inline std::string ini_item(const std::string &text, const std::string &group,
                            const std::string &key)
{
    std::istringstream in(text);
    std::string line, at;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[')
            at = line.substr(1, line.size() - 2);
        else if (at == group && line.compare(0, key.size() + 1, key + "=") == 0)
            return line.substr(key.size() + 1);
    }
    return "<none>";
}

// The [texts] of the sample's language file, read here line by line.
inline std::map<std::string, std::string> language_texts(const std::string &lang)
{
    std::ifstream in(SAMPLE + "/Data/Languages/lang_" + lang + ".txt");
    std::map<std::string, std::string> texts;
    bool in_texts = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[')
            in_texts = line == "[texts]";
        const size_t eq = line.find('=');
        if (in_texts && eq != std::string::npos)
            texts[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return texts;
}

// The real game started in a scratch copy of the sample's asset file and
// data folder. The fixture's recording globals are dropped, so every global
// the game calls must come from the sample's own scripts.
// The [sharing] lines of a settings file that name the local test service.
inline std::string test_service_settings()
{
    return "[sharing]\nhost=" + TlsTestServer::get().host() + "\n";
}

// A test that fetched from the service leaves no worker, command or host
// behind.
inline void stop_sharing()
{
    tuvo_stop_worker(10.0);
    tuvo_discard_commands();
    tuvo_set_service_host("");
}

class Sample : public ::testing::Test
{
protected:
    ScriptFixture scripts;
    LogCapture log;
    Frames &frame = static_frames;
    std::string settings = ScriptFixture::save_folder() + "/SettingsC.txt";
    bool booted = false;
    bool gc_held = false;

    void SetUp() override
    {
        fs::copy(SAMPLE + "/Data", scripts.scratch.file("Data"),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // With the files beside the data folder: the window icon and the
        // play-log id file.
        for (const char *file : {"Assets.dat", "icon.bmp", "data.txt"})
            fs::copy_file(SAMPLE + "/" + file, scripts.scratch.file(file),
                          fs::copy_options::overwrite_existing);
        scripts.run(std::string("for _, n in ipairs({") + ScriptFixture::globals +
                    "}) do _G[n] = nil end\n");
        std::remove(settings.c_str());
        INI::reset_cache(ScriptFixture::save_folder() + "\\SettingsC.txt");
        for (const char *level :
             {"106level", "1level", "2level", "3level", "4level", "5level", "6level"})
            INI::reset_cache(std::string("./Data\\Worlds\\tuvo\\") + level + ".ld");
        started.clear();
    }
    void TearDown() override
    {
        loop_hook = nullptr;
        on_present = nullptr;
        platform_before_swap = nullptr;
        shut_down();
        std::remove(settings.c_str());
        INI::reset_cache(ScriptFixture::save_folder() + "\\SettingsC.txt");
    }
    // The game's exit, where it was started.
    void shut_down()
    {
        if (gc_held)
            LuaObject::start_gc();
        gc_held = false;
        if (booted) {
            // The font and its glyph textures belong to this game's window;
            // the next start in the process loads its own.
            tuvo_reset_text();
            GameManager::exit_sequence();
            static_frames.reset();
        }
        booted = false;
    }
    // The booted game's window takes the focus, or the game is shut down,
    // its files laid out again by prepare() and booted once more (see
    // focus_game_window_or_start_again); false when it never took it.
    bool focus_or_boot_again(const std::function<void()> &prepare, int ticks)
    {
        return focus_game_window_or_start_again([&] {
            shut_down();
            prepare();
            boot(ticks);
        });
    }
    // Starts the game and runs it for some ticks; then the test calls the
    // scripts outside a frame update, so the collector thread is held off
    // as the update does, until the test ends.
    void boot(int ticks)
    {
        booted = true;
        GameManager::init();
        for (int i = 0; i < ticks; i++) {
            const bool running = GameManager::update();
            if (!running) {
                ADD_FAILURE() << "tick " << i;
                break;
            }
        }
        LuaObject::stop_gc();
        gc_held = true;
    }
    // Settings of a player who has run the game before, in a window (or who
    // asked for full screen): lines of [settings] an earlier run left (else
    // the grid off), then more groups.
    void windowed_settings(const std::string &more = "", const std::string &groups = "",
                           bool fullscreen = false)
    {
        std::ofstream(settings, std::ios::binary)
            << "[settings]\ninit=1\nmusic=70\nsound=100\ndelay=10\nfullscreen="
            << (fullscreen ? 1 : 0) << "\n"
            << (more.empty() ? "grid=0\n" : more) << groups;
    }
    // A file of the scratch folder taken away, or cut to its first part of
    // size / divisor bytes, and its cached content dropped.
    void remove_or_cut(const std::string &name, bool remove, size_t divisor)
    {
        const std::string file = scripts.scratch.file(name);
        if (remove) {
            fs::remove(file);
        } else {
            const std::string text = read_whole_file(file);
            std::ofstream(file, std::ios::binary | std::ios::trunc)
                << text.substr(0, text.size() / divisor);
        }
        std::string key = "./" + name;
        std::replace(key.begin() + 2, key.end(), '/', '\\');
        INI::reset_cache(key);
    }
    std::string lua_text(const std::string &expr)
    {
        scripts.run("return tostring(" + expr + ")");
        return LuaObject::get_str_return(1);
    }
    // The timed message on screen, in the lower case and without the blanks
    // of the letters it once was drawn with: the sample's debug.lua writes it
    // as lines of text named "timedmessage", read top to bottom.
    std::string notice()
    {
        std::vector<std::pair<std::pair<int, int>, std::string>> lines;
        each(&frame, TYPE_HUDCUSTOMTEXT_319, [&](FrameObject *o) {
            if (alive(o) && string(o, B) == "timedmessage")
                lines.push_back({{frame_y(o), frame_x(o)}, string(o, A)});
        });
        std::sort(lines.begin(), lines.end());
        std::string text;
        for (const auto &l : lines)
            for (char c : l.second)
                if (c != ' ')
                    text += char(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }
    // Game ticks after boot, the collector let in between them as the main
    // loop lets it in.
    void tick(int n = 1)
    {
        for (int i = 0; i < n; i++) {
            LuaObject::start_gc();
            const bool running = GameManager::update();
            LuaObject::stop_gc();
            ASSERT_TRUE(running);
        }
    }
};


// The menus driven the way a player drives them: keys, clicks, the mouse and
// a gamepad pushed through the game's own poll, from the intro to the
// sample's "main" menu, with the controls the first start sets up.
class SampleMenu : public Sample
{
protected:
    VirtualPad pad;
    bool pad_open = false;
    FrameObject *editor2 = nullptr;

    // Lines of [settings] an earlier run left, beyond the window's.
    virtual std::string earlier_settings() const { return ""; }
    // Groups of the settings file beyond [settings].
    virtual std::string more_settings() { return ""; }
    // The player asked for full screen when last playing.
    virtual bool asks_fullscreen() const { return false; }
    // The map's level icon that leads to the level named.
    FrameObject *icon(const char *level)
    {
        FrameObject *found = nullptr;
        each(&frame, TYPE_LEVEL_85, [&](FrameObject *o) {
            if (alive(o) && string(o, D) == level)
                found = o;
        });
        return found;
    }

    void SetUp() override
    {
        Sample::SetUp();
        start();
    }
    // Starts the game on the scratch folder for a returning player, whose
    // intro leads to the menu.
    void start()
    {
        start_with([this] {
            windowed_settings(earlier_settings(), more_settings(), asks_fullscreen());
            const std::string save = ScriptFixture::save_folder() + "/tu.vo";
            std::ofstream(save, std::ios::binary) << "[tuvo]\nfirsttime=1\n";
            INI::reset_cache(ScriptFixture::save_folder() + "\\tu.vo");
        });
    }
    // Starts the game on the files prepare lays out, once more where the
    // window never takes the focus.
    void start_with(const std::function<void()> &prepare)
    {
        prepare();
        boot(1);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(focus_or_boot_again(prepare, 1)) << "the game window never got input focus";
        editor2 = last(&frame, TYPE_DATAEDITOR2_241);
    }
    void TearDown() override
    {
        if (pad_open)
            pad.close();
        Sample::TearDown();
        // The global file and the slots, once the game's exit has written
        // them: a slot started here would open at once, with its progress,
        // in the next test.
        for (const char *name : {"tu.vo", "0tu.vo", "1tu.vo", "2tu.vo"}) {
            std::remove((ScriptFixture::save_folder() + "/" + name).c_str());
            INI::reset_cache(ScriptFixture::save_folder() + "\\" + name);
        }
    }
    // An item of the settings file as the game wrote it to disk.
    std::string file_setting(const std::string &group, const std::string &key)
    {
        return ini_item(read_whole_file(settings), group, key);
    }
    // Ticks until the test holds, at most limit ticks; false when it never did.
    template <class Test> bool tick_until(Test test, int limit)
    {
        for (int i = 0; i < limit; i++) {
            if (test())
                return true;
            tick();
            if (HasFatalFailure())
                return false;
        }
        return test();
    }
    void tap(int key)
    {
        push_key(key, true);
        tick();
        push_key(key, false);
        tick();
    }
    const std::string &selected() { return string(editor2, C); }
    const std::string &menu() { return string(last(&frame, TYPE_DATAEDITOR_194), C); }
    FrameObject *button(const std::string &name)
    {
        FrameObject *found = nullptr;
        each(&frame, TYPE_EDITOREDITORBUTTON_206, [&](FrameObject *o) {
            if (alive(o) && string(o, A) == name)
                found = o;
        });
        return found;
    }
    bool in_menu() { return menu() == "main" && value(last(&frame, TYPE_DATAGENERAL_1), C) == 4.0; }
    // The intro runs until a confirm or a click; the input cool-down of the
    // start goes first.
    void wait_in_intro()
    {
        tick(25);
        ASSERT_EQ(frame.group_title, 1);
        ASSERT_GT(frame.instances[TYPE_INTROGAMEJAM_180].size(), 0u) << "the intro runs";
        EXPECT_FALSE(in_menu());
    }

    // The main game as a returning player starts it from the menu by keys,
    // and the map walked.
    static constexpr int RIGHT = SDLK_RIGHT, UP = SDLK_UP, DOWN = SDLK_DOWN,
                         RETURN = SDLK_RETURN;

    FrameObject *general() { return last(&frame, TYPE_DATAGENERAL_1); }
    bool playing(const char *level)
    {
        return frame.group_play && value(general(), C) == 0.0 && string(general(), C) == level &&
               menu() == "ingame" && last_value(&frame, TYPE_DATAGENERAL3_225, S) == 0.0;
    }
    // Space ends the intro, then "start" and the main game's row; a fresh
    // slot may first ask whether to watch the intro, which "no" answers.
    void start_game()
    {
        to_main_menu();
        if (HasFatalFailure())
            return;
        enter_main_game();
    }
    // Space ends the intro; the main menu opens on "start".
    void to_main_menu()
    {
        wait_in_intro();
        if (HasFatalFailure())
            return;
        tap(' ');
        ASSERT_TRUE(tick_until([&] { return in_menu() && selected() == "start"; }, 100));
    }
    // Down (or up), a tap at a time, until the menu cursor is on the button.
    bool cursor_to(const char *name, int key = DOWN)
    {
        for (int i = 0; i < 20 && selected() != name; i++) {
            tap(key);
            tick(10);
            if (HasFatalFailure())
                return false;
        }
        return selected() == name;
    }
    // From the main menu: "start", the main game's row, and "no" when the
    // slot asks about the intro; asked tells whether it did.
    void enter_main_game(bool *asked = nullptr)
    {
        ASSERT_TRUE(cursor_to("start"));
        tick(12);
        tap(RETURN);
        ASSERT_TRUE(tick_until([&] { return menu() == "start_new"; }, 80));
        tick(12);
        ASSERT_TRUE(cursor_to("pack,tuvo"));
        tick(12);
        tap(RETURN);
        ASSERT_TRUE(
            tick_until([&] { return menu() == "watchintro" || playing("106level"); }, 300));
        if (asked != nullptr)
            *asked = menu() == "watchintro";
        for (int i = 0; i < 4 && menu() == "watchintro" && selected() != "no"; i++) {
            tick(12);
            tap(DOWN);
            tick_until([&] { return selected() == "no"; }, 15);
        }
        if (menu() == "watchintro") {
            tick(12);
            tap(RETURN);
        }
        ASSERT_TRUE(tick_until([&] { return playing("106level"); }, 300)) << menu();
        tick(10);
    }
    std::string cell() { return lua_text("sample.playercell()"); }
    // One move by key: the player leaves its cell.
    void step(int key)
    {
        const std::string from = cell();
        tap(key);
        EXPECT_TRUE(tick_until([&] { return cell() != from; }, 30)) << "stuck at " << from;
        tick(6);
    }
};

// The editor on the sample, as a player reaches it: the main menu's
// "editor" by keys, then by the mouse the world list, the editable world
// and its level, where the mouse paints a wall and the empty brush erases it.
class SampleEditor : public SampleMenu
{
protected:
    // An object's box on the screen, named for a failure's text.
    struct ScreenBox {
        std::string name;
        int b[4];
    };
    // The boxes of the shown instances of type: alive, visible and not
    // see-through.
    template <class Name> std::vector<ScreenBox> shown_boxes(int type, Name name)
    {
        std::vector<ScreenBox> boxes;
        each(&frame, type, [&](FrameObject *o) {
            if (!alive(o) || !(o->flags & VISIBLE) || o->blend_color.a == 0)
                return;
            boxes.push_back({name(o), {0, 0, 0, 0}});
            o->get_screen_aabb(boxes.back().b);
        });
        return boxes;
    }
    static bool apart(const ScreenBox &a, const ScreenBox &b)
    {
        return a.b[2] <= b.b[0] || b.b[2] <= a.b[0] || a.b[3] <= b.b[1] || b.b[3] <= a.b[1];
    }
    void TearDown() override
    {
        for (const char *f : {"./Data\\Worlds\\1world\\1level.ld", "./Data\\Temp\\temp.ld"})
            INI::reset_cache(f);
        SampleMenu::TearDown();
    }
    FrameObject *level_button(const std::string &name)
    {
        FrameObject *found = nullptr;
        each(&frame, TYPE_EDITORLEVELBUTTON_203, [&](FrameObject *o) {
            if (alive(o) && string(o, A) == name)
                found = o;
        });
        return found;
    }
    void click(FrameObject *obj)
    {
        ASSERT_NE(obj, nullptr);
        int box[4];
        obj->get_screen_aabb(box);
        ASSERT_TRUE(warp((box[0] + box[2]) / 2, (box[1] + box[3]) / 2));
        tick(2);
        push_button(1, true);
        tick();
        push_button(1, false);
        tick(2);
    }
    void right_click(FrameObject *obj)
    {
        ASSERT_NE(obj, nullptr);
        int box[4];
        obj->get_screen_aabb(box);
        ASSERT_TRUE(warp((box[0] + box[2]) / 2, (box[1] + box[3]) / 2));
        tick(3);
        push_button(3, true);
        tick();
        push_button(3, false);
        tick(2);
    }
    // The object the object-edit menu works on, null when none lives.
    FrameObject *edited()
    {
        return referred(value(last(&frame, TYPE_DATAEDITOR_194), M));
    }
    // The middle of a cell of the canvas.
    void point_at(int column, int row)
    {
        FrameObject *topleft = last(&frame, TYPE_GAMETOPLEFT_239);
        const double s = value(last(&frame, TYPE_DATAGENERAL_1), J) *
                         value(last(&frame, TYPE_DATASPRITE_252), C);
        ASSERT_TRUE(warp(int(frame_x(topleft) + (column + 0.5) * s),
                         int(frame_y(topleft) + (row + 0.5) * s)));
    }
    // The grid objects on a cell of layer 0, by class name.
    std::vector<std::string> units_at(int column, int row)
    {
        std::vector<std::string> out;
        each_alive_of(&frame, 0, [&](FrameObject *o) {
            if (has_alterables(o) && val(o, A) == 3.0 && val(o, D) == column &&
                val(o, E) == row && val(o, I) == 0.0)
                out.push_back(o->get_name());
        });
        return out;
    }
    TileMap *map() { return last<TileMap>(&frame, TYPE_TILEMAP_0); }
    FrameObject *cursor_object() { return last(&frame, TYPE_EDITORTILEPLACER_195); }
    // From the canvas, F1's level settings and their "rename": the name
    // box open.
    void open_rename()
    {
        tick(8);
        tap(SDLK_F1);
        ASSERT_TRUE(tick_until([&] { return menu() == "editorsettingsmenu"; }, 10));
        tick(8);
        click(button("rename"));
        ASSERT_TRUE(tick_until([&] { return show_text_input; }, 10));
        tick(2);
    }
    // From the intro through the main menu, the editor's start menu, the
    // world and level lists to the canvas of "1world"'s first level.
    void open_canvas()
    {
        open_level_list();
        if (HasFatalFailure())
            return;
        click(level_button("1level"));
        ASSERT_TRUE(tick_until([&] { return menu() == "editor"; }, 10));
        EXPECT_TRUE(frame.group_editor);
        tick(10);
    }
    // The same as far as "1world"'s level list.
    void open_level_list()
    {
        open_editor_start();
        if (HasFatalFailure())
            return;
        click(button("editor_start_world"));
        ASSERT_TRUE(tick_until([&] { return menu() == "world"; }, 10));
        tick(10);
        click(button("1world"));
        ASSERT_TRUE(tick_until([&] { return menu() == "level"; }, 10));
        EXPECT_EQ(string(last(&frame, TYPE_DATAGENERAL_1), B), "1world");
        tick(10);
    }
    // From the intro through the main menu to the editor's start menu.
    void open_editor_start()
    {
        wait_in_intro();
        if (HasFatalFailure())
            return;
        tap(32);
        ASSERT_TRUE(tick_until([&] { return in_menu(); }, 80));
        ASSERT_NE(button("editor"), nullptr);
        ASSERT_TRUE(tick_until([&] { return selected() == "start"; }, 10));
        for (const char *next : {"custom", "settings", "editor"}) {
            tick(12);
            tap(1073741905); // down arrow
            ASSERT_TRUE(tick_until([&] { return selected() == next; }, 15)) << next;
        }
        tick(12);
        tap(13);
        ASSERT_TRUE(tick_until([&] { return menu() == "editor_start"; }, 30));
        ASSERT_TRUE(tick_until([&] { return frame.group_editor == 1; }, 10));
        EXPECT_EQ(value(last(&frame, TYPE_DATAGENERAL_1), C), 5.0) << "the editor's mode";
        tick(10);
    }
    // The shown object buttons of the palette, by object name.
    std::vector<std::string> palette_names()
    {
        std::vector<std::string> out;
        each(&frame, TYPE_EDITOROBJLISTBUTTON_320, [&](FrameObject *o) {
            if (alive(o) && (o->flags & VISIBLE))
                out.push_back(string(o, E));
        });
        std::reverse(out.begin(), out.end());
        return out;
    }
    FrameObject *palette_button(const std::string &name)
    {
        FrameObject *found = nullptr;
        each(&frame, TYPE_EDITOROBJLISTBUTTON_320, [&](FrameObject *o) {
            if (alive(o) && string(o, E) == name)
                found = o;
        });
        return found;
    }
    // The hotbar's targets, slot 0 first.
    std::string hotbar()
    {
        std::string slots[10];
        each(&frame, TYPE_EDITORHOTBARBUTTON_351, [&](FrameObject *o) {
            const double b = value(o, B);
            if (alive(o) && b >= 0 && b < 10)
                slots[int(b)] = string(o, A);
        });
        std::string out;
        for (int i = 0; i < 10; i++)
            out += (i ? "|" : "") + slots[i];
        return out;
    }
    FrameObject *held() { return last(&frame, TYPE_EDITORLEVELPLACER_84); }
    // The tool bar's "objects", clicked near its right edge, which the
    // level brush's button beside it leaves free.
    void open_palette()
    {
        FrameObject *objects = button("objects");
        ASSERT_NE(objects, nullptr);
        int box[4];
        objects->get_screen_aabb(box);
        ASSERT_TRUE(warp(box[2] - 3, (box[1] + box[3]) / 2));
        tick(2);
        push_button(1, true);
        tick();
        push_button(1, false);
        ASSERT_TRUE(tick_until([&] { return menu() == "currobjlist"; }, 5));
        // The palette slides in: its buttons take clicks where they rest.
        FrameObject *brush = button("brush_path");
        ASSERT_NE(brush, nullptr);
        int before = frame_x(brush) - 1;
        ASSERT_TRUE(tick_until(
            [&] {
                const int now = frame_x(brush);
                const bool resting = now == before;
                before = now;
                return resting;
            },
            60));
    }
};

// The menus behind the main menu, reached from "main" by keys and the
// mouse: the settings with their sliders and toggles, the controls and
// their remapping, the languages, the credits, the custom levels, and the
// pause menu of a level.
class SampleSettings : public SampleMenu
{
protected:
    static constexpr int RETURN = 13, ESCAPE = 27;

    // Past the intro into the main menu, the cursor on "start".
    void open_main()
    {
        wait_in_intro();
        if (HasFatalFailure())
            return;
        tap(32);
        ASSERT_TRUE(tick_until([&] { return in_menu(); }, 80));
        ASSERT_TRUE(tick_until([&] { return selected() == "start"; }, 10));
        tick(10);
    }
    // Past the intro into the main menu with a pad attached, then through
    // the settings and the controls into the list named ("keyboard" or
    // "gamepad").
    void open_list_with_pad(const char *list)
    {
        open_main();
        if (HasFatalFailure())
            return;
        pad = VirtualPad::controller("Pad");
        tick();
        pad.open();
        pad_open = true;
        tick(15);
        ASSERT_TRUE(choose("settings", "settings"));
        ASSERT_TRUE(choose("controls", "controls"));
        ASSERT_TRUE(choose(list, list));
    }
    // Walks the menu cursor onto the button with W, A, S and D, one step
    // at a time, as a player does; false when it never got there.
    bool go_to(const std::string &name)
    {
        scripts.run("local m = sample.menus[sample.currentmenu()] "
                    "local c = sample.menugrid(m) for i, b in ipairs(m.rows) do "
                    "if b == '" + name + "' then return (i - 1) % c, (i - 1) // c end end "
                    "return -1, -1");
        const int column = LuaObject::get_int_return(1), row = LuaObject::get_int_return(2);
        if (column < 0)
            return false;
        for (int i = 0; i < 40 && selected() != name; i++) {
            const double c = value(editor2, B), r = value(editor2, C);
            tap(r < row ? 's' : r > row ? 'w' : c < column ? 'd' : 'a');
            tick(10);
            if (HasFatalFailure())
                return false;
        }
        return selected() == name;
    }
    // Return on the selected button, then the menu it leads to.
    bool press_into(const std::string &next, int limit = 30)
    {
        tap(RETURN);
        const bool there = tick_until([&] { return menu() == next; }, limit);
        tick(8);
        return there;
    }
    bool choose(const std::string &button, const std::string &next, int limit = 30)
    {
        return go_to(button) && press_into(next, limit);
    }
    FrameObject *slider(const std::string &name)
    {
        FrameObject *found = nullptr;
        each(&frame, TYPE_EDITORSLIDER_226, [&](FrameObject *o) {
            if (alive(o) && string(o, A) == name)
                found = o;
        });
        return found;
    }
    FrameObject *knob_of(FrameObject *bar)
    {
        FrameObject *found = nullptr;
        each(&frame, TYPE_EDITORSLIDERKNOB_227, [&](FrameObject *o) {
            if (alive(o) && value(o, B) == handle(bar))
                found = o;
        });
        return found;
    }
    // Play takes the pause control once the screen transition has ended.
    bool settled()
    {
        return tick_until(
            [&] {
                return frame.instances[TYPE_TRANSITIONBLOB_89].size() == 0 &&
                       value(last(&frame, TYPE_DATAGENERAL_1), S) == 0.0;
            },
            300);
    }
    // An item of the settings file once the game's deferred save (every
    // 45th tick) has written it.
    std::string saved_setting(const std::string &group, const std::string &key)
    {
        tick(46);
        return file_setting(group, key);
    }
    bool warp_frame(FrameObject *obj, double fraction = 0.5)
    {
        int box[4];
        obj->get_screen_aabb(box);
        return warp(int(box[0] + (box[2] - box[0]) * fraction), (box[1] + box[3]) / 2);
    }
    // main, "start", the main game, the first slot, no intro: the map.
    void open_map()
    {
        open_main();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(press_into("start_new"));
        ASSERT_TRUE(go_to("pack,tuvo"));
        tap(RETURN);
        ASSERT_TRUE(tick_until([&] { return menu() == "watchintro" || menu() == "ingame"; },
                               60));
        if (menu() == "watchintro") {
            tick(10);
            ASSERT_TRUE(go_to("no"));
            tap(RETURN);
        }
        ASSERT_TRUE(tick_until(
            [&] { return menu() == "ingame" && lua_text("sample.levelname()") == "106level"; },
            200));
        ASSERT_TRUE(settled());
        tick(10);
    }
};

} // namespace sample_game

#endif
