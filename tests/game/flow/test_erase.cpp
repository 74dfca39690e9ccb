// Erasing progress: a slot's main-world groups, a custom world's groups, one
// custom level in all three slots and the records the scripts declare
// erasable, read back from the slot files on disk. Every erasure goes
// through the save object, so a save of the same file that is still pending
// cannot bring an erased group back.
#include "game/loopharness.h"

#include "fileops.h"
#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "game/scriptfixture.h"
#include "game/spine/access.h"
#include "objects/ini.h"
#include "objects/listext.h"

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

using namespace sheet;

namespace
{

// A save file as groups of items, read by this test's own reader: "[name]"
// opens a group, "key=value" adds an item.
using Items = std::map<std::string, std::string>;
using Groups = std::map<std::string, Items>;

// Both sides of a comparison go through this reader, so tests compare content and not group or
// item order. A repeated key keeps its last value, repeated headers merge into one group, and
// items ahead of the first header land in the group "", the same one that a "[]" line opens.
Groups parse(const std::string &text)
{
    Groups out;
    std::istringstream in(text);
    std::string group;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Empty lines must go before front() and back() are called, which need at least one
        // character. This comes after the carriage return is stripped, so a line holding only that
        // counts as empty too.
        if (line.empty())
            continue;
        if (line.front() == '[' && line.back() == ']') {
            group = line.substr(1, line.size() - 2);
            // Naming the group creates it even when no item follows, so a header left behind
            // without items still shows up as a difference.
            out[group];
            continue;
        }
        // The first "=" splits the line, so a value may hold more of them. Without one, find gives
        // npos, substr takes the whole line as the key and the value is empty.
        const size_t eq = line.find('=');
        out[group][line.substr(0, eq)] =
            eq == std::string::npos ? "" : line.substr(eq + 1);
    }
    return out;
}

// Fixture for the erase loops: world "pack" is open, "tuvo" is the main world, the save object
// holds the global file tu.vo and a living button named "1tu" is recorded as the pressed one.
// Tests write slot files, start a loop, then check both the disk and which file the save object
// ended on.
class Erase : public LoopFrame
{
protected:
    LogCapture log;
    FrameObject *button = nullptr;

