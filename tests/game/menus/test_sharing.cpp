// The menus' answers to the level-sharing client on the frame with the
// recording scripts, against the scripted local HTTPS server: an upload
// from the editor's upload menu end to end, its failures and the sanity
// check that refuses a level, the featured list arriving late or failing,
// and a report; each result acts once. Where nothing may be sent, no
// request is queued at all.
#include "game/loopharness.h"
#include "game/menus/menus.h"
#include "base/objects/tuvo/tlstestserver.h"

#include "objects/active.h"
#include "objects/ini.h"
#include "support/levelfiles.h"
#include "objects/tuvo/tuvo.h"
#include "objects/tuvo/tuvo_protocol.h"
#include "objects/tuvo/tuvo_worker.h"

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

using namespace sheet;

namespace
{

Reply ok(const std::string &body)
{
    Reply r;
    r.body = body;
    return r;
}

Reply status(int code)
{
    Reply r;
    r.status = code;
    r.body = "x";
    return r;
}

class SharingMenus : public LoopFrame
{
public:
    TlsTestServer &server = TlsTestServer::get();
    TrustTestCA trust;
    TuvoObject *obj = nullptr;

    void SetUp() override
    {
        LoopFrame::SetUp();
        tuvo_set_service_host(server.host());
        obj = static_cast<TuvoObject *>(data(TYPE_TUVOEXTENSION_318));
        scripts.scratch.write("Data/Worlds/levels/5level.l", "map");
        scripts.scratch.write("Data/Worlds/levels/5level.ld", "[general]\nname=Lvl\n");
        FrameObject *g = data(TYPE_DATAGENERAL_1);
        set_string(g, B, "levels");
        set_string(g, C, "5level");
        set_string(g, D, "Lvl");
        set_string(data(TYPE_DATAEDITOR2_241), E, "Me");
        set_string(data(TYPE_DATAEDITOR2_241), F, "Easy");
        static_cast<INI *>(data(TYPE_INILEVELS_159))
            ->load_file("./Data\\Worlds\\levels\\5level.ld");
        set_groups(true, false, false);
        ScriptFixture::reset();
    }
    void TearDown() override
    {
        tuvo_stop_worker(10.0);
        tuvo_discard_commands();
        tuvo_set_service_host("");
        INI::reset_cache("./Data\\Worlds\\levels\\5level.ld");
        LoopFrame::TearDown();
    }
    void menu(const char *name) { set_string(data(TYPE_DATAEDITOR_194), C, name); }
    // One tick of the sharing events: the client reports, then the events
    // that stand at the start of the pass, then the others in sheet order.
    void tick()
    {
        obj->update();
        frame.event_func_1971();
        frame.event_func_1972();
        frame.event_func_2416();
        frame.event_func_2417();
        frame.event_func_2533();
        frame.event_func_2534();
        frame.event_func_1970();
        frame.event_func_2413();
        frame.event_func_2414();
        frame.event_func_2415();
        frame.event_func_2418();
        frame.event_func_2419();
        frame.event_func_2532();
    }
    // A tick on which the confirm control chooses the button under the cursor.
    void choose_now()
    {
        set_value(data(TYPE_DATACONTROLS_202), I, 1.0);
        tick();
        set_value(data(TYPE_DATACONTROLS_202), I, 0.0);
    }
    // Ticks until a result was reported, for at most ~20 s.
    void tick_until_reported()
    {
        for (int i = 0; i < 2000; i++) {
            tick();
            if (obj->tuvo.GetError() != "(no error)")
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "nothing reported";
    }
    FrameObject *upload_state() { return data(TYPE_DATAEDITOR3_323); }
    double upload_step() { return value(upload_state(), K); }
    // The upload menu's first tick answers with the key and false, and no
    // request went out.
    void refused_at_once(const std::string &key)
    {
        sanity_answer("0");
        menu("upload_do");
        tick();
        EXPECT_EQ(ScriptFixture::record(),
                  "sanitycheck();changemenu(upload_done,{" + key + ",false})");
        EXPECT_TRUE(nothing_queued());
        EXPECT_TRUE(server.requests().empty());
    }
    // No request queued: none can reach the server, now or later.
    static bool nothing_queued()
    {
        tuvo_mutex.lock();
        const bool none = in_commands.empty() && out_commands.empty();
        tuvo_mutex.unlock();
        return none;
    }
    void sanity_answer(const char *lua_value)
    {
        scripts.run(std::string("script_set_result('sanitycheck', ") + lua_value + ")");
    }
};

TEST_F(SharingMenus, AnUploadGoesFromTheCheckToTheServerAndBackWithItsCode)
{
    server.set_routes({{"/prod/upload_level", ok("NEWID-001")}});
    sanity_answer("0");
    menu("upload_do");
    tick();
    EXPECT_EQ(upload_step(), 1.0) << "queued in the first tick";
    tick_until_reported();
    EXPECT_EQ(ScriptFixture::record(),
              "sanitycheck();addcodetohistory(NEWID-001,Lvl,get_u);"
              "changemenu(upload_done,{NEWID-001,true})");
    EXPECT_EQ(upload_step(), 0.0);
    EXPECT_EQ(
        static_cast<INI *>(data(TYPE_INILEVELS_159))->get_string("general", "levelcode"),
        "NEWID-001");
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].raw.find("name=\"name\"\r\n\r\nLvl\r\n"), std::string::npos);

