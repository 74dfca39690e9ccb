// The draw order: the three layer-value passes against a model of their rank
// rule on random layers, the event numbering, the flower petals, the depth
// buckets and the overlay order, each driven by calling the sheet's events in
// their pass order on the initialised frame.
#include "game/sheettest.h"

#include "game/spine/access.h"
#include "game/draworder/draworder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace sheet;

namespace
{

const double NaN = std::numeric_limits<double>::quiet_NaN();

class DrawOrder : public SheetTest
{
protected:
    void run(int first, int last)
    {
        for (int e = first; e <= last; e++) {
            // Both taken out first: GCC 12's UBSan misreads the operands of a
            // member-function pointer call made straight from the array or
            // on a member.
            void (Frames::*const event)() = sheet_events[e - FIRST_SHEET_EVENT];
            Frames *target = &frame;
            (target->*event)();
        }
    }
    void run_layer_passes() { run(3152, 3451); }
    // Front to back, as drawn last to first.
    std::vector<FrameObject *> front_to_back(int layer)
    {
        std::vector<FrameObject *> out;
        LayerInstances &ring = frame.layers[layer].instances;
        for (FrameObject *o = ring.front(); o != ring.end(); o = o->prev)
            out.push_back(o);
        return out;
    }
    // The objects of list in their order front to back in layer.
    std::vector<FrameObject *> order_of(const std::vector<FrameObject *> &list, int layer = 1)
    {
        std::vector<FrameObject *> out;
        for (FrameObject *o : front_to_back(layer))
            if (std::find(list.begin(), list.end(), o) != list.end())
                out.push_back(o);
        return out;
    }
    // Gone at once at the next clean-up, with no dying animation between.
    void remove(FrameObject *o) { o->FrameObject::destroy(); }
    bool is_backmost(FrameObject *o) { return o->layer->instances.back() == o; }
    bool is_frontmost(FrameObject *o) { return o->layer->instances.front() == o; }
    double &sprite(Letter l) { return val(holder(TYPE_DATASPRITE_252), l); }
    FrameObject *tile(FrameObject *(*create)(int, int), double a, double k, double o,
                      int layer = 1)
    {
        FrameObject *t = make(create, 0, 0, layer);
        val(t, A) = a;
        val(t, K) = k;
        val(t, O) = o;
        return t;
    }
    FrameObject *decor(double m, double n, int layer = 1)
    {
        FrameObject *d = make(create_leveldecor_328, 0, 0, layer);
        val(d, M) = m;
        val(d, N) = n;
        return d;
    }
    FrameObject *level(double a, double k, double o, int layer = 1)
    {
        return tile(create_level_85, a, k, o, layer);
    }
    // The order, front to back, that the layer-value passes must leave in a
    // layer, worked out from their rank rule on the layer's order now:
    // unmoved objects in front in their old order, then sublayer 1, 0, 3;
    // within one, higher layer values in front; within one value the
    // families in the pass's order; then lower type ids and newer instances
    // (a higher place in their list) in front.
    std::vector<FrameObject *> ranked_order(int layer, double q)
    {
        struct Ranked {
            FrameObject *obj;
            std::tuple<int, double, int, int, int> key;
        };
        auto rank = [&](FrameObject *o, Ranked *out) {
            const int family = o->type_id == TYPE_LEVEL_85       ? 0
                               : o->type_id == TYPE_LEVELDECOR_328 ? 1
                               : in_qualifier(10, o->type_id)     ? 2
                                                                  : -1;
            if (family < 0)
                return false;
            const double s = family == 1 ? val(o, M) : val(o, K);
            const double z = family == 1 ? val(o, N) : val(o, O);
            int pass = s == 1 ? 0 : s == 0 ? 1 : s == 3 ? 2 : -1;
            if (pass < 0 || !(z >= -10 && z <= 30 && z == std::floor(z)))
                return false;
            if (pass > 0 && z == 0)
                return false;
            if (family != 1 && !(val(o, A) > 0 && val(o, A) != 2))
                return false;
            if (family == 0 && (q != 0 || z > 19 || pass == 2))
                return false;
            if (family == 1 && pass == 2 && z == 3)
                return false;
            // Front to back within one value: level, decor, tile in the first
            // pass, decor, level, tile in the others.
            const int order = pass == 0 ? family : family == 1 ? 0 : family == 0 ? 1 : 2;
            out->obj = o;
            out->key = std::make_tuple(pass, -z, order, family == 2 ? o->type_id : 0,
                                       -o->list_index);
            return true;
        };
        std::vector<FrameObject *> want;
        std::vector<Ranked> moved;
        for (FrameObject *o : front_to_back(layer)) {
            Ranked r;
            if (o->alterables != nullptr && rank(o, &r))
                moved.push_back(r);
            else
                want.push_back(o);
        }
        std::stable_sort(moved.begin(), moved.end(),
                         [](const Ranked &a, const Ranked &b) { return a.key < b.key; });
        for (const Ranked &r : moved)
            want.push_back(r.obj);
        return want;
    }
    // Keys rising from the back to the front, as the drawing sorts by them.
    bool keys_rise(int layer)
    {
        LayerInstances &ring = frame.layers[layer].instances;
        for (FrameObject *o = ring.back(); o != ring.end() && o->next != ring.end(); o = o->next)
            if (o->depth >= o->next->depth)
                return false;
        return true;
    }
};

// ---- the layer-value passes --------------------------------------------------

TEST_F(DrawOrder, TheExampleLayerEndsInTheRankOfItsValues)
{
    sprite(Q) = 0;
    FrameObject *u = make(create_debugsymbol_157, 0, 0, 2);
    FrameObject *t1 = tile(create_object000_3, 1, 1, 3, 2);
    FrameObject *t2 = tile(create_object000_3, 1, 1, 3, 2);
    FrameObject *t3 = tile(create_object002_5, 1, 1, 3, 2);
    FrameObject *d = decor(1, 3, 2);
    FrameObject *l = level(1, 1, 3, 2);
    FrameObject *e = decor(1, 4, 2);
    // Back to front U, T1, T2, T3, D, L, E before the pass.
    for (FrameObject *o : {u, t1, t2, t3, d, l, e})
        o->move_front();
    run_layer_passes();
    std::vector<FrameObject *> want = {u, e, l, d, t2, t1, t3};
    EXPECT_EQ(order_of(want, 2), want);
}

TEST_F(DrawOrder, ValuesThatAreNoWholeLayerValueOrFailTheirTestMatchNothing)
{
    sprite(Q) = 0;
    struct Case {
        const char *what;
        double a, k, o;
        bool moved;
    } cases[] = {
        {"2.5", 1, 1, 2.5, false},     {"31", 1, 1, 31, false},
        {"-11", 1, 1, -11, false},     {"NaN layer", 1, 1, NaN, false},
        {"A = 2", 2, 1, 5, false},     {"A = 0", 0, 1, 5, false},
        {"A = -1", -1, 1, 5, false},   {"A NaN", NaN, 1, 5, false},
        {"K = 1.0000001", 1, 1.0000001, 5, false},
        {"K = 2", 1, 2, 5, false},     {"-0 is 0", 1, 1, -0.0, true},
        {"A = 0.5", 0.5, 1, 5, true},  {"A = 3", 3, 1, 5, true},
        {"K = -0 is 0", 1, -0.0, 5, true}, {"K 0, O 0", 1, 0, 0, false},
        {"K 3, O 0", 1, 3, 0, false},  {"K 3, O 3", 1, 3, 3, true},
        {"K 0, O 25", 1, 0, 25, true}, {"O -10", 1, 1, -10, true},
    };
    for (const Case &c : cases) {
        FrameObject *t = tile(create_object000_3, c.a, c.k, c.o);
        FrameObject *witness = make(create_debugsymbol_157, 0, 0);
        run_layer_passes();
        EXPECT_EQ(is_backmost(t), c.moved) << c.what;
        remove(t);
        remove(witness);
        frame.clean_instances();
    }
}

TEST_F(DrawOrder, LevelObjectsNeedQZeroAndALayerValueBelowTwenty)
{
    struct Case {
        double q, k, o;
        bool moved;
    } cases[] = {
        {0, 1, 19, true},  {0, 1, 20, false}, {0, 1, 30, false}, {0, 0, 25, false},
        {0, 0, 19, true},  {0, 3, 5, false},  {1, 1, 5, false},  {0.5, 1, 5, false},
        {NaN, 1, 5, false}, {0, 0, 0, false}, {0, 1, 0, true},
    };
    for (const Case &c : cases) {
        sprite(Q) = c.q;
        FrameObject *l = level(1, c.k, c.o);
        FrameObject *d = decor(1, 25);
        FrameObject *witness = make(create_debugsymbol_157, 0, 0);
        d->move_front();
        run_layer_passes();
        EXPECT_EQ(is_backmost(l), c.moved) << c.q << " " << c.k << " " << c.o;
        EXPECT_EQ(order_of({d, witness}), (std::vector<FrameObject *>{witness, d}))
            << "decorations move in every mode";
        for (FrameObject *o : {l, d, witness})
            remove(o);
        frame.clean_instances();
    }
}

// A random mix of every family and of odd values on three layers, against
// the rank the passes must leave: unmoved objects in front in their old
// order, then sublayer 1, 0, 3; within one, higher layer values in front;
// within one value the families in the pass's order; then lower type ids
// and newer instances in front.
TEST_F(DrawOrder, RandomLayersEndInTheOrderOfTheRankRule)
{
    FrameObject *(*const tiles[])(int, int) = {create_object000_3, create_object002_5,
                                               create_edge_75, create_backgroundimage_242,
                                               create_effectpet_371};
    const double odd[] = {2.5, NaN, -0.0, 31, -11, 1.0000001};
    std::mt19937 random(49);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int round = 0; round < 12; round++) {
        const double q = round % 2 == 0 ? 0.0 : 1.0;
        sprite(Q) = q;
        std::vector<FrameObject *> made;
        for (int i = 0; i < 150; i++) {
            int layer = pick(0, 2);
            int kind = pick(0, 7);
            FrameObject *o;
            if (kind == 0)
                o = make(create_debugsymbol_157, 0, 0, layer);
            else if (kind == 1)
                o = make(create_level_85, 0, 0, layer);
            else if (kind == 2)
                o = make(create_leveldecor_328, 0, 0, layer);
            else
                o = make(tiles[pick(0, 4)], 0, 0, layer);
            auto number = [&]() { return pick(0, 5) == 0 ? odd[pick(0, 5)] : double(pick(-12, 32)); };
            auto sub = [&]() { return pick(0, 6) == 0 ? odd[pick(0, 5)] : double(pick(0, 3)); };
            const double as[] = {1, 0.5, 3, 2, 0, -1, NaN};
            val(o, A) = pick(0, 2) == 0 ? as[pick(0, 6)] : 1.0;
            val(o, K) = val(o, M) = sub();
            val(o, O) = val(o, N) = number();
            made.push_back(o);
        }
        // Shuffle the layers' starting order so it is not creation order.
        for (int n = 0; n < 100; n++)
            made[pick(0, int(made.size()) - 1)]->move_front();

        std::vector<std::vector<FrameObject *>> want;
        for (int layer = 0; layer < 3; layer++)
            want.push_back(ranked_order(layer, q));
        run_layer_passes();
        for (int layer = 0; layer < 3; layer++)
            EXPECT_EQ(front_to_back(layer), want[layer]) << "round " << round << " layer " << layer;
        for (FrameObject *o : made)
            remove(o);
        frame.clean_instances();
    }
}