    void SetUp() override
    {
        // Before anything asks for the per-user folder.
        ScriptFixture::save_folder();
        LoopFrame::SetUp();
        // The folder outlives a single test, so leftovers go first: both the files and the content
        // the process remembers under their names.
        for (const char *name : {"tu.vo", "0tu.vo", "1tu.vo", "2tu.vo"})
            forget(name);
        set_groups(false, false, true);
        // Either of these two groups lets the saveslot erase run. The tests for the debug erase
        // swap them, and one test turns both off to see that nothing happens.
        frame.group_erase1 = 0;
        frame.group_erase2 = 1;
        set_string(data(TYPE_DATAGENERAL_1), I, "tuvo");
        set_string(data(TYPE_DATAGENERAL_1), B, "pack");
        set_value(data(TYPE_DATAGENERAL2_153), W, 1.0);
        set_value(data(TYPE_DATAGENERAL3_225), F, 80.0);
        // The erase loop finds the slot through this handle and the button's text: "1tu" leads to
        // the file 1tu.vo. Tests change one or the other to make the loop refuse.
        button = make(create_editoreditorbutton_206);
        set_string(button, A, "1tu");
        set_value(data(TYPE_DATAGENERAL4_259), M, handle(button));
        // Written before it is loaded, so the save object starts on the global file. Many tests
        // then check that it is back on that file, or never left it.
        write("tu.vo", "[tuvo]\nlastslot=1\nfirsttime=1\n");
        save()->load_file(path("tu.vo"));
    }
    void TearDown() override
    {
        // The frame is taken down before the files are forgotten, so nothing the frame still does
        // with them can leave content behind for the next test.
        LoopFrame::TearDown();
        for (const char *name : {"tu.vo", "0tu.vo", "1tu.vo", "2tu.vo"})
            forget(name);
    }
    // The name as the game joins it, below the per-user folder.
    static std::string path(const std::string &name)
    {
        // The backslash form is what load_file and the cache are given. Direct file access in this
        // fixture uses "/" instead, because it bypasses the game's path conversion.
        return ScriptFixture::save_folder() + "\\" + name;
    }
    // Removes the file and whatever content of it the process remembers.
    static void forget(const std::string &name)
    {
        // The result is ignored on purpose: a file that does not exist is already in the wanted
        // state.
        std::remove((ScriptFixture::save_folder() + "/" + name).c_str());
        INI::reset_cache(path(name));
    }
    static void write(const std::string &name, const std::string &text)
    {
        // Remembered content of an earlier file with this name would otherwise be served in place
        // of the new text, which matters in tests that rewrite a slot for every case.
        forget(name);
        FILE *f = std::fopen((ScriptFixture::save_folder() + "/" + name).c_str(), "wb");
        // A failed assertion here leaves only this helper, not the calling test, but it does keep
        // fputs from getting a null file.
        ASSERT_NE(f, nullptr);
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
    // One round of the deferred saves, as 45 frame updates run it.
    static void deferred_pass()
    {
        for (int i = 0; i < 45; i++)
            INI::perform_deferred_saves();
    }
    static Groups on_disk(const std::string &name)
    {
        // Reads the file itself and not an INI object, so a change still waiting to be saved does
        // not show. Tests therefore run save_pending or deferred_pass first, unless they mean to
        // prove that the write already happened.
        return parse(read_whole_file(ScriptFixture::save_folder() + "/" + name));
    }
    INI *save() { return last<INI>(&frame, TYPE_INISAVE_72); }
    std::string held() { return save()->filename; }
    static std::string converted(const std::string &name)
    {
        // The form in which the save object keeps a file name after load_file, for comparison with
        // held(). It differs from path(), which still has the backslash.
        return File::get_appdata_directory() + "/" + name;
    }
};

// Slot 1 of a player who has played the main world, two custom worlds and
// shared levels.
const char SLOT[] =
    "[tuvo]\n0level=3\n1level=3\nleveltree=106level,1level\n"
    "[tuvo_prize]\n106level=4\ntotal=4\n"
    "[tuvo_clears]\n106level=1\ntotal=1\n"
    "[tuvo_bonus]\n1level=1\ntotal=1\n"
    "[tuvo_complete]\n106level=1\n"
    "[tuvo_converts]\ntotal=2\n0=tuvo_1level_convert\n1=tuvo_5level_convert\n"
    "[tuvo_1level_convert]\nconverts=1\n0=keke,baba\n"
    "[tuvo_5level_convert]\nconverts=0\n"
    "[tuvo_9level_convert]\nconverts=2\n"
    "[levels]\nabcd-1234=3\n"
    "[levels_won]\ncurrent=1\ntotal=1\n0=abcd-1234\n"
    "[pack]\n1level=3\n"
    "[pack_prize]\n1level=1\ntotal=1\n";

// What is left of SLOT. The converts list names the groups of 1level and 5level, so those go with
// the main world's own groups, while tuvo_9level_convert stays because the list does not name it,
// despite its similar name.
const Groups SLOT_WITHOUT_MAIN_WORLD = {
    {"tuvo_9level_convert", {{"converts", "2"}}},
    {"levels", {{"abcd-1234", "3"}}},
    {"levels_won", {{"current", "1"}, {"total", "1"}, {"0", "abcd-1234"}}},
    {"pack", {{"1level", "3"}}},
    {"pack_prize", {{"1level", "1"}, {"total", "1"}}},
};

TEST_F(Erase, ASlotLosesTheMainWorldAndWhatItsConvertsListNames)
{
    write("1tu.vo", SLOT);
    frame.start_loop(LOOP_ERASE, 1);
    // On disk at once: switching back to the global file wrote the slot.
    EXPECT_EQ(on_disk("1tu.vo"), SLOT_WITHOUT_MAIN_WORLD);
    EXPECT_EQ(held(), converted("tu.vo"));
    // Flushing whatever is still pending must change nothing: a leftover save with the old groups
    // would show up in the second comparison.
    INI::save_pending();
    EXPECT_EQ(on_disk("1tu.vo"), SLOT_WITHOUT_MAIN_WORLD);
    EXPECT_EQ(on_disk("tu.vo"),
              (Groups{{"tuvo", {{"lastslot", "1"}, {"firsttime", "1"}}}}));
}

TEST_F(Erase, AnErasedSlotStaysErasedWhenAnotherObjectOnItsFileSaves)
{
    write("1tu.vo", SLOT);
    // A second object on the slot file with a change of its own, waiting for
    // the deferred save.
    INI *other = last<INI>(&frame, TYPE_INILOG_121);
    // The order matters: this object reads the slot while the main world is still in it and has
    // its change pending before the erase starts. Only then could its later save bring the erased
    // groups back.
    other->load_file(path("1tu.vo"));
    other->set_value_int("pack", "2level", 3);
    ASSERT_TRUE(other->needs_save());
    frame.start_loop(LOOP_ERASE, 1);
    deferred_pass();
    EXPECT_FALSE(other->needs_save());
    Groups expected = SLOT_WITHOUT_MAIN_WORLD;
    // The second object's own change must survive beside the erasure, so "pack" ends with both
    // 1level=3 from the slot and 2level=3 from the pending save.
    expected["pack"]["2level"] = "3";
    EXPECT_EQ(on_disk("1tu.vo"), expected);
}

TEST_F(Erase, NoSlotIsErasedWithoutALivingSlotButtonOrOutsideTheTitle)
{
    FrameObject *other_type = make(create_inilog_121);
    FrameObject *gone = make(create_editoreditorbutton_206);
    // The handle is read while the button lives; after destroy and clean_instances it refers to
    // nothing, which is the case being tested.
    const double gone_handle = handle(gone);
    gone->destroy();
    frame.clean_instances();
    const struct {
        const char *what;
        double pressed;
        bool title;
    } cases[] = {
        {"no button (-1)", -1.0, true},
        {"no button (0)", 0.0, true},
        {"a button since destroyed", gone_handle, true},
        {"an object of another type", handle(other_type), true},
        {"title group off", handle(button), false},
    };
    // Each case starts from a fresh slot and the global file, so one case's result cannot hide
    // another's. The last case keeps the valid button, which leaves the title group as the only
    // thing that can stop the erase.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write("1tu.vo", SLOT);
        save()->load_file(path("tu.vo"));
        set_value(data(TYPE_DATAGENERAL4_259), M, c.pressed);
        frame.group_title = c.title;
        frame.start_loop(LOOP_ERASE, 1);
        INI::save_pending();
        EXPECT_EQ(on_disk("1tu.vo"), parse(SLOT));
        EXPECT_EQ(held(), converted("tu.vo"));
    }
}

