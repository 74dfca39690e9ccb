// The base object: positions through the layer offset, tint, flashing, the
// activity and kill tests, direction masks, the mouse probe and the
// alterable record pool.
#include "scenetest.h"

#include <vector>

namespace
{

TEST_F(SceneTest, PositionSettersWorkThroughTheLayerOffset)
{
    BoxObject *o = add(0, 0);
    // The object's own x is relative to its layer, while the setters take frame positions: 100 -
    // 30 = 70, and the box of width 10 runs from 70 to 80.
    frame.layers[0].x = 30;
    o->set_x(100);
    EXPECT_EQ(o->x, 70);
    EXPECT_EQ(o->box.aabb[0], 70);
    EXPECT_EQ(o->box.aabb[2], 80);
    // The flags are set by hand, standing for a cached collision result. Setting the same x keeps
    // the cache; a real move in y must drop both flags, as the result belongs to the old position.
    o->flags |= HAS_COLLISION_CACHE | HAS_COLLISION;
    o->set_x(100);
    EXPECT_TRUE(o->flags & HAS_COLLISION_CACHE) << "no change, nothing cleared";
    o->set_y(5);
    EXPECT_FALSE(o->flags & (HAS_COLLISION_CACHE | HAS_COLLISION));
    // Box edges are read back in frame coordinates: 70 + 30 = 100 for the left one, and 5 + 10 =
    // 15 for the lower one, with no vertical offset.
    EXPECT_EQ(o->get_box_index(0), 100);
    EXPECT_EQ(o->get_box_index(3), 15);
}

TEST_F(SceneTest, BlendColourKeepsAlphaAndDirectionMasks)
{
    BoxObject *o = add(0, 0);
    // The top byte is alpha. The setter replaces the three bytes below it and leaves 0x80 as it
    // was.
    o->blend_color = BaseColor::from_int(0x80FFFFFF);
    o->set_blend_color(0x123456);
    EXPECT_EQ(o->blend_color.get_int(), 0x80123456u);
    for (int d = 0; d < 32; d++) {
        o->set_direction(d, false);
        // Each direction is one bit of the mask, so 0x10, which is bit 4, matches direction 4 and
        // none of the other 31.
        EXPECT_EQ(o->test_directions(0x10), d == 4) << d;
    }
}

TEST_F(SceneTest, FlashTogglesOnTheThirtiethSixtieth)
{
    BoxObject *o = add(0, 0);
    // The timer belongs to the caller, and update_flash() advances it by reference.
    float timer = 0.0f;
    int toggled_at = -1;
    // Each call adds a sixtieth of a second, so 0.5 is reached on call 30. The sum is built up in
    // floats, and the test pins that rounding does not delay it to call 31. The limit of 40 ends
    // the loop if no toggle comes.
    for (int i = 1; i <= 40 && toggled_at < 0; i++) {
        o->update_flash(0.5f, timer);
        if (!(o->flags & VISIBLE))
            toggled_at = i;
    }
    EXPECT_EQ(toggled_at, 30);
    // The timer restarts from exactly zero on a toggle, with no remainder carried over.
    EXPECT_EQ(timer, 0.0f);
    o->update_flash(0.0f, timer);
    EXPECT_EQ(timer, 0.0f) << "interval 0 does nothing";
}

TEST_F(SceneTest, KillTestDestroysOnlyWhenLeavingWhileOutsideTheKillRectangle)
{
    frame.layers[0].set_rectangles(); // (-480, -300) to (1334, 780) both
    // Leaves the activity rectangle and is outside the kill one at once.
    BoxObject *a = add(2000, 0);
    // One call both marks the object inactive and destroys it, since 2000 lies beyond the right
    // edge, 1334, of both rectangles.
    a->update_kill();
    EXPECT_TRUE(a->flags & DESTROYING);
    // Kill rectangle smaller than the activity one: leaving it later does
    // not destroy an object that is already inactive.
    frame.layers[0].kill_box[2] = 1400;
    BoxObject *b = add(1340, 0);
    b->update_kill();
    EXPECT_TRUE(b->flags & INACTIVE);
    EXPECT_FALSE(b->flags & DESTROYING);
    // 1500 is outside both rectangles, but the object was inactive already. The kill test acts
    // only at the moment of leaving, so the object stays.
    b->set_x(1500);
    b->update_kill();
    EXPECT_FALSE(b->flags & DESTROYING);
    // Coming back inside clears the flag, which makes the next departure a fresh one.
    b->set_x(100);
    b->update_kill();
    EXPECT_FALSE(b->flags & INACTIVE);
    b->set_x(2000);
    b->update_inactive();
    EXPECT_TRUE(b->flags & INACTIVE);
}

TEST_F(SceneTest, MouseOverProbesTheShape)
{
    BoxObject *o = add(10, 10);
    // The box covers 10 to 20 on both axes with its upper ends left out, so x = 19 and y = 10 are
    // the last column and the first row that hit.
    GameManager::mouse_x = 19;
    GameManager::mouse_y = 10;
    EXPECT_TRUE(o->mouse_over());
    GameManager::mouse_x = 20;
    EXPECT_FALSE(o->mouse_over()) << "x2 is exclusive";
    // The pointer goes back inside first, so that only the disabled collision can make the probe
    // fail.
    GameManager::mouse_x = 15;
    o->flags |= DISABLE_COL;
    EXPECT_FALSE(o->mouse_over());
}

TEST(Alterables, PoolGrowsBy32Then64AndRecordsComeCleared)
{
    // The pool is global and other tests have used it, so its counters are compared with these
    // values and not with zero.
    int blocks = alterable_pool.blocks;
    int live = alterable_pool.live;
    std::vector<Alterables *> records;
    // Exhaust whatever is free first, so the block sizes are seen afresh.
    while (alterable_pool.free_head != nullptr)
        records.push_back(Alterables::create());
    int base_blocks = alterable_pool.blocks;
    // The size is read after the free list has run dry, so the next record opens a block of
    // exactly this size.
    int size = alterable_pool.next_size;
    for (int i = 0; i < size; i++)
        records.push_back(Alterables::create());
    EXPECT_EQ(alterable_pool.blocks, base_blocks + 1);
    // One record more opens another block of twice the size. With a first size of 32 the blocks
    // hold 32 and 64, and the next would hold 128, four times the first.
    records.push_back(Alterables::create());
    EXPECT_EQ(alterable_pool.blocks, base_blocks + 2);
    EXPECT_EQ(alterable_pool.next_size, size * 4);
    Alterables *r = records.back();
    // Three kinds of field are filled so that the checks below can tell a cleared record from one
    // handed out as it was left.
    r->set_string(3, "x");
    r->values[25] = 4.0;
    r->flags = 7;
    r->destroy();
    // The record has been destroyed already; leaving it in the vector would destroy it a second
    // time in the loop at the end.
    records.pop_back();
    Alterables *again = Alterables::create();
    EXPECT_EQ(again, r) << "the freed record comes back first";
    EXPECT_TRUE(again->string(3).empty());
    EXPECT_EQ(again->values[25], 0.0);
    EXPECT_EQ(again->flags, 0u);
    records.push_back(again);
    for (Alterables *a : records)
        a->destroy();
    EXPECT_EQ(alterable_pool.live, live);
    EXPECT_GE(alterable_pool.blocks, blocks);
}

// The records' blocks stop growing at 4,096, as the object pools' do.
TEST(Alterables, BlocksStopGrowingAt4096Records)
{
    // The global pool is set aside and replaced by an empty one whose first block will be 32
    // records. The copy goes back at the end, so records made elsewhere still belong to the pool
    // they came from.
    AlterablePool saved = alterable_pool;
    alterable_pool = AlterablePool{nullptr, 32, 0, 0};
    std::vector<Alterables *> records;
    // 32, 64, ..., 4096: eight blocks of 8,160 records; then two of 4,096.
    for (int i = 0; i < 8160 + 2 * 4096; i++)
        records.push_back(Alterables::create());
    EXPECT_EQ(alterable_pool.blocks, 10);
    // Without the limit the size would have doubled to 8192 after the first block of 4,096.
    EXPECT_EQ(alterable_pool.next_size, 4096);
    EXPECT_EQ(alterable_pool.free_head, nullptr) << "the last block is full";
    records.push_back(Alterables::create());
    EXPECT_EQ(alterable_pool.blocks, 11);
    // The records must go while their own pool is still in place, since create() and destroy()
    // work on the global one.
    for (Alterables *a : records)
        a->destroy();
    EXPECT_EQ(alterable_pool.live, 0);
    alterable_pool = saved;
}

TEST(Alterables, FirstBlockIs32)
{
    // A pool of its own: the placeholder object takes the global pool's
    // first block while the program starts.
    AlterablePool saved = alterable_pool;
    alterable_pool = AlterablePool{nullptr, 32, 0, 0};
    std::vector<Alterables *> records;
    for (int i = 0; i < 32; i++)
        records.push_back(Alterables::create());
    EXPECT_EQ(alterable_pool.blocks, 1);
    EXPECT_EQ(alterable_pool.next_size, 64);
    EXPECT_EQ(alterable_pool.free_head, nullptr) << "32 records fill the first block";
    records.push_back(Alterables::create());
    EXPECT_EQ(alterable_pool.blocks, 2) << "the 33rd record needs a second block";
    EXPECT_EQ(alterable_pool.next_size, 128);
    // With the 33rd record these make 64, which fills the second block exactly. The live count is
    // then 32 + 64 = 96.
    for (int i = 0; i < 63; i++)
        records.push_back(Alterables::create());
    EXPECT_EQ(alterable_pool.blocks, 2) << "the second block holds 64";
    EXPECT_EQ(alterable_pool.live, 96);
    for (Alterables *a : records)
        a->destroy();
    EXPECT_EQ(alterable_pool.live, 0);
    alterable_pool = saved;
}

// Types' initial texts, which records share until they write.
const std::string initial_text = "undefined", other_text = "other";

// A record's strings take their storage on their first write. Each row acts
// on two fresh records, a and b, and says what their strings A to J then
// read and how many strings it made.
TEST(Alterables, StringsReadAsWrittenWhereverTheyAreKept)
{
    using Texts = std::vector<std::string>;
    const struct {
        const char *what;
        // The actions are plain function pointers, so the lambdas capture nothing and reach the
        // shared texts at namespace scope.
        void (*act)(Alterables *a, Alterables *b);
        Texts a, b; // strings A, B, ... read afterwards; the rest empty
        int made;
    } rows[] = {
        {"read before any write",
         [](Alterables *a, Alterables *) { (void)a->string(4); },
         {},
         {},
         0},
        {"written, then read",
         [](Alterables *a, Alterables *) { a->set_string(1, "hello"); },
         {"", "hello"},
         {},
         1},
        {"the empty string written to an unwritten string",
         [](Alterables *a, Alterables *) { a->set_string(0, std::string()); },
         {},
         {},
         0},
        {"emptied after a write",
         [](Alterables *a, Alterables *) {
             // Emptying a written string keeps its storage, so one string still counts here. In
             // the row above, nothing had been written and none was made.
             a->set_string(0, "gone");
             a->set_string(0, std::string());
         },
         {},
         {},
         1},
        {"written twice, the second kept",
         [](Alterables *a, Alterables *) {
             a->set_string(9, "first");
             a->set_string(9, "second");
         },
         {"", "", "", "", "", "", "", "", "", "second"},
         {},
         1},
        {"changed in place",
         [](Alterables *a, Alterables *) {
             // The first call makes the storage, and the second returns the same string with "ab"
             // still in it.
             a->string_to_write(2) += "ab";
             a->string_to_write(2) += "cd";
         },
         {"", "", "abcd"},
         {},
         1},
        {"copied to another record, which keeps its copy",
         [](Alterables *a, Alterables *b) {
             // The copy has to be a text of its own: changing the source afterwards must not reach
             // the other record.
             a->set_string(0, std::string(40, 'x'));
             b->set_string(3, a->string(0));
             a->set_string(0, "changed");
         },
         {"changed"},
         {"", "", "", std::string(40, 'x')},
         2},
        {"copied from a string never written",
         [](Alterables *a, Alterables *b) {
             // The unwritten source reads as empty and gets no storage. The target keeps what it
             // had, so the count stays at one.
             b->set_string(5, "old");
             b->set_string(5, a->string(7));
         },
         {},
         {},
         1},
        {"copied within a record and onto itself",
         [](Alterables *a, Alterables *) {
             // The source is a reference into the same record. It must stay valid while string 1
             // gets its storage, and survive being assigned to itself.
             a->set_string(0, "same");
             a->set_string(1, a->string(0));
             a->set_string(0, a->string(0));
         },
         {"same", "same"},
         {},
         2},
        {"a shared initial text, read",
         [](Alterables *a, Alterables *b) {
             // Sharing refers to a text kept elsewhere and makes no string. That text has to
             // outlive the records.
             a->share_string(0, &initial_text);
             b->share_string(2, &initial_text);
         },
         {"undefined"},
         {"", "", "undefined"},
         0},
        {"a shared initial text written over",
         [](Alterables *a, Alterables *b) {
             // The write gives a its own string and leaves the shared text untouched, so b still
             // reads "undefined".
             a->share_string(0, &initial_text);
             b->share_string(0, &initial_text);
             a->set_string(0, "mine");
         },
         {"mine"},
         {"undefined"},
         1},
        {"a shared initial text changed in place",
         [](Alterables *a, Alterables *) {
             // Asking to write first copies the shared text into the record's own storage, so the
             // addition gives "undefined!" and does not alter the original.
             a->share_string(1, &initial_text);
             a->string_to_write(1) += "!";
         },
         {"", "undefined!"},
         {},
         1},
        {"a shared initial text emptied",
         [](Alterables *a, Alterables *) {
             // Emptying a shared string just drops the reference, as an empty string needs no
             // storage.
             a->share_string(0, &initial_text);
             a->set_string(0, std::string());
         },
         {},
         {},
         0},
        {"a shared initial text copied to another record, then onto itself",
         [](Alterables *a, Alterables *b) {
             // set_string() copies even when its source is a shared text, so each record ends with
             // a string of its own. That includes a, whose text reads the same as before.
             a->share_string(3, &initial_text);
             b->set_string(3, a->string(3));
             a->set_string(3, a->string(3));
         },
         {"", "", "", "undefined"},
         {"", "", "", "undefined"},
         2},
        {"two shared texts, each asked for again",
         [](Alterables *a, Alterables *b) {
             // The same text may be shared by several strings of one record and by different
             // records, in whatever order they are asked for.
             a->share_string(0, &initial_text);
             b->share_string(0, &other_text);
             a->share_string(1, &other_text);
             b->share_string(1, &other_text);
             b->share_string(2, &initial_text);
         },
         {"undefined", "other"},
         {"other", "other", "undefined"},
         0},
        {"a written string given a shared text",
         [](Alterables *a, Alterables *) {
             // The write made one string, and sharing over it gives that one back. The count is of
             // strings still live, so it is 0.
             a->set_string(4, "before");
             a->share_string(4, &initial_text);
         },
         {"", "", "", "", "undefined"},
         {},
         0},
    };
    for (const auto &row : rows) {
        const size_t before = alterable_strings.live_count();
        Alterables *a = Alterables::create(), *b = Alterables::create();
        row.act(a, b);
        // This is measured before any string is read back. The first row shows that reading makes
        // none.
        EXPECT_EQ(alterable_strings.live_count() - before, size_t(row.made)) << row.what;
        for (int i = 0; i < 10; i++) {
            // A row lists only the leading strings; those past its end must read as empty, so a
            // write landing in the wrong place is caught.
            EXPECT_EQ(a->string(i), i < int(row.a.size()) ? row.a[i] : "")
                << row.what << ", a's string " << char('A' + i);
            EXPECT_EQ(b->string(i), i < int(row.b.size()) ? row.b[i] : "")
                << row.what << ", b's string " << char('A' + i);
        }
        a->destroy();
        b->destroy();
        EXPECT_EQ(alterable_strings.live_count(), before)
            << row.what << ": all given back";
    }
}

// A string given back is the next one made, and comes empty; strings stay
// where they are while thousands more are made (more than a block holds).
TEST(Alterables, StringsGivenBackComeEmptyAndStayPutWhileMoreAreMade)
{
    Alterables *first = Alterables::create();
    first->set_string(2, "kept");
    // The reference is kept across all the allocations below. If growth moved the strings, its
    // address would no longer match.
    const std::string &kept = first->string(2);
    std::vector<Alterables *> records;
    // Ten more than one block holds, so at least one further block has to be made.
    for (uint32_t i = 0; i < AlterableStrings::BLOCK + 10; i++) {
        records.push_back(Alterables::create());
        records.back()->set_string(0, "record " + std::to_string(i));
    }
    EXPECT_EQ(&first->string(2), &kept);
    EXPECT_EQ(kept, "kept");
    EXPECT_EQ(records[AlterableStrings::BLOCK + 9]->string(0),
              "record " + std::to_string(AlterableStrings::BLOCK + 9));
    // Only the address is kept, to be compared later; the text is not read through it once its
    // record is destroyed.
    const std::string *given_back = &records[5]->string(0);
    records[5]->destroy();
    Alterables *next = Alterables::create();
    // Asking to write is enough to make a string. It is string 6 here and was string 0 before, so
    // storage is not tied to a letter, and the old "record 5" must be gone from it.
    next->string_to_write(6);
    EXPECT_EQ(&next->string(6), given_back) << "the string given back is made again";
    EXPECT_EQ(next->string(6), "");
    // The new record takes the destroyed one's place, so the loop below destroys each record once.
    records[5] = next;
    for (Alterables *a : records)
        a->destroy();
    first->destroy();
}

} // namespace
