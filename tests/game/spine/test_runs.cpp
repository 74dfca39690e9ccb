// The runs of events the event pass does at once (the scale and place of
// level objects, the layer looks, the fixed directions, the release of the
// animation freeze), each against its events called one by one on the same
// random scene: every object's place, scale, facing, looks, flash and
// freeze, every list's selection and the order in which the layers' grids
// list the objects come out the same. Scenes at rest, where the runs take
// their one walk, alternate with scenes where something changes.
#include "game/sheettest.h"

#include "base/spritetest.h"

#include "game/draworder/draworder.h"
#include "game/editor/editor.h"
#include "game/spine/access.h"
#include "layer.h"
#include "run.h"
#include "watchedchanges.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace sheet;

namespace
{

const double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr int FROZEN = 12; // the freeze's alterable flag
constexpr int KEY_1 = '1';

// An object as the runs leave it.
struct Look {
    int x, y;
    float x_scale, y_scale, angle, flash_time, flash_interval;
    int frame_direction, direction, forced_frame, frame;
    uint32_t flags, alterable_flags;
    int alpha, active_flags;
    bool operator==(const Look &o) const
    {
        auto same = [](float a, float b) {
            return a == b || (std::isnan(a) && std::isnan(b));
        };
        return x == o.x && y == o.y && same(x_scale, o.x_scale) &&
               same(y_scale, o.y_scale) && same(angle, o.angle) &&
               flash_time == o.flash_time && flash_interval == o.flash_interval &&
               frame_direction == o.frame_direction && direction == o.direction &&
               forced_frame == o.forced_frame && frame == o.frame && flags == o.flags &&
               alterable_flags == o.alterable_flags && alpha == o.alpha &&
               active_flags == o.active_flags;
    }
};

// An object named by its type and place in its list, the same in two
// scenes built alike.
using Name = std::pair<int, int>;

struct State {
    std::vector<Look> looks;
    std::vector<std::vector<int>> selections; // each list's chain, from its head
    std::vector<std::vector<Name>> cells;     // each layer's grid cells, in order
    bool operator==(const State &o) const
    {
        return looks == o.looks && selections == o.selections && cells == o.cells;
    }
};

struct Range {
    int first, last;
};

class EventRuns : public SheetTest
{
protected:
    std::vector<FrameObject *> made;
    // A picture wide enough that growing, shrinking and moving take boxes
    // across the grids' 256-pixel cells; the types' frames show it while the
    // test runs.
    Image *picture = solid_image(60, 60, 0xFF00FF00u);
    std::vector<std::pair<Image **, Image *>> replaced;

    static constexpr FrameObject *(*KINDS[])(int, int) = {
        create_object002_5, create_object000_3, create_object059_6,
        create_editoreditorbutton_206};

    // Every type's frames show the picture before any scene is made, so
    // each scene's objects start with the same box.
    void SetUp() override
    {
        SheetTest::SetUp();
        for (auto kind : KINDS)
            show_picture(make<Active>(kind, 0, 0));
    }
    void TearDown() override
    {
        GameManager::keyboard.clear();
        SheetTest::TearDown();
        for (auto it = replaced.rbegin(); it != replaced.rend(); ++it)
            *it->first = it->second;
        delete picture;
    }
    void show_picture(Active *a)
    {
        for (int n = 0; n < a->animations->count; n++)
            for (Direction *d : a->animations->items[n]->dirs)
                for (int k = 0; d != nullptr && k < d->frame_count; k++)
                    if (d->frames[k] != picture) {
                        replaced.emplace_back(&d->frames[k], d->frames[k]);
                        d->frames[k] = picture;
                    }
        a->update_frame();
    }
    void one_by_one(Range r)
    {
        for (int e = r.first; e <= r.last; e++) {
            void (Frames::*const event)() = sheet_events[e - FIRST_SHEET_EVENT];
            Frames *target = &frame;
            (target->*event)();
        }
    }
    FrameObject *data(int type) { return holder(type); }