TEST_F(Erase, ASlotButtonNameNeverLeavesThePerUserFolder)
{
    write("1tu.vo", SLOT);
    // The names cover a step up, an absolute path, a climb hidden behind an ordinary folder and a
    // drive prefix. The third would pass a check that looked only at the beginning of the name.
    for (const char *name : {"../1tu", "/tmp/1tu", "sub/../../1tu", "c:1tu"}) {
        SCOPED_TRACE(name);
        set_string(button, A, name);
        frame.start_loop(LOOP_ERASE, 1);
        // A refused name must not move the save object at all, so it still holds the global file
        // after each round.
        EXPECT_EQ(held(), converted("tu.vo"));
        EXPECT_TRUE(log.contains(std::string("erase: refused the name \"") + name));
    }
    INI::save_pending();
    EXPECT_EQ(on_disk("1tu.vo"), parse(SLOT));
}

TEST_F(Erase, AConvertsTotalAboveItsEntriesErasesOnlyWhatIsListed)
{
    // A total far beyond the list, an entry missing from it, and a group
    // without a name that a missing entry must not take away.
    write("1tu.vo", "[]\nloose=1\n"
                    "[tuvo]\n0level=3\n"
                    "[tuvo_converts]\ntotal=2000000000\n0=tuvo_1level_convert\n"
                    "[tuvo_1level_convert]\nconverts=1\n"
                    "[levels]\nx=3\n");
    frame.start_loop(LOOP_ERASE, 1);
    EXPECT_EQ(on_disk("1tu.vo"),
              (Groups{{"", {{"loose", "1"}}}, {"levels", {{"x", "3"}}}}));
    // The converts group holds two items, "total" and "0", so the loop may reach index 2 at most,
    // whatever the total of 2000000000 claims.
    EXPECT_LE(frame.fast_loops[LOOP_ERASE_CONVERTS].index, 2)
        << "one pass per item at most";
}

