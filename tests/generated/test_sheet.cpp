// The generated frame's spine: initialisation with its 128 objects, group
// flags and one-time registration; the order in which the passes call the
// sheet's events, gate by gate; the for-each runner; the window-scale step.
#include "base/scenetest.h"

#include "generated/frame1_1.h"
#include "generated/createbyname.h"
#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/spine/foreach.h"
#include "game/scriptfixture.h"
#include "objects/active.h"
#include "objects/ini.h"
#include "objects/luaext.h"
#include "platform_display.h"
#include "selection.h"

extern "C" {
#include <lua.h>
}

#include <boost/unordered_map.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

// Base fixture for the tests that work on the shared frame. SetUp and TearDown mirror each other,
// so a test may change the timer base or install an event observer without the next test seeing
// it.
class Sheet : public SceneTest
{
protected:
    SavedGroups saved_groups;
    int saved_timer_base = 0;

    void SetUp() override
    {
        SceneTest::SetUp();
        // Read after the base set-up has run, so the value put back later is the one the test
        // really started with.
        saved_timer_base = frame.timer_base;
    }
    void TearDown() override
    {
        // The observer goes first: record() writes through a pointer to a vector inside the
        // fixture, which is destroyed soon after, so no event may reach it from here on.
        event_observer = nullptr;
        frame.timer_base = saved_timer_base;
        SceneTest::TearDown();
    }
    // Sets just the three gates the pass tests vary. group_erase1 and group_erase2 keep what they
    // had, so a test that cares about them sets them itself.
    void set_groups(bool editor, bool play, bool title)
    {
        frame.group_editor = editor;
        frame.group_play = play;
        frame.group_title = title;
    }
};

// ---- initialisation -------------------------------------------------------

struct Placed {
    // A TYPE_ constant, or -1 for a title letter. expect_layer then accepts any of the seven
    // letter types here and checks the letter itself by its place in the title.
    int type;
    int x, y;
};

// The initial objects of each layer in creation order, from the table of
// the frame's set-up. The nine title letters (layer 1) are checked apart,
// by the letter each shows.
std::vector<Placed> layer0()
{
    std::vector<Placed> rows;
    // y is the outer loop, so the tiles come row by row: (-768, -408), (24, -408) and so on. Four
    // rows 432 apart and four columns 792 apart give the 16 backgrounds counted later.
    for (int y : {-408, 24, 456, 888})
        for (int x : {-768, 24, 816, 1608})
            rows.push_back({TYPE_TITLEBACKGROUND_260, x, y});
    rows.insert(rows.end(), {{TYPE_VERSIONSTRING_129, 484, -64},
                             {TYPE_DEBUGSYMBOL_157, 108, -116},
                             {TYPE_EDITORSELECTOR_209, -52, -124},
                             {TYPE_GAMEBORDERCOVER2_255, 1112, 28},
                             {TYPE_STEAMWORKS_278, 488, -32},
                             {TYPE_ARRAY_257, 456, -32}});
    return rows;
}

// Creation order, not reading order: the fifth letter made, at x 138, is the third from the left.
// Sorted, the places are 66 102 138 174, 234 270 and 342 378 414, which are the groups of four,
// two and three letters.
const int title_letter_x[9] = {66, 102, 234, 270, 138, 342, 378, 414, 174};

std::vector<Placed> layer1()
{
    std::vector<Placed> rows = {
        {TYPE_HUDPRIZECOUNT_212, 420, 20},
        {TYPE_HUDPRIZECOUNTNEEDED_216, 436, 20},
        {TYPE_DATAVARS_55, 192, -32},
        {TYPE_DATACOLOURS_74, 4, -112},
        {TYPE_TILEMAP_0, 0, -32},
        {TYPE_DATAGENERAL_1, 32, -32},
        {TYPE_DATAGENERAL2_153, -32, 92},
        {TYPE_DATAGENERAL3_225, -32, 284},
        {TYPE_DATAGENERAL4_259, -32, 444},
        {TYPE_DATAGENERAL5_348, -32, 476},
        {TYPE_DATAEDITOR_194, -32, 124},
        {TYPE_DATAEDITOR2_241, -32, 348},
        {TYPE_DATAEDITOR3_323, -64, 348},
        {TYPE_DATAEDITOR4_352, -64, 380},
        {TYPE_DATASPRITE_252, -32, 380},
        {TYPE_DATA3D_366, -64, 316},
        {TYPE_DATAENDING_253, -32, 412},
        {TYPE_DATACONTROLS_202, -32, 156},
        {TYPE_DATACONTROLSEDITOR_343, -64, 156},
        {TYPE_DATACONTROLSEDITOR2_344, -64, 188},
        {TYPE_DATACONTROLSEDITOR3_363, -64, 220},
        {TYPE_DATALOG_230, -32, 316},
        {TYPE_STRINGPARSERCOMMA_33, 160, -32},
        {TYPE_STRINGPARSEREQUALS_350, 192, -64},
        {TYPE_STRINGPARSERSPACEQUOTE_288, 160, -64},
    };
    // Order matters here as everywhere in these tables, because expect_layer compares row i with
    // the i-th object from the back. Moving this block would shift each later row of the layer.
    for (int x : title_letter_x)
        rows.push_back({-1, x, 128});
    rows.insert(rows.end(), {{TYPE_TITLEUNDO_117, 108, 560},
                             {TYPE_TITLESPACE2_183, 32, 548},
                             {TYPE_TITLESPACE5_186, 156, 560}});
    // Both ends are included: (432 - 48) / 24 + 1 = 17 dashes, the number the initialisation test
    // expects in their instance list.
    for (int x = 48; x <= 432; x += 24)
        rows.push_back({TYPE_TITLEDASH_120, x, 196});
    rows.insert(rows.end(), {
                                {TYPE_PAUSEMENUBACKGROUND_125, 856, -80},
                                {TYPE_GAMEBORDERCOVER_240, 984, 0},
                                {TYPE_GAMEBORDERCOVER2_255, 1112, 0},
                                {TYPE_PAUSEMENUSELECTOR_126, -4, -76},
                                {TYPE_TITLEKESH2_127, 75, 418},
                                {TYPE_EDITORLEVELPLACER_84, 60, -104},
                                {TYPE_EDITORTILEPLACER_195, 136, -148},
                                {TYPE_INTROGAMEJAM_180, 200, 63},
                                {TYPE_INTROGAMEJAM2_251, 137, 114},
                                {TYPE_INTROTOVI_269, 213, 349},
                                {TYPE_INTROVELMAR_182, 192, 63},
                                {TYPE_INTROWINNER_181, 192, 123},
                                {TYPE_HUDPRIZE_211, 460, 20},
                                {TYPE_HUDCLEAR_274, 461, 52},
                                {TYPE_HUDBONUS_276, 460, 82},
                                {TYPE_HUDPRIZECOUNTSLASH_217, 432, 20},
                                {TYPE_TITLEQPXR_234, 240, 239},
                                {TYPE_TITLEPRESSANYKEY_235, 128, 440},
                                {TYPE_EDITORDIRECTION_238, 152, -124},
                                {TYPE_GAMEBORDERCOVER_240, 964, 0},
                                {TYPE_DEMOTHANKS_261, 36, 196},
                                {TYPE_INTROPRESENTS2_263, 241, 446},
                                {TYPE_TITLEKESH3_264, 79, 302},
                                {TYPE_INTROSELECTOR_193, 104, -56},
                                {TYPE_HUDCLEARCOUNT_275, 436, 50},
                                {TYPE_HUDBONUSCOUNT_277, 436, 82},
                                {TYPE_TUVOEXTENSION_318, 816, 8},
                                {TYPE_EDITORTOOLSELECTION_326, 146, -190},
                                {TYPE_EDITORTOOLTIPBACKGROUND_329, 268, -80},
                                {TYPE_EDITORCURROBJLISTSELECTOR_347, 0, -168},
                                {TYPE_TITLEEDITORHYPE_365, 243, 218},
                                {TYPE_CONTINUEBOX_369, 321, -259},
                                {TYPE_CONTINUEICON_370, -240, -36},
                                {TYPE_EDITORNAMING_87, -268, -16},
                                {TYPE_INISAVE_72, 224, -32},
                                {TYPE_INIMAP_86, 256, -32},
                                {TYPE_INILOG_121, 320, -32},
                                {TYPE_INISETTINGS_122, 384, -32},
                                {TYPE_INILANG_270, 416, -32},
                                {TYPE_INILEVELS_159, 352, -32},
                                {TYPE_WINDOWCONTROL_2, -32, -32},
                                {TYPE_LEVELLIST_32, -176, 20},
                            });
    return rows;
}