// A scene past the sizes where the keys run short: 22,000 objects in one
// layer (more than 21,475 keys of 100,000 fit in the range) and 3,000 in
// another, of every family, made in a shuffled order and shuffled again in
// their layers, with ties by the thousand. The passes run at once, three
// ticks in a row as the event pass runs them, with the values changed
// between ticks, leave each tick the order of the rank rule, with the keys
// rising from back to front.
TEST_F(DrawOrder, ALargeShuffledSceneEndsEachTickInTheOrderOfTheRankRule)
{
    FrameObject *(*const kinds[])(int, int) = {create_level_85,    create_leveldecor_328,
                                               create_object000_3, create_object002_5,
                                               create_edge_75,     create_debugsymbol_157};
    std::mt19937 random(83);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    auto values = [&](FrameObject *o) {
        const double as[] = {1, 1, 1, 0.5, 2, 0};
        val(o, A) = as[pick(0, 5)];
        val(o, K) = val(o, M) = pick(0, 9) == 0 ? 2.5 : double(pick(0, 3));
        val(o, O) = val(o, N) = double(pick(-12, 32));
    };
    sprite(Q) = 0;
    std::vector<FrameObject *> made;
    for (int i = 0; i < 25000; i++) {
        FrameObject *o = make(kinds[pick(0, 5)], 0, 0, i % 25 < 22 ? 1 : 2);
        if (o->alterables != nullptr)
            values(o);
        made.push_back(o);
    }
    for (int n = 0; n < 20000; n++)
        made[pick(0, int(made.size()) - 1)]->move_front();
    for (int tick = 1; tick <= 3; tick++) {
        SCOPED_TRACE("tick " + std::to_string(tick));
        const std::vector<FrameObject *> want1 = ranked_order(1, 0), want2 = ranked_order(2, 0);
        run_sheet_events(&frame, 3152, 3482);
        EXPECT_TRUE(front_to_back(1) == want1);
        EXPECT_TRUE(front_to_back(2) == want2);
        EXPECT_TRUE(keys_rise(1));
        EXPECT_TRUE(keys_rise(2));
        for (int n = 0; n < 3000; n++) {
            FrameObject *o = made[pick(0, int(made.size()) - 1)];
            if (o->alterables != nullptr)
                values(o);
        }
    }
    for (FrameObject *o : made)
        remove(o);
    frame.clean_instances();
}

// Which events move one object: every draw-order event before the buckets is
// run alone with the object brought to the front first.
TEST_F(DrawOrder, EachLayerValueAndPetalLayerHasItsOwnEvent)
{
    sprite(Q) = 0;
    struct Case {
        const char *what;
        int event;
    } cases[] = {
        {"decor 1 30", 3152}, {"tile 1 30", 3153}, {"decor 1 20", 3172}, {"tile 1 20", 3173},
        {"level 1 19", 3174}, {"decor 1 19", 3175}, {"tile 1 19", 3176}, {"level 1 1", 3228},
        {"tile 1 0", 3233},   {"level 1 -1", 3234}, {"tile 1 -10", 3263}, {"decor 0 30", 3264},
        {"tile 0 21", 3283},  {"decor 0 19", 3286}, {"level 0 19", 3287}, {"tile 0 5", 3330},
        {"tile 0 2", 3339},   {"level 0 1", 3341},  {"decor 0 -1", 3343}, {"tile 0 -10", 3372},
        {"decor 3 30", 3373}, {"decor 3 4", 3425},  {"tile 3 5", 3424},   {"tile 3 3", 3427},
        {"decor 3 2", 3428},  {"tile 3 1", 3431},   {"tile 3 -1", 3433},  {"decor 3 -10", 3450},
        {"tile 3 -10", 3451}, {"petal 30", 3452},   {"petal 4", 3478},    {"petal 0", 3482},
        {"decor 3 3", 0},     {"level 3 5", 0},     {"tile 0 0", 0},
    };
    for (const Case &c : cases) {
        char family[8];
        double s = 0, z = 0;
        FrameObject *o;
        if (sscanf(c.what, "petal %lf", &z) == 1) {
            o = make(create_flowerpetal_266, 0, 0);
            val(o, I) = z;
        } else {
            sscanf(c.what, "%7s %lf %lf", family, &s, &z);
            std::string f = family;
            o = f == "decor" ? decor(s, z) : f == "level" ? level(1, s, z)
                                                          : tile(create_object059_6, 1, s, z);
        }
        FrameObject *witness = make(create_debugsymbol_157, 0, 0);
        std::vector<int> movers;
        for (int e = 3152; e <= 3482; e++) {
            o->move_front();
            witness->move_front();
            FrameObject *back = o->layer->instances.back();
            FrameObject *front = o->layer->instances.front();
            run(e, e);
            if (o->layer->instances.back() != back || o->layer->instances.front() != front)
                movers.push_back(e);
        }
        std::vector<int> want;
        if (c.event != 0)
            want.push_back(c.event);
        EXPECT_EQ(movers, want) << c.what;
        remove(o);
        remove(witness);
        frame.clean_instances();
    }
}

