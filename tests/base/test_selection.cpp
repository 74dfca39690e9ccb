// Selection chains: select-all order, single and wrapped picks, "or"
// combination through saved marks, group walks that drop instances, frozen
// selections on the shared stack (nesting, heap spill, exceptions) and the
// text helpers.
#include "scenetest.h"
#include "selectiontest.h"

#include "objects/active.h"

#include <stdexcept>

namespace
{

// These tests fill the frame's object lists and check the selection chains threaded through them.
// Slot 0 of a list is a sentinel whose next names the first selected slot, each selected item
// names the one after it, and 0 ends the chain. Groups join several lists, so picks, saved marks
// and iterators run over them in list order. SavedSelection copies a chain's objects onto a stack
// shared through static members, so its offset has to return to where it was once each copy is
// gone.
class SelectionTest : public SceneTest
{
protected:
    // n instances of type_id; returns the list.
    ObjectList &fill(int type_id, int n)
    {
        for (int i = 0; i < n; i++)
            add(i * 20, 0, 0, type_id);
        return frame.instances[type_id];
    }
    // The index counts from 1 in order of creation, so item(10, 3) is the newest of three; index 0
    // would be the sentinel.
    FrameObject *item(int type_id, int index) { return frame.instances[type_id].items[index].obj; }
};

TEST_F(SelectionTest, SelectAllLinksNewestFirstAndUnlinkingTheHeadMovesTheSentinel)
{
    ObjectList &empty = frame.instances[11];
    select_all(empty);
    EXPECT_EQ(chain_of(empty), Chain{});
    EXPECT_EQ(empty.items[0].next, 0);

    ObjectList &list = fill(10, 3);
    select_all(list);
    EXPECT_EQ(chain_of(list), (Chain{3, 2, 1}));
    // The event code's narrowing: unlink the first selected instance.
    list.items[0].next = list.items[3].next;
    // The chain was 3, 2, 1, so copying item 3's next into the sentinel leaves 2 as the head.
    EXPECT_EQ(list.items[0].next, 2);
    EXPECT_EQ(chain_of(list), (Chain{2, 1}));
}

TEST_F(SelectionTest, CleanUpLeavesAnEmptyChainNotOneIntoRemovedItems)
{
    ObjectList &list = fill(10, 5);
    frame.update();
    select_all(list);
    item(10, 2)->destroy();
    item(10, 4)->destroy();
    frame.update();
    ASSERT_EQ(list.size(), 3u);
    // The old chain ran 5, 4, 3, 2, 1, but only slots 1 to 3 are still filled. Keeping it would
    // lead a walk into slots that no longer hold instances.
    EXPECT_EQ(chain_of(list), Chain{});
    TestGroup g({&list});
    // With no chain left, the pick falls back to the newest instance.
    EXPECT_EQ(get_single(g.group), list.back);
}

TEST_F(SelectionTest, GetSingleAndWrappedSelection)
{
    // Lists 10 (3 instances) and 11 (2 instances); 12 stays empty.
    fill(10, 3);
    fill(11, 2);
    // The chains are set on lists 10 and 11; each expected pick is a type and a slot in that
    // type's list.
    struct Case {
        const char *name;
        std::vector<int> members;
        Chain sel10, sel11;
        int n; // for the wrapped pick
        int single_type, single_item;
        int wrap_type, wrap_item;
    };
    // The wrapped pick takes n modulo the number selected, or modulo all instances when nothing is
    // selected. With 3, 2, 1 selected, n 5 gives 5 mod 3 = 2, the third entry, item 1. With
    // nothing selected the order is 3, 2, 1 of list 10, then 2, 1 of list 11, so n 3 lands on item
    // 2 of list 11.
    const Case cases[] = {
        {"second list's selection when the first has none", {10, 11}, {}, {2, 1}, 3, 11, 2, 11, 1},
        {"newest of the first list without any selection", {10, 11}, {}, {}, 1, 10, 3, 10, 2},
        {"wrap steps across lists", {10, 11}, {3, 1}, {2}, 2, 10, 3, 11, 2},
        {"three selected, n 5 lands on the third", {10, 11}, {3, 2, 1}, {}, 5, 10, 3, 10, 1},
        {"nothing selected, 5 instances, n 3", {10, 11}, {}, {}, 3, 10, 3, 11, 2},
        {"negative n wraps from the end", {10, 11}, {3}, {2, 1}, -1, 10, 3, 11, 1},
        {"an empty list first is passed over", {12, 11}, {}, {}, 0, 11, 2, 11, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        set_chain(frame.instances[10], c.sel10);
        set_chain(frame.instances[11], c.sel11);
        std::vector<ObjectList *> lists;
        for (int t : c.members)
            lists.push_back(&frame.instances[t]);
        TestGroup g(lists);
        EXPECT_EQ(get_single(g.group), item(c.single_type, c.single_item));
        EXPECT_EQ(g.group.back_selection(), item(c.single_type, c.single_item));
        EXPECT_EQ(g.group.get_wrapped_selection(c.n), item(c.wrap_type, c.wrap_item));
    }
    TestGroup none({&frame.instances[12]});
    EXPECT_EQ(get_single(none.group), nullptr);
    // The second argument is what comes back when the group has no instance at all, in place of
    // null.
    EXPECT_EQ(get_single(none.group, &default_active), &default_active);
    EXPECT_EQ(none.group.get_wrapped_selection(4), nullptr);
}

TEST_F(SelectionTest, OrAlternativesRestoreTheirUnionNewestFirst)
{
    fill(10, 4);
    fill(11, 3);
    struct Case {
        const char *name;
        std::vector<std::pair<Chain, Chain>> alternatives; // chains of 10 and 11
        Chain want10, want11;
    };
    // In the overlapping case list 10 gets 4, 2 and then 2, 1. Item 2 is marked twice but appears
    // once in the result 4, 2, 1.
    const Case cases[] = {
        {"items 3 and 1", {{{3}, {}}, {{1}, {}}}, {3, 1}, {}},
        {"first alternative empty", {{{}, {}}, {{2}, {3}}}, {2}, {3}},
        {"overlapping alternatives", {{{4, 2}, {1}}, {{2, 1}, {3, 2}}}, {4, 2, 1}, {3, 2, 1}},
        {"nothing anywhere", {{{}, {}}, {{}, {}}}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestGroup g({&frame.instances[10], &frame.instances[11]});
        // Marks add up over the alternatives, so they are cleared once per case; clearing inside
        // the loop would keep only the last alternative.
        g.group.clear_saved_selection();
        for (const auto &alt : c.alternatives) {
            g.group.clear_selection();
            set_chain(frame.instances[10], alt.first);
            set_chain(frame.instances[11], alt.second);
            g.group.save_selection();
        }
        // The chains are rebuilt from the marks, so the order follows the slots and not the order
        // in which alternatives were saved.
        g.group.restore_selection();
        EXPECT_EQ(chain_of(frame.instances[10]), c.want10);
        EXPECT_EQ(chain_of(frame.instances[11]), c.want11);
    }
}

TEST_F(SelectionTest, IteratorWalksListsInOrderAndDropsInstances)
{
    fill(10, 3);
    fill(11, 0);
    fill(12, 3);
    TestGroup g({&frame.instances[10], &frame.instances[11], &frame.instances[12]});
    // With nothing selected, the walk takes in every instance and leaves them selected, which is
    // why the chains checked afterwards hold whatever was not dropped.
    g.group.clear_selection();
    std::vector<FrameObject *> seen;
    int steps = 0;
    // List 10 loses item 2. The third list, at list_index 2, loses items 2 and 1, so only 3
    // remains; the empty list between them is stepped over.
    for (QualifierIterator it(g.group); !it.done(); ++it) {
        seen.push_back(it.obj);
        // Drop the middle of each list and the last visited instance.
        if (it.index == 2 || (it.list_index == 2 && it.index == 1))
            it.drop();
        steps = it.position;
    }
    EXPECT_EQ(seen, (std::vector<FrameObject *>{item(10, 3), item(10, 2), item(10, 1),
                                                item(12, 3), item(12, 2), item(12, 1)}));
    // The position counts from 0, so the sixth visit has position 5.
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(chain_of(frame.instances[10]), (Chain{3, 1}));
    EXPECT_EQ(chain_of(frame.instances[12]), (Chain{3}));

    TestGroup empty({&frame.instances[11]});
    QualifierIterator none(empty.group);
    EXPECT_TRUE(none.done());
    EXPECT_EQ(none.index, 0);
}

TEST_F(SelectionTest, IteratorSurvivesInstancesMadeDuringTheWalk)
{
    fill(10, 2);
    TestGroup g({&frame.instances[10]});
    g.group.clear_selection();
    int visited = 0;
    // The iterator must find its place by index, since a pointer into the items would dangle once
    // the storage moves. The drop comes after the additions so that it, too, works on the moved
    // list.
    for (QualifierIterator it(g.group); !it.done(); ++it) {
        visited++;
        // Enough new items to move the list's storage.
        for (int i = 0; i < 64; i++)
            add(0, 0, 0, 10);
        it.drop();
    }
    // The 128 instances added on the way are not linked into the chain being walked, so they are
    // not visited.
    EXPECT_EQ(visited, 2);
    EXPECT_EQ(chain_of(frame.instances[10]), Chain{});
}

// Restores the shared stack's top after a test moved it.
struct OffsetGuard {
    // Read when the guard is constructed, so it must be declared before the test changes the
    // offset. The destructor also runs when an ASSERT leaves the test early.
    int saved = SavedSelection::offset;
    ~OffsetGuard() { SavedSelection::offset = saved; }
};

TEST_F(SelectionTest, FrozenSelectionsNestOnTheSharedStack)
{
    OffsetGuard guard;
    ObjectList &a = fill(10, 5);
    ObjectList &b = fill(11, 3);
    set_chain(a, {5, 3, 1});
    set_chain(b, {2});
    // Later checks are relative to this value, so the test does not depend on the stack being
    // empty.
    int base = SavedSelection::offset;
    {
        SavedSelection outer(a);
        EXPECT_FALSE(outer.on_heap);
        EXPECT_EQ(outer.count, 3);
        EXPECT_EQ(outer.items, SavedSelection::buffer + base);
        EXPECT_EQ(SavedSelection::offset, base + 3);
        // The body reselects freely; the frozen copy stays.
        select_all(a);
        TestGroup g({&a, &b});
        {
            // Five from list 10, which was just reselected, and one from list 11 make 6, on top of
            // the outer 3: base + 9.
            SavedSelection inner(g.group);
            EXPECT_EQ(inner.count, 6);
            EXPECT_EQ(SavedSelection::offset, base + 9);
            EXPECT_EQ(std::vector<FrameObject *>(inner.begin(), inner.end()),
                      (std::vector<FrameObject *>{item(10, 5), item(10, 4), item(10, 3),
                                                  item(10, 2), item(10, 1), item(11, 2)}));
        }
        // The inner copy gives its six slots back as its scope ends. Copies must end in the
        // reverse order of their creation for the offset to stay right.
        EXPECT_EQ(SavedSelection::offset, base + 3);
        EXPECT_EQ(std::vector<FrameObject *>(outer.begin(), outer.end()),
                  (std::vector<FrameObject *>{item(10, 5), item(10, 3), item(10, 1)}));
    }
    EXPECT_EQ(SavedSelection::offset, base);
}

TEST_F(SelectionTest, FrozenSelectionsTooLargeForTheStackGoToTheHeap)
{
    OffsetGuard guard;
    ObjectList &list = fill(10, 10);
    select_all(list);
    struct Case {
        int offset;
        int count;
        bool heap;
    };
    // A sum of offset and count up to 262143 stays on the stack: 262133 + 10 fits, while 262134 +
    // 10 = 262144 goes to the heap. An empty selection needs no slot, so it stays even at 262143.
    const Case cases[] = {
        {262140, 10, true}, {262133, 10, false}, {262134, 10, true}, {262143, 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offset);
        set_chain(list, c.count == 10 ? Chain{10, 9, 8, 7, 6, 5, 4, 3, 2, 1} : Chain{});
        // Moving the offset by hand reaches the limit without freezing a huge selection first.
        SavedSelection::offset = c.offset;
        {
            SavedSelection saved(list);
            EXPECT_EQ(saved.on_heap, c.heap);
            EXPECT_EQ(saved.count, c.count);
            // A heap copy must leave the offset alone, or its destructor would have to know to
            // undo the move.
            EXPECT_EQ(SavedSelection::offset, c.heap ? c.offset : c.offset + c.count);
            if (c.count > 0) {
                EXPECT_EQ(saved.items[c.count - 1], item(10, 1));
            }
        }
        EXPECT_EQ(SavedSelection::offset, c.offset);
    }
}

TEST_F(SelectionTest, AnExceptionFromEventCodeReleasesEveryFrozenSelection)
{
    ObjectList &list = fill(10, 4);
    select_all(list);
    int base = SavedSelection::offset;
    // The throw leaves while both copies are alive, so only unwinding can release them, inner
    // first. If their destructors did not run, the offset would stay at base + 8, four slots for
    // each copy.
    auto body = [&]() {
        SavedSelection outer(list);
        for (FrameObject *obj : outer) {
            (void)obj;
            SavedSelection inner(list);
            throw std::runtime_error("script error");
        }
    };
    EXPECT_THROW(body(), std::runtime_error);
    EXPECT_EQ(SavedSelection::offset, base);
}

TEST(SelectionText, NumbersAndSubstrings)
{
    // Text that holds no number converts to 0, and leading spaces are skipped.
    EXPECT_EQ(string_to_number(""), 0.0);
    EXPECT_EQ(string_to_number("12.5"), 12.5);
    EXPECT_EQ(string_to_double(" -3"), -3.0);
    EXPECT_EQ(string_to_double("x"), 0.0);
    struct Case {
        const char *text;
        int n;
        const char *left, *right;
    };
    // A count of 0 or less takes nothing, and one past the length takes the whole text, so "abc"
    // with 5 stays "abc".
    const Case cases[] = {
        {"abc", -2, "", ""}, {"abc", 0, "", ""},      {"abc", 2, "ab", "bc"},
        {"abc", 5, "abc", "abc"}, {"", 3, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.n));
        EXPECT_EQ(left_string(c.text, c.n), c.left);
        EXPECT_EQ(right_string(c.text, c.n), c.right);
    }
}

} // namespace