// Slot 1 with the custom world "pack" in every group a world's progress has,
// beside the main world and another custom world.
const char CUSTOM_SLOT[] = "[tuvo]\n0level=3\n"
                           "[tuvo_prize]\ntotal=2\n"
                           "[pack]\n1level=3\n2level=3\n1level_intro=1\n"
                           "[pack_prize]\n1level=1\ntotal=1\n"
                           "[pack_clears]\n1level=1\ntotal=1\n"
                           "[pack_bonus]\n2level=1\ntotal=1\n"
                           "[pack_complete]\n1level=1\n"
                           "[pack_converts_single]\n2level=1\ntotal=1\n"
                           "[pack_end_single]\n2level=1\ntotal=1\n"
                           "[pack_done_single]\n2level=1\ntotal=1\n"
                           "[pack_converts]\ntotal=1\n0=pack_2level_convert\n"
                           "[pack_2level_convert]\nconverts=1\n0=a,b\n"
                           "[pack2]\n1level=3\n"
                           "[pack2_prize]\ntotal=7\n"
                           "[levels]\nabcd-1234=3\n";

TEST_F(Erase, AWorldLosesEveryGroupOfItsProgressInTheCurrentSlot)
{
    // Groups that must outlast the erasure of "pack". "pack2" and "pack2_prize" start with the
    // same letters, so matching on the bare beginning of a group's name would wrongly take them.
    const Groups others = {
        {"tuvo", {{"0level", "3"}}},      {"tuvo_prize", {{"total", "2"}}},
        {"pack2", {{"1level", "3"}}},     {"pack2_prize", {{"total", "7"}}},
        {"levels", {{"abcd-1234", "3"}}},
    };
    // An empty converts text keeps the slot as written. The last two names must erase nothing: an
    // empty one, and "levels", which is a group of the slot but holds the progress of shared
    // levels and not of a world.
    const struct {
        const char *name;
        const char *converts;
        Groups after;
    } cases[] = {
        {"pack", "[pack_converts]\ntotal=1\n0=pack_2level_convert\n", others},
        // No listed group goes, but the list itself does.
        {"pack", "[pack_converts]\ntotal=0\n0=pack_2level_convert\n",
         [&] {
             Groups g = others;
             g["pack_2level_convert"] = {{"converts", "1"}, {"0", "a,b"}};
             return g;
         }()},
        {"", "", parse(CUSTOM_SLOT)},
        {"levels", "", parse(CUSTOM_SLOT)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.converts);
        std::string slot = CUSTOM_SLOT;
        if (c.converts[0] != '\0') {
            // The closing bracket in the search text matters: "[pack_converts_single]" stands
            // earlier in the slot and would match without it. The replaced stretch runs up to the
            // next header, so the list's header and items are swapped together.
            const size_t at = slot.find("[pack_converts]");
            const size_t end = slot.find("[pack_2level_convert]");
            slot.replace(at, end - at, c.converts);
        }
        write("1tu.vo", slot);
        save()->load_file(path("tu.vo"));
        set_string(data(TYPE_DATAEDITOR3_323), C, c.name);
        frame.start_loop(LOOP_ERASE_CUSTOM, 1);
        EXPECT_EQ(held(), converted("1tu.vo")) << "the current slot, whatever the name";
        INI::save_pending();
        EXPECT_EQ(on_disk("1tu.vo"), c.after);
    }
    EXPECT_FALSE(log.contains("invalid name")) << "burn1 is a sound of the bank";
}