    // The answer was reported once: in the menu the scripts opened for it
    // nothing more happens.
    ScriptFixture::reset();
    menu("upload_done");
    tick();
    tick();
    EXPECT_EQ(ScriptFixture::record(), "");
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(SharingMenus, AnUploadOverTheLimitEndsWithTheLimitsKey)
{
    server.set_routes({{"/prod/upload_level", status(429)}});
    sanity_answer("0");
    menu("upload_do");
    tick_until_reported();
    EXPECT_EQ(ScriptFixture::record(),
              "sanitycheck();changemenu(upload_done,{usagelimit,false})");
}

TEST_F(SharingMenus, ALevelTheCheckRefusesIsNeverSent)
{
    for (const char *answer : {"-1", "5", "nil", "'x'", "true", "0.5"}) {
        SCOPED_TRACE(answer);
        server.set_routes({{"*", ok("NEWID-002")}});
        ScriptFixture::reset();
        sanity_answer(answer);
        menu("upload_do");
        tick();
        EXPECT_EQ(ScriptFixture::record(),
                  "sanitycheck();changemenu(upload_done,{Incompatible level,false})");
        EXPECT_EQ(upload_step(), 0.0);
        EXPECT_TRUE(nothing_queued());
        EXPECT_TRUE(server.requests().empty());
    }
}

// Without an author the service refuses every level: the player is told
// where to give one, and nothing is sent.
TEST_F(SharingMenus, ALevelWithoutAnAuthorIsNeverSent)
{
    server.set_routes({{"*", ok("NEWID-004")}});
    set_string(data(TYPE_DATAEDITOR2_241), E, "");
    refused_at_once("upload_noauthor");
    EXPECT_EQ(upload_step(), 0.0);
}

TEST_F(SharingMenus, ALevelNameThatLeavesTheWorldsFolderIsNotSent)
{
    server.set_routes({{"*", ok("NEWID-003")}});
    set_string(data(TYPE_DATAGENERAL_1), C, "../../secret");
    refused_at_once("invalid");
}

TEST_F(SharingMenus, TheFeaturedListFailsIntoItsMenuOrArrivesTooLate)
{
    server.set_routes({{"*", status(500)}});
    set_value(data(TYPE_DATAEDITOR2_241), C, 3.0);
    menu("playlevels_featured_wait");
    obj->tuvo.ListLevels("featured", 0, scripts.scratch.path() + "/");
    tick_until_reported();
    EXPECT_EQ(ScriptFixture::record(), "changemenu(playlevels_featured_fail)");
    EXPECT_EQ(string(data(TYPE_DATAEDITOR2_241), J), "invalid");
    EXPECT_EQ(value(data(TYPE_DATAEDITOR2_241), C), 0.0);
    EXPECT_EQ(value(data(TYPE_DATAEDITOR_194), H), 5.0);

    // The player left the waiting menu: the result goes by.
    ScriptFixture::reset();
    menu("playlevels");
    obj->tuvo.ListLevels("featured", 0, scripts.scratch.path() + "/");
    tick_until_reported();
    menu("playlevels_featured_wait");
    tick();
    EXPECT_EQ(ScriptFixture::record(), "");
}

TEST_F(SharingMenus, AReportEndsInItsResultMenuOnce)
{
    server.set_routes({{"/prod/report_level?level=ABCDE-123", ok("x")}});
    menu("reportlevel_wait");
    set_value(data(TYPE_DATAEDITOR_194), H, 9.0);
    obj->tuvo.ReportLevel("ABCDE-123");
    tick_until_reported();
    EXPECT_EQ(ScriptFixture::record(), "changemenu(reportlevel_result,1)");
    tick();
    EXPECT_EQ(ScriptFixture::record(), "changemenu(reportlevel_result,1)");

    // A refused report ends in the same menu with 0.
    ScriptFixture::reset();
    server.set_routes({{"/prod/report_level?level=ABCDE-123", status(500)}});
    obj->tuvo.ReportLevel("ABCDE-123");
    tick_until_reported();
    EXPECT_EQ(ScriptFixture::record(), "changemenu(reportlevel_result,0)");
    EXPECT_EQ(value(data(TYPE_DATAEDITOR_194), H), 5.0);
    EXPECT_EQ(string(data(TYPE_DATAEDITOR2_241), J), "invalid") << "why, for its words";

    // Each failure leaves its own key for the result's words.
    const struct {
        Reply reply;
        const char *key;
    } failures[] = {
        {status(404), "notfound"}, {status(413), "toolarge"},    {status(429), "usagelimit"},
        {ok(""), "empty"},         {status(408), "timeout"},     {status(503), "unavailable"},
        {status(403), "refused"},
    };
    for (const auto &c : failures) {
        ScriptFixture::reset();
        set_value(data(TYPE_DATAEDITOR_194), H, 9.0);
        set_string(data(TYPE_DATAEDITOR2_241), J, "");
        server.set_routes({{"/prod/report_level?level=ABCDE-123", c.reply}});
        obj->tuvo.ReportLevel("ABCDE-123");
        tick_until_reported();
        EXPECT_EQ(ScriptFixture::record(), "changemenu(reportlevel_result,0)") << c.key;
        EXPECT_EQ(string(data(TYPE_DATAEDITOR2_241), J), c.key);
    }

    // With the menu already free, the menu gives up waiting at once: the
    // service did not answer, in the words of the client's own deadline.
    ScriptFixture::reset();
    set_value(data(TYPE_DATAEDITOR_194), H, 0.0);
    set_string(data(TYPE_DATAEDITOR2_241), J, "");
    tick();
    EXPECT_EQ(ScriptFixture::record(), "changemenu(reportlevel_result,0)");
    EXPECT_EQ(string(data(TYPE_DATAEDITOR2_241), J), "timeout");
}

} // namespace