TEST_F(DrawOrder, TheThreePassesStackSublayerOneInFrontOfZeroInFrontOfThree)
{
    sprite(Q) = 0;
    FrameObject *back3 = tile(create_object000_3, 1, 3, 30);
    FrameObject *mid0 = tile(create_object000_3, 1, 0, 30);
    FrameObject *front1 = tile(create_object000_3, 1, 1, -10);
    FrameObject *l7 = level(1, 0, 7);
    FrameObject *d7 = decor(0, 7);
    FrameObject *t7 = tile(create_object000_3, 1, 0, 7);
    run_layer_passes();
    std::vector<FrameObject *> want = {front1, mid0, d7, l7, t7, back3};
    EXPECT_EQ(order_of(want), want);
}

// ---- flower petals ------------------------------------------------------------

TEST_F(DrawOrder, PetalsComeForwardLowestPetalLayerFrontmostOldestFirst)
{
    FrameObject *p5 = make(create_flowerpetal_266, 0, 0);
    val(p5, I) = 5;
    FrameObject *first = make(create_flowerpetal_266, 0, 0);
    FrameObject *second = make(create_flowerpetal_266, 0, 0);
    FrameObject *third = make(create_flowerpetal_266, 0, 0);
    for (FrameObject *p : {first, second, third})
        val(p, I) = 4;
    third->set_visible(false);
    FrameObject *p0 = make(create_flowerpetal_266, 0, 0);
    val(p0, I) = 0;
    std::vector<FrameObject *> stay;
    for (double i : {31.0, -1.0, 2.5, NaN}) {
        FrameObject *p = make(create_flowerpetal_266, 0, 0);
        val(p, I) = i;
        stay.push_back(p);
    }
    // Sent back by the layer-value passes first.
    FrameObject *sorted = tile(create_object000_3, 1, 1, 5);
    FrameObject *other = make(create_debugsymbol_157, 0, 0);
    p0->move_back();
    run(3152, 3482);
    std::vector<FrameObject *> all = {p0, first, second, third, p5, other, sorted};
    all.insert(all.end(), stay.begin(), stay.end());
    std::vector<FrameObject *> got = order_of(all);
    std::vector<FrameObject *> want = {p0, first, second, third, p5};
    EXPECT_EQ(std::vector<FrameObject *>(got.begin(), got.begin() + 5), want);
    // The unmoved petals stay behind the moved ones, in their old order.
    EXPECT_EQ(got.back(), sorted);
}

// ---- depth buckets -----------------------------------------------------------

class Buckets : public DrawOrder
{
protected:
    void SetUp() override
    {
        DrawOrder::SetUp();
        sprite(Q) = 1;
        sprite(R) = 0;
    }
    FrameObject *with_y(FrameObject *o, double y, double layer_value, bool flag22 = false)
    {
        val(o, Y) = y;
        val(o, O) = layer_value;
        set_flag(o, 22, flag22);
        val(o, K) = 2; // no layer-value pass moves it
        return o;
    }
    void run_buckets() { run(3483, 3587); }
    // Which events of the mode move o, each run alone with o in front.
    std::vector<int> movers(FrameObject *o)
    {
        FrameObject *witness = make(create_debugsymbol_157, 0, 0, o->layer->index);
        std::vector<int> out;
        for (int e = 3483; e <= 3587; e++) {
            if (e == 3483)
                continue;
            o->move_front();
            witness->move_front();
            run(e, e);
            if (is_backmost(o))
                out.push_back(e);
        }
        remove(witness);
        return out;
    }
};

// A random mix against the buckets' rank: after the mode, unmoved objects in
// front in their old order, then those only the chosen objects' event moved,
// then bucket 0 to 9 with their rows 1 to 10, then the level markers and the
// tile objects of O 10 or less; within one place lower type ids and newer
// instances in front.
TEST_F(Buckets, RandomLayersEndInTheOrderOfTheBucketRank)
{
    FrameObject *(*const kinds[])(int, int) = {
        create_object000_3,         create_object002_5,    create_edge_75,
        create_backgroundimage_242, create_effectpet_371,  create_level_85,
        create_leveldecor_328,      create_debugsymbol_157, create_editorselector_209};
    std::mt19937 random(3483);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const double rs[] = {5, 0, NaN, 5, 5, 0};
    for (int round = 0; round < 12; round++) {
        const double r = rs[round % 6];
        sprite(R) = r;
        std::vector<FrameObject *> made;
        for (int i = 0; i < 160; i++) {
            FrameObject *o = make(kinds[pick(0, 8)], 0, 0, pick(0, 2));
            const double odd_o[] = {10, 10.5, 20.5, 21, NaN};
            const double odd_y[] = {-1, 10, 10.5, NaN, -0.5, 9.999};
            val(o, O) = pick(0, 3) == 0 ? odd_o[pick(0, 4)] : double(pick(-5, 25));
            val(o, Y) = pick(0, 4) == 0 ? odd_y[pick(0, 5)] : double(pick(0, 199)) * 0.05;
            val(o, U) = pick(0, 3) == 0 ? 5.0 : 0.0;
            val(o, K) = 2; // no layer-value pass moves it
            set_flag(o, 22, pick(0, 3) == 0);
            made.push_back(o);
        }
        for (int n = 0; n < 100; n++)
            made[pick(0, int(made.size()) - 1)]->move_front();

        struct Ranked {
            FrameObject *obj;
            std::tuple<int, int, int> key;
        };
        auto rank = [&](FrameObject *o, int serial, Ranked *out) {
            const bool level = o->type_id == TYPE_LEVEL_85;
            const bool edge = o->type_id == TYPE_EDGE_75;
            const bool tile = in_qualifier(10, o->type_id);
            const double ov = val(o, O);
            double y = val(o, Y);
            const bool chosen = in_qualifier(0, o->type_id) && val(o, U) == r && r != 0 && ov < 21;
            if (chosen)
                y = -1;
            int place = chosen ? -1 : -2;
            if ((level || tile) && ov <= 10)
                place = level ? 1000 : 1001;
            else if ((level || tile) && ov < 21 && y >= 0 && y < 10) {
                const int n = int(std::floor(y));
                const double part = y - n;
                int row;
                if (flag(o, 22))
                    row = level ? 1 : edge ? 3 : 2;
                else if (level)
                    row = part < 0.5 ? 4 : 9;
                else if (edge)
                    row = part < 0.5 ? 8 : 10;
                else
                    row = part < 0.25 ? 7 : part < 0.5 ? 5 : 6;
                place = n * 10 + row;
            }
            if (place == -2)
                return false;
            out->obj = o;
            out->key = std::make_tuple(place, o->type_id, -serial);
            return true;
        };
        std::vector<std::vector<FrameObject *>> want(3);
        for (int layer = 0; layer < 3; layer++) {
            std::vector<Ranked> moved;
            for (FrameObject *o : front_to_back(layer)) {
                Ranked k;
                int serial = int(std::find(made.begin(), made.end(), o) - made.begin());
                if (o->alterables != nullptr && rank(o, serial, &k))
                    moved.push_back(k);
                else
                    want[layer].push_back(o);
            }
            std::stable_sort(moved.begin(), moved.end(),
                             [](const Ranked &a, const Ranked &b) { return a.key < b.key; });
            for (const Ranked &k : moved)
                want[layer].push_back(k.obj);
        }
        run_buckets();
        for (int layer = 0; layer < 3; layer++)
            EXPECT_EQ(front_to_back(layer), want[layer]) << "round " << round << " layer " << layer;
        for (FrameObject *o : made)
            remove(o);
        frame.clean_instances();
    }
}

TEST_F(DrawOrder, SingleInstanceStepsWithTheirInstanceGoneDoNothing)
{
    for (int type : {TYPE_TITLEPRESSANYKEY_235, TYPE_TUVOEXTENSION_318,
                     TYPE_HUDPRIZECOUNTSLASH_217, TYPE_EDITORDIRECTION_238})
        remove(holder(type));
    frame.clean_instances();
    FrameObject *decor_obj = decor(1, 5);
    FrameObject *other = make(create_debugsymbol_157, 0, 0);
    run(3595, 3598);
    EXPECT_EQ(order_of({decor_obj, other}), (std::vector<FrameObject *>{decor_obj, other}));
}