std::vector<Placed> layer2()
{
    return {{TYPE_EDITORSTARTSELECTOR_207, -56, -60}, {TYPE_EDITORMAPSELECTOR_341, -28, -188},
            {TYPE_EDITORPALETTEPICKER_208, 80, -80},  {TYPE_EDITORPALETTEPICKER2_268, 80, -56},
            {TYPE_EDITORTOPLEFT_214, 188, -76},       {TYPE_GAMETOPLEFT_239, 188, -160},
            {TYPE_GAMEOBJLISTTOPLEFT_322, 188, -128}, {TYPE_EDITOROBJECTCURSOR_324, 28, -128},
            {TYPE_DEBUGLIST_11, -376, 176},           {TYPE_LOGGINGNEW_368, -468, 16}};
}

// The layer's objects from back to front: as nothing re-sorted them yet,
// their creation order.
std::vector<FrameObject *> back_to_front(Layer &layer)
{
    std::vector<FrameObject *> out;
    // The layer's list is linked through the objects themselves. end() only marks where to stop
    // and is not collected.
    for (FrameObject *o = layer.instances.back(); o != layer.instances.end(); o = o->next)
        out.push_back(o);
    return out;
}

// Compares a layer with its table row by row, in order. Title letters take a second route: their
// types are gathered in a set and their strings in a map, and both are judged once the whole layer
// has been seen.
void expect_layer(Layer &layer, const std::vector<Placed> &rows)
{
    std::vector<FrameObject *> objs = back_to_front(layer);
    // The loop below indexes objs with the row number, so a wrong size must end the helper here.
    // The assertion leaves only this function; the calling test goes on with its next layer.
    ASSERT_EQ(objs.size(), rows.size());
    const std::set<int> letters = {TYPE_TITLELETTER1_107, TYPE_TITLELETTER2_108,
                                   TYPE_TITLELETTER3_109, TYPE_TITLELETTER4_110,
                                   TYPE_TITLELETTER5_111, TYPE_TITLELETTER6_112,
                                   TYPE_TITLELETTER7_113};
    std::set<int> letters_seen;
    // x -> the letter the object shows (its string B)
    std::map<int, std::string> title;
    for (size_t i = 0; i < rows.size(); i++) {
        SCOPED_TRACE("object " + std::to_string(i) + " of its layer");
        if (rows[i].type < 0) {
            EXPECT_EQ(letters.count(objs[i]->type_id), 1u) << objs[i]->type_id;
            letters_seen.insert(objs[i]->type_id);
            Active *letter = dynamic_cast<Active *>(objs[i]);
            // Fatal because the next line dereferences the pointer; a letter that is not an Active
            // has no string to read.
            ASSERT_NE(letter, nullptr);
            // Strings count from 0, so 1 is B. Keying by x sorts the letters from left to right
            // whatever order they were made in, and two letters on one x would overwrite each
            // other and shorten the text.
            title[objs[i]->x] = letter->alterables->string(1);
        } else {
            EXPECT_EQ(objs[i]->type_id, rows[i].type);
        }
        EXPECT_EQ(objs[i]->x, rows[i].x);
        EXPECT_EQ(objs[i]->y, rows[i].y);
    }
    // Only a table with rows of type -1 fills the set, so layers without title letters skip this
    // check.
    if (!letters_seen.empty()) {
        // Nine letters share seven types, since t and y each occur twice in the title. The sets
        // must be equal, so a type missing from the layer fails as well.
        EXPECT_EQ(letters_seen, letters) << "every letter type stands somewhere";
        std::string text;
        for (const auto &[x, letter] : title)
            text += letter;
        EXPECT_EQ(text, "easytotry") << "left to right";
    }
}