    // A scene of seed: level objects of three types and editor buttons on
    // the three layers, some at rest where the events would put them, some
    // not; carried copies; objects of both fixed-direction kinds; frozen
    // units; a layer previewed by key or pad now and then.
    void build(uint32_t seed)
    {
        SheetTest::TearDown();
        GameManager::keyboard.clear();
        SheetTest::SetUp();
        made.clear();
        std::mt19937 random(seed);
        auto pick = [&](int lo, int hi) {
            return std::uniform_int_distribution<int>(lo, hi)(random);
        };
        auto one_of = [&](std::initializer_list<double> v) {
            return v.begin()[pick(0, int(v.size()) - 1)];
        };
        // Half the scenes at rest: nothing there to grow, shrink or turn, no
        // layer previewed, no copy carried.
        const bool rest = seed % 2 == 0;
        // Every other one of those with objects off their cells, at scale.
        const bool off_cells = seed % 4 == 2;
        frame.group_editor = pick(0, 9) != 0;
        set_string(data(TYPE_DATAEDITOR_194), C,
                   pick(0, 7) == 0 ? "objectedit"
                                   : (pick(0, 7) == 0 ? "palette" : "editor"));
        FrameObject *sprite = data(TYPE_DATASPRITE_252);
        val(sprite, B) = one_of({1.0, 1.5});
        val(sprite, C) = one_of({1.0, 2.0});
        val(data(TYPE_DATAGENERAL_1), J) = 24.0;
        val(data(TYPE_DATAEDITOR_194), I) = one_of({0, 1, 2, 2, NaN, 4});
        val(data(TYPE_DATAGENERAL4_259), B) = one_of({0, 0, 1, 0.5});
        val(data(TYPE_DATAGENERAL2_153), H) = one_of({0, 0, 1});
        if (!rest && pick(0, 3) == 0) {
            GameManager::keyboard.add(KEY_LCTRL);
            GameManager::keyboard.add(KEY_1 + pick(0, 2));
        }
        val(data(TYPE_DATACONTROLSEDITOR2_344), F) = !rest && pick(0, 3) == 0 ? 1.0 : 0.0;
        const Grid g = grid(&frame);
        const float top = float(val(sprite, B) * val(sprite, C));
        const int count = pick(20, 120);
        for (int n = 0; n < count; n++) {
            FrameObject *o =
                make(KINDS[pick(0, 3)], pick(-40, 900), pick(-40, 520), pick(0, 2));
            Active *a = static_cast<Active *>(o);
            made.push_back(o);
            val(o, A) = rest ? one_of({3, 3, 3, 1, 0}) : one_of({3, 3, 3, 2, 2, 1, NaN});
            val(o, C) = one_of({-1, -1, 4, 0, NaN});
            val(o, D) = pick(0, 9) == 0 ? one_of({0.5, NaN, -3}) : double(pick(0, 35));
            val(o, E) = double(pick(0, 20));
            val(o, I) = one_of({0, 1, 2, NaN});
            if ((rest && !off_cells) || pick(0, 1) == 0) {
                o->set_x(zoomed_centre(g.tlx, val(o, D), g));
                o->set_y(zoomed_centre(g.tly, val(o, E), g));
            }
            const bool copy = val(o, A) == 2.0;
            a->set_scale(rest ? (copy ? 1.0f : top)
                              : float(one_of({1.0, top, top - 0.05, 1.25, 0.5, 3.0})),
                         pick(0, 1));
            // At rest the fixed kinds already face right.
            a->set_direction(
                rest && (val(o, C) == -1.0 || val(o, C) == 4.0) ? 0 : pick(0, 31), true);
            // Pictures that turn with the object, at an angle of their own.
            if (pick(0, 5) == 0) {
                a->active_flags |= AUTO_ROTATE;
                a->set_angle(float(pick(0, 3) * 45), 0);
            }
            o->set_visible(pick(0, 1) == 0);
            o->blend_color.a = uint8_t(one_of({255, 135, 50}));
            set_flag(o, FROZEN, pick(0, 2) == 0);
            a->force_frame(pick(0, 3) == 0 ? pick(0, 2) : 0);
            if (pick(0, 3) == 0)
                a->restore_frame();
        }
        // Destroyed earlier in the tick: still listed, left alone.
        for (int n = 0; n < 3; n++)
            made[size_t(pick(0, count - 1))]->FrameObject::destroy();
    }

    static Name name_of(const FrameObject *o) { return {o->type_id, o->list_index}; }