TEST_F(Buckets, QuartersOfABucketRunUpperThenLowerQuarterLast)
{
    FrameObject *a = with_y(make(create_object000_3, 0, 0), 2.1, 15);
    FrameObject *b = with_y(make(create_object000_3, 0, 0), 2.3, 15);
    FrameObject *c = with_y(make(create_object000_3, 0, 0), 2.6, 15);
    EXPECT_EQ(movers(a), std::vector<int>{3512});
    EXPECT_EQ(movers(b), std::vector<int>{3510});
    EXPECT_EQ(movers(c), std::vector<int>{3511});
    run_buckets();
    std::vector<FrameObject *> want = {b, c, a};
    EXPECT_EQ(order_of(want), want);
}

TEST_F(Buckets, RowsAndRangesOfTheBuckets)
{
    struct Case {
        const char *what;
        FrameObject *(*create)(int, int);
        double y, o;
        bool flag22;
        std::vector<int> events;
    } cases[] = {
        {"level Y 1", create_level_85, 1, 15, false, {3499}},
        {"level Y 0.2", create_level_85, 0.2, 15, false, {3484, 3489}},
        {"level flag Y 3.7", create_level_85, 3.7, 15, true, {3516}},
        {"edge Y 4.3", create_edge_75, 4.3, 15, false, {3530, 3533}},
        {"edge flag Y 0.9", create_edge_75, 0.9, 15, true, {3487, 3488}},
        {"tile Y 9.99", create_object000_3, 9.99, 15, false, {3581}},
        {"tile Y 10", create_object000_3, 10, 15, false, {}},
        {"tile Y 10.5 O 5", create_object000_3, 10.5, 5, false, {3587}},
        {"level Y -0.5 O 5", create_level_85, -0.5, 5, false, {3586}},
        {"level Y -1", create_level_85, -1, 15, false, {}},
        {"tile NaN Y", create_object000_3, NaN, 15, false, {}},
        {"O 21", create_object000_3, 3.1, 21, false, {}},
        {"O 20.5", create_object000_3, 3.1, 20.5, false, {3522}},
        {"O 10", create_level_85, 3.1, 10, false, {3519, 3586}},
        {"O 10.5", create_level_85, 3.1, 10.5, false, {3519}},
        {"level O 8 Y 9.7", create_level_85, 9.7, 8, false, {3584, 3586}},
    };
    for (const Case &c : cases) {
        FrameObject *o = with_y(make(c.create, 0, 0), c.y, c.o, c.flag22);
        EXPECT_EQ(movers(o), c.events) << c.what;
        remove(o);
        frame.clean_instances();
    }
}

TEST_F(Buckets, FlaggedRowsStandInFrontAndLowLayerValuesBehindEveryBucket)
{
    FrameObject *flagged = with_y(make(create_level_85, 0, 0), 3.7, 15, true);
    FrameObject *plain = with_y(make(create_level_85, 0, 0), 3.2, 15);
    FrameObject *bucket0 = with_y(make(create_object000_3, 0, 0), 0.1, 15);
    FrameObject *edge = with_y(make(create_edge_75, 0, 0), 4.3, 15);
    FrameObject *tile43 = with_y(make(create_object000_3, 0, 0), 4.3, 15);
    FrameObject *low_level = with_y(make(create_level_85, 0, 0), 9.7, 8);
    FrameObject *low_tile = with_y(make(create_object000_3, 0, 0), 0.5, 8);
    FrameObject *unmoved = make(create_debugsymbol_157, 0, 0);
    unmoved->move_back();
    run_buckets();
    std::vector<FrameObject *> want = {unmoved, bucket0, flagged, plain, tile43,
                                       edge,    low_level, low_tile};
    EXPECT_EQ(order_of(want), want);
}

TEST_F(Buckets, TheChosenObjectsGoBackOutOfTheBuckets)
{
    FrameObject *chosen = with_y(make(create_object000_3, 0, 0), 2.5, 15);
    val(chosen, U) = 5;
    FrameObject *chosen_low = with_y(make(create_level_85, 0, 0), 2.5, 5);
    val(chosen_low, U) = 5;
    FrameObject *too_far = with_y(make(create_object000_3, 0, 0), 2.5, 21);
    val(too_far, U) = 5;
    FrameObject *bucketed = with_y(make(create_object000_3, 0, 0), 1.5, 15);
    FrameObject *unmoved = make(create_debugsymbol_157, 0, 0);
    unmoved->move_back();

    sprite(R) = 0;
    val(bucketed, U) = 0;
    run(3483, 3483);
    EXPECT_EQ(val(chosen, Y), 2.5) << "R = 0 changes nothing";
    EXPECT_EQ(val(bucketed, Y), 1.5) << "also where U is 0";
    EXPECT_TRUE(is_backmost(unmoved));

    sprite(R) = 5;
    run_buckets();
    EXPECT_EQ(val(chosen, Y), -1.0);
    EXPECT_EQ(val(chosen_low, Y), -1.0);
    EXPECT_EQ(val(too_far, Y), 2.5);
    std::vector<FrameObject *> want = {unmoved, chosen, bucketed, chosen_low};
    EXPECT_EQ(order_of(want), want);
    // The next tick it stays out of the buckets and is chosen again.
    run_buckets();
    EXPECT_EQ(order_of(want), want);
}

TEST_F(Buckets, AnyQButOneMovesNothingAndChangesNoY)
{
    for (double q : {0.0, 2.0, 0.5, NaN}) {
        sprite(Q) = q;
        sprite(R) = 5;
        FrameObject *o = with_y(make(create_object000_3, 0, 0), 2.5, 5);
        val(o, U) = 5;
        FrameObject *witness = make(create_debugsymbol_157, 0, 0);
        run_buckets();
        EXPECT_TRUE(is_frontmost(witness)) << q;
        EXPECT_EQ(order_of({o, witness}), (std::vector<FrameObject *>{witness, o})) << q;
        EXPECT_EQ(val(o, Y), 2.5) << q;
        remove(o);
        remove(witness);
        frame.clean_instances();
    }
}

// ---- overlay -------------------------------------------------------------------

TEST_F(DrawOrder, OverlayStepsBringTheirTypesForwardAndBackInTheirOrder)
{
    FrameObject *selection = make(create_editorselection_356, 0, 0);
    FrameObject *signpost = make(create_signpost_349, 0, 0);
    FrameObject *particle_on = make(create_levelparticle_224, 0, 0);
    set_flag(particle_on, 16, true);
    FrameObject *particle_off = make(create_levelparticle_224, 0, 0);
    FrameObject *glow = make(create_effectglow_95, 0, 0);
    FrameObject *confetti = make(create_effectconfetti_367, 0, 0);
    FrameObject *glow_front = make(create_effectglow_95, 0, 0);
    set_flag(glow_front, 16, true);
    FrameObject *effect = make(create_backgroundeffect_179, 0, 0);
    FrameObject *decor_old = decor(1, 5);
    FrameObject *decor_new = decor(1, 5);
    FrameObject *hud = make(create_hudprize_211, 0, 0);
    FrameObject *arrow = make(create_tutorialarrowbase_361, 0, 0);
    FrameObject *multidir = make(create_editormultidir_360, 0, 0);
    FrameObject *level_obj = level(1, 1, 5);
    run(3595, 3598);
    std::vector<FrameObject *> want = {multidir, arrow,        hud,          decor_old,
                                       decor_new, level_obj,   glow_front,   effect,
                                       particle_on, signpost,  selection,    glow,
                                       particle_off, confetti};
    EXPECT_EQ(order_of(want), want);
}