namespace
{

// The waits for an upload and a report: each ends at the client's answer,
// never at the menu's own countdown while the request still runs, and its
// "return" (Back and Escape press it) ends the request and leaves.
TEST_F(SharingMenus, TheUploadAndReportWaitsEndAtTheAnswerOrTheirReturn)
{
    server.set_routes({{"*", silent_reply()}});
    // The report: the menu's countdown is out, the request is not.
    menu("reportlevel_wait");
    set_value(data(TYPE_DATAEDITOR_194), H, 0.0);
    obj->tuvo.ReportLevel("ABCDE-123");
    for (int t = 0; t < 20; t++)
        tick();
    EXPECT_EQ(ScriptFixture::record(), "") << "no result while the request runs";
    // The cursor on "return" alone leaves nothing; choosing it cancels.
    set_string(data(TYPE_DATAEDITOR2_241), C, "return");
    set_value(data(TYPE_DATAEDITOR2_241), H, 0.0);
    tick();
    EXPECT_EQ(ScriptFixture::record(), "") << "only under the cursor";
    EXPECT_TRUE(obj->tuvo.RequestPending());
    choose_now();
    EXPECT_EQ(ScriptFixture::record(), "closemenu()");
    EXPECT_FALSE(obj->tuvo.RequestPending());
    for (int t = 0; t < 10; t++)
        tick();
    EXPECT_EQ(ScriptFixture::record(), "closemenu()") << "the cancelled report is never reported";

    // The upload, queued and then left by its "return".
    ScriptFixture::reset();
    set_string(data(TYPE_DATAEDITOR2_241), C, "");
    sanity_answer("0");
    menu("upload_do");
    tick();
    EXPECT_EQ(upload_step(), 1.0);
    EXPECT_TRUE(obj->tuvo.RequestPending());
    set_string(data(TYPE_DATAEDITOR2_241), C, "return");
    set_value(data(TYPE_DATAEDITOR2_241), H, 0.0);
    tick();
    EXPECT_EQ(ScriptFixture::record(), "sanitycheck()") << "only under the cursor";
    choose_now();
    EXPECT_EQ(ScriptFixture::record(), "sanitycheck();closemenu()");
    EXPECT_EQ(upload_step(), 0.0);
    EXPECT_FALSE(obj->tuvo.RequestPending());
    EXPECT_EQ(string(data(TYPE_DATAEDITOR4_352), I), "upload");

    // A click on the drawn "return" leaves each wait in the click's own
    // tick, the cursor still on the wait's first row.
    FrameObject *back = make(create_editoreditorbutton_206, 427, 264);
    set_string(back, A, "return");
    for (const char *wait : {"reportlevel_wait", "upload_do"}) {
        SCOPED_TRACE(wait);
        ScriptFixture::reset();
        sanity_answer("0");
        menu(wait);
        set_value(data(TYPE_DATAEDITOR_194), H, 9.0);
        set_value(upload_state(), K, 0.0);
        if (std::string(wait) == "reportlevel_wait")
            obj->tuvo.ReportLevel("ABCDE-123");
        set_string(data(TYPE_DATAEDITOR2_241), C, "sharing_waiting");
        set_value(data(TYPE_DATAEDITOR2_241), H, 0.0);
        val(back, O) = 0.0;
        tick();
        EXPECT_TRUE(obj->tuvo.RequestPending()) << "no click, no cancel";
        val(back, O) = 1.0;
        tick();
        EXPECT_NE(ScriptFixture::record().find("closemenu()"), std::string::npos)
            << ScriptFixture::record();
        EXPECT_FALSE(obj->tuvo.RequestPending());
    }
}

} // namespace

