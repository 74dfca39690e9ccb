// The room's layout and the walk over the level map: "roomsize" with its
// zoom rules and centring, the grid lines and border covers it rebuilds,
// and "x"/"y", which turn the map's tiles into units. Each loop is started
// as the sheet starts it, on the frame as its set-up leaves it, with the
// stand-in game scripts recording the calls.
#include "game/loopharness.h"

#include "generated/createbyname.h"
#include "objects/tilemap.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

class RoomLayout : public LoopFrame
{
protected:
    TileMap *map = nullptr;
    FrameObject *general = nullptr, *sprite = nullptr, *general2 = nullptr,
                *topleft = nullptr;

    void SetUp() override
    {
        LoopFrame::SetUp();
        map = static_cast<TileMap *>(data(TYPE_TILEMAP_0));
        general = data(TYPE_DATAGENERAL_1);
        sprite = data(TYPE_DATASPRITE_252);
        general2 = data(TYPE_DATAGENERAL2_153);
        topleft = data(TYPE_GAMETOPLEFT_239);
        value(general, J) = 24.0;
        value(general, C) = 0.0;
        value(sprite, C) = 1.0;
        value(general2, I) = 0.0;
        set_string(general, F, "release");
        set_groups(false, true, false);
    }
    void TearDown() override
    {
        map->delete_all_layers();
        LoopFrame::TearDown();
    }
    // A map of three empty layers of k by m cells.
    void size_map(int k, int m)
    {
        map->delete_all_layers();
        for (int i = 0; i < 3; i++)
            map->add_layer(k, m);
    }
    void layout(int k, int m, double setting)
    {
        size_map(k, m);
        value(data(TYPE_DATAGENERAL4_259), K) = setting;
        frame.start_loop(LOOP_ROOMSIZE, 1);
    }
    std::vector<Active *> living(int type)
    {
        std::vector<Active *> out;
        each(&frame, type, alive,
             [&](FrameObject *o) { out.push_back(static_cast<Active *>(o)); });
        return out;
    }
    // The two instances of a cover type, numbered 0 and 1 as the start-up
    // events number them.
    std::vector<Active *> covers(int type)
    {
        std::vector<Active *> all = living(type);
        EXPECT_EQ(all.size(), 2u);
        for (size_t i = 0; i < all.size(); i++)
            value(all[i], A) = double(i);
        return all;
    }
    static std::string calls() { return ScriptFixture::record(); }
};

// ---- room size and zoom -------------------------------------------------------

TEST_F(RoomLayout, ZoomAndCentringFollowTheWorkedSizes)
{
    struct Case {
        int k, m;
        double setting;
        const char *flavour;
        double zoom, p, q;
    } cases[] = {
        {35, 20, 2, "release", 1.0, 7.0, 0.0},
        {17, 10, 0, "release", 2.0, 19.0, 0.0},
        {17, 10, 1, "release", 1.0, 223.0, 120.0},
        // The fit factor 0.875 first, then the height table.
        {40, 21, 0, "release", 0.96, (854 - 40 * 24 * 0.96) / 2,
         (480 - 21 * 24 * 0.96) / 2},
        {40, 21, 2, "release", 0.96, (854 - 40 * 24 * 0.96) / 2,
         (480 - 21 * 24 * 0.96) / 2},
        // The stepped rule stops at 2, not 3.5 or 4.
        {10, 5, 0, "release", 2.0, 187.0, 120.0},
        {35, 18, 2, "m", 1.22, (854 - 35 * 24 * 1.22) / 2, (480 - 18 * 24 * 1.22) / 2},
        {35, 18, 2, "release", 1.0, 7.0, 24.0},
        // Wider than 35: the stepped 0.5 gives way to the fit factor.
        {36, 20, 0, "release", 35.0 / 36.0, 7.0, (480 - 480 * 35.0 / 36.0) / 2},
        {70, 40, 1, "release", 0.5, 7.0, 0.0},
        {34, 34, 1, "release", 0.583235, (854 - 34 * 24 * 0.583235) / 2,
         (480 - 34 * 24 * 0.583235) / 2},
        // Past 200 rows the room still fits whole: 480 / (320 x 24) is 0.0625,
        // 480 / (240 x 24) is 1/12; 200 rows fit at 0.1 as they are.
        {320, 320, 2, "release", 0.0625, 187.0, 0.0},
        {320, 320, 0, "release", 0.0625, 187.0, 0.0},
        {100, 240, 1, "release", 1.0 / 12.0, 327.0, 0.0},
        {320, 200, 2, "release", 0.1, 43.0, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.k) + " x " + std::to_string(c.m) + " setting " +
                     std::to_string(int(c.setting)) + " " + c.flavour);
        set_string(general, F, c.flavour);
        layout(c.k, c.m, c.setting);
        EXPECT_EQ(value(general, K), c.k);
        EXPECT_EQ(value(general, M), c.m);
        EXPECT_DOUBLE_EQ(value(sprite, C), c.zoom);
        EXPECT_EQ(value(sprite, D), c.setting == 2 ? 0.0 : 2.0);
        EXPECT_NEAR(value(general2, P), c.p, 1e-9);
        EXPECT_NEAR(value(general2, Q), c.q, 1e-9);
        EXPECT_EQ(frame_x(topleft), int(c.p));
        EXPECT_EQ(frame_y(topleft), int(c.q));
        EXPECT_NEAR(value(sprite, E), c.k * 24 * 0.5 * c.zoom, 1e-9);
        EXPECT_NEAR(value(sprite, F), c.m * 24 * 0.5 * c.zoom, 1e-9);
        EXPECT_EQ(value(sprite, G), c.k * 0.5);
        EXPECT_EQ(value(sprite, H), c.m * 0.5);
    }
}

