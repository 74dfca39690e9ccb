// The custom-level menus and their waits on the frame with the recording
// scripts, against the scripted local HTTPS server: the featured list asked
// for page by page, the local time-out on the tick the countdowns give, a
// cancel by the pause control, a download's result (also in the tick of a
// cancel), the code of a featured level on the clipboard, and the return
// from a level to these menus.
#include "game/loopharness.h"
#include "game/menus/menus.h"
#include "base/objects/tuvo/tlstestserver.h"

#include "objects/tilemap.h"
#include "objects/tuvo/tuvo.h"
#include "objects/tuvo/tuvo_protocol.h"
#include "objects/tuvo/tuvo_worker.h"
#include "platform.h"

#include <chrono>
#include <map>
#include <string>
#include <thread>

using namespace sheet;

namespace
{

class CustomMenus : public LoopFrame
{
public:
    TlsTestServer &server = TlsTestServer::get();
    TrustTestCA trust;
    TuvoObject *obj = nullptr;
    std::string clipboard_before;

    void SetUp() override
    {
        LoopFrame::SetUp();
        tuvo_set_service_host(server.host());
        obj = static_cast<TuvoObject *>(data(TYPE_TUVOEXTENSION_318));
        set_value(data(TYPE_DATAGENERAL_1), C, 4.0);
        set_value(data(TYPE_DATAGENERAL5_348), Z, 1800.0);
        set_groups(false, false, true);
        // The scripts' "changemenu" opens the menu it names, as the game's
        // do, besides being recorded.
        scripts.run("local recorded = changemenu\n"
                    "function changemenu(name, ...)\n"
                    "  recorded(name, ...)\n"
                    "  kesh.newObject(" +
                    ScriptFixture::lua_number(handle(data(TYPE_DATAEDITOR_194))) +
                    ").strings[3] = name\n"
                    "end\n");
        ScriptFixture::reset();
    }
    void TearDown() override
    {
        tuvo_stop_worker(10.0);
        tuvo_discard_commands();
        tuvo_set_service_host("");
        LoopFrame::TearDown();
    }
    void menu(const char *name) { set_string(data(TYPE_DATAEDITOR_194), C, name); }
    double timer() { return value(data(TYPE_DATAEDITOR_194), H); }
    // A press of a menu button: one pass of the button events.
    void press(const char *menu_name, const char *button)
    {
        menu(menu_name);
        set_string(data(TYPE_DATAEDITOR2_241), C, button);
        set_value(data(TYPE_DATAEDITOR2_241), H, 0.0);
        for (auto event : {&Frames::event_func_715, &Frames::event_func_716,
                           &Frames::event_func_717, &Frames::event_func_718,
                           &Frames::event_func_719, &Frames::event_func_720,
                           &Frames::event_func_721, &Frames::event_func_722,
                           &Frames::event_func_723, &Frames::event_func_724,
                           &Frames::event_func_725, &Frames::event_func_726,
                           &Frames::event_func_727, &Frames::event_func_728})
            (frame.*event)();
    }
    // One tick of these events and the menu timer's countdowns, in sheet
    // order: the client's report and the list's result events first, then
    // the opening block, then the
    // title group's countdown, the waits and the two other countdowns.
    void tick(bool pause = false)
    {
        set_value(data(TYPE_DATACONTROLS_202), F, pause ? 1.0 : 0.0);
        obj->update();
        frame.event_func_1971();
        frame.event_func_1972();
        frame.event_func_1964();
        frame.event_func_1965();
        frame.event_func_1938();
        frame.event_func_1959();
        frame.event_func_1961();
        frame.event_func_1962();
        frame.event_func_1963();
        frame.event_func_1966();
        frame.event_func_1968();
        frame.event_func_2915();
        set_value(data(TYPE_DATAEDITOR2_241), H, 0.0);
    }
    // The tick (from 1) on which the menu named changes, 0 within limit.
    int ticks_until_menu_leaves(const char *wait, int limit)
    {
        for (int t = 1; t <= limit; t++) {
            tick();
            if (current_menu(&frame) != wait)
                return t;
        }
        return 0;
    }
    // Whether the oldest request has its result, to be reported next tick.
    static bool finished()
    {
        tuvo_mutex.lock();
        const bool done =
            !out_commands.empty() && out_commands.front()->state.load() != TUVO_PENDING;
        tuvo_mutex.unlock();
        return done;
    }
    std::vector<SeenRequest> wait_for_requests(size_t n)
    {
        for (int i = 0; i < 500 && server.requests().size() < n; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return server.requests();
    }
};

// While the client runs the request, its own deadline ends the wait (with
// its "timeout"): an answer that comes before it is never thrown away. The
// menu's countdown (three a tick while the title group is on, from 1800 to
// 1 or below in 600 ticks, seen on the 601st; two without it) ends a wait
// only when no request is left to answer it.
TEST_F(CustomMenus, AFeaturedWaitEndsAtTheClientsDeadlineOrItsCountdown)
{
    server.set_routes({{"*", silent_reply()}});
    obj->tuvo.SetTimeout(1);
    frame.group_title = true;
    set_value(data(TYPE_DATAEDITOR_194), H, 0.0);
    press("playlevels_getmenu", "playlevels_get_featured");
    ScriptFixture::reset();
    // Far past the countdown's 601 ticks; the client gives up after 1 s.
    for (int t = 0; t < 3000 && current_menu(&frame) == "playlevels_featured_wait"; t++) {
        tick();
        if (t > 700)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(ScriptFixture::record(), "changemenu(playlevels_featured_fail)");
    EXPECT_EQ(string(data(TYPE_DATAEDITOR2_241), J), "timeout") << "the client's own key";
    obj->tuvo.SetTimeout(15);

    for (bool title : {true, false}) {
        SCOPED_TRACE(title);
        frame.group_title = title;
        set_value(data(TYPE_DATAEDITOR_194), H, 0.0);
        ScriptFixture::reset();
        press("playlevels_getmenu", "playlevels_get_featured");
        EXPECT_EQ(timer(), 1800.0);
        EXPECT_EQ(ScriptFixture::record(), "changemenu(playlevels_featured_wait)");
        // Nothing is left to answer it.
        obj->tuvo.CancelQueries();
        ScriptFixture::reset();
        EXPECT_EQ(ticks_until_menu_leaves("playlevels_featured_wait", 1000), title ? 601 : 901);
        EXPECT_EQ(ScriptFixture::record(), "changemenu(playlevels_featured_fail)");
        EXPECT_EQ(string(data(TYPE_DATAEDITOR2_241), J), "timeout");
        // 5, less the countdowns after the wait's event in that tick.
        EXPECT_EQ(timer(), 3.0);
        for (int t = 0; t < 10; t++)
            tick();
        EXPECT_EQ(ScriptFixture::record(), "changemenu(playlevels_featured_fail)") << "once";
    }
}

TEST_F(CustomMenus, FeaturedPagesAreAskedForAsTheButtonsSay)
{
    server.set_routes({{"*", body_reply("x", 500)}});
    FrameObject *e3 = data(TYPE_DATAEDITOR3_323);
    set_value(e3, R, 7);
    const struct {
        const char *menu, *button;
        double from, to, slide;
    } rows[] = {
        {"playlevels_featured", "scroll_left", 0, -1, -854},
        {"playlevels_featured", "scroll_left2", 3, 0, -854},
        {"playlevels_featured", "scroll_right", 7, 8, 854},
        {"playlevels_featured", "scroll_right2", 4, 7, 854},
        {"playlevels_featured_wait", "scroll_right2", 1, 6, 854},
    };
    size_t seen = 0;
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.menu) + " " + r.button);
        set_value(e3, D, r.from);
        set_value(data(TYPE_DATAEDITOR_194), H, 0.0);
        ScriptFixture::reset();
        press(r.menu, r.button);
        EXPECT_EQ(value(e3, D), r.to);
        EXPECT_EQ(value(data(TYPE_DATAEDITOR2_241), Y), r.slide);
        EXPECT_EQ(value(data(TYPE_DATAEDITOR4_352), C), 2.0);
        EXPECT_EQ(timer(), 1800.0);
        EXPECT_EQ(string(data(TYPE_DATAEDITOR4_352), I), r.button);
        EXPECT_EQ(ScriptFixture::record(),
                  "changemenu(playlevels_featured_wait," + std::to_string(int(r.to)) + ")");
        const auto requests = wait_for_requests(++seen);
        ASSERT_EQ(requests.size(), seen);
        EXPECT_NE(requests.back().resource.find("page=" + std::to_string(int(r.to))),
                  std::string::npos)
            << requests.back().resource;
    }
    // The list waits for its timer; the wait's buttons do not.
    set_value(data(TYPE_DATAEDITOR_194), H, 3.0);
    ScriptFixture::reset();
    press("playlevels_featured", "scroll_right");
    press("playlevels_featured", "return");
    EXPECT_EQ(ScriptFixture::record(), "");
    // The wait for another page goes back to the page the player was on
    // (4, left by its "scroll_right2"), which the scripts kept.
    press("playlevels_featured_wait", "return");
    EXPECT_EQ(ScriptFixture::record(), "changemenu(playlevels_featured,4,kept)");
    EXPECT_EQ(value(e3, D), 4.0);
    EXPECT_EQ(string(data(TYPE_DATAEDITOR4_352), I), "scroll_right2");
    EXPECT_EQ(timer(), 5.0);
    // A wait the get menu opened goes back to the get menu.
    set_value(data(TYPE_DATAEDITOR_194), H, 0.0);
    ScriptFixture::reset();
    press("playlevels_getmenu", "playlevels_get_featured");
    press("playlevels_featured_wait", "return");
    EXPECT_EQ(ScriptFixture::record(),
              "changemenu(playlevels_featured_wait);changemenu(playlevels_getmenu)");
    EXPECT_EQ(value(data(TYPE_DATAEDITOR2_241), Y), -854.0);
}

