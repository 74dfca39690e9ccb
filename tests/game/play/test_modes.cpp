// The mode code moves the game between its modes, through whole event
// passes: each switch acts once, in the tick the code changes; the credits
// take the text file of the world's folder; the roll ends once its last
// line is off; once a transition has covered the screen, the exit of the
// table of cases acts on real world folders; a won level is left on
// confirm from its tenth counted tick or by itself at 130.
#include "game/playpass.h"

#include "objects/ini.h"
#include "objects/listext.h"
#include "objects/tilemap.h"

#include <functional>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

// Test fixture around whole event passes: a test puts values into the frame's data objects, runs
// tick, then compares the script calls and loop starts recorded meanwhile. An entry reads
// tick:call, such as 0:loop clear. heard_so_far hands over the entries and empties the record, but
// the tick count runs on, so a second read can be empty or begin at 3 or 4.
class Modes : public PlayPass
{
public:
    // Not touched by SetUp, so it lives as long as the test and still holds messages from table
    // rows that ran before the fixture was rebuilt.
    LogCapture log;

    void SetUp() override
    {
        // Has to come first: the lines below already use the frame's objects and the scratch
        // folder.
        PlayPass::SetUp();
        // Script functions whose calls are recorded. Most expected strings are compared whole, so
        // a name added here may turn up in rows that do not list it. The one test that looks for
        // findmenupos inserts it itself.
        heard = {"clearunits", "changemenu", "submenu", "setbackcolour", "levelparticles",
                 "levelborder", "convertlevel", "do_mod_hook"};
        // Starts of these loops are recorded by name instead of running them, so tests check that
        // a loop was asked for, not what it does.
        stand_in({LOOP_CLEAR, LOOP_NEW, LOOP_ROOMSIZE, LOOP_SWAPEDITOR, LOOP_RETURNTOEDITOR,
                  LOOP_BACKTOPLAYLEVELS, LOOP_BACKTOLEVELLIST, LOOP_SHOWTITLE, LOOP_TRANSITION,
                  LOOP_LEVELCONVERSION_SINGLE});
        save()->load_file(scripts.scratch.file("save.txt"));
        // The title's intro animation is among the frame's first objects:
        // its set-up is seen only where a test asks for it.
        save()->set_value_int("tuvo", "firsttime", 1);
        FrameObject *g = gen();
        set_string(g, B, "tuvo");
        set_string(g, I, "tuvo");
        set_string(g, F, "release");
        FrameObject *ending = data(TYPE_DATAENDING_253);
        // These values help choose the credits file and the way out of a roll. From zero, a row
        // changes just the ones it is about.
        for (Letter l : {A, B, F, G, H, K})
            value(ending, l) = 0.0;
        value(data(TYPE_DATAVARS_55), A) = 0.0;
        value(data(TYPE_DATAGENERAL4_259), C) = 0.0;
    }
    using PlayPass::data;
    using PlayPass::frame;
    using PlayPass::heard_so_far;
    using PlayPass::make;
    using PlayPass::set_groups;
    using PlayPass::tick;
    FrameObject *gen() { return data(TYPE_DATAGENERAL_1); }
    INI *save() { return static_cast<INI *>(data(TYPE_INISAVE_72)); }
    void world_file(const std::string &world, const std::string &file, const std::string &text)
    {
        scripts.scratch.write("Data/Worlds/" + world + "/" + file, text);
    }
    // Joins the list's lines with a bar so a row can compare them as one string. The text "tuvo
    // roll", an empty line and "by us" must give "tuvo roll|by us"; an empty line kept in the list
    // would show as two bars in a row.
    std::string credits_lines()
    {
        auto *list = static_cast<ListObject *>(data(TYPE_LEVELLIST_32));
        std::string out;
        for (size_t i = 0; i < size_t(list->get_count()); i++)
            out += (out.empty() ? "" : "|") + list->get_line(int(i));
        return out;
    }
    // Names the groups that are on. "editor " and "play " carry a trailing space and "title" does
    // not, so expected strings need that space; with no group on the result is empty.
    std::string groups()
    {
        return std::string(frame.group_editor ? "editor " : "") + (frame.group_play ? "play " : "") +
               (frame.group_title ? "title" : "");
    }
};