// One custom level in all three slots: slot 0 holds it as the edge case has
// it (prize 2 of a total of 5), slot 1 with every mark, slot 2 not at all.
const char *const SINGLE_SLOTS[] = {
    "[pack]\n2level=3\n2level_intro=1\n1level=3\n"
    "[pack_prize]\n2level=2\n1level=3\ntotal=5\n"
    "[pack_clears]\n2level=1\ntotal=1\n",
    "[pack]\n2level=3\n"
    "[pack_prize]\n2level=1\ntotal=1\n"
    "[pack_complete]\n2level=1\n"
    "[pack_bonus]\n2level=1\n1level=1\ntotal=2\n"
    "[pack_converts_single]\n2level=1\ntotal=1\n"
    "[pack_end_single]\n2level=0\ntotal=4\n"
    "[pack_done_single]\n2level=1\ntotal=3\n"
    "[tuvo]\n2level=3\n",
    "[pack]\n1level=3\n",
};

TEST_F(Erase, ACustomLevelIsErasedInEverySlot)
{
    // All three slots are written before the loop starts, since one run goes through every slot.
    for (int i = 0; i < 3; i++)
        write(std::to_string(i) + "tu.vo", SINGLE_SLOTS[i]);
    set_string(data(TYPE_DATAEDITOR3_323), C, "2level");
    frame.start_loop(LOOP_ERASE_CUSTOM_SINGLE, 1);
    // The run visits slots 0 to 2 but ends on the current slot, not on the last one visited and
    // not on the global file.
    EXPECT_EQ(held(), converted("1tu.vo"));
    INI::save_pending();
    // Erasing a single level writes 0 over its marks and keeps the groups, unlike erasing a world,
    // which deletes them. The clears and complete groups are expected with this zero even in slots
    // that had no such group.
    const Items zeroed = {{"2level", "0"}};
    // The prize total drops by the level's own value and not by one: 5 - 2 = 3. The clears total
    // stays at 1. Groups such as pack_bonus, which this slot lacks, are not created.
    EXPECT_EQ(on_disk("0tu.vo"),
              (Groups{{"pack", {{"2level", "0"}, {"2level_intro", "0"}, {"1level", "3"}}},
                      {"pack_prize", {{"2level", "0"}, {"1level", "3"}, {"total", "3"}}},
                      {"pack_clears", {{"2level", "0"}, {"total", "1"}}},
                      {"pack_complete", zeroed}}));
    // Totals drop by what the level held: prize 1 - 1 = 0, bonus 2 - 1 = 1, done 3 - 1 = 2, while
    // end stays at 4 because the level's value there was already 0. The level of the same name in
    // "tuvo" keeps its 3, since only the open world is touched.
    EXPECT_EQ(on_disk("1tu.vo"),
              (Groups{{"pack", {{"2level", "0"}, {"2level_intro", "0"}}},
                      {"pack_prize", {{"2level", "0"}, {"total", "0"}}},
                      {"pack_clears", zeroed},
                      {"pack_complete", zeroed},
                      {"pack_bonus", {{"2level", "0"}, {"1level", "1"}, {"total", "1"}}},
                      {"pack_converts_single", {{"2level", "0"}, {"total", "0"}}},
                      {"pack_end_single", {{"2level", "0"}, {"total", "4"}}},
                      {"pack_done_single", {{"2level", "0"}, {"total", "2"}}},
                      {"tuvo", {{"2level", "3"}}}}));
    EXPECT_EQ(on_disk("2tu.vo"),
              (Groups{{"pack", {{"1level", "3"}, {"2level", "0"}, {"2level_intro", "0"}}},
                      {"pack_clears", zeroed},
                      {"pack_complete", zeroed}}));
}