// A listed id that is no level code is refused at once with "invalid": the
// code entry, which takes a code from the clipboard, would offer the one
// the clipboard held.
TEST_F(CustomMenus, AFeaturedLevelsCodeGoesToTheClipboardOnlyWhenItIsACode)
{
    const struct {
        const char *button, *clipboard;
        bool entry;
    } rows[] = {
        {"ABCDE-123,Name,Author", "ABCDE-123", true},
        {"XYZWV-987", "XYZWV-987", true},
        {"rm -rf x,Name", "XYZWV-987", false},
        {"ABCDE-1234,Long", "XYZWV-987", false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.button);
        FrameObject *b = make(create_editoreditorbutton_206);
        set_string(b, A, r.button);
        set_value(data(TYPE_DATAEDITOR_194), H, 0.0);
        set_string(data(TYPE_DATAEDITOR2_241), J, "");
        frame.group_editor = 0;
        frame.fast_loops[LOOP_ENTERGETMENU].running = false;
        ScriptFixture::reset();
        press("playlevels_featured", r.button);
        EXPECT_EQ(platform_get_clipboard(), r.clipboard);
        EXPECT_EQ(frame.group_editor, r.entry ? 1 : 0);
        EXPECT_EQ(timer(), r.entry ? 1800.0 : 5.0);
        EXPECT_EQ(frame.fast_loops[LOOP_ENTERGETMENU].running, r.entry)
            << "the code entry opens for a code only";
        if (!r.entry) {
            EXPECT_EQ(ScriptFixture::record(), "changemenu(playlevels_get_fail)");
            EXPECT_EQ(string(data(TYPE_DATAEDITOR2_241), J), "invalid");
        }
    }
    platform_set_clipboard("");
}