namespace
{

// The featured page's picture, whatever its size, fills its place of
// 214 x 120 around (427, 408) as far as its shape lets it, its middle on
// the place's centre: odd sizes too, whose centred hot spot is half a
// source pixel short of their middle.
TEST_F(SharingMenus, AFeaturedPictureOfAnySizeIsCentredInItsPlace)
{
    const struct {
        int w, h;
        double drawn_w, drawn_h;
    } sizes[] = {{1, 1, 120, 120},   {3, 3, 120, 120},  {1, 2, 60, 120},
                 {2, 1, 214, 107},   {4, 4, 120, 120},  {2000, 40, 214, 4.28},
                 {30, 600, 6, 120},  {7, 5, 168, 120},  {1024, 1024, 120, 120}};
    menu("playlevels_featured");
    for (const auto &c : sizes) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const std::string file = "pic" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png";
        ASSERT_TRUE(levelfiles::write_palette(scripts.scratch.file(file), c.w, c.h,
                                  [](int, int) { return 0xff00ff00u; }));
        Active *thumb = static_cast<Active *>(make(create_editorthumbnailactive_321, 427, 408));
        ASSERT_TRUE(thumb->load(scripts.scratch.file(file), 0, 0, 0, Active::CENTRE,
                                Active::CENTRE, Active::CENTRE, Active::CENTRE,
                                BaseColor(0, 0, 0, 255)));
        thumb->force_frame(0);
        set_value(thumb, F, 214.0);
        set_value(thumb, G, 120.0);
        set_value(thumb, H, 427.0);
        set_value(thumb, I, 408.0);
        // Every tick: the place stays where it is.
        for (int t = 0; t < 3; t++)
            frame.event_func_1970();
        const Image *image = thumb->image;
        ASSERT_NE(image, nullptr);
        const double scale = thumb->x_scale;
        EXPECT_NEAR(image->width * scale, c.drawn_w, 0.01);
        EXPECT_NEAR(image->height * scale, c.drawn_h, 0.01);
        const double left = thumb->x - image->hotspot_x * scale;
        const double top = thumb->y - image->hotspot_y * scale;
        EXPECT_NEAR(left, 427 - c.drawn_w / 2, 0.5);
        EXPECT_NEAR(top, 408 - c.drawn_h / 2, 0.5);
        EXPECT_GE(left, 320 - 0.5);
        EXPECT_LE(left + c.drawn_w, 534 + 0.5);
        EXPECT_GE(top, 348 - 0.5);
        EXPECT_LE(top + c.drawn_h, 468 + 0.5);
        thumb->destroy();
    }
}

} // namespace