TEST_F(RoomLayout, AnEmptyMapOrAnUnknownSettingNeverDividesByZero)
{
    map->delete_all_layers();
    value(data(TYPE_DATAGENERAL4_259), K) = 2.0;
    frame.start_loop(LOOP_ROOMSIZE, 1);
    EXPECT_EQ(value(general, K), 0.0);
    EXPECT_DOUBLE_EQ(value(sprite, C), 0.1);
    EXPECT_DOUBLE_EQ(value(general2, P), 427.0);

    // Setting 0 with an empty map: the stepped rule gives 0.1 too.
    value(data(TYPE_DATAGENERAL4_259), K) = 0.0;
    value(sprite, C) = 5.0;
    frame.start_loop(LOOP_ROOMSIZE, 1);
    EXPECT_DOUBLE_EQ(value(sprite, C), 0.1);

    // Another setting keeps the zoom a small room had.
    value(sprite, C) = 0.7;
    layout(10, 5, 7.0);
    EXPECT_EQ(value(sprite, D), 2.0);
    EXPECT_DOUBLE_EQ(value(sprite, C), 0.7);
    layout(40, 20, 7.0);
    EXPECT_DOUBLE_EQ(value(sprite, C), 0.875);
}

TEST_F(RoomLayout, APassTellsTheScriptsTheGeometryInOrder)
{
    // 17 x 10 at setting 2: z = 2, P = 19, Q = 0.
    layout(17, 10, 2.0);
    std::vector<std::string> names;
    const std::string all = calls();
    for (size_t at = 0; at < all.size();) {
        size_t end = all.find(';', at);
        if (end == std::string::npos)
            end = all.size();
        names.push_back(all.substr(at, all.find('(', at) - at));
        at = end + 1;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"specialroomscale", "updateroomsize",
                                               "updatescreen", "levelborder"}));
    EXPECT_EQ(ScriptFixture::arg(2, 1), 24.0);
    EXPECT_EQ(ScriptFixture::arg(2, 2), 17.0);
    EXPECT_EQ(ScriptFixture::arg(2, 3), 10.0);
    EXPECT_EQ(ScriptFixture::arg(3, 1), 19.0);
    EXPECT_EQ(ScriptFixture::arg(3, 2), 0.0);

    ScriptFixture::reset();
    value(general, C) = 1.0;
    layout(17, 10, 0.0);
    EXPECT_EQ(calls().find("specialroomscale"), std::string::npos);
    EXPECT_EQ(calls().find("levelborder"), std::string::npos);
}

