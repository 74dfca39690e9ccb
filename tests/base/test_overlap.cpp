// Overlap conditions: the pair rule's edge cases, the list and group forms
// against a plain model of the nested walk over random scenes (both narrowed
// selections and their order), the single-object and not-overlap forms, the
// line tests, the recording forms, and the collision trigger with its pair
// list on the for-each stack.
#include "scenetest.h"
#include "selectiontest.h"

#include "movement.h"
#include "overlap.h"

#include <map>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>

namespace
{

// The pair rule for box shapes, written from its steps.
bool model_pair(FrameObject *p, FrameObject *q)
{
    if (p == q || (p->flags & 0x2080) || (q->flags & 0x2082) || p->layer != q->layer)
        return false;
    if (p->collision == nullptr || q->collision == nullptr)
        return false;
    const int *a = p->collision->aabb, *b = q->collision->aabb;
    // The boxes share a pixel: an empty box touches nothing.
    return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3] && a[0] < a[2] &&
           a[1] < a[3] && b[0] < b[2] && b[1] < b[3];
}

using Lists = std::vector<ObjectList *>;

// What the recording forms give each object's movement, in order.
using Recorded = std::map<FrameObject *, std::vector<FrameObject *>>;

// The nested walk: outer chain by chain, marked operand's shapeless items
// unlinked as it is walked, then the marked operand keeps its hit items.
// Each hit pair (p, q) is recorded as q for p and p for q.
bool model_walk(const Lists &outer, const Lists &marked, bool outer_is_p,
                Recorded *recorded = nullptr)
{
    bool any_instance = false;
    for (ObjectList *l : marked)
        any_instance = any_instance || !l->empty();
    if (!any_instance)
        return false;
    std::set<FrameObject *> hit_marked;
    bool any = false;
    for (ObjectList *l : outer) {
        int prev = 0;
        for (int i = l->items[0].next; i != 0;) {
            int next = l->items[i].next;
            FrameObject *o = l->items[i].obj;
            bool hit = false;
            if (o->collision != nullptr) {
                for (ObjectList *m : marked) {
                    int mprev = 0;
                    for (int j = m->items[0].next; j != 0;) {
                        int mnext = m->items[j].next;
                        FrameObject *q = m->items[j].obj;
                        if (q->collision == nullptr) {
                            m->items[mprev].next = mnext;
                        } else {
                            mprev = j;
                            FrameObject *p_obj = outer_is_p ? o : q;
                            FrameObject *q_obj = outer_is_p ? q : o;
                            if (model_pair(p_obj, q_obj)) {
                                hit = true;
                                hit_marked.insert(q);
                                if (recorded != nullptr) {
                                    (*recorded)[p_obj].push_back(q_obj);
                                    (*recorded)[q_obj].push_back(p_obj);
                                }
                            }
                        }
                        j = mnext;
                    }
                }
            }
            if (hit) {
                prev = i;
                any = true;
            } else {
                l->items[prev].next = next;
            }
            i = next;
        }
    }
    if (!any)
        return false;
    for (ObjectList *m : marked) {
        int prev = 0;
        for (int j = m->items[0].next; j != 0; j = m->items[j].next) {
            if (hit_marked.count(m->items[j].obj))
                prev = j;
            else
                m->items[prev].next = m->items[j].next;
        }
    }
    return true;
}

class OverlapTest : public SceneTest
{
protected:
    BoxObject *put(int type_id, int x, int y, int w, int h, int layer = 0, uint32_t flags = 0,
                   bool shape = true)
    {
        BoxObject *o = BoxObject::create(x, y, w, h, type_id);
        if (!shape)
            o->collision = nullptr;
        frame.add_object(o, layer);
        o->flags |= flags;
        return o;
    }
    ObjectList &list(int type_id) { return frame.instances[type_id]; }
};