TEST_F(Erase, NoLevelIsErasedWithoutANameOrInTheMainWorld)
{
    const struct {
        const char *world, *level;
    } cases[] = {{"tuvo", "2level"}, {"pack", ""}};
    // The first case makes the open world the main one, the second leaves the level name empty. In
    // both the save object must still hold the global file afterwards, and all three slots must
    // read as written.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.world) + "/" + c.level);
        for (int i = 0; i < 3; i++)
            write(std::to_string(i) + "tu.vo", SINGLE_SLOTS[i]);
        save()->load_file(path("tu.vo"));
        set_string(data(TYPE_DATAGENERAL_1), B, c.world);
        set_string(data(TYPE_DATAEDITOR3_323), C, c.level);
        frame.start_loop(LOOP_ERASE_CUSTOM_SINGLE, 1);
        EXPECT_EQ(held(), converted("tu.vo"));
        INI::save_pending();
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(on_disk(std::to_string(i) + "tu.vo"), parse(SINGLE_SLOTS[i])) << i;
    }
}

// The records the scripts declare erasable: "checkerasesafety" gets each
// group header line of the slot file and answers whether to erase and what.
class EraseSafety : public Erase
{
protected:
    void SetUp() override
    {
        Erase::SetUp();
        // The first answer decides and the second names the group to delete. True and 1 mean yes;
        // false, 0 and 2 do not. "[keep]" and "[keep2]" both name "levels", a group the slot has,
        // so taking their answer for a yes would show as its loss. A header without an entry gets
        // false.
        scripts.run(
            "erase_answers = {}\n"
            "function checkerasesafety(line)\n"
            "    script_calls[#script_calls + 1] = 'checkerasesafety(' .. line .. ')'\n"
            "    local a = erase_answers[line]\n"
            "    if a then return a[1], a[2] end\n"
            "    return false, ''\n"
            "end\n"
            "erase_answers['[pack]'] = {true, 'pack'}\n"
            "erase_answers['[pack_prize]'] = {1, 'pack_prize'}\n"
            "erase_answers['[keep]'] = {false, 'levels'}\n"
            "erase_answers['[keep2]'] = {2, 'levels'}\n"
            "erase_answers['[tuvo]'] = {0, 'tuvo'}\n");
        // Empties the call record so that tests see only the calls their own loop makes.
        ScriptFixture::reset();
    }
    // The item "note=[x]" has brackets but is not a header, so it must never be offered to the
    // script.
    static constexpr const char *slot = "[tuvo]\n0level=3\n"
                                        "[pack]\n1level=3\nnote=[x]\n"
                                        "[keep]\na=1\n"
                                        "[pack_prize]\ntotal=1\n"
                                        "[keep2]\nb=2\n"
                                        "[levels]\nabcd-1234=3\n";
    const Groups kept = {{"tuvo", {{"0level", "3"}}},
                         {"keep", {{"a", "1"}}},
                         {"keep2", {{"b", "2"}}},
                         {"levels", {{"abcd-1234", "3"}}}};
    double state(Letter l) { return value(data(TYPE_DATAGENERAL5_348), l); }
};

TEST_F(EraseSafety, OnlyGroupsTheScriptsDeclareSafeAreErased)
{
    write("1tu.vo", slot);
    save()->load_file(path("1tu.vo"));
    frame.start_loop(LOOP_ERASE_SAVESLOT_CUSTOM, 1);
    // Each header is offered once, in file order, and "note=[x]" is missing from the calls.
    EXPECT_EQ(
        ScriptFixture::record(),
        "checkerasesafety([tuvo]);checkerasesafety([pack]);checkerasesafety([keep]);"
        "checkerasesafety([pack_prize]);checkerasesafety([keep2]);"
        "checkerasesafety([levels])");
    EXPECT_EQ(held(), converted("1tu.vo"));
    // The save object was on this slot from the start, so no change of file forces a write as it
    // does in the slot erase.
    EXPECT_TRUE(save()->needs_save()) << "the erasure waits for the deferred save";
    deferred_pass();
    EXPECT_EQ(on_disk("1tu.vo"), kept);
    EXPECT_EQ(last<ListObject>(&frame, TYPE_LEVELLIST_32)->get_count(), 0);
    EXPECT_EQ(state(D), 0.0);
    EXPECT_EQ(state(E), 0.0);
}