// A level's map of one 2 by 2 layer, as a map file holds it.
std::string small_map(const std::string &path)
{
    TileMap map(0, 0, TYPE_TILEMAP_0);
    map.add_layer(2, 2);
    map.save_file(path);
    std::string bytes;
    read_file(path.c_str(), bytes, true);
    return bytes;
}

// The level of that code, served: its record, its map as given, a data
// file and a thumbnail.
std::map<std::string, Reply> level_routes(TlsTestServer &server, const std::string &code,
                                          const std::string &map)
{
    return {
        {"/prod/get_level?level=" + code,
         body_reply(server.url("/files/") + "\nid\x01" + code + "\x01name\x01" "a\r[x]=1\x02" "b" +
            "\x01" "author\x01" "Me\x01" "difficulty\x01Hard\n")},
        {"/files/" + code + ".l", body_reply(zlib_compress(map))},
        {"/files/" + code + ".ld", body_reply(zlib_compress("[general]\n"))},
        {"/files/" + code + ".png", body_reply(std::string("\x89PNG\r\n\x1a\n", 8) + "IHDR")},
    };
}

// The download of the code entry, into the files the game fetches to.
void fetch(TuvoObject *obj, const std::string &code)
{
    obj->tuvo.DownloadLevel(code, "./Data\\Temp\\temp.l", "./Data\\Temp\\temp.ld",
                            "./Data\\Temp\\temp.png");
}