TEST_F(Sheet, InitialisationMakesTheStartingObjectsInTheirLayersAndPlaces)
{
    // Starts from a wrong number of layers, so the 3 expected below shows that the set-up replaces
    // the layers and does not add to what it finds.
    frame.layers.resize(5);
    frame.on_frame_1_init();
    EXPECT_EQ(frame.layers.size(), 3u);
    EXPECT_EQ(frame.width, 854);
    EXPECT_EQ(frame.height, 480);
    EXPECT_EQ(frame.timer_base, 50);
    {
        SCOPED_TRACE("layer 0");
        expect_layer(frame.layers[0], layer0());
    }
    {
        SCOPED_TRACE("layer 1");
        expect_layer(frame.layers[1], layer1());
    }
    {
        SCOPED_TRACE("layer 2");
        expect_layer(frame.layers[2], layer2());
    }
    EXPECT_EQ(frame.instances[TYPE_TITLEBACKGROUND_260].size(), 16u);
    EXPECT_EQ(frame.instances[TYPE_TITLEDASH_120].size(), 17u);
    EXPECT_EQ(frame.instances[TYPE_GAMEBORDERCOVER_240].size(), 2u);
    EXPECT_EQ(frame.instances[TYPE_GAMEBORDERCOVER2_255].size(), 2u);
    // Off, on, off, on, off.
    EXPECT_EQ(frame.group_editor, 0);
    // An open gate is tested as non-zero and not as 1, so the test does not fix which value stands
    // for on.
    EXPECT_NE(frame.group_play, 0);
    EXPECT_EQ(frame.group_title, 0);
    EXPECT_NE(frame.group_erase1, 0);
    EXPECT_EQ(frame.group_erase2, 0);
}

// Runs the set-up twice with every checked piece of state spoilt in between. State must come back
// to its starting value, while the loop table and the script globals must stay as the first run
// left them.
TEST_F(Sheet, ARestartRebuildsStateButRegistersNothingTwice)
{
    using LoopTable = boost::unordered_map<std::string, DynamicLoop>;
    frame.on_frame_1_init();
    ASSERT_NE(frame.loops, nullptr);
    const size_t loop_entries = static_cast<LoopTable *>(frame.loops)->size();
    const size_t made = frame.layers[0].count + frame.layers[1].count + frame.layers[2].count;
    // One entry for each named loop. The same number after the second run shows that the restart
    // added none.
    EXPECT_EQ(loop_entries, size_t(LOOP_COUNT));
    // Kept on the stack to put back at the end.
    lua_getglobal(global_state, "KS_update");
    EXPECT_TRUE(lua_isfunction(global_state, -1)) << "registered on the first run";
    // A script that drops a global sees it stay dropped over a restart.
    lua_pushnil(global_state);
    // This takes the nil off the stack again, which leaves the function fetched above on top,
    // where it waits for the end of the test.
    lua_setglobal(global_state, "KS_update");

    // Each value from here to the erase flag differs from what the set-up should leave, so a field
    // that the restart skips shows up in the checks below.
    frame.fast_loops[3] = LoopState{true, 7};
    frame.trigger_once[0] = 99;
    frame.event_timers[1] = 0.5f;
    set_groups(true, false, true);
    frame.group_erase1 = 0;
    frame.reset();
    // Set after the reset and before the set-up, because the set-up copies the tick counter into
    // trigger_once. With 12 here the 99 written above must turn into 12, which is neither the old
    // value nor zero.
    frame.update_count = 12;
    frame.on_frame_1_init();

    lua_getglobal(global_state, "KS_update");
    EXPECT_TRUE(lua_isnil(global_state, -1)) << "not registered again";
    lua_pop(global_state, 1);
    // The pop removed only the nil just looked up, so the saved function is on top again. Storing
    // it consumes it, which restores the global for later tests and leaves the stack at its old
    // height.
    lua_setglobal(global_state, "KS_update");
    EXPECT_EQ(static_cast<LoopTable *>(frame.loops)->size(), loop_entries);
    EXPECT_EQ(size_t(frame.layers[0].count + frame.layers[1].count + frame.layers[2].count),
              made)
        << "objects made anew";
    // 22 objects in layer 0, 96 in layer 1 and 10 in layer 2.
    EXPECT_EQ(made, 128u);
    EXPECT_FALSE(frame.fast_loops[3].running);
    EXPECT_EQ(frame.fast_loops[3].index, 0);
    EXPECT_EQ(frame.trigger_once[0], 12u) << "the tick counter";
    EXPECT_EQ(frame.event_timers[1], 0.0f);
    EXPECT_EQ(frame.group_editor, 0);
    EXPECT_NE(frame.group_play, 0);
    EXPECT_EQ(frame.group_title, 0);
    EXPECT_NE(frame.group_erase1, 0);
    // The counter was moved by hand, so it is set to zero before other tests use the frame.
    frame.update_count = 0;
}

// ---- the passes' order ----------------------------------------------------

// The event numbers as the Part's tables give them.
void add_range(std::vector<int> &v, int first, int last)
{
    // Both ends are included: 3084 to 3089 adds six numbers.
    for (int n = first; n <= last; n++)
        v.push_back(n);
}

// The first step of a pass, in call order. Its 47 events run before any gate is looked at, even
// those whose numbers lie in a gated block, such as 1670 in the play block or 2005 in the editor
// block.
std::vector<int> triggered()
{
    std::vector<int> v = {1670, 1715, 1738, 1741, 1964, 1965, 1971, 1972, 2005, 2007,
                          2009, 2010, 2011, 2012, 2013, 2014, 2015, 2095, 2307, 2416,
                          2417, 2511, 2533, 2534, 2786, 2833, 2834, 2837, 2838, 2842,
                          2846, 2848, 2850, 2854, 2856, 2860, 2864, 2866, 2871, 2878,
                          2882, 2891, 2896, 2982, 2987, 2993};
    v.push_back(3620);
    return v;
}

