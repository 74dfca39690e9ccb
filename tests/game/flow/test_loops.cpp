// The short fast loops around level play: the idle turn, shifting the grid
// lines, emptying the room's border cells and the victory text of languages
// without their own font.
#include "base/scenetest.h"

#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "game/scriptfixture.h"
#include "game/spine/access.h"
#include "objects/tilemap.h"

#include <string>

using namespace sheet;

namespace
{

// Every test gets a fresh fixture whose frame has already been through its init. A test writes the
// object values that a loop reads, calls the loop directly on the frame, then checks either the
// objects or the script calls the fixture recorded.
class SheetLoops : public SceneTest
{
protected:
    // A member, so it is built before SetUp() and is already there when the frame's init runs.
    ScriptFixture scripts;
    LogCapture log;

    void SetUp() override
    {
        SceneTest::SetUp();
        frame.on_frame_1_init();
    }
    FrameObject *one(int type) { return last(&frame, type); }
};

// The types without an alterable record read alike from the sheet and from
// a script's proxy: 0, the empty text and false; a write goes nowhere. Only
// a missing object reads NaN.
TEST_F(SheetLoops, RecordLessTypesReadZeroEmptyAndFalseEverywhere)
{
    const int types[] = {TYPE_INISAVE_72,           TYPE_STRINGPARSERCOMMA_33,
                         TYPE_INISETTINGS_122,      TYPE_ARRAY_257,
                         TYPE_STRINGPARSEREQUALS_350, TYPE_TUVOEXTENSION_318};
    for (int type : types) {
        SCOPED_TRACE(type);
        FrameObject *obj = one(type);
        ASSERT_NE(obj, nullptr);
        // Guards the table above: a type that gained a record would keep the writes below and no
        // longer belong here.
        ASSERT_EQ(obj->alterables, nullptr);
        set_value(obj, C, 5.0);
        // This write goes through the reference that value() returns, so even without a record
        // there must be something to assign to, and the 6 must not show up in a later read.
        value(obj, D) = 6.0;
        set_string(obj, B, "x");
        set_flag(obj, 3, true);
        // C and D were just written, A and Z were not; all four must read 0 by each of the three
        // ways.
        for (Letter l : {A, C, D, Z}) {
            EXPECT_EQ(value(obj, l), 0.0);
            EXPECT_EQ(value(&frame, type, l), 0.0);
            EXPECT_EQ(last_value(&frame, type, l), 0.0);
        }
        EXPECT_EQ(string(obj, B), "");
        EXPECT_FALSE(flag(obj, 3));
        // The proxy counts from 1, so values[3] is C, values[26] is Z and strings[2] is B. The
        // empty middle field of the result is that string; a nil there would make the
        // concatenation raise an error.
        scripts.run("local p = kesh.newObject(" + ScriptFixture::lua_number(handle(obj)) +
                    ")\n"
                    "p.values[3] = 5; p.strings[2] = 'x'; p.flags[3] = true\n"
                    "return tostring(p.values[1] == 0 and p.values[3] == 0 and p.values[26] == 0)"
                    " .. ',' .. p.strings[2] .. ',' .. tostring(p.flags[3])");
        EXPECT_EQ(LuaObject::get_str_return(1), "true,,false");
    }
    EXPECT_EQ(scripts.dialog_count(), 0);
    // No object at all: NaN, which no comparison matches.
    const double none = value(static_cast<FrameObject *>(nullptr), A);
    // NaN is the one value that differs from itself, so this passes for nothing else.
    EXPECT_NE(none, none);
}

TEST_F(SheetLoops, TheIdleTurnRunsOnlyInPlayAndWhenNothingBlocksIt)
{
    const struct {
        bool play, blocked;
        const char *calls;
    } cases[] = {
        {true, false, "idleblockcheck();command(idle)"},
        {true, true, "idleblockcheck()"},
        {false, false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.calls);
        LuaObject::call_func("script_reset");
        ScriptFixture::set_result("idleblockcheck", c.blocked, 0);
        frame.group_play = c.play;
        // The two numbers differ so that the copy shows: D ends as 7 when the idle command is
        // issued and stays 1 otherwise. Both are set again each round because the first case
        // leaves 7 in D.
        set_value(one(TYPE_DATAGENERAL3_225), G, 7.0);
        set_value(one(TYPE_DATAGENERAL_1), D, 1.0);
        frame.loop_idle_0();
        EXPECT_EQ(ScriptFixture::record(), c.calls);
        EXPECT_EQ(value(one(TYPE_DATAGENERAL_1), D), std::string(c.calls).find("command") !=
                                                             std::string::npos
                                                         ? 7.0
                                                         : 1.0)
            << "the delay is copied in before the turn";
    }
}

TEST_F(SheetLoops, TheGridLinesMoveByTheShiftInAnyGroup)
{
    FrameObject *across = frame.add_object(create_gridhorizontal_228(10, 20), 1);
    FrameObject *down = frame.add_object(create_gridvertical_258(30, 40), 1);
    // Play is off, yet the lines must still move.
    frame.group_play = 0;
    set_value(one(TYPE_DATAVARS_55), A, 5.5);
    set_value(one(TYPE_DATAVARS_55), B, -3.0);
    frame.loop_adjustgrid_0();
    // 10 + 5.5 = 15.5 becomes 15 and 30 + 5.5 = 35.5 becomes 35; the vertical shift of -3 takes 20
    // to 17 and 40 to 37.
    EXPECT_EQ(across->x, 15) << "truncated";
    EXPECT_EQ(across->y, 17);
    EXPECT_EQ(down->x, 35);
    EXPECT_EQ(down->y, 37);
    set_value(one(TYPE_DATAVARS_55), A, 0.0);
    set_value(one(TYPE_DATAVARS_55), B, 0.0);
    frame.loop_adjustgrid_0();
    EXPECT_EQ(across->x, 15);
    EXPECT_EQ(down->y, 37);
}

TEST_F(SheetLoops, ClearingTheEdgesEmptiesTheOuterRingOfEveryLayer)
{
    TileMap *map = last<TileMap>(&frame, TYPE_TILEMAP_0);
    for (int layer = 0; layer < 4; layer++) {
        map->add_layer(10, 8);
        map->fill_area(0, 0, 9, 7, 1, 2);
    }
    // K is the room's width in cells and M its height, matching the 10 by 8 layers.
    set_value(one(TYPE_DATAGENERAL_1), K, 10.0);
    set_value(one(TYPE_DATAGENERAL_1), M, 8.0);
    frame.loop_clearedges_0();
    for (int layer = 0; layer < 4; layer++) {
        int emptied = 0, kept = 0;
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 10; x++) {
                const int tile = map->get_tile(layer, x, y);
                const bool edge = x == 0 || y == 0 || x == 9 || y == 7;
                if (tile == -1)
                    emptied++;
                if (tile == 1002)
                    kept++;
                // Only layers 0 to 2 lose their ring; the fourth must stay whole, which the counts
                // below check.
                if (layer < 3) {
                    EXPECT_EQ(tile, edge ? -1 : 1002) << layer << " " << x << "," << y;
                }
            }
        // The ring of a 10 by 8 layer is 2 * 10 + 2 * 6 = 32 cells, leaving 8 * 6 = 48 inside.
        // Either pair of counts adds up to 80, so no cell may hold a third value.
        EXPECT_EQ(emptied, layer < 3 ? 32 : 0) << "layer " << layer;
        EXPECT_EQ(kept, layer < 3 ? 48 : 80) << "layer " << layer;
    }
    // A room of no cells touches nothing.
    set_value(one(TYPE_DATAGENERAL_1), K, 0.0);
    set_value(one(TYPE_DATAGENERAL_1), M, 0.0);
    map->set_current_layer(0);
    // The first run emptied this layer's ring, so it is filled again; otherwise the corner would
    // read -1 whatever the second run did.
    map->fill_area(0, 0, 9, 7, 1, 2);
    frame.loop_clearedges_0();
    EXPECT_EQ(map->get_tile(0, 0, 0), 1002);
}