// Event 3595 after whatever moved since its last run: from front to back the
// decorations (oldest frontmost), the extension object, the blocked marks
// (oldest frontmost), the title prompt, then the rest in the order they had.
// Where the layer already ends so, its keys stay as they are.
TEST_F(DrawOrder, TheFrontStepsOfTheOverlayLeaveTheirOrderWhateverMovedBefore)
{
    // d decorations, b blocked marks, x the extension, t the title prompt,
    // u objects of no step; n a decoration and v an object made since.
    std::map<std::string, FrameObject *> o;
    struct Case {
        const char *what;
        std::function<void()> between;
        const char *want; // layer 1 front to back
        bool keys_kept;
    };
    const Case cases[] = {
        {"nothing", [] {}, "d1 d2 d3 x b1 b2 t u2 u1", true},
        {"another object to the front", [&] { o["u1"]->move_front(); },
         "d1 d2 d3 x b1 b2 t u1 u2", false},
        {"a decoration to the back", [&] { o["d2"]->move_back(); },
         "d1 d2 d3 x b1 b2 t u2 u1", false},
        {"the newest decoration to the front", [&] { o["d3"]->move_front(); },
         "d1 d2 d3 x b1 b2 t u2 u1", false},
        {"a blocked mark to the back", [&] { o["b1"]->move_back(); },
         "d1 d2 d3 x b1 b2 t u2 u1", false},
        {"the title prompt to the front", [&] { o["t"]->move_front(); },
         "d1 d2 d3 x b1 b2 t u2 u1", false},
        {"a decoration made", [&] { o["n"] = decor(1, 5); }, "d1 d2 d3 n x b1 b2 t u2 u1",
         false},
        {"an object made", [&] { o["v"] = make(create_debugsymbol_157, 0, 0); },
         "d1 d2 d3 x b1 b2 t v u2 u1", false},
        {"a decoration destroyed, still listed", [&] { remove(o["d2"]); },
         "d1 d2 d3 x b1 b2 t u2 u1", true},
        {"a decoration gone",
         [&] {
             remove(o["d2"]);
             frame.clean_instances();
             o.erase("d2");
         },
         "d1 d3 x b1 b2 t u2 u1", true},
        // A background object stays where it is, whatever its type.
        {"a decoration in the background", [&] { o["d2"]->flags |= BACKGROUND; },
         "d1 d3 x b1 b2 t d2 u2 u1", false},
        {"the extension on another layer", [&] { o["x"]->set_layer(2); },
         "d1 d2 d3 b1 b2 t u2 u1", false},
        // No room above the front: the layer is numbered afresh.
        {"a blocked mark to the back, no keys left above",
         [&] {
             o["b2"]->move_back();
             LayerInstances &ring = frame.layers[1].instances;
             uint32_t key = Layer::FRONT_LIMIT - 40;
             for (FrameObject *at = ring.back(); at != ring.end(); at = at->next)
                 at->depth = key++;
         },
         "d1 d2 d3 x b1 b2 t u2 u1", false},
    };
    auto order = [&](const char *names) {
        std::vector<FrameObject *> out;
        std::istringstream in(names);
        for (std::string name; in >> name;)
            out.push_back(o.at(name));
        return out;
    };
    auto mine = [&] {
        std::vector<FrameObject *> out;
        for (const auto &n : o)
            out.push_back(n.second);
        return out;
    };
    auto keys = [&] {
        std::vector<uint32_t> out;
        for (FrameObject *at : front_to_back(1))
            out.push_back(at->depth);
        return out;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        o.clear();
        o["t"] = holder(TYPE_TITLEPRESSANYKEY_235);
        o["x"] = holder(TYPE_TUVOEXTENSION_318);
        o["t"]->set_layer(1);
        o["x"]->set_layer(1);
        o["u1"] = make(create_debugsymbol_157, 0, 0);
        o["d1"] = decor(1, 5);
        o["b1"] = make(create_ingameblocked_237, 0, 0);
        o["u2"] = make(create_debugsymbol_157, 0, 0);
        o["d2"] = decor(1, 5);
        o["b2"] = make(create_ingameblocked_237, 0, 0);
        o["d3"] = decor(0, 20);
        run(3595, 3595);
        ASSERT_EQ(order_of(mine()), order("d1 d2 d3 x b1 b2 t u2 u1"));
        c.between();
        const std::vector<uint32_t> before = keys();
        const uint64_t renumbered = Layer::renumber_count;
        run(3595, 3595);
        EXPECT_EQ(order_of(mine()), order(c.want));
        EXPECT_TRUE(keys_rise(1));
        if (c.keys_kept) {
            EXPECT_EQ(keys(), before);
            EXPECT_EQ(Layer::renumber_count, renumbered);
        }
        for (const auto &n : o)
            if (n.first != "t" && n.first != "x") {
                n.second->flags &= ~BACKGROUND;
                remove(n.second);
            }
        frame.clean_instances();
    }
}

// Tick after tick thousands of decorations come forward and a HUD object
// after them, each time in front of the other: the layer is renumbered
// about once in hundreds of ticks, not every few ticks as a whole key step
// for each decoration would climb.
TEST_F(DrawOrder, DecorationsBroughtForwardEveryTickSeldomRenumberTheirLayer)
{
    std::vector<FrameObject *> made;
    for (int i = 0; i < 3000; i++)
        made.push_back(decor(1, i % 7));
    FrameObject *hud = make(create_hudprize_211, 0, 0);
    const uint64_t renumbered = Layer::renumber_count;
    for (int tick = 0; tick < 400; tick++)
        run(3595, 3596);
    EXPECT_LE(Layer::renumber_count - renumbered, 1u);
    std::vector<FrameObject *> want = made;
    want.insert(want.begin(), hud);
    made.push_back(hud);
    EXPECT_EQ(order_of(made), want);
    EXPECT_TRUE(keys_rise(1));
    for (FrameObject *obj : made)
        remove(obj);
    frame.clean_instances();
}

TEST_F(DrawOrder, OverlayTurnsEffectsAndBlobsAndSetsIconDirections)
{
    struct Case {
        float angle;
        double f;
        float want;
    } turns[] = {{350, 400, 30}, {5, -10, 355}, {10, 0, 10}};
    for (const Case &c : turns) {
        Active *effect = make<Active>(create_backgroundeffect_179, 0, 0);
        effect->set_angle(c.angle, 0);
        val(effect, F) = c.f;
        run(3596, 3596);
        EXPECT_FLOAT_EQ(effect->get_angle(), c.want) << c.angle << " + " << c.f;
        remove(effect);
        frame.clean_instances();
    }
    Active *blob = make<Active>(create_transitionblob_89, 0, 0);
    blob->set_angle(359.5f, 0);
    Active *icon = make<Active>(create_hudcompletionicon_342, 0, 0);
    val(icon, A) = 3.9;
    run(3597, 3597);
    EXPECT_FLOAT_EQ(blob->get_angle(), 0.5f);
    EXPECT_EQ(icon->get_direction(), 3);
}

// ---- the runs the pass does at once ---------------------------------------------