TEST_F(RoomLayout, APassRemovesTheEdgesAndTheInGameTexts)
{
    FrameObject *edge = make(create_edge_75);
    FrameObject *ingame = make(create_letter_49);
    FrameObject *menu = make(create_letter_49);
    FrameObject *hud = make(create_hudcustomtext_319);
    set_string(ingame, A, "InGame");
    set_string(menu, A, "Menu");
    set_string(hud, A, "InGame");
    layout(35, 20, 2.0);
    EXPECT_FALSE(alive(edge));
    EXPECT_TRUE(flag(edge, 15));
    EXPECT_FALSE(alive(ingame));
    EXPECT_TRUE(alive(menu));
    EXPECT_FALSE(alive(hud));
}

// ---- grid lines and covers ----------------------------------------------------

TEST_F(RoomLayout, AnUnrotatedRoomGetsLinesOnlyInsideItsEdgeRing)
{
    layout(35, 20, 2.0);
    std::vector<Active *> vertical = living(TYPE_GRIDVERTICAL_258);
    std::vector<Active *> horizontal = living(TYPE_GRIDHORIZONTAL_228);
    ASSERT_EQ(vertical.size(), 32u);
    ASSERT_EQ(horizontal.size(), 17u);
    // Newest first: the last line made is the one at pass index n - 1.
    Active *first_v = vertical.back(), *first_h = horizontal.back();
    EXPECT_EQ(frame_x(first_v), 7 + 2 * 24);
    EXPECT_EQ(frame_y(first_v), 24);
    EXPECT_FLOAT_EQ(first_v->y_scale, 18.0f);
    EXPECT_EQ(frame_x(vertical.front()), 7 + 33 * 24);
    EXPECT_EQ(frame_x(first_h), 7 + 24);
    EXPECT_EQ(frame_y(first_h), 2 * 24);
    EXPECT_FLOAT_EQ(first_h->x_scale, 33.0f);
    EXPECT_EQ(frame_y(horizontal.front()), 18 * 24);
    const BaseColor line = palette_pixel(1, 2);
    EXPECT_EQ(first_v->blend_color.r, line.r);
    EXPECT_EQ(first_v->blend_color.g, line.g);
    EXPECT_EQ(first_v->blend_color.b, line.b);
    EXPECT_EQ(first_h->blend_color.b, line.b);

    // Three cells or fewer across: no vertical lines.
    layout(3, 10, 2.0);
    int unmarked = 0;
    for (Active *v : living(TYPE_GRIDVERTICAL_258))
        unmarked += value(v, A) != 1.0;
    EXPECT_EQ(unmarked, 0);
}

TEST_F(RoomLayout, ARotatedRoomGetsALineAlongEveryRowAndColumn)
{
    value(general2, I) = 1.0;
    layout(35, 20, 2.0);
    std::vector<Active *> vertical = living(TYPE_GRIDVERTICAL_258);
    std::vector<Active *> horizontal = living(TYPE_GRIDHORIZONTAL_228);
    ASSERT_EQ(vertical.size(), 35u);
    ASSERT_EQ(horizontal.size(), 20u);
    EXPECT_EQ(frame_x(vertical.back()), 7);
    EXPECT_EQ(frame_y(vertical.back()), 0);
    EXPECT_FLOAT_EQ(vertical.back()->y_scale, 20.0f);
    EXPECT_EQ(frame_y(horizontal.front()), 19 * 24);
    EXPECT_FLOAT_EQ(horizontal.back()->x_scale, 35.0f);
}

TEST_F(RoomLayout, RunningGridTwiceLeavesTheOlderLinesMarked)
{
    layout(10, 8, 2.0);
    frame.start_loop(LOOP_GRID, 1);
    int marked = 0, fresh = 0;
    for (Active *v : living(TYPE_GRIDVERTICAL_258))
        (value(v, A) == 1.0 ? marked : fresh)++;
    for (Active *h : living(TYPE_GRIDHORIZONTAL_228))
        (value(h, A) == 1.0 ? marked : fresh)++;
    EXPECT_EQ(marked, 7 + 5);
    EXPECT_EQ(fresh, 7 + 5);
}