TEST_F(Modes, EachModeCodeSwitchesTheGroupsAndMenusOnce)
{
    struct Row {
        const char *what;
        double code;
        bool editor, play, title;
        std::string first_tick;
        std::string groups_after;
    } rows[] = {
        {"to the title from play", 4, false, true, false,
         "0:loop roomsize 0:loop clear 0:clearunits() 0:changemenu(main) 0:setbackcolour()",
         "title"},
        {"to play from the title", 0, false, false, true,
         "0:clearunits() 0:loop clear 0:loop new 0:changemenu(ingame)", "play "},
        {"to the editor", 5, false, true, false, "", "editor "},
        {"to the thank-you screen", 6, false, true, false,
         "0:loop clear 0:clearunits() 0:changemenu(thankyou)", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // The framework calls SetUp once per test, not per row. Rebuilding here keeps one row's
        // state out of the next and starts the tick count at 0 again, which the "0:" entries rely
        // on.
        TearDown();
        SetUp();
        // In each row the starting groups differ from the expected ones, so a code that switched
        // nothing would fail.
        set_groups(row.editor, row.play, row.title);
        value(gen(), C) = row.code;
        const size_t letters = frame.instances[TYPE_TITLELETTER1_107].size();
        // Without this guard the row for code 6 could pass with no letters to remove, as 0 would
        // equal 0.
        ASSERT_GT(letters, 0u);
        tick();
        EXPECT_EQ(heard_so_far(), row.first_tick);
        EXPECT_EQ(groups(), row.groups_after);
        // Two more ticks with the code unchanged. A switch that looked at the code alone, not at
        // its change, would record its calls again.
        tick();
        tick();
        EXPECT_EQ(heard_so_far(), "") << "nothing repeats while the code stays";
        EXPECT_EQ(value(gen(), C), row.code);
        EXPECT_EQ(frame.instances[TYPE_TITLELETTER1_107].size(), row.code == 6 ? 0u : letters)
            << "the thank-you screen removes the title's letters";
    }
}

TEST_F(Modes, TheTitleComesBackWithItsPaletteMapAndBackgrounds)
{
    set_groups(true, false, false);
    value(gen(), C) = 4.0;
    FrameObject *background = data(TYPE_TITLEBACKGROUND_260);
    // Hidden by hand, so finding it shown later proves that the switch to the title did it.
    background->set_visible(false);
    auto *map = static_cast<TileMap *>(data(TYPE_TILEMAP_0));
    // Layer 0 must exist before its size can be read; 10 by 10 differs from the expected 35 by 20,
    // so the resize is visible.
    if (map->get_layer_count() == 0)
        map->add_layer(10, 10);
    // In the cursor mode of keys and pad the reselect name reaches the scripts.
    value(data(TYPE_DATAGENERAL2_153), F) = 1.0;
    // Added after SetUp because SetUp assigns the whole set anew and would drop it.
    heard.insert("findmenupos");
    tick();
    EXPECT_EQ(map->get_layer_width(0), 35);
    EXPECT_EQ(map->get_layer_height(0), 20);
    EXPECT_EQ(string(data(TYPE_DATACOLOURS_74), A), "default.png");
    EXPECT_EQ(value(data(TYPE_DATACOLOURS_74), A), 1.0);
    EXPECT_TRUE(shown(background));
    EXPECT_NE(heard_so_far().find("0:findmenupos(editor)"), std::string::npos)
        << "the editor was on: the cursor comes back to its button";
}

TEST_F(Modes, PlayStartsWithTheToolbarAwayAndTheThankYouScreenShowsItsText)
{
    // The title group is on while the code keeps its starting value, so tick 0 is the switch to
    // play.
    set_groups(false, false, true);
    tick();
    EXPECT_EQ(frame_x(data(TYPE_EDITORTOOLSELECTION_326)), 198);
    EXPECT_EQ(frame_y(data(TYPE_EDITORTOOLSELECTION_326)), -106);
    EXPECT_FALSE(shown(data(TYPE_TITLEBACKGROUND_260)));
    data(TYPE_DEMOTHANKS_261)->set_visible(false);
    value(gen(), C) = 6.0;
    tick();
    EXPECT_TRUE(shown(data(TYPE_DEMOTHANKS_261)));
    EXPECT_EQ(data(TYPE_TITLEBACKGROUND_260)->get_direction(), 1);
    // Throws away the calls of ticks 0 and 1, the first visit to the thank-you screen among them.
    // Tick 2 leaves with code 4 and tick 3 returns with code 6, hence the "3:" looked for below.
    heard_so_far();
    value(gen(), C) = 4.0;
    tick();
    value(gen(), C) = 6.0;
    tick();
    EXPECT_NE(heard_so_far().find("3:changemenu(thankyou)"), std::string::npos)
        << "a new stay on the thank-you screen acts again";
}

TEST_F(Modes, TheFirstRunIntroIsSetUpOncePerStayOnTheTitle)
{
    set_groups(false, false, true);
    value(gen(), C) = 1.0; // the settings: no switch acts
    // Overrides the 1 from SetUp, which keeps the intro out of the other tests.
    save()->set_value_int("tuvo", "firsttime", 0);
    // The intro's object has to be in the frame, or the checks below would have nothing to act on.
    ASSERT_FALSE(frame.instances[TYPE_INTROGAMEJAM_180].empty());
    for (int n = 0; n < 3; n++)
        tick();
    EXPECT_EQ(heard_so_far(), "0:levelparticles(soot) 0:levelborder() 0:loop roomsize");
    EXPECT_EQ(value(data(TYPE_DATAENDING_253), F), 1.0);
    // One tick with the title group off ends the stay. Ticks 0 to 2 were the first stay and tick 3
    // is the gap, so the second set-up is recorded at 4.
    frame.group_title = 0;
    tick();
    frame.group_title = 1;
    tick();
    EXPECT_EQ(heard_so_far(), "4:levelparticles(soot) 4:levelborder() 4:loop roomsize");
    // Same gap and return as before, at ticks 5 and 6, but with firsttime at 1 nothing may be
    // recorded.
    save()->set_value_int("tuvo", "firsttime", 1);
    frame.group_title = 0;
    tick();
    frame.group_title = 1;
    tick();
    EXPECT_EQ(heard_so_far(), "") << "never after the first save";
}

TEST_F(Modes, AKeyPressMakesTheKeyboardTheLastInputDevice)
{
    struct Row {
        const char *flavour;
        double after;
    } rows[] = {{"release", 0.0}, {"n", 1.0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.flavour);
        set_string(gen(), F, row.flavour);
        // Set to 1 for each row, since the fixture is not rebuilt here. With "release" the key
        // press must bring it to 0; with "n" it must stay 1.
        value(data(TYPE_DATAGENERAL2_153), Y) = 1.0;
        GameManager::keyboard.add('x');
        // Calls the frame's system event handler directly, with no full pass around it, so the key
        // press is the input under test.
        frame.handle_frame_1_sysevents();
        GameManager::keyboard.clear();
        EXPECT_EQ(value(data(TYPE_DATAGENERAL2_153), Y), row.after);
    }
}

TEST_F(Modes, TheCreditsTakeTheTextOfTheWorldsFolder)
{
    struct Row {
        const char *what;
        const char *world;
        double g, h, k;
        std::string lines;
    } rows[] = {
        {"the main world, whatever K", "tuvo", 0, 0, 2, "tuvo roll|by us"},
        {"another world", "moss", 0, 0, 1, "moss roll"},
        {"another world, K above 1", "moss", 0, 0, 2, "moss done"},
        {"short", "moss", 1, 0, 0, "short one"},
        {"second short", "moss", 1, 1, 0, "short two"},
        {"a name leaving the worlds folder reads nothing", "../x", 0, 0, 0, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        world_file("tuvo", "credits.txt", "tuvo roll\n\nby us\n");
        world_file("moss", "credits.txt", "moss roll\n");
        world_file("moss", "credits_done.txt", "moss done\n");
        world_file("moss", "credits_short.txt", "short one\n");
        world_file("moss", "credits_short2.txt", "short two\n");
        // This is where Data/Worlds/../x/credits.txt would lead. If the world name were followed
        // out of the worlds folder, the last row would read "outside" instead of nothing.
        scripts.scratch.write("Data/x/credits.txt", "outside\n");
        set_string(gen(), B, row.world);
        FrameObject *ending = data(TYPE_DATAENDING_253);
        // G at 1 selects the short text and H at 1 on top of it the second short one. With both at
        // 0, K above 1 selects credits_done.txt, except for the world "tuvo".
        value(ending, G) = row.g;
        value(ending, H) = row.h;
        value(ending, K) = row.k;
        // All three groups are on, so "play " as the result shows that entering the credits turns
        // the editor and the title off.
        set_groups(true, true, true);
        value(gen(), C) = 2.0;
        tick();
        EXPECT_EQ(credits_lines(), row.lines);
        EXPECT_EQ(groups(), "play ");
        EXPECT_EQ(value(gen(), O), 19.0) << "20, counted down once by the end of the pass";
        EXPECT_EQ(value(data(TYPE_DATAGENERAL3_225), O), row.lines.empty() ? 1.0 : 2.0)
            << "1, and the first line goes out in the same pass";
        EXPECT_FALSE(shown(data(TYPE_TITLEBACKGROUND_260)));
        // Empties the list while the code stays 2. A load on every tick would fill it again in the
        // next pass.
        static_cast<ListObject *>(data(TYPE_LEVELLIST_32))->clear();
        tick();
        EXPECT_EQ(credits_lines(), "") << "loaded once per entry";
    }
    // The row for "../x" must also leave its name in the log, so the refusal is not silent.
    EXPECT_TRUE(log.contains("../x")) << log.text();
}

TEST_F(Modes, TheRollEndsOnceNoLineHoldsItOpen)
{
    // m = -2.5 x 24 = -60.
    FrameObject *vars = data(TYPE_DATAVARS_55);
    FrameObject *at_limit = make(create_levelintrotext_256);
    value(at_limit, E) = -60.0;
    // Half a unit beyond the limit of -60, so this line is removed, while the one at exactly -60
    // stays and holds the roll open. The comparison is strict.
    FrameObject *past = make(create_levelintrotext_256);
    value(past, E) = -60.5;
    FrameObject *main_line = make(create_hudcustomtext_319);
    value(main_line, I) = 10.0;
    set_string(main_line, B, "main");
    // Raises the end flag, runs the check once and lets it lower the flag if a line still holds
    // the roll. clean_instances then takes destroyed objects out of the lists, which the size
    // checks depend on.
    auto roll = [&] {
        value(vars, A) = 1.0;
        frame.start_loop(LOOP_CHECKCREDITEND, 1);
        frame.clean_instances();
    };
    roll();
    EXPECT_EQ(value(vars, A), 0.0) << "a line at the limit keeps the roll open";
    EXPECT_EQ(frame.instances[TYPE_LEVELINTROTEXT_256].size(), 1u);
    // Now -61 is past the limit too, so no intro text holds the roll. The blob stands for a
    // transition still running: the flag stays 1 but nothing starts.
    value(at_limit, E) = -61.0;
    FrameObject *blob = make(create_transitionblob_89);
    roll();
    EXPECT_EQ(value(vars, A), 1.0) << "a \"main\" line does not hold it";
    EXPECT_EQ(LoopStandIns::starts().size(), 0u) << "the end waits for the transition";
    blob->destroy();
    frame.clean_instances();
    // With the blob gone and -70 below -60, the "main" line is removed as well and the roll may
    // start its transition.
    value(main_line, I) = -70.0;
    roll();
    EXPECT_EQ(LoopStandIns::starts(), std::vector<std::string>{"loop transition"});
    EXPECT_EQ(value(gen(), S), 1.0);
    EXPECT_EQ(value(gen(), T), 16.0);
    EXPECT_EQ(frame.instances[TYPE_HUDCUSTOMTEXT_319].size(), 0u);
    // The short roll after the ending hands over to the ending's next stage.
    FrameObject *ending = data(TYPE_DATAENDING_253);
    value(ending, G) = 1.0;
    value(ending, A) = 2.0;
    // Set back to 1 so that the 0 checked below is the work of this roll.
    value(gen(), S) = 1.0;
    // Reading starts does not empty it, unlike heard_so_far, so the transition recorded above has
    // to be cleared by hand.
    LoopStandIns::starts().clear();
    roll();
    EXPECT_EQ(value(ending, A), 6.0);
    EXPECT_EQ(value(gen(), S), 0.0);
    EXPECT_EQ(LoopStandIns::starts().size(), 0u);
}

TEST_F(Modes, ACoveredScreenTakesTheExitOfItsCase)
{
    struct Row {
        const char *what;
        double t, c, o, k;
        const char *world;
        std::string calls;
        double code_after;
        std::string groups_after;
    } rows[] = {
        {"credits of the world", 1, 0, 0, 1, "moss",
         "0:clearunits() 0:loop clear 0:changemenu(main) 0:submenu(credits)", 2, ""},
        {"no credits file: the title", 1, 0, 0, 1, "bare",
         "0:clearunits() 0:loop clear 0:changemenu(main) 0:loop showtitle", 4, "title"},
        {"K 2 with only credits.txt: the title", 1, 0, 0, 2, "moss2",
         "0:clearunits() 0:loop clear 0:changemenu(main) 0:loop showtitle", 4, "title"},
        {"K 2 with credits_done.txt", 1, 0, 0, 2, "moss",
         "0:clearunits() 0:loop clear 0:changemenu(main) 0:submenu(credits)", 2, ""},
        {"a world leaving its folder: the title", 1, 0, 0, 1, "../x",
         "0:clearunits() 0:loop clear 0:changemenu(main) 0:loop showtitle", 4, "title"},
        {"no credits follow: the level is built", 1, 0, 0, 0, "moss",
         "0:loop clear 0:loop new", 0, "play "},
        {"a test from the editor", 1, 0, 1, 0, "moss", "0:loop swapeditor", 0, "play "},
        {"a test before an upload", 1, 0, 2, 0, "moss",
         "0:loop swapeditor 0:submenu(upload_do_ask)", 0, "play "},
        {"a level of the custom menus", 1, 0, 3, 0, "moss", "0:loop backtoplaylevels", 0,
         "play "},
        {"after the ending", 1, 3, 0, 0, "moss", "0:loop clear 0:loop new", 0, "play "},
        {"a conversion in the game's worlds", 6, 0, 0, 0, "moss",
         "0:loop clear 0:loop new 0:convertlevel()", 0, "play "},
        {"a conversion from the editor", 6, 0, 2, 0, "moss",
         "0:loop clear 0:loop new 0:loop returntoeditor", 0, "play "},
        {"a single converted level", 6, 0, 3, 0, "moss",
         "0:loop levelconversion_single 0:loop backtolevellist", 0, "play "},
        {"a transition of kind 3", 3, 0, 0, 0, "moss", "0:loop clear 0:loop new", 0, "play "},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        world_file("moss", "credits.txt", "roll\n");
        world_file("moss", "credits_done.txt", "done\n");
        world_file("moss2", "credits.txt", "roll\n");
        // Makes the folder exist with a file that is not a credits text, so the row tests a
        // missing credits file and not a missing world.
        scripts.scratch.write("Data/Worlds/bare/world_data.txt", "");
        scripts.scratch.write("Data/x/credits.txt", "outside\n");
        FrameObject *g = gen();
        set_string(g, B, row.world);
        value(g, T) = row.t;
        // R at 1 is what the exit waits for. It puts R back to 0, and that keeps the second tick
        // below quiet.
        value(g, R) = 1.0;
        value(g, S) = 1.0;
        value(g, C) = row.c;
        // O tells where the level was started from: 0 goes on to the credits question or the
        // build, 1 and 2 swap to the editor, 3 returns to the custom menus. For a conversion, T at
        // 6, it picks among other exits.
        value(data(TYPE_DATAEDITOR_194), O) = row.o;
        value(data(TYPE_DATAENDING_253), K) = row.k;
        tick();
        EXPECT_EQ(heard_so_far(), row.calls);
        EXPECT_EQ(value(g, C), row.code_after);
        EXPECT_EQ(value(g, R), 0.0);
        // Read in the tick of the exit itself. In the credits rows the code is already 2 but no
        // group is on yet.
        EXPECT_EQ(groups(), row.groups_after);
        tick();
        EXPECT_EQ(heard_so_far(), "") << "one exit per covered screen";
    }
}

TEST_F(Modes, AnUploadTestReturnsWithTheQuestionAndOneAndTheCustomMenusGetTheirCooldown)
{
    value(gen(), T) = 1.0;
    value(gen(), R) = 1.0;
    value(data(TYPE_DATAEDITOR_194), O) = 2.0;
    data(TYPE_PAUSEMENUBACKGROUND_125)->set_visible(false);
    tick();
    EXPECT_EQ(value(data(TYPE_DATAEDITOR_194), O), 1.0);
    EXPECT_TRUE(shown(data(TYPE_PAUSEMENUBACKGROUND_125)));
    // The first exit put R back to 0, so it is raised again for a second exit, this time from the
    // custom menus.
    value(gen(), R) = 1.0;
    value(data(TYPE_DATAEDITOR_194), O) = 3.0;
    value(data(TYPE_DATAEDITOR_194), H) = 0.0;
    tick();
    EXPECT_EQ(value(data(TYPE_DATAEDITOR_194), H), 4.0) << "5, counted down once by the end of the pass";
}

TEST_F(Modes, AWonLevelIsLeftOnConfirmFromTheTenthCountedTickOrAt130)
{
    struct Row {
        const char *what;
        double start;
        // First tick on which confirm is held, or -1 for never.
        int confirm_from;
        int ticks;
        std::string heard;
    } rows[] = {
        {"confirm from the tenth counted tick: leaves at once", 1, 8, 12,
         "7:do_mod_hook(level_win_after) 8:loop transition"},
        // A confirm in play is also the map's: each one locks the buttons for
        // five ticks, so the hook at 9 is dropped and the exit waits for the lock.
        {"confirm held from the first tick", 1, 0, 12, "10:loop transition"},
        {"no input: leaves at 130", 1, -1, 140,
         "7:do_mod_hook(level_win_after) 128:loop transition"},
        {"a test before an upload counts from 90: no hook", 90, -1, 60, "39:loop transition"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        value(gen(), U) = row.start;
        // The count rises before it is tested, so from a start of 1 tick n sees n + 2: 9 at tick
        // 7, 10 at tick 8, 130 at tick 128. From 90 it sees 130 at tick 39. The rows run on past
        // the exit to show that it happens once.
        for (int n = 0; n < row.ticks; n++) {
            Controls c;
            c[I] = row.confirm_from >= 0 && n >= row.confirm_from ? 1 : 0;
            tick(c);
        }
        EXPECT_EQ(heard_so_far(), row.heard);
        // The exit sets the count to 0, and a count of 0 does not rise, so the level is not left
        // twice.
        EXPECT_EQ(value(gen(), U), 0.0);
        EXPECT_EQ(value(gen(), T), 1.0);
        EXPECT_EQ(value(gen(), S), 1.0);
    }
    // One tick from each count about the boundaries: the count goes up
    // first, then the hook sees 9, confirm needs 10 or more, and only 130
    // leaves without it.
    struct Boundary {
        // The count before the tick. A start of 0 stays 0 even with confirm, and 130 goes on to
        // 131 without leaving, because the limit is tested for equality.
        double start;
        bool confirm;
        std::string heard;
        double count_after;
    } boundaries[] = {
        {0, true, "", 0},
        {7, true, "", 8},
        {8, true, "0:do_mod_hook(level_win_after)", 9},
        {9, false, "", 10},
        {9, true, "0:loop transition", 0},
        {10, true, "0:loop transition", 0},
        {128, false, "", 129},
        {129, false, "0:loop transition", 0},
        {130, false, "", 131},
    };
    for (const Boundary &b : boundaries) {
        SCOPED_TRACE(std::to_string(int(b.start)) + (b.confirm ? " with confirm" : ""));
        TearDown();
        SetUp();
        value(gen(), U) = b.start;
        Controls c;
        c[I] = b.confirm ? 1 : 0;
        tick(c);
        EXPECT_EQ(heard_so_far(), b.heard);
        EXPECT_EQ(value(gen(), U), b.count_after);
        // Taken from the expected calls: rows that leave must have T and S at 1, the others must
        // keep both at 0.
        const bool left = b.heard == "0:loop transition";
        EXPECT_EQ(value(gen(), T), left ? 1.0 : 0.0);
        EXPECT_EQ(value(gen(), S), left ? 1.0 : 0.0);
    }
    // The button lock at count 9 drops the hook.
    TearDown();
    SetUp();
    value(gen(), U) = 8.0;
    // A start of 8 gives the count 9, where the hook would be called, as in the table above. The
    // remaining lock of 3 is what suppresses it.
    value(gen(), O) = 3.0;
    tick();
    EXPECT_EQ(heard_so_far(), "");
}

} // namespace