TEST_F(CustomMenus, ADownloadEndsInItsMenuEvenInTheTickOfACancel)
{
    const std::string code = "ABCDE-123";
    server.set_routes(level_routes(server, code, small_map(scripts.scratch.file("m.l"))));
    set_string(data(TYPE_DATAGENERAL4_259), B, code);
    menu("playlevels_get_wait");
    fetch(obj, code);
    // The result is reported on the tick the pause control is pressed.
    for (int i = 0; i < 2000 && !finished(); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ScriptFixture::reset();
    tick(true);
    ASSERT_TRUE(obj->tuvo.LevelDownloadCompleted()) << obj->tuvo.GetError();
    // The record's control characters are gone as it is read.
    EXPECT_EQ(string(data(TYPE_DATAVARS_55), A), "a[x]=1b");
    EXPECT_EQ(ScriptFixture::record(),
              "changemenu(playlevels_get_success,{a[x]=1b,Me,Hard});"
              "addcodetohistory(ABCDE-123,a[x]=1b,get_d)")
        << "the completion wins over the cancel; the history gets the name as shown";
    EXPECT_EQ(timer(), 2.0) << "5, less the tick's three countdowns after it";
}

// A level whose map came damaged is neither offered to play or keep nor
// listed among the player's shared levels: the failure menu says why.
TEST_F(CustomMenus, ADamagedDownloadIsNeitherOfferedNorListed)
{
    const std::string code = "ABCDE-124";
    const std::string whole = small_map(scripts.scratch.file("m.l"));
    for (const std::string &map : {std::string("MAP"), whole.substr(0, whole.size() - 3),
                                   std::string("ACHTUNG!\x01\x00", 10)}) {
        SCOPED_TRACE(map.size());
        server.set_routes(level_routes(server, code, map));
        set_string(data(TYPE_DATAGENERAL4_259), B, code);
        set_string(data(TYPE_DATAEDITOR2_241), J, "");
        menu("playlevels_get_wait");
        fetch(obj, code);
        for (int i = 0; i < 2000 && !finished(); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ScriptFixture::reset();
        tick();
        ASSERT_TRUE(obj->tuvo.LevelDownloadCompleted()) << obj->tuvo.GetError();
        EXPECT_EQ(ScriptFixture::record(), "changemenu(playlevels_get_fail)");
        EXPECT_EQ(string(data(TYPE_DATAEDITOR2_241), J), "mapdamaged");
        EXPECT_EQ(current_menu(&frame), "playlevels_get_fail");
    }
}

// Escape in the wait for another page goes back to that page as it was.
TEST_F(CustomMenus, ACancelledPageWaitGoesBackToThePage)
{
    server.set_routes({{"*", silent_reply()}});
    FrameObject *e3 = data(TYPE_DATAEDITOR3_323);
    set_value(e3, R, 7);
    set_value(e3, D, 2);
    set_value(data(TYPE_DATAEDITOR_194), H, 0.0);
    press("playlevels_featured", "scroll_right");
    EXPECT_EQ(value(e3, D), 3.0);
    EXPECT_TRUE(obj->tuvo.RequestPending());
    ScriptFixture::reset();
    tick(true);
    EXPECT_EQ(ScriptFixture::record(), "changemenu(playlevels_featured,2,kept)");
    EXPECT_EQ(current_menu(&frame), "playlevels_featured");
    EXPECT_EQ(value(e3, D), 2.0) << "the page the player was on";
    EXPECT_FALSE(obj->tuvo.RequestPending()) << "the request is ended";
}

TEST_F(CustomMenus, ThePauseControlCancelsAWait)
{
    server.set_routes({{"*", silent_reply()}});
    const struct {
        const char *wait, *back_on;
    } rows[] = {{"playlevels_featured_wait", "playlevels_get_featured"},
                {"playlevels_get_wait", "playlevels_get_code"}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.wait);
        ScriptFixture::reset();
        menu(r.wait);
        set_value(data(TYPE_DATAEDITOR_194), H, 1000);
        tick();
        EXPECT_EQ(ScriptFixture::record(), "");
        tick(true);
        EXPECT_EQ(ScriptFixture::record(), "changemenu(playlevels_getmenu)");
        EXPECT_EQ(string(data(TYPE_DATAEDITOR4_352), I), r.back_on);
        EXPECT_EQ(timer(), 3.0) << "5, less the two countdowns after it";
    }
    // The download wait's "return" (Back and Escape press it) cancels as
    // the pause control does, and the request is ended, not left to run.
    server.set_routes({{"*", silent_reply()}});
    ScriptFixture::reset();
    menu("playlevels_get_wait");
    fetch(obj, "ABCDE-123");
    EXPECT_TRUE(obj->tuvo.RequestPending());
    set_string(data(TYPE_DATAEDITOR2_241), C, "return");
    set_value(data(TYPE_DATAEDITOR2_241), H, 0.0);
    tick();
    EXPECT_EQ(ScriptFixture::record(), "") << "the cursor on \"return\" alone leaves nothing";
    EXPECT_TRUE(obj->tuvo.RequestPending());
    set_value(data(TYPE_DATACONTROLS_202), I, 1.0);
    tick();
    set_value(data(TYPE_DATACONTROLS_202), I, 0.0);
    EXPECT_EQ(ScriptFixture::record(), "changemenu(playlevels_getmenu)");
    EXPECT_EQ(string(data(TYPE_DATAEDITOR4_352), I), "playlevels_get_code");
    EXPECT_FALSE(obj->tuvo.RequestPending());

    // A click on the drawn "return" leaves in the click's own tick, the
    // cursor on the wait's first row.
    ScriptFixture::reset();
    menu("playlevels_get_wait");
    fetch(obj, "ABCDE-123");
    set_string(data(TYPE_DATAEDITOR2_241), C, "sharing_waiting");
    FrameObject *back = make(create_editoreditorbutton_206, 427, 264);
    set_string(back, A, "return");
    tick();
    EXPECT_EQ(ScriptFixture::record(), "") << "no click, no cancel";
    val(back, O) = 1.0;
    tick();
    EXPECT_EQ(ScriptFixture::record(), "changemenu(playlevels_getmenu)");
    EXPECT_FALSE(obj->tuvo.RequestPending());
}

TEST_F(CustomMenus, TheLoopsBackFromALevelActOnlyDuringPlay)
{
    const struct {
        FastLoop loop;
        const char *menu;
    } rows[] = {{LOOP_BACKTOLEVELLIST, "playlevels_single"},
                {LOOP_BACKTOPLAYLEVELS, "playlevels"}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.menu);
        set_groups(false, false, false);
        ScriptFixture::reset();
        frame.start_loop(r.loop, 1);
        EXPECT_EQ(ScriptFixture::record(), "");
        set_groups(false, true, false);
        set_value(data(TYPE_DATAEDITOR_194), O, 3);
        frame.start_loop(r.loop, 1);
        EXPECT_EQ(frame.group_play, 0);
        EXPECT_EQ(frame.group_title, 1);
        EXPECT_EQ(value(data(TYPE_DATAGENERAL_1), C), 4.0);
        EXPECT_EQ(value(data(TYPE_DATAEDITOR_194), O), 0.0);
        EXPECT_EQ(ScriptFixture::record(),
                  std::string("clearunits();clear();changemenu(") + r.menu + ")");
    }
    EXPECT_EQ(string(data(TYPE_DATAEDITOR4_352), I), "customlevels_play_get");
}

} // namespace