// The second step of a pass, 57 events, also called whatever the gates. 2486 is the one that lies
// inside the editor block, which the closed-gate test makes use of.
std::vector<int> gamepad_once()
{
    std::vector<int> v = {1588, 1589, 2486, 2513, 3005, 3006, 3009, 3010, 3013,
                          3014, 3021, 3022, 3029, 3073, 3077, 3080, 3082};
    add_range(v, 3084, 3089);
    v.insert(v.end(), {3092, 3093});
    add_range(v, 3096, 3104);
    v.insert(v.end(), {3106, 3107});
    add_range(v, 3122, 3135);
    add_range(v, 3143, 3149);
    return v;
}

// Events with a pass of their own, in call order. sheet_order leaves them out, so a normal pass
// must not call them although their numbers lie among the others.
std::vector<int> system_events()
{
    return {1590, 1905, 1942, 1992, 1993, 1995, 2139, 2141, 2143, 2145, 2147,
            2168, 2170, 2172, 2173, 2175, 2177, 2179, 2182, 2184, 2542, 2822,
            2937, 2942, 3074, 3083, 3090, 3091, 3109, 3110, 3111, 3112};
}

// The values index the gate array in sheet_order, so the order here and the order of its
// initialiser must change together.
enum Block { UNGATED, PLAY, TITLE, EDITOR };

struct Span {
    int first, last;
    Block block;
};

// Sheet order in blocks, events of the earlier steps and the system pass
// left out, 1781 once more after 1916; then the end of the sheet.
std::vector<int> sheet_order(bool editor, bool play, bool title, int open_title_at)
{
    // The spans join without a gap from 1586 to 3631, both ends included, which makes 2,046
    // numbers. A number outside them would never be expected by any test.
    const Span spans[] = {{1586, 1600, UNGATED}, {1601, 1935, PLAY}, {1936, 1958, TITLE},
                          {1959, 1972, UNGATED}, {1973, 2498, EDITOR}, {2499, 3631, UNGATED}};
    // Numbers already called by an earlier step, or left to the system pass. Without this set they
    // would be expected a second time at their place in the sheet.
    std::set<int> early;
    for (const std::vector<int> &v : {triggered(), gamepad_once(), system_events()})
        early.insert(v.begin(), v.end());
    // Not constant: reaching open_title_at opens the title gate partway through, as the recorded
    // event does in the real pass.
    bool gate[4] = {true, play, title, editor};
    std::vector<int> out;
    for (const Span &s : spans) {
        // A gate is read once, on reaching its block, and not again for each event. So a gate
        // opened before its block counts, while one opened or closed later changes nothing in this
        // pass.
        if (!gate[s.block])
            continue;
        for (int n = s.first; n <= s.last; n++) {
            if (early.count(n))
                continue;
            out.push_back(n);
            if (n == open_title_at)
                gate[TITLE] = true;
            // The repeat hangs on 1916 and so on the play gate. With play closed neither call of
            // 1781 is expected; with play open it comes once at its own place and once here.
            if (n == 1916)
                out.push_back(1781);
        }
    }
    return out;
}

// The whole expected pass: triggered events, gamepad events, then the rest in sheet order. With
// all gates open that is 47 + 57 + 1911 = 2015 calls. The default 0 for open_title_at matches no
// event, so no gate opens on the way.
std::vector<int> event_pass(bool editor, bool play, bool title, int open_title_at = 0)
{
    std::vector<int> v = triggered();
    std::vector<int> g = gamepad_once();
    v.insert(v.end(), g.begin(), g.end());
    std::vector<int> rest = sheet_order(editor, play, title, open_title_at);
    v.insert(v.end(), rest.begin(), rest.end());
    return v;
}

// The observer is a plain function and cannot carry a fixture with it, so it finds the vector of
// the running test through this pointer.
std::vector<int> *recorded = nullptr;
// Event numbers at which record() flips a gate in the middle of a pass. 0 means not at all, since
// the sheet starts at 1586.
int open_title_at = 0, close_editor_at = 0;

void record(Frames *f, int event)
{
    recorded->push_back(event);
    if (event == open_title_at)
        f->group_title = 1;
    if (event == close_editor_at)
        f->group_editor = 0;
}

// Adds a recorder to the fixture: each event the frame calls lands in calls, in order. Sheet's
// TearDown removes the observer, so this class needs none of its own.
class SheetPass : public Sheet
{
protected:
    // Every global the pass calls is there, so no pass opens an error dialog.
    ScriptFixture scripts;
    std::vector<int> calls;
    void SetUp() override
    {
        Sheet::SetUp();
        // The pointer must be set before the observer is installed, as record() writes through it
        // without a check.
        recorded = &calls;
        open_title_at = close_editor_at = 0;
        event_observer = record;
    }
    std::vector<int> pass()
    {
        // Emptied first, so each result holds the events of one pass only. It is returned as a
        // copy and stays valid when the next pass clears the vector.
        calls.clear();
        frame.handle_frame_1_events();
        return calls;
    }
};

TEST_F(SheetPass, AllGatesOpenCallsEveryEventButTheSystemOnesOnce)
{
    set_groups(true, true, true);
    std::vector<int> expected = event_pass(true, true, true);
    // 2,046 events less the 32 of the system pass, 1781 twice.
    EXPECT_EQ(expected.size(), 2015u);
    // Compares whole sequences, so a changed order fails just as a missing or doubled event does.
    EXPECT_EQ(pass(), expected);
}

TEST_F(SheetPass, EachClosedGateLeavesOutItsBlockButNotItsEarlyEvents)
{
    struct Case {
        bool editor, play, title;
    } cases[] = {{false, true, true}, {true, false, true}, {true, true, false},
                 {false, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.editor) + std::to_string(c.play) +
                     std::to_string(c.title));
        set_groups(c.editor, c.play, c.title);
        std::vector<int> got = pass();
        EXPECT_EQ(got, event_pass(c.editor, c.play, c.title));
        // 1670 lies in the play block, so finding it first with play closed shows that this step
        // does not ask for the gate.
        EXPECT_EQ(got.front(), 1670) << "the triggered events run whatever the gates";
    }
    set_groups(false, false, false);
    std::vector<int> got = pass();
    EXPECT_EQ(std::count(got.begin(), got.end(), 1781), 0);
    EXPECT_EQ(std::count(got.begin(), got.end(), 2486), 1) << "gamepad step, editor event";
}