// The draw order as first written, kept plain as the reference for the runs
// the pass does at once: every event selects its family's matches (newest
// first, list after list) and moves them one at a time.
class DrawOrderRuns : public DrawOrder
{
protected:
    struct Step {
        enum Family { LEVEL, DECOR, TILE, PETAL, EDGE } family;
        double a, b; // sublayer and layer value, or the bucket's Y range
        bool flag22;
    };
    // The passes in their order: sublayer 1 (level, decor, tile per value),
    // 0 and 3 (decor before level), 30 down to -10, layer value 0 only in
    // the first, levels only up to 19 and not on 3, decor 3 3 none; then
    // petal layers 30 down to 0.
    static std::vector<Step> layer_steps()
    {
        std::vector<Step> out;
        for (double sub : {1.0, 0.0, 3.0})
            for (int z = 30; z >= -10; z--) {
                if (z == 0 && sub != 1)
                    continue;
                const Step::Family first[] = {Step::LEVEL, Step::DECOR, Step::TILE};
                const Step::Family others[] = {Step::DECOR, Step::LEVEL, Step::TILE};
                for (Step::Family fam : sub == 1 ? first : others) {
                    if (fam == Step::LEVEL && (z > 19 || sub == 3))
                        continue;
                    if (fam == Step::DECOR && sub == 3 && z == 3)
                        continue;
                    out.push_back(Step{fam, sub, double(z), false});
                }
            }
        for (int p = 30; p >= 0; p--)
            out.push_back(Step{Step::PETAL, 0, double(p), false});
        return out;
    }
    // Whole buckets' level and tile rows first, then ten rows per bucket.
    static std::vector<Step> bucket_steps()
    {
        std::vector<Step> out = {{Step::LEVEL, 0, 1, false}, {Step::TILE, 0, 1, false}};
        const Step rows[] = {{Step::LEVEL, 0, 1, true},       {Step::TILE, 0, 1, true},
                             {Step::EDGE, 0, 1, true},        {Step::LEVEL, 0, 0.5, false},
                             {Step::TILE, 0.25, 0.5, false},  {Step::TILE, 0.5, 1, false},
                             {Step::TILE, 0, 0.25, false},    {Step::EDGE, 0, 0.5, false},
                             {Step::LEVEL, 0.5, 1, false},    {Step::EDGE, 0.5, 1, false}};
        for (int n = 0; n < 10; n++)
            for (Step r : rows)
                out.push_back(Step{r.family, n + r.a, n + r.b, r.flag22});
        return out;
    }
    template <class Keep> std::vector<FrameObject *> matches(ObjectList &list, Keep keep)
    {
        std::vector<FrameObject *> out;
        for (size_t i = list.items.size() - 1; i >= 1; i--)
            if (list.items[i].obj->alterables != nullptr && keep(list.items[i].obj))
                out.push_back(list.items[i].obj);
        return out;
    }
    template <class Keep> std::vector<FrameObject *> matches(int qualifier, Keep keep)
    {
        std::vector<FrameObject *> out;
        QualifierList &group = frame.qualifiers[qualifier];
        for (int n = 0; n < group.count; n++)
            for (FrameObject *o : matches(*group.lists[n], keep))
                out.push_back(o);
        return out;
    }
    template <class Keep> std::vector<FrameObject *> family(Step::Family f, Keep keep)
    {
        return f == Step::LEVEL  ? matches(frame.instances[TYPE_LEVEL_85], keep)
               : f == Step::DECOR ? matches(frame.instances[TYPE_LEVELDECOR_328], keep)
               : f == Step::PETAL ? matches(frame.instances[TYPE_FLOWERPETAL_266], keep)
               : f == Step::EDGE  ? matches(frame.instances[TYPE_EDGE_75], keep)
                                  : matches(10, keep);
    }
    static void back(const std::vector<FrameObject *> &list)
    {
        for (FrameObject *o : list)
            o->move_back();
    }
    void reference_tick()
    {
        const double q = sprite(Q);
        for (const Step &s : layer_steps()) {
            if (s.family == Step::PETAL) {
                for (FrameObject *o : family(s.family, [&](FrameObject *o) { return val(o, I) == s.b; }))
                    o->move_front();
                continue;
            }
            if (s.family == Step::LEVEL && q != 0)
                continue;
            const bool decor = s.family == Step::DECOR;
            back(family(s.family, [&](FrameObject *o) {
                const bool a = val(o, A) > 0 && val(o, A) != 2;
                return decor ? val(o, M) == s.a && val(o, N) == s.b
                             : a && val(o, K) == s.a && val(o, O) == s.b;
            }));
        }
        if (q != 1)
            return;
        const double r = sprite(R);
        if (r != 0)
            for (FrameObject *o : matches(0, [&](FrameObject *o) { return val(o, U) == r && val(o, O) < 21; })) {
                o->move_back();
                val(o, Y) = -1;
            }
        for (const Step &s : bucket_steps())
            back(family(s.family, [&](FrameObject *o) {
                return val(o, Y) >= s.a && val(o, Y) < s.b && val(o, O) < 21 &&
                       flag(o, 22) == s.flag22;
            }));
        back(family(Step::LEVEL, [](FrameObject *o) { return val(o, O) <= 10; }));
        back(family(Step::TILE, [](FrameObject *o) { return val(o, O) <= 10; }));
    }

    // What the runs may change: each layer's ring, every object's values and
    // flags and every list's selection.
    struct State {
        std::vector<std::vector<FrameObject *>> rings;
        std::vector<std::vector<uint32_t>> depths;
        std::vector<std::vector<double>> values;
        std::vector<std::vector<uint32_t>> flags;
        std::vector<std::vector<int>> chains;
    };
    State state()
    {
        State s;
        for (size_t l = 0; l < frame.layers.size(); l++) {
            LayerInstances &ring = frame.layers[l].instances;
            s.rings.emplace_back();
            s.depths.emplace_back();
            s.values.emplace_back();
            s.flags.emplace_back();
            for (FrameObject *o = ring.back(); o != ring.end(); o = o->next) {
                s.rings.back().push_back(o);
                s.depths.back().push_back(o->depth);
                s.flags.back().push_back(o->flags);
                if (o->alterables != nullptr) {
                    s.flags.back().push_back(o->alterables->flags);
                    s.values.back().insert(s.values.back().end(), o->alterables->values,
                                           o->alterables->values + 26);
                }
            }
        }
        // The whole link array to restore; compare() walks the chains only,
        // as links outside a selection mean nothing.
        for (ObjectList &list : frame.instances) {
            s.chains.emplace_back();
            for (const ObjectListItem &item : list.items)
                s.chains.back().push_back(item.next);
        }
        return s;
    }
    void restore(const State &s)
    {
        for (size_t l = 0; l < s.rings.size(); l++) {
            Layer &layer = frame.layers[l];
            for (FrameObject *o : s.rings[l])
                layer.unlink(o);
            size_t v = 0, f = 0;
            for (size_t n = 0; n < s.rings[l].size(); n++) {
                FrameObject *o = s.rings[l][n];
                layer.link_before(o, layer.instances.end());
                o->depth = s.depths[l][n];
                o->flags = s.flags[l][f++];
                // Written behind the accessors' back: counted as they count.
                watched_changes.note(o->type_id);
                if (o->alterables != nullptr) {
                    o->alterables->flags = s.flags[l][f++];
                    std::copy(&s.values[l][v], &s.values[l][v] + 26, o->alterables->values);
                    v += 26;
                }
            }
        }
        for (size_t t = 0; t < s.chains.size(); t++)
            for (size_t i = 0; i < s.chains[t].size(); i++)
                frame.instances[t].items[i].next = s.chains[t][i];
    }
    // Each list's selection, walked from its head.
    static std::vector<std::vector<int>> selections(const State &s)
    {
        std::vector<std::vector<int>> out;
        for (const std::vector<int> &links : s.chains) {
            out.emplace_back();
            for (int i = links[0]; i != 0 && out.back().size() < links.size(); i = links[i])
                out.back().push_back(i);
        }
        return out;
    }
    static int pick_in(std::mt19937 &random, int lo, int hi)
    {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    }
    // Values of every family's tests, whole and small so that many tie, with
    // odd ones now and then.
    static void random_values(FrameObject *o, std::mt19937 &random)
    {
        const double odd[] = {2.5, NaN, -0.0, 31, -11, 1.0000001, 10, 10.5, 20.5, 21};
        const double as[] = {1, 0.5, 3, 2, 0, -1, NaN};
        auto pick = [&](int lo, int hi) { return pick_in(random, lo, hi); };
        auto number = [&](int lo, int hi) {
            return pick(0, 4) == 0 ? odd[pick(0, 9)] : double(pick(lo, hi));
        };
        val(o, A) = pick(0, 2) == 0 ? as[pick(0, 6)] : 1.0;
        val(o, K) = val(o, M) = pick(0, 5) == 0 ? odd[pick(0, 9)] : double(pick(0, 3));
        val(o, O) = val(o, N) = number(-12, 32);
        val(o, I) = number(-2, 32);
        val(o, Y) = pick(0, 4) == 0 ? odd[pick(0, 9)] - 5 : double(pick(0, 209)) * 0.05;
        val(o, U) = pick(0, 2) == 0 ? 5.0 : 0.0;
        set_flag(o, 22, pick(0, 3) == 0);
        set_flag(o, 16, pick(0, 3) == 0);
    }
    // An object of any family, of a type the draw order moves or of one it
    // leaves alone, on any layer, with random values; null (the object
    // made all the same) for a type without alterables.
    FrameObject *random_object(std::mt19937 &random)
    {
        FrameObject *(*const kinds[])(int, int) = {
            create_level_85,         create_leveldecor_328,       create_object000_3,
            create_object002_5,      create_edge_75,              create_backgroundimage_242,
            create_effectpet_371,    create_flowerpetal_266,      create_debugsymbol_157,
            create_editorselector_209, create_hudprize_211,       create_backgroundeffect_179,
            create_levelparticle_224, create_effectglow_95,       create_signpost_349};
        FrameObject *o = make(kinds[pick_in(random, 0, 14)], 0, 0, pick_in(random, 0, 2));
        if (o->alterables == nullptr)
            return nullptr;
        random_values(o, random);
        return o;
    }
    // Every layer's keys strictly rising from the back to the front.
    static bool keys_rise(const State &s)
    {
        for (const std::vector<uint32_t> &depths : s.depths)
            if (std::adjacent_find(depths.begin(), depths.end(), std::greater_equal<uint32_t>()) !=
                depths.end())
                return false;
        return true;
    }
    static bool same_values(const State &a, const State &b)
    {
        // Bit for bit, so NaN equals NaN and -0 differs from 0.
        if (a.values.size() != b.values.size())
            return false;
        for (size_t l = 0; l < a.values.size(); l++)
            if (a.values[l].size() != b.values[l].size() ||
                std::memcmp(a.values[l].data(), b.values[l].data(),
                            a.values[l].size() * sizeof(double)) != 0)
                return false;
        return true;
    }
};