    State state()
    {
        State s;
        for (FrameObject *o : made) {
            Active *a = static_cast<Active *>(o);
            s.looks.push_back(Look{
                o->x, o->y, a->x_scale, a->y_scale, a->angle, a->flash_time,
                a->flash_interval, o->direction, a->direction, a->forced_frame, a->frame,
                o->flags, o->alterables->flags, o->blend_color.a, a->active_flags});
        }
        for (ObjectList &list : frame.instances) {
            s.selections.emplace_back();
            for (int i = list.items[0].next;
                 i != 0 && s.selections.back().size() < list.items.size();
                 i = list.items[i].next)
                s.selections.back().push_back(i);
        }
        for (size_t l = 0; l < frame.layers.size(); l++) {
            UniformGrid &grid = frame.layers[l].grid;
            grid.update_dirty();
            for (int c = 0; c < grid.width * grid.height; c++) {
                s.cells.emplace_back();
                for (int32_t item : grid.cells[c].items)
                    s.cells.back().push_back(name_of(static_cast<FrameObject *>(
                        UniformGrid::store[size_t(item)].data)));
            }
        }
        return s;
    }
    State after(uint32_t seed, Range r, bool at_once)
    {
        build(seed);
        if (at_once)
            run_sheet_events(&frame, r.first, r.last);
        else
            one_by_one(r);
        return state();
    }
};

TEST_F(EventRuns, EachRunLeavesWhatItsEventsLeaveOneByOne)
{
    const Range runs[] = {{2064, 2066}, {2260, 2267}, {2289, 2290}, {2762, 2765}};
    for (const Range &r : runs)
        for (uint32_t seed = 1; seed <= 80; seed++) {
            SCOPED_TRACE("events " + std::to_string(r.first) + " to " +
                         std::to_string(r.last) + ", scene " + std::to_string(seed));
            const State single = after(seed, r, false);
            const State run = after(seed, r, true);
            ASSERT_EQ(single.looks.size(), run.looks.size());
            for (size_t n = 0; n < single.looks.size(); n++)
                EXPECT_TRUE(single.looks[n] == run.looks[n]) << "object " << n;
            EXPECT_TRUE(single.selections == run.selections) << "the selections";
            EXPECT_TRUE(single.cells == run.cells) << "the grids' cells";
        }
}

// The pass's own runs, by hand: a wall at rest stays put, a wall placed
// this tick grows by a tenth towards the cell's scale and goes to its cell,
// a carried copy shrinks, both fixed kinds face right (a picture that turns
// with its object turning back too), the layer off the current one fades,
// and a unit let go loses its freeze and is not held.
TEST_F(EventRuns, TheRunsDoTheirEventsWork)
{
    frame.group_editor = true;
    set_string(data(TYPE_DATAEDITOR_194), C, "editor");
    val(data(TYPE_DATASPRITE_252), B) = 1.0;
    val(data(TYPE_DATASPRITE_252), C) = 2.0;
    val(data(TYPE_DATAGENERAL_1), J) = 24.0;
    val(data(TYPE_DATAEDITOR_194), I) = 1.0;
    val(data(TYPE_DATAGENERAL4_259), B) = 0.0;
    val(data(TYPE_DATAGENERAL2_153), H) = 0.0;
    const Grid g = grid(&frame);
    auto wall = [&](double d, double e, double layer) {
        Active *a = make<Active>(create_object002_5, 0, 0);
        show_picture(a);
        val(a, A) = 3.0;
        val(a, D) = d;
        val(a, E) = e;
        val(a, I) = layer;
        a->set_x(zoomed_centre(g.tlx, d, g));
        a->set_y(zoomed_centre(g.tly, e, g));
        a->set_scale(2.0f, 0);
        return a;
    };
    Active *resting = wall(3, 4, 1);
    Active *faded = wall(5, 4, 0);
    Active *placed = wall(7, 2, 1);
    placed->set_scale(1.0f, 0);
    placed->set_x(0);
    Active *copy = wall(1, 1, 1);
    val(copy, A) = 2.0;
    copy->set_scale(1.5f, 0);
    val(faded, C) = 4.0;
    faded->set_direction(16, true);
    resting->set_direction(8, true);
    // Facing right already, but with a picture that turns with it.
    Active *turning = wall(9, 4, 1);
    turning->active_flags |= AUTO_ROTATE;
    turning->set_angle(90.0f, 0);
    set_flag(resting, FROZEN, true);
    resting->force_frame(2);
    ASSERT_EQ(resting->forced_frame, 2);

    run_sheet_events(&frame, 2064, 2066);
    EXPECT_EQ(resting->x_scale, 2.0f);
    EXPECT_EQ(placed->x_scale, 1.1f);
    EXPECT_EQ(placed->x, zoomed_centre(g.tlx, 7, g));
    EXPECT_EQ(copy->x_scale, 1.4f);
    run_sheet_events(&frame, 2289, 2290);
    EXPECT_EQ(resting->direction, 0) << "kind -1, the wall's own";
    EXPECT_EQ(faded->direction, 0) << "kind 4";
    EXPECT_EQ(turning->angle, 0.0f) << "the picture turns back with it";
    run_sheet_events(&frame, 2260, 2267);
    EXPECT_EQ(faded->blend_color.a, 135);
    EXPECT_EQ(resting->blend_color.a, 255);
    run_sheet_events(&frame, 2762, 2765);
    EXPECT_FALSE(flag(resting, FROZEN));
    EXPECT_EQ(resting->forced_frame, -1);
}

} // namespace