TEST_F(EraseSafety, TheDebugEraseAlsoGoesThroughTheSaveObject)
{
    write("1tu.vo", slot);
    frame.group_erase1 = 1;
    frame.group_erase2 = 0;
    // The slot open, with a change waiting for the deferred save.
    save()->load_file(path("1tu.vo"));
    // An unsaved change made before the erase: it must reach the disk together with the erasure
    // and not be lost to it.
    save()->set_value_int("tuvo", "1level", 3);
    ASSERT_TRUE(save()->needs_save());
    frame.start_loop(LOOP_ERASE_SAVESLOT_CUSTOM, 1);
    Groups expected = kept;
    expected["tuvo"]["1level"] = "3";
    // Written at once, the items of the erased groups with them.
    EXPECT_EQ(on_disk("1tu.vo"), expected);
    // A further round of deferred saves must not bring the erased groups back.
    deferred_pass();
    EXPECT_EQ(on_disk("1tu.vo"), expected);
}

TEST_F(EraseSafety, TheSaveObjectIsPointedAtTheSlotWhoseLinesAreOffered)
{
    // Held the global file: the deletions must not go there.
    write("tu.vo", "[tuvo]\nlastslot=1\n[pack]\nx=1\n");
    // The global file has a "pack" group of its own, so a deletion sent to the wrong file would
    // show as the loss of x=1.
    save()->load_file(path("tu.vo"));
    write("1tu.vo", slot);
    frame.start_loop(LOOP_ERASE_SAVESLOT_CUSTOM, 1);
    EXPECT_EQ(held(), converted("1tu.vo"));
    INI::save_pending();
    EXPECT_EQ(on_disk("tu.vo"),
              (Groups{{"tuvo", {{"lastslot", "1"}}}, {"pack", {{"x", "1"}}}}));
    EXPECT_EQ(on_disk("1tu.vo"), kept);
}

TEST_F(EraseSafety, NothingIsErasedWithBothSafetyGroupsOff)
{
    write("1tu.vo", slot);
    save()->load_file(path("1tu.vo"));
    frame.group_erase1 = 0;
    frame.group_erase2 = 0;
    frame.start_loop(LOOP_ERASE_SAVESLOT_CUSTOM, 1);
    // An empty record shows that the script was not even asked, beyond the file staying as it was.
    EXPECT_EQ(ScriptFixture::record(), "");
    INI::save_pending();
    EXPECT_EQ(on_disk("1tu.vo"), parse(slot));
}

TEST_F(EraseSafety, TheLineTidyDropsEmptiedLinesAndCountsThem)
{
    ListObject *lines = last<ListObject>(&frame, TYPE_LEVELLIST_32);
    // Two of the three empty lines are neighbours, because dropping a line moves the next one into
    // its place and a pass walking upwards could step over it.
    for (const char *line : {"[a]", "", "x=1", "", "", "[b]"})
        lines->add_line(line);
    frame.group_erase1 = 1;
    frame.group_erase2 = 0;
    set_value(data(TYPE_DATAGENERAL5_348), E, 0.0);
    // The count is taken once, before the loop starts, so it runs for the original 6 lines
    // although the list shrinks to 6 - 3 = 3 on the way.
    frame.start_loop(LOOP_ESC_CLEAN, lines->get_count());
    ASSERT_EQ(lines->get_count(), 3);
    EXPECT_EQ(lines->get_line(0), "[a]");
    EXPECT_EQ(lines->get_line(1), "x=1");
    EXPECT_EQ(lines->get_line(2), "[b]");
    EXPECT_EQ(state(E), 3.0);
}

} // namespace
