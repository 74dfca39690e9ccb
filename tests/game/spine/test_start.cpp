// The start-of-frame events on the real initial objects: the bootstrap over
// a small data folder, the settings with their first-run defaults and their
// copies in the holders, the language, the play log, the calls into the
// scripts and the switch to the title group.
#include "base/scenetest.h"

#include "fileops.h"
#include "fixedvalue.h"
#include "generated/frame1_1.h"
#include "game/scriptfixture.h"
#include "game/spine/access.h"
#include "objects/ini.h"
#include "objects/listext.h"
#include "objects/tilemap.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

// Each test here prepares its input first (a settings file, a language file, a script's answer),
// calls boot() once per scene, and then reads the holders, the settings and the recorded script
// calls. Input prepared after boot() comes too late for the start events.
class SheetStart : public SceneTest
{
protected:
    ScriptFixture scripts;
    LogCapture log;
    std::string folder = ScriptFixture::save_folder();
    // Built from folder, so it must stay declared after it. The backslash matches the spelling
    // forget_files() hands to the INI cache.
    std::string settings_path = folder + "\\SettingsC.txt";

    // The files are forgotten last, so a test that writes no settings of its own boots as a first
    // run.
    void SetUp() override
    {
        SceneTest::SetUp();
        scripts.write_game_scripts();
        forget_files();
    }
    void TearDown() override
    {
        // The frame and its INI object are reset before the files and their cached texts are
        // dropped. The base class comes last, mirroring SetUp().
        frame.reset();
        forget_files();
        SceneTest::TearDown();
    }
    // Clears both places where settings could outlive a test, the disk and the INI cache. A file
    // that is not there is no error, since the result of remove is ignored. For the language files
    // and data.txt only the cached text is dropped.
    void forget_files()
    {
        for (const char *name : {"/SettingsC.txt", "/tu.vo"})
            std::remove((folder + name).c_str());
        for (const char *name : {"\\SettingsC.txt", "\\tu.vo"})
            INI::reset_cache(folder + name);
        for (const char *name : {"./Data\\Languages\\lang_en.txt",
                                 "./Data\\Languages\\lang_zhcn.txt", "./data.txt"})
            INI::reset_cache(name);
    }
    // Replaces the whole file but leaves the INI cache as it is, so a test that boots repeatedly
    // has to reset the cache for settings_path after each write. A failed ASSERT returns from this
    // helper alone; the calling test goes on.
    void write_settings(const std::string &text)
    {
        FILE *f = std::fopen((folder + "/SettingsC.txt").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
    // The init step comes first because the start events work on the objects of the initial scene.
    // Between two boots in one test the frame has to be reset.
    void boot()
    {
        frame.on_frame_1_init();
        frame.on_frame_1_start_events();
    }
    FrameObject *one(int type) { return last(&frame, type); }
    INI *settings() { return last<INI>(&frame, TYPE_INISETTINGS_122); }
    // The fallback -99 tells a key that was never written from one stored as 0. The item comes
    // before the group here, the reverse of get_value_int, so that the group can be left out.
    int setting(const char *item, const char *group = "settings")
    {
        return settings()->get_value_int(group, item, -99);
    }
    // The names of the recorded calls in order.
    static std::vector<std::string> call_names()
    {
        // Cuts the record at each semicolon and keeps what stands before the bracket. From
        // "init(1);setupmenu(2)" the first round takes 4 characters from 0 and moves start to 8;
        // the second takes 9 characters from there, finds no further semicolon and stops. A
        // semicolon inside an argument would be taken for the end of a call.
        std::vector<std::string> names;
        std::string all = ScriptFixture::record();
        size_t start = 0;
        while (start < all.size()) {
            size_t open = all.find('(', start), end = all.find(';', start);
            names.push_back(all.substr(start, open - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return names;
    }
};

TEST_F(SheetStart, AFirstRunWritesTheDefaultsAndEndsInTheTitleGroup)
{
    boot();
    EXPECT_EQ(frame.group_editor, 0);
    EXPECT_EQ(frame.group_play, 0);
    EXPECT_NE(frame.group_title, 0);
    EXPECT_NE(frame.group_erase1, 0);
    EXPECT_EQ(frame.group_erase2, 0);
    const struct {
        const char *item;
        int value;
    } defaults[] = {{"init", 1},   {"music", 70},      {"sound", 100}, {"delay", 10},
                    {"fullscreen", 1}, {"grid", 0},    {"controlinit", 1},
                    {"editorcontrolinit", 1}};
    for (const auto &d : defaults)
        EXPECT_EQ(setting(d.item), d.value) << d.item;
    EXPECT_EQ(setting("gamepadprofileinit"), -99) << "no joystick: left unwritten";
    // The holder's copies have to equal the music, sound and delay defaults just checked in the
    // file.
    EXPECT_EQ(value(one(TYPE_DATAGENERAL3_225), E), 70.0);
    EXPECT_EQ(value(one(TYPE_DATAGENERAL3_225), F), 100.0);
    EXPECT_EQ(value(one(TYPE_DATAGENERAL3_225), G), 10.0);
    EXPECT_EQ(value(one(TYPE_DEBUGLIST_11), A), 1.0);
    EXPECT_EQ(value(one(TYPE_DATAGENERAL_1), D), 5.0);
    EXPECT_EQ(string(one(TYPE_DATAGENERAL_1), F), "release");
    EXPECT_EQ(settings()->get_string("log", "file"), "logfile");
    // The default bindings of all four groups, those of no gamepad; then the
    // controls array was filled, one count asked per group.
    EXPECT_EQ(settings()->get_string("keyboard", "right"), "1073741903");
    EXPECT_EQ(settings()->get_string("gamepad", "confirm2"), "2");
    EXPECT_EQ(settings()->get_string("gamepad_editor", "copy"), "b1");
    EXPECT_EQ(settings()->get_string("gamepad_currobjlist", "menu"), "b5");
}

TEST_F(SheetStart, TheScriptsGetTheirSetUpCallsInOrder)
{
    // Set before boot() because the scripts are asked for their colours during it.
    ScriptFixture::set_numbers("getuicolour", {2, 1});
    boot();
    // The fixture's folder holds no font: the built-in face's notice, told
    // once a process (by whichever test boots first), is no set-up call.
    std::vector<std::string> names = call_names();
    names.erase(std::remove(names.begin(), names.end(), "timedmessage"), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"init", "setupmenu", "setseedingtype", "getuicolour",
                                        "getuicolour", "getuicolour", "getinputcount",
                                        "getinputcount", "getinputcount", "getinputcount"}));
    // The searches below begin with a semicolon so that a name matches only at the start of a
    // call, not as the tail of a longer name.
    const std::string all = ScriptFixture::record();
    EXPECT_NE(all.find(";getuicolour(background);getuicolour(backparticles);"
                       "getuicolour(menu_background)"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find(";setseedingtype(0);"), std::string::npos) << all;
    // init: the tile map, K, M, J, P, Q, seven holders, the frame's size.
    const double init[15] = {
        double(FixedValue(one(TYPE_TILEMAP_0))), 35, 20, 24, 7, 0,
        double(FixedValue(one(TYPE_DATAGENERAL_1))),
        double(FixedValue(one(TYPE_DATAGENERAL2_153))),
        double(FixedValue(one(TYPE_DATAGENERAL3_225))),
        double(FixedValue(one(TYPE_DATAGENERAL4_259))),
        double(FixedValue(one(TYPE_DATAGENERAL5_348))),
        double(FixedValue(one(TYPE_DATASPRITE_252))),
        double(FixedValue(one(TYPE_DATAVARS_55))), 854, 480};
    // Calls and their arguments are both counted from one, hence i + 1; init is call 1 and
    // setupmenu call 2.
    for (int i = 0; i < 15; i++)
        EXPECT_EQ(ScriptFixture::arg(1, i + 1), init[i]) << "init argument " << i + 1;
    // Position 0 means that nothing was recorded before init.
    EXPECT_EQ(all.find("init(") , 0u);
    EXPECT_NE(all.find(",854,480);"), std::string::npos) << "fifteen arguments" << all;
    const int menu[6] = {TYPE_DATAEDITOR_194, TYPE_DATAEDITOR2_241, TYPE_DATAEDITOR3_323,
                         TYPE_DATAEDITOR4_352, TYPE_EDITORLEVELPLACER_84,
                         TYPE_EDITORTILEPLACER_195};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(ScriptFixture::arg(2, i + 1), double(FixedValue(one(menu[i]))))
            << "setupmenu argument " << i + 1;
    EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
}

TEST_F(SheetStart, AStoredSettingIsKeptAndCopiedIntoItsHolder)
{
    // With init=1 the file counts as set up, so the missing sound must stay missing, and music=0
    // must survive as a real value rather than be taken for an unset one.
    write_settings("[settings]\ninit=1\nmusic=0\nzoom=2\ndebug=1\nwobble=3\n"
                   "[editor]\nmusictype=4\ntips=1\n");
    boot();
    EXPECT_EQ(setting("music"), 0);
    EXPECT_EQ(setting("sound"), -99) << "no defaults over a set-up file";
    EXPECT_EQ(value(one(TYPE_DATAGENERAL3_225), E), 0.0);
    EXPECT_EQ(value(one(TYPE_DATAGENERAL4_259), K), 2.0);
    EXPECT_EQ(value(one(TYPE_DATAGENERAL4_259), B), 3.0);
    EXPECT_EQ(value(one(TYPE_DATASPRITE_252), D), 0.0) << "zoom 2";
    EXPECT_EQ(value(one(TYPE_DATAGENERAL2_153), K), 1.0) << "debug";
    EXPECT_EQ(value(one(TYPE_DATAGENERAL5_348), M), 4.0);
    EXPECT_EQ(value(one(TYPE_DATAEDITOR4_352), K), 1.0);
}

TEST_F(SheetStart, AnEmptyOrUnparsableSettingsFileGetsTheDefaults)
{
    // Three ways of not being set up: no text, text without a usable group, and a readable group
    // whose init is 0. All three must end with the same defaults.
    for (const char *text : {"", "\x01\x02 no groups here\n=\n[", "[settings]\ninit=0\n"}) {
        SCOPED_TRACE(text);
        write_settings(text);
        // Without this the second and third rounds could read the settings cached in the round
        // before.
        INI::reset_cache(settings_path);
        boot();
        EXPECT_EQ(setting("init"), 1);
        EXPECT_EQ(setting("music"), 70);
        EXPECT_EQ(setting("controlinit"), 1);
        frame.reset();
    }
}

TEST_F(SheetStart, AnActivePlayLogTakesTheSessionNumberAndCountsOn)
{
    // The log's name takes the stored session, 4, and the file is then moved on to 5 for the next
    // start.
    write_settings("[settings]\ninit=1\n[logging]\nactive=1\nsession=4\nid=abc\n");
    boot();
    EXPECT_EQ(string(one(TYPE_DATALOG_230), A), "abc_4");
    EXPECT_EQ(value(one(TYPE_DATALOG_230), C), 1.0);
    EXPECT_EQ(setting("session", "logging"), 5);
}

TEST_F(SheetStart, AnotherLanguageLoadsItsFileAndHidesTheEnglishLogos)
{
    // A whole language (every English text) that brings its own font.
    std::string texts = ScriptFixture::english_texts();
    // 12 is the length of "customfont=0". If the English texts lost that entry, find would give
    // npos and replace would throw.
    texts.replace(texts.find("customfont=0"), 12, "customfont=1");
    scripts.scratch.write("Data/Languages/lang_zhcn.txt", texts);
    write_settings("[settings]\ninit=1\nlang=zhcn\n");
    boot();
    EXPECT_EQ(string(one(TYPE_DATAGENERAL_1), H), "zhcn");
    EXPECT_EQ(value(one(TYPE_DATAGENERAL4_259), W), 1.0) << "from the language file";
    // An alpha of 0 hides the three English pictures, while the fourth object is switched to
    // direction 1 instead.
    EXPECT_EQ(one(TYPE_INTROPRESENTS2_263)->blend_color.a, 0);
    EXPECT_EQ(one(TYPE_TITLEKESH3_264)->blend_color.a, 0);
    EXPECT_EQ(one(TYPE_TITLEKESH2_127)->blend_color.a, 0);
    EXPECT_EQ(one(TYPE_TITLEQPXR_234)->direction, 1);
    EXPECT_NE(ScriptFixture::record().find(";introlangtext()"), std::string::npos);
    EXPECT_TRUE(log.contains("mergedsc.ttf")) << "the font of that language";
}

TEST_F(SheetStart, ALanguageCodeThatLeavesItsFolderIsNoLanguage)
{
    // The codes climb out at once, climb out after a harmless start, name a drive, and start at
    // the root. Each must fall back to "en", with the English logo still fully opaque.
    for (const char *code : {"../../secret", "x/../../y", "c:x", "/abs"}) {
        SCOPED_TRACE(code);
        write_settings(std::string("[settings]\ninit=1\nlang=") + code + "\n");
        INI::reset_cache(settings_path);
        boot();
        EXPECT_EQ(string(one(TYPE_DATAGENERAL_1), H), "en");
        EXPECT_EQ(one(TYPE_INTROPRESENTS2_263)->blend_color.a, 255);
        frame.reset();
    }
}

TEST_F(SheetStart, TheScreenHoldersAreLaidOutForTheStartingRoom)
{
    boot();
    FrameObject *topleft = one(TYPE_GAMETOPLEFT_239);
    // The numbers fit a room of 35 by 20 cells of 24 pixels centred in 854 by 480: 35 * 24 = 840
    // leaves 14, half of it 7 on the left, and 20 * 24 = 480 leaves 0 above. The 420 below is half
    // of 840.
    EXPECT_EQ(topleft->x, 7);
    EXPECT_EQ(topleft->y, 0);
    EXPECT_EQ(value(one(TYPE_DATAGENERAL2_153), P), 7.0);
    EXPECT_EQ(value(one(TYPE_DATASPRITE_252), C), 1.0);
    EXPECT_EQ(value(one(TYPE_DATASPRITE_252), E), 420.0);
    EXPECT_EQ(value(one(TYPE_DATASPRITE_252), H), 10.0);
    TileMap *map = last<TileMap>(&frame, TYPE_TILEMAP_0);
    ASSERT_EQ(map->get_layer_count(), 2);
    for (int layer = 0; layer < 2; layer++) {
        EXPECT_EQ(map->get_layer_width(layer), 35);
        EXPECT_EQ(map->get_layer_height(layer), 20);
        // Column 34 and row 19 are the last cell of a 35 by 20 layer counted from 0, so the fill
        // has to reach the far corner.
        EXPECT_EQ(map->get_sublayer_int(layer, 0, 34, 19), 3);
    }
    // The border cover made second (x 964) is numbered first.
    ObjectList &covers = frame.instances[TYPE_GAMEBORDERCOVER_240];
    // Checked with ASSERT because items 1 and 2 are read next. The objects start at item 1, as
    // item 0 is the head of the list's chain.
    ASSERT_EQ(covers.size(), 2u);
    EXPECT_EQ(covers.items[1].obj->x, 984);
    EXPECT_EQ(value(covers.items[1].obj, A), 1.0);
    EXPECT_EQ(value(covers.items[2].obj, A), 0.0);
    // Title objects keep their place relative to the title's centre.
    FrameObject *qpxr = one(TYPE_TITLEQPXR_234);
    EXPECT_EQ(value(qpxr, X), 0.0);
    EXPECT_EQ(value(qpxr, Y), -1.0);
    ListObject *playlog = last<ListObject>(&frame, TYPE_LOGGINGNEW_368);
    // Only the heading row is expected, because this first run has no active play log.
    ASSERT_EQ(playlog->get_count(), 1);
    EXPECT_EQ(playlog->get_line(0),
              "ID,Global timestamp,Timestamp,Event type,Event,Level,Details");
}

} // namespace