TEST_F(SheetPass, AnEventThatOpensTheTitleGateLetsTheTitleBlockRunInTheSamePass)
{
    set_groups(false, true, false);
    // 1700 is in the open play block and in none of the early lists, so it is called at its place
    // in the sheet, before the title block begins at 1936.
    open_title_at = 1700;
    std::vector<int> got = pass();
    EXPECT_EQ(got, event_pass(false, true, false, 1700));
    EXPECT_NE(std::find(got.begin(), got.end(), 1936), got.end());
    // Opened after its block: the title block waits for the next pass.
    frame.group_title = 0;
    // 2600 comes in the last span, after the title block was passed over, so the expected list is
    // that of a pass with the gate closed throughout.
    open_title_at = 2600;
    EXPECT_EQ(pass(), event_pass(false, true, false));
}

TEST_F(SheetPass, AnEventThatClosesTheEditorGateLeavesTheRestOfItsBlockCalled)
{
    set_groups(true, false, false);
    // 2100 lies inside the editor block, 1973 to 2498. The expected list is built with the gate
    // open to the end, which pins down that the block does not ask for the gate again between its
    // events.
    close_editor_at = 2100;
    EXPECT_EQ(pass(), event_pass(true, false, false));
    EXPECT_EQ(frame.group_editor, 0);
}

TEST_F(SheetPass, TheSystemPassCallsItsThirtyTwoEventsWhateverTheGates)
{
    set_groups(false, false, false);
    calls.clear();
    // Called directly and not through pass(), which would run the other set of events. That is why
    // the vector is cleared by hand above.
    frame.handle_frame_1_sysevents();
    EXPECT_EQ(calls, system_events());
}

// ---- the per-tick walk ---------------------------------------------------

// The entries the table names one by one; the plain ones between them are
// in an order of the table's own.
const int named_entries_front[19] = {
    TYPE_EDITORNAMING_87,
    TYPE_INTROGAMEJAM_180,   TYPE_INTROVELMAR_182,    TYPE_INTROPRESENTS2_263,
    TYPE_TITLEEDITORHYPE_365, TYPE_TITLEQPXR_234,     TYPE_INTROGAMEJAM2_251,
    TYPE_TITLEDASH_120,      TYPE_TITLESPACE5_186,    TYPE_TITLESPACE2_183,
    TYPE_INTROTOVI_269,      TYPE_INTROWINNER_181,    TYPE_TITLEUNDO_117,
    TYPE_EDITORTOPLEFT_214,  TYPE_PAUSEMENUSELECTOR_126, TYPE_DEMOTHANKS_261,
    TYPE_HUDPRIZECOUNTSLASH_217, TYPE_TITLEPRESSANYKEY_235,
    TYPE_STEAMWORKS_278};

int entry_type(Frames &frame, int entry)
{
    // The table holds pointers into the frame's array of instance lists, so the distance from the
    // array's start is the type number: an entry pointing at instances[117] gives 117.
    return int(frame.update_variants[entry] - frame.instances);
}

TEST_F(Sheet, TheWalkTableHoldsEveryAnimatedTypeOnceAndNothingElse)
{
    use_sheet_walk();
    for (int i = 0; i < 19; i++)
        EXPECT_EQ(entry_type(frame, i), named_entries_front[i]) << "entry " << i;
    EXPECT_EQ(entry_type(frame, 344), TYPE_TUVOEXTENSION_318);
    EXPECT_EQ(entry_type(frame, 345), TYPE_EDITORTHUMBNAIL_205);
    // Indexed by type number. Counting the entries this way finds duplicates as well as gaps,
    // wherever in the table they stand.
    std::vector<int> times(MAX_OBJECT_ID, 0);
    for (int i = 0; i < UPDATE_VARIANT_COUNT; i++)
        times[entry_type(frame, i)]++;
    // What each type's factory makes decides whether the walk animates it.
    int animated = 0;
    for (int k = 0; k < OBJECT_CREATOR_COUNT; k++) {
        // The factories are stored without a gap and the first one makes type 2, so slot k belongs
        // to type k + 2.
        const int type = k + 2;
        FrameObject *obj = object_creators[k](0, 0);
        const bool is_active = dynamic_cast<Active *>(obj) != nullptr;
        // The object was never added to the frame, so it is released here. The cast has to come
        // before, while the object still exists.
        obj->dealloc();
        // These four must be in the table once whatever the cast says about them. Leaving the loop
        // round early also keeps them out of the animated count.
        if (type == TYPE_EDITORNAMING_87 || type == TYPE_STEAMWORKS_278 ||
            type == TYPE_TUVOEXTENSION_318 || type == TYPE_EDITORTHUMBNAIL_205) {
            EXPECT_EQ(times[type], 1) << type;
            continue;
        }
        animated += is_active;
        EXPECT_EQ(times[type], is_active ? 1 : 0) << "type " << type;
    }
    // With the four types singled out above this makes 346 entries, which fits the last index
    // checked, 345.
    EXPECT_EQ(animated, 342);
}

// Points at a local vector of the test, so the walk observer must be taken away before that test
// ends.
std::vector<std::pair<int, FrameObject *>> *walked = nullptr;

void record_walk(int entry, FrameObject *obj)
{
    walked->push_back({entry, obj});
}