TEST_F(OverlapTest, PairRuleCases)
{
    struct Side {
        int x, y, w, h, layer;
        uint32_t flags;
        bool shape;
    };
    struct Case {
        const char *name;
        Side a, b;
        bool want;
    };
    const Case cases[] = {
        {"overlapping boxes", {0, 0, 10, 10, 0, 0, true}, {5, 5, 10, 10, 0, 0, true}, true},
        {"touching along an edge", {0, 0, 10, 10, 0, 0, true}, {10, 0, 10, 10, 0, 0, true}, false},
        {"different layers", {0, 0, 10, 10, 0, 0, true}, {0, 0, 10, 10, 1, 0, true}, false},
        {"destroyed second operand", {0, 0, 10, 10, 0, 0, true}, {5, 5, 10, 10, 0, 0x2, true}, false},
        {"destroyed first operand", {0, 0, 10, 10, 0, 0x2, true}, {5, 5, 10, 10, 0, 0, true}, true},
        {"inactive first operand", {0, 0, 10, 10, 0, 0x80, true}, {5, 5, 10, 10, 0, 0, true}, false},
        {"excluded second operand", {0, 0, 10, 10, 0, 0, true}, {5, 5, 10, 10, 0, 0x2000, true}, false},
        {"second without a shape", {0, 0, 10, 10, 0, 0, true}, {5, 5, 10, 10, 0, 0, false}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        frame.reset();
        frame.layers.resize(3);
        for (int i = 0; i < 3; i++)
            frame.layers[i].init(i, 1.0, 1.0, true, false, false);
        BoxObject *a = put(10, c.a.x, c.a.y, c.a.w, c.a.h, c.a.layer, c.a.flags, c.a.shape);
        BoxObject *b = put(11, c.b.x, c.b.y, c.b.w, c.b.h, c.b.layer, c.b.flags, c.b.shape);
        EXPECT_EQ(check_overlap(a, b), c.want);
        EXPECT_EQ(a->overlaps(b), c.want);
        select_all(list(10));
        select_all(list(11));
        EXPECT_EQ(check_overlap(list(10), list(11)), c.want);
        EXPECT_EQ(chain_of(list(10)), c.want ? Chain{1} : Chain{});
        EXPECT_EQ(chain_of(list(11)), (c.want || c.a.shape) && c.b.shape ? Chain{1} : Chain{});
    }
}

TEST_F(OverlapTest, NothingSelectedInTheSecondEmptiesTheFirst)
{
    put(10, 0, 0, 10, 10);
    put(11, 0, 0, 10, 10);
    select_all(list(10));
    set_chain(list(11), {});
    EXPECT_FALSE(check_overlap(list(10), list(11)));
    EXPECT_EQ(chain_of(list(10)), Chain{});
    // A second operand with no instances at all leaves both alone.
    select_all(list(10));
    EXPECT_FALSE(check_overlap(list(10), list(12)));
    EXPECT_EQ(chain_of(list(10)), Chain{1});
}

TEST_F(OverlapTest, AnObjectNeverOverlapsItselfEvenWhenSelectedOnBothSides)
{
    BoxObject *a = put(10, 0, 0, 10, 10);
    put(10, 50, 50, 10, 10);
    select_all(list(10));
    EXPECT_FALSE(check_overlap(a, list(10)));
    TestGroup g({&list(10)});
    select_all(list(10));
    EXPECT_FALSE(check_overlap(g.group, list(10)));
}

// Random scenes: every list and group form, the plain and the recording one,
// against the model on a copy of the chains; the recording forms also give
// every movement the model's pairs in the model's order. The crowded scenes
// spread over every cell of the layer grid and past the frame's edges.
TEST_F(OverlapTest, ListAndGroupFormsMatchTheWalkOverRandomScenes)
{
    std::mt19937 rng(77);
    auto rnd = [&](int n) { return int(rng() % unsigned(n)); };
    const int types[] = {10, 11, 12, 13};
    for (int scene = 0; scene < 60; scene++) {
        SCOPED_TRACE("scene " + std::to_string(scene));
        frame.reset();
        frame.layers.resize(3);
        for (int i = 0; i < 3; i++)
            frame.layers[i].init(i, 1.0, 1.0, true, false, false);
        // Mostly small scenes, every tenth a crowded one; a few boxes have no
        // size or a negative one.
        const bool crowded = scene % 10 == 9;
        int most = crowded ? 300 : 25;
        int span = crowded ? 854 : 200;
        for (int t : types) {
            int n = rnd(most + 1);
            for (int i = 0; i < n; i++) {
                int x = crowded ? rnd(span + 120) - 60 : rnd(span);
                int y = crowded ? rnd(600) - 60 : rnd(span);
                // Now and then a box wider than a cell.
                int w = rnd(30) == 0 ? rnd(600) : rnd(44) - 4;
                uint32_t flags = 0;
                if (rnd(20) == 0)
                    flags |= 0x2;
                if (rnd(20) == 0)
                    flags |= 0x80;
                if (rnd(20) == 0)
                    flags |= 0x2000;
                put(t, x, y, w, rnd(44) - 4, rnd(5) == 0 ? 1 : 0, flags, rnd(10) != 0);
            }
        }
        TestGroup g1({&list(10), &list(12)});
        TestGroup g2({&list(11), &list(13)});
        struct Form {
            const char *name;
            std::function<bool(bool save)> run;
            Lists outer, marked;
            bool outer_is_p;
        };
        const Form forms[] = {
            {"list, list",
             [&](bool s) {
                 return s ? check_overlap_save(list(10), list(11)) : check_overlap(list(10), list(11));
             },
             {&list(10)}, {&list(11)}, true},
            {"group, list",
             [&](bool s) {
                 return s ? check_overlap_save(g1.group, list(11)) : check_overlap(g1.group, list(11));
             },
             {&list(11)}, {&list(10), &list(12)}, false},
            {"list, group",
             [&](bool s) {
                 return s ? check_overlap_save(list(10), g2.group) : check_overlap(list(10), g2.group);
             },
             {&list(10)}, {&list(11), &list(13)}, true},
            {"group, group",
             [&](bool s) {
                 return s ? check_overlap_save(g1.group, g2.group) : check_overlap(g1.group, g2.group);
             },
             {&list(11), &list(13)}, {&list(10), &list(12)}, false},
        };
        for (const Form &f : forms) {
            for (bool save : {false, true}) {
                SCOPED_TRACE(std::string(f.name) + (save ? " save" : ""));
                for (int t : types) {
                    select_all(list(t));
                    // Random narrowing, order kept.
                    Chain kept;
                    for (int i : chain_of(list(t)))
                        if (rnd(3) != 0)
                            kept.push_back(i);
                    set_chain(list(t), kept);
                }
                std::vector<Chain> before;
                for (int t : types)
                    before.push_back(chain_of(list(t)));
                Recorded want_recorded;
                bool want = model_walk(f.outer, f.marked, f.outer_is_p, &want_recorded);
                std::vector<Chain> expected;
                for (int t : types)
                    expected.push_back(chain_of(list(t)));
                for (size_t k = 0; k < 4; k++)
                    set_chain(list(types[k]), before[k]);
                for (int t : types)
                    for (size_t i = 1; i < list(t).items.size(); i++)
                        list(t).items[i].obj->get_movement()->clear_collisions();
                EXPECT_EQ(f.run(save), want);
                for (size_t k = 0; k < 4; k++)
                    EXPECT_EQ(chain_of(list(types[k])), expected[k]) << "type " << types[k];
                for (int t : types) {
                    for (size_t i = 1; i < list(t).items.size(); i++) {
                        FrameObject *o = list(t).items[i].obj;
                        const std::vector<FrameObject *> none;
                        auto found = want_recorded.find(o);
                        const std::vector<FrameObject *> &pairs =
                            save && found != want_recorded.end() ? found->second : none;
                        EXPECT_EQ(o->movement->collisions, pairs)
                            << "type " << t << " item " << i;
                    }
                }
            }
        }
        if (HasFailure())
            return;
    }
}

TEST_F(OverlapTest, SingleObjectFormsNarrowTheOtherOperand)
{
    BoxObject *probe = put(10, 0, 0, 20, 20);
    BoxObject *hit = put(11, 10, 10, 10, 10);
    put(11, 100, 0, 10, 10);
    BoxObject *destroyed = put(11, 5, 5, 5, 5, 0, 0x2);
    put(11, 0, 0, 5, 5, 0, 0, false);
    select_all(list(11));
    EXPECT_TRUE(check_overlap(probe, list(11)));
    EXPECT_EQ(chain_of(list(11)), Chain{hit->list_index});
    // With the list first, the destroyed object is the first operand and
    // is still tested.
    select_all(list(11));
    EXPECT_TRUE(check_overlap(list(11), probe));
    EXPECT_EQ(chain_of(list(11)), (Chain{destroyed->list_index, hit->list_index}));
    TestGroup g({&list(12), &list(11)});
    g.group.clear_selection();
    EXPECT_TRUE(check_overlap(probe, g.group));
    EXPECT_EQ(chain_of(list(11)), Chain{hit->list_index});
    // No shape on the object, or nothing in the list: false, untouched.
    select_all(list(11));
    probe->collision = nullptr;
    EXPECT_FALSE(check_overlap(probe, list(11)));
    EXPECT_EQ(chain_of(list(11)).size(), 4u);
    probe->collision = &probe->box;
    EXPECT_FALSE(check_overlap(probe, list(12)));
}

TEST_F(OverlapTest, NotOverlapForms)
{
    put(10, 0, 0, 10, 10);
    put(10, 100, 100, 10, 10);
    BoxObject *far = put(11, 300, 300, 10, 10);
    struct Case {
        const char *name;
        Chain sel10;
        int b_x; // where list 11's instance stands
        bool want;
    };
    const Case cases[] = {
        {"no pair touches", {2, 1}, 300, true},
        {"one pair touches", {2, 1}, 5, false},
        {"the touching one is not selected", {2}, 5, true},
        {"nothing selected", {}, 5, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        far->set_position(c.b_x, c.b_x);
        set_chain(list(10), c.sel10);
        set_chain(list(11), {});
        EXPECT_EQ(check_not_overlap(list(10), list(11)), c.want);
        EXPECT_EQ(chain_of(list(10)), c.sel10);
    }
    // A selected object against an empty second operand, or one whose
    // selected objects have no shape, is not "not overlapping".
    select_all(list(10));
    EXPECT_FALSE(check_not_overlap(list(10), list(12)));
    bool selected = false, visited = false;
    EXPECT_TRUE(check_not_overlap_impl(list(10), list(12), selected, visited));
    EXPECT_TRUE(selected);
    EXPECT_FALSE(visited);
    BoxObject *shapeless = put(12, 0, 0, 10, 10, 0, 0, false);
    select_all(list(12));
    EXPECT_FALSE(check_not_overlap(list(12), list(11)));
    EXPECT_TRUE(check_not_overlap(shapeless, list(11)));
    EXPECT_FALSE(check_not_overlap(far, list(13)));
    EXPECT_FALSE(check_not_overlap(far, list(10)));
    far->set_position(300, 300);
    EXPECT_TRUE(check_not_overlap(far, list(10)));
}

TEST_F(OverlapTest, LineForms)
{
    BoxObject *left = put(10, 0, 0, 10, 10);
    BoxObject *right = put(10, 50, 0, 10, 10);
    put(10, 0, 100, 10, 10);
    TestGroup g({&list(10)});
    g.group.clear_selection();
    // A flat line from (15, 5) to (55, 5) enters through the side edges
    // within its x extent: only the right box's edge x 50 lies inside.
    pick_objects_in_line(g.group, 15, 5, 55, 5);
    EXPECT_EQ(chain_of(list(10)), Chain{right->list_index});
    g.group.clear_selection();
    pick_objects_in_line(g.group, 5, -10, 5, 50);
    EXPECT_EQ(chain_of(list(10)), Chain{left->list_index});

    // The segment ahead of an unrotated object runs from x - 10 to x + 11.
    g.group.clear_selection();
    BoxObject *mover = put(11, 40, 5, 4, 4);
    EXPECT_FALSE(check_overlap_line(mover, g.group));
    mover->set_position(47, 5);
    EXPECT_TRUE(check_overlap_line(mover, g.group));
    EXPECT_EQ(chain_of(list(10)).size(), 3u) << "selections untouched";
}

TEST_F(OverlapTest, RecordingFormsGiveEachHitPairToBothMovements)
{
    BoxObject *a = put(10, 0, 0, 10, 10);
    BoxObject *b1 = put(11, 5, 0, 10, 10);
    BoxObject *b2 = put(11, 0, 5, 10, 10);
    put(11, 200, 0, 10, 10);
    a->get_movement();
    b1->get_movement();
    select_all(list(10));
    select_all(list(11));
    EXPECT_TRUE(check_overlap_save(list(10), list(11)));
    EXPECT_EQ(a->movement->collisions, (std::vector<FrameObject *>{b2, b1}));
    EXPECT_EQ(b1->movement->collisions, (std::vector<FrameObject *>{a}));
    EXPECT_TRUE(check_overlap_save(a, b1));
    EXPECT_EQ(b1->movement->collisions.size(), 2u);
}

class TriggerFrame : public Frames
{
public:
    std::vector<std::pair<FrameObject *, FrameObject *>> seen;
    std::vector<int> offsets;
    std::function<void()> extra;
    void on_pair()
    {
        seen.emplace_back(collision_instance_a, collision_instance_b);
        offsets.push_back(SavedSelection::offset);
        if (extra)
            extra();
    }
};

TEST_F(OverlapTest, CollisionTriggerFiresOncePerContactAndKeepsPairsOnTheStack)
{
    auto tf = std::make_unique<TriggerFrame>();
    tf->layers.resize(1);
    tf->layers[0].init(0, 1.0, 1.0, true, false, false);
    auto make = [&](int type, int x) {
        return static_cast<BoxObject *>(tf->add_object(BoxObject::create(x, 0, 10, 10, type), 0));
    };
    BoxObject *a1 = make(10, 0);
    BoxObject *a2 = make(10, 100);
    BoxObject *b1 = make(11, 5);
    BoxObject *b2 = make(11, 300);
    auto handler = static_cast<void (Frame::*)()>(&TriggerFrame::on_pair);
    ObjectList &la = tf->instances[10], &lb = tf->instances[11];
    const uint32_t fa = 1u << 3, fb = 1u << 5;
    int base = SavedSelection::offset;

    EXPECT_EQ(tf->test_collisions(la, lb, 3, 5, handler), 2);
    using Pairs = std::vector<std::pair<FrameObject *, FrameObject *>>;
    EXPECT_EQ(tf->seen, (Pairs{{a1, b1}}));
    EXPECT_EQ(tf->offsets, std::vector<int>{base + 2});
    EXPECT_EQ(SavedSelection::offset, base);
    EXPECT_TRUE(a1->collision_flags & fa);
    EXPECT_TRUE(b1->collision_flags & fb);
    EXPECT_FALSE(a2->collision_flags & fa);
    EXPECT_FALSE(b2->collision_flags & fb);

    // Still touching: no new pair. A newcomer touching b1 is new.
    tf->seen.clear();
    EXPECT_EQ(tf->test_collisions(la, lb, 3, 5, handler), 0);
    BoxObject *a3 = make(10, 8);
    EXPECT_EQ(tf->test_collisions(la, lb, 3, 5, handler), 2);
    EXPECT_EQ(tf->seen, (Pairs{{a3, b1}}));

    // Apart, the bits clear; together again, the trigger fires again, in
    // instance order, also from a group.
    b1->set_position(500, 0);
    tf->seen.clear();
    EXPECT_EQ(tf->test_collisions(la, lb, 3, 5, handler), 0);
    EXPECT_FALSE(a1->collision_flags & fa);
    EXPECT_FALSE(b1->collision_flags & fb);
    b1->set_position(5, 0);
    TestGroup g({&la});
    EXPECT_EQ(tf->test_collisions(g.group, lb, 3, 5, handler), 4);
    EXPECT_EQ(tf->seen, (Pairs{{a1, b1}, {a3, b1}}));

    // An error inside a handler still gives the stack space back.
    a1->collision_flags = a3->collision_flags = b1->collision_flags = 0;
    tf->extra = [] { throw std::runtime_error("script error"); };
    EXPECT_THROW(tf->test_collisions_save(la, lb, 3, 5, handler), std::runtime_error);
    EXPECT_EQ(SavedSelection::offset, base);
    tf->reset();
}

} // namespace