// Random scenes of every family with odd values, ties, petals, overlay
// types, background objects, a hidden layer and objects made and destroyed
// since the last clean-up, in every mode: the pass's run, and the runs of
// the layer-value passes and of the buckets on their own, leave the same
// rings, values and flags as the plain reference and as the single events,
// and the same selections as the single events. Fixed seeds, so a failure
// names its scene.
TEST_F(DrawOrderRuns, TheRunsLeaveWhatTheEventsOneByOneLeave)
{
    const double qs[] = {0, 1, 1, 0.5, NaN, 0};
    const double rs[] = {5, 0, NaN};
    const bool hidden_before = frame.layers[2].visible;
    for (uint32_t seed = 1; seed <= 60; seed++) {
        std::mt19937 random(seed);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
        sprite(Q) = qs[seed % 6];
        // R by the seed's sixes, so every R meets every Q.
        sprite(R) = rs[seed / 6 % 3];
        frame.layers[2].visible = seed % 4 != 0;
        std::vector<FrameObject *> made;
        auto add = [&]() {
            if (FrameObject *o = random_object(random))
                made.push_back(o);
        };
        const int count = pick(20, 220);
        for (int i = 0; i < count; i++)
            add();
        for (int n = 0; n < count; n++)
            made[pick(0, int(made.size()) - 1)]->move_front();
        // Background objects keep their place whatever they match.
        std::vector<FrameObject *> background;
        for (int n = 0; n < 3; n++) {
            FrameObject *o = made[pick(0, int(made.size()) - 1)];
            if (!(o->flags & BACKGROUND)) {
                o->flags |= BACKGROUND;
                background.push_back(o);
            }
        }
        // Made and destroyed in the tick: still in their lists and rings.
        for (int n = 0; n < 5; n++)
            add();
        // A layer shown or hidden since its objects were made: a move takes
        // the layer's visibility again.
        if (seed / 4 % 2 == 1)
            frame.layers[2].visible = !frame.layers[2].visible;
        // Keys with no room below the back or above the front, in order.
        if (seed % 5 < 2)
            for (size_t l = 0; l < frame.layers.size(); l++) {
                LayerInstances &ring = frame.layers[l].instances;
                uint32_t key = seed % 5 == 0 ? 0 : Layer::FRONT_LIMIT - 1000;
                for (FrameObject *o = ring.back(); o != ring.end(); o = o->next)
                    o->depth = key++;
            }
        std::vector<FrameObject *> gone;
        for (int n = 0; n < 5; n++) {
            FrameObject *o = made[pick(0, int(made.size()) - 1)];
            if (!(o->flags & DESTROYING)) {
                remove(o);
                gone.push_back(o);
            }
        }

        // Each way of running the draw order, compared where it ends and
        // again after the overlay order, which hides where the passes put
        // the decorations; the debug-list events between have nothing to do
        // with the order.
        struct Ends {
            State sorted, overlaid;
        };
        const State before = state();
        auto ends = [&](auto sort) {
            restore(before);
            sort();
            Ends e{state(), State()};
            run(3595, 3598);
            e.overlaid = state();
            return e;
        };
        const Ends reference = ends([&] { reference_tick(); });
        const Ends single = ends([&] { run(3152, 3587); });
        uint64_t renumbered = 0;
        const Ends runs = ends([&] {
            const uint64_t from = Layer::renumber_count;
            run_sheet_events(&frame, 3152, 3587);
            renumbered = Layer::renumber_count - from;
        });
        // The pass places each layer once.
        EXPECT_LE(renumbered, frame.layers.size()) << "seed " << seed;
        // The layer-value passes and the buckets each run at once on their own.
        const Ends halves = ends([&] {
            run_sheet_events(&frame, 3152, 3482);
            run_sheet_events(&frame, 3483, 3587);
        });
        // The pass as the event pass runs it, through the overlay order,
        // which leaves the objects it brings forward out of the sort before
        // it: only where it ends after the overlay order tells.
        restore(before);
        run_sheet_events(&frame, 3152, 3598);
        const State through = state();
        {
            const std::string at = "seed " + std::to_string(seed) + ", through the overlay";
            EXPECT_EQ(through.rings, reference.overlaid.rings) << at;
            EXPECT_EQ(through.flags, reference.overlaid.flags) << at;
            EXPECT_TRUE(same_values(through, reference.overlaid)) << at;
            EXPECT_EQ(selections(through), selections(single.overlaid)) << at;
            EXPECT_TRUE(keys_rise(through)) << at;
        }
        for (State Ends::*end : {&Ends::sorted, &Ends::overlaid}) {
            const std::string at =
                "seed " + std::to_string(seed) + (end == &Ends::sorted ? " sorted" : " overlaid");
            const State &want = reference.*end;
            EXPECT_EQ((single.*end).rings, want.rings) << at;
            EXPECT_EQ((single.*end).flags, want.flags) << at;
            EXPECT_TRUE(same_values(single.*end, want)) << at;
            for (const Ends *e : {&runs, &halves}) {
                const State &got = e->*end;
                const std::string what = at + (e == &runs ? ", the pass" : ", the halves");
                EXPECT_EQ(got.rings, want.rings) << what;
                EXPECT_EQ(got.flags, want.flags) << what;
                EXPECT_TRUE(same_values(got, want)) << what;
                EXPECT_EQ(selections(got), selections(single.*end)) << what;
                EXPECT_TRUE(keys_rise(got)) << what;
            }
        }

        for (FrameObject *o : background)
            o->flags &= ~BACKGROUND;
        for (FrameObject *o : made)
            if (!(o->flags & DESTROYING))
                remove(o);
        frame.clean_instances();
        if (HasFailure())
            break;
    }
    frame.layers[2].visible = hidden_before;
}

// A layer a run leaves in the order it has is not renumbered: run again on
// its own result, each run moves nothing.
TEST_F(DrawOrderRuns, ARunOnItsOwnResultMovesNothing)
{
    struct Case {
        double q;
        int first, last;
    } cases[] = {{0, 3152, 3482}, {1, 3483, 3587}};
    for (const Case &c : cases) {
        sprite(Q) = c.q;
        sprite(R) = 5;
        std::vector<FrameObject *> made;
        for (int i = 0; i < 40; i++) {
            FrameObject *o = tile(i % 3 ? create_object000_3 : create_level_85, 1, i % 4, i % 7 * 3);
            val(o, Y) = i * 0.23;
            val(o, U) = i % 5 == 0 ? 5 : 0;
            made.push_back(o);
        }
        run_sheet_events(&frame, c.first, c.last);
        const State first = state();
        const uint64_t renumbered = Layer::renumber_count;
        run_sheet_events(&frame, c.first, c.last);
        EXPECT_EQ(Layer::renumber_count, renumbered) << c.first;
        const State second = state();
        EXPECT_EQ(second.rings, first.rings) << c.first;
        EXPECT_EQ(second.depths, first.depths) << c.first;
        for (FrameObject *o : made)
            remove(o);
        frame.clean_instances();
    }
}