TEST_F(Sheet, TheWalkVisitsTheTableInOrderAndEachListInCreationOrder)
{
    use_sheet_walk();
    std::vector<std::pair<int, FrameObject *>> got;
    walked = &got;
    // Made in an order of their own: the walk follows the table, and within
    // a type the creation order; a destroyed instance gets nothing.
    FrameObject *plain1 = frame.add_object(create_titlebackground_260(0, 0), 0);
    FrameObject *inactive = frame.add_object(create_demothanks_261(0, 0), 0);
    FrameObject *plain2 = frame.add_object(create_titlebackground_260(5, 0), 0);
    FrameObject *gone = frame.add_object(create_titlebackground_260(6, 0), 0);
    FrameObject *kill_b = frame.add_object(create_titleundo_117(0, 0), 0);
    FrameObject *kill_a = frame.add_object(create_introgamejam_180(0, 0), 0);
    // Destroyed but still in its list when the walk comes by, so the walk itself has to pass over
    // it.
    gone->destroy();
    walk_observer = record_walk;
    frame.update_objects();
    walk_observer = nullptr;
    // The place of a plain type is not fixed by these tests, so it is looked up. The -1 stays if
    // the type is missing, and the assertion below then ends the test.
    int plain_entry = -1;
    for (int i = VARIANT_PLAIN_FIRST; i < VARIANT_TUVO_FIRST; i++)
        if (entry_type(frame, i) == TYPE_TITLEBACKGROUND_260)
            plain_entry = i;
    ASSERT_GE(plain_entry, 0);
    // The lower table entry goes first although kill_a was made last: entry 1, then 12, then 15.
    // The two plain objects share one entry and come in the order they were made.
    const std::vector<std::pair<int, FrameObject *>> expected = {
        {1, kill_a}, {12, kill_b}, {15, inactive}, {plain_entry, plain1}, {plain_entry, plain2}};
    EXPECT_EQ(got, expected);
}

// ---- calls into the scripts ----------------------------------------------

class SheetScripts : public SheetPass
{
protected:
    LogCapture log;

    // The map cursor's event calls its script while the editor holder's J is 1.
    void cursor_flag(double j)
    {
        FrameObject *holder = frame.add_object(create_dataeditor2_241(0, 0), 1);
        // Values count from A at 0, so J is 9. Each call adds another holder; a test that wants to
        // change the flag later writes to the existing object.
        holder->alterables->values[9] = j;
    }
};

TEST_F(SheetScripts, TheStagedArgumentsReachTheScriptAndItsResultsComeBack)
{
    ScriptFixture::set_result("displaysigntext", true, 7);
    // Arguments are staged one by one and used up by the next call: the record below shows three
    // for the first call and only red for the second. Results are numbered from 1.
    LuaObject::push_int(4.0);
    LuaObject::push_int(9.0);
    LuaObject::push_bool(1);
    frame.call_script("displaysigntext");
    EXPECT_TRUE(LuaObject::get_bool_return(1));
    EXPECT_EQ(LuaObject::get_int_return(2), 7);
    LuaObject::push_str("red");
    frame.call_script("getuicolour");
    EXPECT_FALSE(LuaObject::get_bool_return(1)) << "nothing returned reads as false";
    EXPECT_EQ(LuaObject::get_int_return(1), 0);
    EXPECT_EQ(ScriptFixture::record(), "displaysigntext(4,9,true);getuicolour(red)");
    EXPECT_EQ(scripts.dialog_count(), 0);
}

TEST_F(SheetScripts, AWholeNumberOutsideIntIsNeitherTrueNorFalse)
{
    struct Case {
        double result;
        sheet::Truth truth;
    } cases[] = {
        {1, sheet::Truth::TRUE},
        {2, sheet::Truth::NEITHER},
        {-1, sheet::Truth::NEITHER},
        // 2^32 + 1 and 2^32 would read as 1 and 0 if cut to 32 bits.
        {4294967297.0, sheet::Truth::NEITHER},
        {4294967296.0, sheet::Truth::NEITHER},
        {-4294967295.0, sheet::Truth::NEITHER},
    };
    // -4294967295 belongs here for the same reason as the two before it: its low 32 bits are 1, so
    // a cut value would read as true.
    for (const Case &c : cases) {
        ScriptFixture::set_numbers("gateindicatorcheck", {c.result});
        frame.call_script("gateindicatorcheck");
        EXPECT_EQ(int(sheet::script_truth()), int(c.truth)) << c.result;
    }
}

// The calls of a pass but the per-tick "always" hook of the mods.
std::string without_hook(std::string record)
{
    // Removes each hook call together with the separator after it. From
    // "hook;mapcursor_tofront();hook" the first round leaves "mapcursor_tofront();hook"; the
    // second hook ends the text and has no separator to take, so the one before it is left over
    // and is dropped below.
    const std::string hook = "do_mod_hook(always,{0})";
    for (size_t p; (p = record.find(hook)) != std::string::npos;)
        record.erase(p, hook.size() + (p + hook.size() < record.size() ? 1 : 0));
    if (!record.empty() && record.back() == ';')
        record.pop_back();
    return record;
}

TEST_F(SheetScripts, TheMapCursorEventCallsItsGlobalOnlyWhileJIsOne)
{
    cursor_flag(0.0);
    pass();
    EXPECT_EQ(without_hook(ScriptFixture::record()), "");
    // Changes the one holder in place. The record is not cleared between the passes, so the final
    // text also proves that the first pass added nothing.
    frame.instances[TYPE_DATAEDITOR2_241].back->alterables->values[9] = 1.0;
    pass();
    pass();
    EXPECT_EQ(without_hook(ScriptFixture::record()), "mapcursor_tofront();mapcursor_tofront()");
}

TEST_F(SheetScripts, AScriptErrorIsReportedOnceAndThePassGoesOn)
{
    cursor_flag(1.0);
    ScriptFixture::set_error("mapcursor_tofront");
    expect_dialog("mapcursor_tofront failed");
    std::vector<int> got = pass();
    EXPECT_EQ(scripts.dialog_count(), 1) << read_whole_file(scripts.dialogs);
    EXPECT_TRUE(log.contains("mapcursor_tofront failed")) << log.text();
    // The expected list uses the gates as they stand after the pass, which presumes that no event
    // in it changed one.
    EXPECT_EQ(got, event_pass(frame.group_editor, frame.group_play, frame.group_title))
        << "every later event still called";
    // The bridge's stack is as before: a later call reads its own results.
    ScriptFixture::set_result("gateindicatorcheck", true, 0);
    frame.call_script("gateindicatorcheck");
    EXPECT_TRUE(LuaObject::get_bool_return(1));
}