TEST_F(RoomLayout, CoversMaskTheMarginsAroundTheRoom)
{
    std::vector<Active *> sides = covers(TYPE_GAMEBORDERCOVER_240);
    std::vector<Active *> ends = covers(TYPE_GAMEBORDERCOVER2_255);
    // 17 x 10 at setting 1: P = 223, Q = 120, the room 408 x 240.
    layout(17, 10, 1.0);
    EXPECT_FLOAT_EQ(sides[0]->x_scale, float(223.0 / 120.0));
    EXPECT_FLOAT_EQ(ends[0]->y_scale, 5.0f);
    EXPECT_FLOAT_EQ(ends[1]->y_scale, float(120.0 + 1.0 / 6.0));
    EXPECT_EQ(frame_x(sides[0]), 0);
    EXPECT_EQ(frame_x(sides[1]), 408 + 223);
    EXPECT_EQ(frame_y(sides[1]), 0);
    EXPECT_EQ(frame_y(ends[0]), 0);
    EXPECT_EQ(frame_y(ends[1]), 240 + 120);
    for (Active *c : {sides[0], sides[1], ends[0], ends[1]})
        EXPECT_TRUE(c->flags & VISIBLE);

    // 35 x 20 at setting 2 fills the height: the top and bottom covers go,
    // keeping their least scale.
    layout(35, 20, 2.0);
    EXPECT_FLOAT_EQ(ends[0]->y_scale, float(1.0 / 6.0));
    EXPECT_FLOAT_EQ(ends[1]->y_scale, float(1.0 / 6.0));
    EXPECT_FALSE(ends[0]->flags & VISIBLE);
    EXPECT_FALSE(ends[1]->flags & VISIBLE);
    EXPECT_TRUE(sides[1]->flags & VISIBLE);
    EXPECT_EQ(frame_x(sides[1]), 840 + 7);

    // A room that fills the width hides the side covers.
    value(general2, P) = 0.0;
    value(general2, Q) = 5.0;
    topleft->set_x(0);
    topleft->set_y(5);
    frame.start_loop(LOOP_BORDERCOVER, 1);
    EXPECT_FLOAT_EQ(sides[0]->x_scale, float(1.0 / 30.0));
    EXPECT_FALSE(sides[0]->flags & VISIBLE);
    EXPECT_FALSE(sides[1]->flags & VISIBLE);
    EXPECT_TRUE(ends[0]->flags & VISIBLE);
}

// ---- the tile-map walk ----------------------------------------------------------

class TileWalk : public RoomLayout
{
protected:
    void SetUp() override
    {
        RoomLayout::SetUp();
        size_map(5, 4);
        value(general, K) = 5.0;
        value(general, M) = 4.0;
        topleft->set_x(10);
        topleft->set_y(20);
    }
    void tile(int layer, int x, int y, int tx, int ty)
    {
        map->set_current_layer(layer);
        map->set_tile(x, y, tx, ty);
    }
    void walk() { frame.start_loop(LOOP_X, loop_count(value(general, K))); }
    static int loop_count(double v) { return Frames::loop_count(v); }
    // loadtile(tx, ty) names this type from now on, by tile x.
    void names(int tile_x, const std::string &name)
    {
        scripts.run("script_set_result_for('loadtile', '" + std::to_string(tile_x) +
                    "', '" + name + "')");
    }
};

TEST_F(TileWalk, TilesBecomeUnitsOnTheirCellsWithTheirValues)
{
    names(0, "object000");
    names(3, "object000");
    names(2, "object001");
    tile(0, 2, 1, 0, 3); // tile y > 0
    tile(1, 2, 1, 3, 0); // tile x > 0, same cell, next layer
    tile(1, 0, 2, 2, 5); // the ring of layer 1 is walked like any cell
    map->set_current_layer(1);
    map->add_sublayer();
    map->set_sublayer_int(0, 2, 1, 9);
    walk();

    std::vector<Active *> first = living(TYPE_OBJECT000_3);
    std::vector<Active *> second = living(TYPE_OBJECT001_21);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 1u);
    // Cell (2, 1): centre at origin + 2.5 and 1.5 cells.
    Active *from0 = first.back(), *from1 = first.front(), *ring = second.front();
    EXPECT_EQ(frame_x(from0), 10 + 60);
    EXPECT_EQ(frame_y(from0), 20 + 36);
    EXPECT_EQ(frame_x(ring), 10 + 12);
    EXPECT_EQ(frame_y(ring), 20 + 60);
    struct Expect {
        Active *unit;
        double d, e, f;
    } expect[] = {{from0, 2, 1, 0}, {from1, 2, 1, 9}, {ring, 0, 2, 0}};
    for (const Expect &x : expect) {
        EXPECT_EQ(value(x.unit, A), 1.0);
        EXPECT_EQ(value(x.unit, D), x.d);
        EXPECT_EQ(value(x.unit, E), x.e);
        EXPECT_EQ(value(x.unit, F), x.f);
        EXPECT_TRUE(flag(x.unit, 9));
    }
    // Every cell that made an object is empty in its layer.
    EXPECT_EQ(map->get_tile_x(0, 2, 1), -1);
    EXPECT_EQ(map->get_tile_x(1, 2, 1), -1);
    EXPECT_EQ(map->get_tile_x(1, 0, 2), -1);
    // Column by column, layer by layer, each unit registered at once.
    const std::string h0 = LuaObject::get_str_func("tostring", handle(from0));
    const std::string h1 = LuaObject::get_str_func("tostring", handle(from1));
    const std::string hr = LuaObject::get_str_func("tostring", handle(ring));
    EXPECT_EQ(calls(), "loadtile(2,5);addunit(" + hr +
                           ",nil,true);loadtile(0,3);addunit(" + h0 +
                           ",nil,true);loadtile(3,0);addunit(" + h1 + ",nil,true)");
}