// Objects moved by something else between two runs that make the same
// moves go back where the first run put them.
TEST_F(DrawOrderRuns, TheSameRunAgainPutsBackWhatWasMovedSince)
{
    sprite(Q) = 0;
    std::vector<FrameObject *> made;
    for (int i = 0; i < 30; i++)
        made.push_back(tile(i % 3 ? create_object000_3 : create_level_85, 1, i % 4, i % 7 * 3));
    run_sheet_events(&frame, 3152, 3482);
    const State first = state();
    // The run sends its objects to the back: the backmost places of the
    // layer are theirs.
    enum How { FRONT, BACK, AWAY_AND_BACK };
    struct Case {
        const char *what;
        int from_back;
        How how;
    } cases[] = {{"the backmost to the front", 0, FRONT},
                 {"the fifth from the back to the back", 4, BACK},
                 {"the tenth from the back to the front", 9, FRONT},
                 {"the sixteenth from the back to the back", 15, BACK},
                 {"the third from the back to another layer and back", 2, AWAY_AND_BACK}};
    for (const Case &c : cases) {
        FrameObject *o = frame.layers[1].instances.back();
        for (int n = 0; n < c.from_back; n++)
            o = o->next;
        ASSERT_NE(std::find(made.begin(), made.end(), o), made.end()) << c.what;
        if (c.how == FRONT) {
            o->move_front();
        } else if (c.how == BACK) {
            o->move_back();
        } else {
            frame.set_object_layer(o, 2);
            frame.set_object_layer(o, 1);
        }
        EXPECT_NE(state().rings, first.rings) << c.what << ": the move changed the order";
        run_sheet_events(&frame, 3152, 3482);
        EXPECT_EQ(state().rings, first.rings) << c.what;
    }
    for (FrameObject *o : made)
        remove(o);
    frame.clean_instances();
}

// A run like the last over lists whose objects did not change takes their
// moves and selections from the last run. Each change a list's walk must
// follow, made the way the game makes it between two such runs: the run
// then leaves what the events one by one leave from the same state.
TEST_F(DrawOrderRuns, ARunAfterTheSameRunFollowsEveryChangeSince)
{
    sprite(Q) = 0;
    std::vector<FrameObject *> tiles, levels, decors, petals;
    for (int i = 0; i < 12; i++) {
        tiles.push_back(tile(i % 2 ? create_object000_3 : create_object002_5, 1, i % 3, i % 5));
        levels.push_back(level(1, i % 2, i % 4));
        decors.push_back(decor(i % 2, i % 3));
        FrameObject *p = make(create_flowerpetal_266, 0, 0, 1 + i % 2);
        val(p, I) = i % 4;
        petals.push_back(p);
    }
    // The last step of each family selects these: the selection each list
    // keeps.
    for (int i = 0; i < 3; i++) {
        tiles.push_back(tile(i % 2 ? create_object000_3 : create_object002_5, 1, 3, -10));
        levels.push_back(level(1, 0, -10));
        decors.push_back(decor(3, -10));
    }
    struct Case {
        const char *what;
        std::function<void()> change;
    } cases[] = {
        {"nothing", [] {}},
        {"a tile's layer value", [&] { val(tiles[3], O) = 7; }},
        {"a tile's sublayer", [&] { val(tiles[4], K) = 3; }},
        {"a level marker's value A to 2", [&] { val(levels[2], A) = 2; }},
        {"a decoration's layer value", [&] { val(decors[5], N) = 9; }},
        {"a decoration's sublayer", [&] { val(decors[6], M) = 3; }},
        {"a petal's layer", [&] { val(petals[1], I) = 6; }},
        {"Q, which keeps the level markers still", [&] { sprite(Q) = 1; }},
        {"Q again", [&] { sprite(Q) = 0; }},
        {"a tile made", [&] { tiles.push_back(tile(create_object000_3, 1, 1, 2)); }},
        {"a tile destroyed and cleaned up",
         [&] {
             remove(tiles[0]);
             frame.clean_instances();
             tiles.erase(tiles.begin());
         }},
        {"a tile taken to another layer", [&] { frame.set_object_layer(tiles[5], 2); }},
        {"another selection of the tiles' list",
         [&] { select_all(frame.instances[TYPE_OBJECT000_3]); }},
        {"a layer hidden", [&] { frame.layers[2].visible = false; }},
        {"the layer shown again", [&] { frame.layers[2].visible = true; }},
    };
    for (const Case &c : cases) {
        // Twice, so the second run takes what the first walked.
        run_sheet_events(&frame, 3152, 3482);
        run_sheet_events(&frame, 3152, 3482);
        c.change();
        const State before = state();
        run_sheet_events(&frame, 3152, 3482);
        const State got = state();
        restore(before);
        run(3152, 3482);
        const State want = state();
        EXPECT_EQ(got.rings, want.rings) << c.what;
        EXPECT_EQ(got.flags, want.flags) << c.what;
        EXPECT_EQ(selections(got), selections(want)) << c.what;
    }
    for (auto *list : {&tiles, &levels, &decors, &petals})
        for (FrameObject *o : *list)
            remove(o);
    frame.clean_instances();
}

// Tick after tick, with the scene changing between ticks as the scripts
// change it (values rewritten, objects made, moved and destroyed, the mode
// and the chosen value switched, keys near the end of their room) and the
// overlay order moving its types every tick: each tick the runs leave what
// the events one by one leave, and every layer's keys rise from the back to
// the front.
TEST_F(DrawOrderRuns, TickAfterTickTheRunsKeepLeavingWhatTheEventsLeave)
{
    for (uint32_t seed = 1; seed <= 6; seed++) {
        std::mt19937 random(seed * 3152);
        auto pick = [&](int lo, int hi) { return pick_in(random, lo, hi); };
        std::vector<FrameObject *> made;
        auto add = [&]() {
            if (FrameObject *o = random_object(random))
                made.push_back(o);
        };
        for (int i = 0; i < 150; i++)
            add();
        // Room for a few ticks of moves at the back, or at the front.
        if (seed % 3 != 0)
            for (size_t l = 0; l < frame.layers.size(); l++) {
                Layer &layer = frame.layers[l];
                uint32_t key = seed % 3 == 1 ? 300 * Layer::KEY_STEP : Layer::FRONT_LIMIT - 20000000;
                for (FrameObject *o = layer.instances.back(); o != layer.instances.end(); o = o->next)
                    o->depth = key += Layer::KEY_STEP / 10;
            }
        const uint64_t renumbered = Layer::renumber_count;
        for (int tick = 0; tick < 30; tick++) {
            sprite(Q) = tick / 4 % 2 == 0 ? 1.0 : 0.0;
            sprite(R) = tick % 3 == 0 ? 0.0 : 5.0;
            const State before = state();
            run(3152, 3587);
            run(3595, 3598);
            const State single = state();
            restore(before);
            run_sheet_events(&frame, 3152, 3587);
            run(3595, 3598);
            const State runs = state();
            const std::string where = "seed " + std::to_string(seed) + " tick " + std::to_string(tick);
            EXPECT_EQ(runs.rings, single.rings) << where;
            EXPECT_EQ(runs.flags, single.flags) << where;
            EXPECT_TRUE(same_values(runs, single)) << where;
            EXPECT_EQ(selections(runs), selections(single)) << where;
            EXPECT_TRUE(keys_rise(runs)) << where;
            if (HasFailure())
                break;
            // Between two ticks.
            for (int n = 0; n < 12; n++)
                random_values(made[pick(0, int(made.size()) - 1)], random);
            for (int n = 0; n < 4; n++) {
                FrameObject *o = made[pick(0, int(made.size()) - 1)];
                if (pick(0, 1) == 0)
                    o->move_front();
                else
                    o->move_back();
            }
            for (int n = 0; n < 3; n++)
                add();
            for (int n = 0; n < 3; n++) {
                const int gone = pick(0, int(made.size()) - 1);
                remove(made[gone]);
                made.erase(made.begin() + gone);
            }
            frame.clean_instances();
        }
        if (seed % 3 != 0) {
            EXPECT_GT(Layer::renumber_count, renumbered) << "seed " << seed << " ran out of keys";
        }
        for (FrameObject *o : made)
            remove(o);
        frame.clean_instances();
        if (HasFailure())
            break;
    }
}

} // namespace