TEST_F(SheetScripts, AGlobalFailingEveryTickShowsOneDialogUntilALevelLoads)
{
    cursor_flag(1.0);
    ScriptFixture::set_error("mapcursor_tofront");
    // The texts stand in the order in which the dialogs come: the map cursor, the second global,
    // the flaky function, and the map cursor again after the level load.
    for (const char *text : {"mapcursor_tofront", "gateindicatorcheck", "one", "mapcursor_tofront"})
        expect_dialog(text);
    for (int tick = 0; tick < 5; tick++)
        pass();
    EXPECT_EQ(scripts.dialog_count(), 1) << read_whole_file(scripts.dialogs);
    const std::string text = log.text();
    // The first and the last place agree only if the text is in the log no more than once, so the
    // log is held to the same limit as the dialogs.
    EXPECT_EQ(text.find("mapcursor_tofront failed"), text.rfind("mapcursor_tofront failed"))
        << text;
    // Another global failing the same ticks has a dialog of its own.
    ScriptFixture::set_error("gateindicatorcheck");
    frame.call_script("gateindicatorcheck");
    frame.call_script("gateindicatorcheck");
    EXPECT_EQ(scripts.dialog_count(), 2);
    // A success between two failures brings no second dialog before a
    // level loads: a global that fails now and then cannot stall the game
    // with dialogs either.
    ScriptFixture::set_result("mapcursor_tofront", true, 0);
    pass();
    ScriptFixture::set_error("mapcursor_tofront");
    pass();
    pass();
    EXPECT_EQ(scripts.dialog_count(), 2) << read_whole_file(scripts.dialogs);
    // Nor does a new error text of one global on every call.
    scripts.run("function flaky() flaky_n = (flaky_n or 0) + 1 error('one' .. flaky_n, 0) end");
    // The error text is different on each call, one1 to one4, yet only one dialog is added.
    // Repeats are therefore told by the global's name and not by its message.
    for (int call = 0; call < 4; call++)
        LuaObject::call_func("flaky");
    EXPECT_EQ(scripts.dialog_count(), 3) << read_whole_file(scripts.dialogs);
    scripts.run("flaky = nil flaky_n = nil");
    // After a level load the next failure shows its dialog again.
    LuaObject::forget_failing_calls();
    // The map cursor was set to fail again above and has stayed so. Forgetting the earlier
    // failures is what lets this pass show the fourth dialog.
    pass();
    EXPECT_EQ(scripts.dialog_count(), 4) << read_whole_file(scripts.dialogs);
}

TEST_F(SheetScripts, AMissingGlobalCalledEveryTickIsReportedOnce)
{
    cursor_flag(1.0);
    // Takes the script globals away, so the calls in the passes below find nothing to run.
    LuaObject::call_func("script_forget");
    expect_dialog("do_mod_hook");
    expect_dialog("mapcursor_tofront");
    for (int tick = 0; tick < 3; tick++)
        pass();
    // Two globals are gone: the map cursor's and the mods' per-tick hook.
    EXPECT_EQ(scripts.dialog_count(), 2) << read_whole_file(scripts.dialogs);
}

// ---- for-each runner ------------------------------------------------------

TEST_F(Sheet, ForEachWalksTheSelectionNewestFirstAndTellsPositionAndCount)
{
    BoxObject *a = add(0, 0, 0, 40);
    BoxObject *b = add(1, 0, 0, 40);
    BoxObject *c = add(2, 0, 0, 40);
    ObjectList &list = frame.instances[40];
    select_all(list);
    // Drops the middle instance, so the walk has to follow the selection and not the list, and the
    // count must be 2 and not 3.
    narrow(list, [&](FrameObject *o) { return o != b; });
    FrameObject *slot = nullptr;
    // Starts at values no walk produces, so the numbers checked below must have been written by
    // the runner.
    int32_t index = -1, count = -1;
    std::vector<std::pair<FrameObject *, int>> seen;
    run_for_each(list, slot, &index, &count, [&] {
        // The count is already complete in the first round, so a body may rely on it before the
        // walk has ended.
        EXPECT_EQ(count, 2);
        seen.push_back({slot, index});
    });
    EXPECT_EQ(seen, (std::vector<std::pair<FrameObject *, int>>{{c, 0}, {a, 1}}));
    EXPECT_EQ(slot, a) << "keeps the last instance walked";

    // Nothing selected: no body, the slot keeps its old instance.
    list.items[0].next = 0;
    int runs = 0;
    // The selection is a chain of indices that starts at items[0], and the 0 written there ends it
    // at once. The runner must then leave slot and index alone, which is why the index is still 1
    // from the walk before.
    run_for_each(list, slot, &index, &count, [&] { runs++; });
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(slot, a);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(SavedSelection::offset, 0);
}

TEST_F(Sheet, ANestedLoopStacksAboveTheOuterAndTheBodyMayDestroyAndCreate)
{
    for (int i = 0; i < 3; i++)
        add(i, 0, 0, 40);
    for (int i = 0; i < 2; i++)
        add(i, 10, 0, 41);
    ObjectList &outer = frame.instances[40], &inner = frame.instances[41];
    FrameObject *outer_slot = nullptr, *inner_slot = nullptr;
    std::vector<std::string> order;
    select_all(outer);
    run_for_each(outer, outer_slot, nullptr, nullptr, [&] {
        const int base = SavedSelection::offset;
        // The runner saves the selection on a shared stack, one slot per selected instance: three
        // for the outer list, and five while the inner two lie on top. Each loop must give its
        // slots back before the one around it goes on.
        EXPECT_EQ(base, 3) << "the outer list's slots";
        select_all(inner);
        run_for_each(inner, inner_slot, nullptr, nullptr, [&] {
            EXPECT_EQ(SavedSelection::offset, 5);
            order.push_back(std::to_string(outer_slot->x) + "/" +
                            std::to_string(inner_slot->x));
        });
        EXPECT_EQ(SavedSelection::offset, base) << "the inner list given back first";
        // The body destroys the instance it visits and makes a new one.
        outer_slot->destroy();
        // Joins the list but not the saved selection, so it gets no round of its own; otherwise
        // each round would make work for another and the loop would not end.
        add(9, 0, 0, 40);
        // Reselecting inside the body changes nothing of the walk.
        select_all(outer);
    });
    EXPECT_EQ(order, (std::vector<std::string>{"2/1", "2/0", "1/1", "1/0", "0/1", "0/0"}));
    EXPECT_EQ(SavedSelection::offset, 0);
    // Three instances at the start and three made by the body. The destroyed ones still count.
    EXPECT_EQ(outer.size(), 6u) << "destroyed ones wait for the clean-up";
}