namespace
{

// The walks over every level object that are skipped while nothing they
// read changed: the fixed directions, the object under the cursor (event
// 2091) and the objects on the level's border (event 2392). A scene at
// rest is walked twice, so the third walk is one that may be skipped; then
// each case changes one input once, and the objects follow as a walk would
// have them.
class SkippedWalks : public EventRuns
{
public:
    using SheetTest::holder;
    Active *wall(double d, double e, double kind)
    {
        Active *a = make<Active>(create_object002_5, 0, 0);
        val(a, A) = 3.0;
        val(a, C) = kind;
        val(a, D) = d;
        val(a, E) = e;
        val(a, I) = 0.0;
        return a;
    }
    void tick()
    {
        run_sheet_events(&frame, 2289, 2290);
        frame.event_func_2091();
        frame.event_func_2392();
    }
    // The list of w's type's selection, from its head.
    std::vector<FrameObject *> selected(FrameObject *w)
    {
        std::vector<FrameObject *> out;
        ObjectList &list = frame.instances[w->type_id];
        for (int i = list.items[0].next; i != 0 && out.size() < list.items.size();
             i = list.items[i].next)
            out.push_back(list.items[i].obj);
        return out;
    }
};

TEST_F(SkippedWalks, EachChangeOfWhatTheyReadIsFollowed)
{
    struct Case {
        const char *change;
        // Changes one input of the scene: walls a (kind 0, facing 8, at
        // 5,5), b (kind -1, at 7,7), c (kind 4, at 9,9), the cursor at 5,5
        // on a's layer, the level 20 by 20; returns the object to check.
        FrameObject *(*act)(SkippedWalks &, Active *, Active *, Active *, FrameObject *);
        // What a walk leaves then.
        int a_direction, b_direction, c_direction;
        bool cursor_names_a, a_on_border;
    };
    const Case cases[] = {
        {"nothing", [](SkippedWalks &, Active *, Active *, Active *, FrameObject *) {
             return (FrameObject *)nullptr;
         }, 8, 0, 0, true, false},
        {"a's kind written through val",
         [](SkippedWalks &, Active *a, Active *, Active *, FrameObject *) {
             val(a, C) = -1.0;
             return (FrameObject *)nullptr;
         }, 0, 0, 0, true, false},
        {"a's kind written through set_value",
         [](SkippedWalks &, Active *a, Active *, Active *, FrameObject *) {
             set_value(a, C, 4.0);
             return (FrameObject *)nullptr;
         }, 0, 0, 0, true, false},
        {"b turned away by a setter the count leaves out",
         [](SkippedWalks &, Active *, Active *b, Active *, FrameObject *) {
             b->set_direction(16, true);
             return (FrameObject *)nullptr;
         }, 8, 0, 0, true, false},
        {"c, of the second kind, turned away by a setter the count leaves out",
         [](SkippedWalks &, Active *, Active *, Active *c, FrameObject *) {
             c->set_direction(16, true);
             return (FrameObject *)nullptr;
         }, 8, 0, 0, true, false},
        {"a moved off the cursor's cell",
         [](SkippedWalks &, Active *a, Active *, Active *, FrameObject *) {
             val(a, D) = 6.0;
             return (FrameObject *)nullptr;
         }, 8, 0, 0, false, false},
        {"a moved onto the border",
         [](SkippedWalks &, Active *a, Active *, Active *, FrameObject *cur) {
             val(a, D) = 0.0;
             val(cur, D) = 0.0;
             return (FrameObject *)nullptr;
         }, 8, 0, 0, true, true},
        {"the level made smaller, a on its new border",
         [](SkippedWalks &s, Active *, Active *, Active *, FrameObject *) {
             val(s.holder(TYPE_DATAGENERAL_1), K) = 6.0;
             return (FrameObject *)nullptr;
         }, 8, 0, 0, true, true},
        {"a's layer changed",
         [](SkippedWalks &, Active *a, Active *, Active *, FrameObject *) {
             val(a, I) = 1.0;
             return (FrameObject *)nullptr;
         }, 8, 0, 0, false, false},
        {"the cursor moved to b",
         [](SkippedWalks &, Active *, Active *, Active *, FrameObject *cur) {
             val(cur, D) = 7.0;
             val(cur, E) = 7.0;
             return (FrameObject *)nullptr;
         }, 8, 0, 0, false, false},
        {"a new wall of kind -1 on the cursor's cell",
         [](SkippedWalks &s, Active *, Active *, Active *, FrameObject *) {
             Active *n = s.wall(5, 5, -1.0);
             n->set_direction(8, true);
             return (FrameObject *)n;
         }, 8, 0, 0, false, false},
        {"a destroyed",
         [](SkippedWalks &, Active *a, Active *, Active *, FrameObject *) {
             a->FrameObject::destroy();
             return (FrameObject *)nullptr;
         }, 8, 0, 0, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        SheetTest::TearDown();
        SheetTest::SetUp();
        frame.group_editor = true;
        set_string(holder(TYPE_DATAEDITOR_194), C, "editor");
        val(holder(TYPE_DATAEDITOR_194), I) = 0.0;
        val(holder(TYPE_DATAEDITOR_194), A) = 0.0;
        val(holder(TYPE_DATAEDITOR_194), N) = 0.0;
        val(holder(TYPE_DATAGENERAL_1), K) = 20.0;
        val(holder(TYPE_DATAGENERAL_1), M) = 20.0;
        FrameObject *cur = holder(TYPE_EDITORTILEPLACER_195);
        val(cur, D) = 5.0;
        val(cur, E) = 5.0;
        Active *a = wall(5, 5, 0.0), *b = wall(7, 7, -1.0), *w = wall(9, 9, 4.0);
        a->set_direction(8, true);
        tick();
        tick();
        val(cur, F) = 0.0;
        FrameObject *made = c.act(*this, a, b, w, cur);
        tick();
        EXPECT_EQ(a->direction, c.a_direction);
        EXPECT_EQ(b->direction, c.b_direction);
        EXPECT_EQ(w->direction, c.c_direction);
        if (made != nullptr) {
            EXPECT_EQ(made->direction, 0) << "the new wall";
            EXPECT_EQ(val(cur, F), handle(made)) << "the new wall is under the cursor";
        } else if (c.cursor_names_a) {
            EXPECT_EQ(val(cur, F), a->flags & DESTROYING ? 0.0 : handle(a));
        } else if (val(cur, D) == 7.0) {
            EXPECT_EQ(val(cur, F), handle(b));
        } else {
            EXPECT_EQ(val(cur, F), 0.0);
        }
        const std::vector<FrameObject *> border = selected(a);
        EXPECT_EQ(std::count(border.begin(), border.end(), a) == 1, c.a_on_border)
            << "on the border";
    }
}

// The fixed directions leave out the turns of a type's objects that all
// faced right while no turn of the type came since. A movement made for an
// object is an input of whether it faces right (Active::faces), so it
// counts as a turn; one it has already does not.
TEST_F(SkippedWalks, AMovementMadeForAnObjectCountsAsATurnOfItsType)
{
    Active *b = wall(7, 7, -1.0);
    const uint64_t before = watched_changes.turns[b->type_id];
    b->get_movement();
    EXPECT_GT(watched_changes.turns[b->type_id], before);
    const uint64_t made = watched_changes.turns[b->type_id];
    b->get_movement();
    EXPECT_EQ(watched_changes.turns[b->type_id], made) << "the movement it has already";
}

} // namespace

namespace
{

// The runs' walks over every object's looks (the scale and place, the
// layer looks), skipped for a list while nothing they read changed. A
// scene at rest is run three times, so the last run is one that may be
// skipped; then each case changes one input of a level object or of the
// scene and runs once more, and the scene comes out as the events one by
// one leave it.
class SkippedLookWalks : public EventRuns
{
public:
    using SheetTest::holder;
    // The scene of seed at rest on the canvas; its first living level
    // object on layer 0, or null. The look is read with peek, since val
    // counts as a write.
    Active *at_rest(uint32_t seed, Range r)
    {
        build(seed);
        frame.group_editor = true;
        set_string(data(TYPE_DATAEDITOR_194), C, "editor");
        val(data(TYPE_DATAEDITOR_194), I) = 1.0;
        for (int n = 0; n < 3; n++)
            run_sheet_events(&frame, r.first, r.last);
        for (FrameObject *o : made)
            if (alive(o) && peek(o, A) == 3.0 && o->layer->index == 0)
                return static_cast<Active *>(o);
        return nullptr;
    }
};

TEST_F(SkippedLookWalks, EachChangeOfWhatTheyReadIsFollowed)
{
    const Range scale_and_place{2064, 2066}, layer_looks{2260, 2267};
    struct Case {
        const char *change;
        Range run;
        void (*act)(SkippedLookWalks &, Active *);
    };
    const Case cases[] = {
        {"nothing", scale_and_place, [](SkippedLookWalks &, Active *) {}},
        {"moved a pixel", scale_and_place,
         [](SkippedLookWalks &, Active *o) { o->set_x(o->x + 1); }},
        {"scaled", scale_and_place,
         [](SkippedLookWalks &, Active *o) { o->set_scale(0.5f, 0); }},
        {"its width scaled alone", scale_and_place,
         [](SkippedLookWalks &, Active *o) { o->set_x_scale(0.5f, 0); }},
        {"its height scaled alone", scale_and_place,
         [](SkippedLookWalks &, Active *o) { o->set_y_scale(0.5f, 0); }},
        {"drawn smoothed", scale_and_place,
         [](SkippedLookWalks &, Active *o) { o->set_smoothing(1); }},
        {"carried", scale_and_place, [](SkippedLookWalks &, Active *o) { val(o, A) = 2.0; }},
        {"put in another cell", scale_and_place,
         [](SkippedLookWalks &, Active *o) { val(o, E) += 1.0; }},
        {"its layer scrolled without it", scale_and_place,
         [](SkippedLookWalks &, Active *o) { o->layer->scroll(4, 0, 0, 0); }},
        {"the cells' scale changed", scale_and_place,
         [](SkippedLookWalks &s, Active *) { val(s.holder(TYPE_DATASPRITE_252), B) *= 2.0; }},
        {"the zoom changed", scale_and_place,
         [](SkippedLookWalks &s, Active *) { val(s.holder(TYPE_DATASPRITE_252), C) *= 0.5; }},
        {"the grid's corner moved", scale_and_place,
         [](SkippedLookWalks &s, Active *) {
             FrameObject *tl = s.holder(TYPE_GAMETOPLEFT_239);
             tl->set_x(tl->x + 30);
         }},
        {"hidden", layer_looks, [](SkippedLookWalks &, Active *o) { o->set_visible(false); }},
        {"flashing", layer_looks, [](SkippedLookWalks &, Active *o) { o->flash(0.5f); }},
        {"made see-through", layer_looks,
         [](SkippedLookWalks &, Active *o) { o->set_alpha(50); }},
        {"put on the faded layer's neighbour", layer_looks,
         [](SkippedLookWalks &, Active *o) { val(o, I) = val(o, I) == 2.0 ? 0.0 : 2.0; }},
        {"the current layer changed", layer_looks,
         [](SkippedLookWalks &s, Active *) { val(s.holder(TYPE_DATAEDITOR_194), I) = 2.0; }},
    };
    for (const Case &c : cases)
        for (uint32_t seed = 2; seed <= 12; seed += 2) {
            SCOPED_TRACE(std::string(c.change) + ", scene " + std::to_string(seed));
            Active *o = at_rest(seed, c.run);
            ASSERT_NE(o, nullptr);
            c.act(*this, o);
            one_by_one(c.run);
            const State walked = state();
            o = at_rest(seed, c.run);
            c.act(*this, o);
            run_sheet_events(&frame, c.run.first, c.run.last);
            const State run = state();
            ASSERT_EQ(walked.looks.size(), run.looks.size());
            for (size_t n = 0; n < walked.looks.size(); n++)
                EXPECT_TRUE(walked.looks[n] == run.looks[n]) << "object " << n;
            EXPECT_TRUE(walked.selections == run.selections) << "the selections";
            EXPECT_TRUE(walked.cells == run.cells) << "the grids' cells";
        }
}

} // namespace