TEST_F(SheetLoops, TheVictoryWordsGiveWayToScriptTextOnlyWithoutAFont)
{
    // Each of the first three rows differs from the last in one condition (language, font or
    // play), and that alone must keep the words on screen.
    const struct {
        const char *lang;
        double font;
        bool play, replaced;
    } cases[] = {
        {"en", 0, true, false},
        {"zhcn", 1, true, false},
        {"zhcn", 0, false, false},
        {"zhcn", 0, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " font " + std::to_string(c.font));
        LuaObject::call_func("script_reset");
        FrameObject *words = frame.add_object(create_victorytext_231(0, 0), 1);
        FrameObject *back = frame.add_object(create_victorytextback_232(0, 0), 1);
        // Both start visible, so a cleared flag afterwards can only come from the loop.
        words->set_visible(true);
        back->set_visible(true);
        set_string(one(TYPE_DATAGENERAL_1), H, c.lang);
        set_value(one(TYPE_DATAGENERAL4_259), W, c.font);
        frame.group_play = c.play;
        frame.loop_checkvictorytexthide_0();
        EXPECT_EQ(bool(words->flags & VISIBLE), !c.replaced);
        EXPECT_EQ(bool(back->flags & VISIBLE), !c.replaced);
        EXPECT_EQ(ScriptFixture::record(),
                  c.replaced ? "displaybigtext(ingame_complete,{0,3,1,3},true)" : "");
        // Each round adds its own pair, so this one is removed before the next begins.
        words->destroy();
        back->destroy();
        frame.clean_instances();
    }
}

} // namespace