TEST_F(Sheet, ForEachOverAQualifierWalksItsListsInOrder)
{
    BoxObject *a = add(0, 0, 0, 40);
    BoxObject *b = add(1, 0, 0, 41);
    BoxObject *c = add(2, 0, 0, 40);
    // The array ends in a null pointer, which is not counted in the 2 given to the qualifier.
    ObjectList *members[] = {&frame.instances[40], &frame.instances[41], nullptr};
    QualifierList q{2, members};
    select_all(frame.instances[40]);
    select_all(frame.instances[41]);
    FrameObject *slot = nullptr;
    std::vector<FrameObject *> seen;
    run_for_each(q, slot, nullptr, nullptr, [&] { seen.push_back(slot); });
    // The first list is finished before the second begins, each from its newest: c and a, then b,
    // although b was made before c.
    EXPECT_EQ(seen, (std::vector<FrameObject *>{c, a, b}));
}

// ---- window scale ---------------------------------------------------------

// The saved scale is read once per process, so this is the only test that
// gives the step a settings object.
TEST_F(SheetPass, TheWindowScaleIsReadOnceAndOnlyAWholeScaleIsApplied)
{
    // The request is a global outside the frame, so the fixture does not restore it and the test
    // does so itself at the end.
    const int saved_request = tuvo_set_scale;
    tuvo_set_scale = 3;
    pass();
    EXPECT_EQ(tuvo_set_scale, 3) << "no settings object: the request waits";

    INI *settings = static_cast<INI *>(frame.add_object(create_inisettings_122(0, 0), 1));
    // A fraction is no scale: the first read leaves the window alone, and
    // the waiting request is stored.
    settings->set_value("settings", "windowscale", 2.5);
    pass();
    // -1 means that no request is waiting. The step takes the request and saves it in the same
    // pass, so the stored 2.5 becomes 3.
    EXPECT_EQ(tuvo_set_scale, -1);
    EXPECT_EQ(settings->get_value("settings", "windowscale", -1.0), 3.0);

    // Requests beyond what a display can hold are dropped unsaved.
    for (int request : {0, 5, -7}) {
        tuvo_set_scale = request;
        pass();
        EXPECT_EQ(tuvo_set_scale, -1) << request;
        EXPECT_EQ(settings->get_value("settings", "windowscale", -1.0), 3.0) << request;
    }
    // Read once: a later change of the file's value is not taken up.
    settings->set_value("settings", "windowscale", 4.0);
    pass();
    EXPECT_EQ(tuvo_set_scale, -1);
    // The new value is neither taken up nor written over with the scale the step already knows.
    EXPECT_EQ(settings->get_value("settings", "windowscale", -1.0), 4.0);
    tuvo_set_scale = saved_request;
}

// ---- fast loops -----------------------------------------------------------

struct LoopProbe {
    static LoopState state;
    static std::vector<int> seen;
    static int stop_on, jump_on;
    static void body(void *)
    {
        seen.push_back(state.index);
        // Rounds count from 1, as the index has been added by now. So 0 for stop_on or jump_on
        // never matches and switches that action off.
        if (int(seen.size()) == stop_on)
            state.running = false;
        if (int(seen.size()) == jump_on)
            state.index = 5;
    }
    static std::vector<int> run(int count, int stop, int jump = 0)
    {
        seen.clear();
        stop_on = stop;
        jump_on = jump;
        // Both fields start wrong, so run_loop has to set them itself, even for a count that
        // allows no round.
        state = LoopState{false, -3};
        // The loop gets the addresses of the same state that the body changes, which is how a stop
        // or a jump from inside takes effect.
        static_frames.run_loop(DynamicLoop{body, &state.running, &state.index}, count);
        return seen;
    }
};
LoopState LoopProbe::state;
std::vector<int> LoopProbe::seen;
int LoopProbe::stop_on, LoopProbe::jump_on;

TEST_F(Sheet, AFastLoopRunsUntilItsCountOrUntilItsBodyStopsIt)
{
    EXPECT_EQ(LoopProbe::run(3, 2), (std::vector<int>{0, 1}));
    // Stopping skips the step to the next index, so it stays at 1. A loop that runs out leaves the
    // index at its count and the running flag set, as the next case shows.
    EXPECT_EQ(LoopProbe::state.index, 1) << "stopped on its second pass";
    EXPECT_FALSE(LoopProbe::state.running);
    EXPECT_EQ(LoopProbe::run(3, 0), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(LoopProbe::state.running);
    EXPECT_EQ(LoopProbe::state.index, 3);
    // A body may move the index; counting goes on from there.
    EXPECT_EQ(LoopProbe::run(8, 0, 1), (std::vector<int>{0, 6, 7}));
    // No round runs, but the state is still made ready. INT_MIN matters because loop_count returns
    // it for numbers that do not fit, so such a count means no rounds.
    for (int count : {0, -1, INT_MIN}) {
        EXPECT_TRUE(LoopProbe::run(count, 0).empty()) << count;
        EXPECT_TRUE(LoopProbe::state.running);
        EXPECT_EQ(LoopProbe::state.index, 0);
    }
}

// ---- loop counts ----------------------------------------------------------

TEST_F(Sheet, LoopCountOutOfRangeIsTheMostNegative)
{
    EXPECT_EQ(Frames::loop_count(3.9), 3);
    // The fraction is cut off toward zero; rounding down would give -3.
    EXPECT_EQ(Frames::loop_count(-2.5), -2);
    EXPECT_EQ(Frames::loop_count(2147483647.0), 2147483647);
    // One more than the largest int. C++ leaves converting such a double undefined, so the result
    // has to be chosen explicitly, and numbers too low and NaN share it.
    EXPECT_EQ(Frames::loop_count(2147483648.0), INT_MIN);
    EXPECT_EQ(Frames::loop_count(-1e300), INT_MIN);
    EXPECT_EQ(Frames::loop_count(std::nan("")), INT_MIN);
}

} // namespace