TEST_F(TileWalk, TheRingBecomesEdgeAndAStrayEdgeTileGetsAMarker)
{
    tile(0, 0, 2, 5, 5); // on the ring of layer 0: becomes the edge, no unit
    tile(0, 1, 1, 0, 0); // a stray edge tile inside
    tile(2, 3, 2, 0, 0); // the same in layer 2: left alone
    const size_t before = living(TYPE_DEBUGSYMBOL_157).size();
    walk();
    EXPECT_EQ(calls(), "");
    for (int x = 0; x < 5; x++)
        for (int y = 0; y < 4; y++) {
            const bool ring = x == 0 || y == 0 || x == 4 || y == 3;
            const bool stray = x == 1 && y == 1;
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            EXPECT_EQ(map->get_tile_x(0, x, y), ring || stray ? 0 : -1);
            EXPECT_EQ(map->get_tile_y(0, x, y), ring || stray ? 0 : -1);
        }
    std::vector<Active *> symbols = living(TYPE_DEBUGSYMBOL_157);
    ASSERT_EQ(symbols.size(), before + 1);
    // The cell's top-left corner; the newest comes first.
    EXPECT_EQ(frame_x(symbols[0]), 10 + 24);
    EXPECT_EQ(frame_y(symbols[0]), 20 + 24);
    EXPECT_EQ(map->get_tile_x(2, 3, 2), 0);
}

TEST_F(TileWalk, ANameOfNoTypeLeavesTheTileWhereItWas)
{
    names(4, "no such object");
    tile(0, 2, 2, 4, 1);
    walk();
    EXPECT_EQ(calls(), "loadtile(4,1)");
    EXPECT_EQ(map->get_tile_x(0, 2, 2), 4);
    EXPECT_EQ(map->get_tile_y(0, 2, 2), 1);
}

TEST_F(TileWalk, AFullRoomVisitsEveryCellOnce)
{
    size_map(35, 20);
    value(general, K) = 35.0;
    value(general, M) = 20.0;
    map->set_current_layer(0);
    map->fill_area(0, 0, 34, 19, 1, 1);
    walk();
    int ring = 0;
    for (int x = 0; x < 35; x++)
        for (int y = 0; y < 20; y++)
            ring += map->get_tile_x(0, x, y) == 0 && map->get_tile_y(0, x, y) == 0;
    EXPECT_EQ(ring, 106);
    // The inner cells each asked once; the stand-in names nothing.
    const std::string all = calls();
    EXPECT_EQ(std::count(all.begin(), all.end(), ';') + 1, (35 - 2) * (20 - 2));
    EXPECT_EQ(frame.fast_loops[LOOP_X].index, 35);
}

TEST_F(TileWalk, WithPlayOffTheWalkDoesNothing)
{
    tile(0, 2, 1, 0, 3);
    frame.group_play = 0;
    walk();
    EXPECT_EQ(calls(), "");
    EXPECT_EQ(map->get_tile_x(0, 0, 0), -1);
    EXPECT_EQ(map->get_tile_y(0, 2, 1), 3);
}

} // namespace
