// The level editor's script-callable functions called from a script: the
// hotbar slots, the current-object list and its selector, renaming entries,
// the online level list, best results and visited cells in the save file,
// the level-conversion transition, palette cells in the pickers, the editor
// group around text input and default sprites. Expected values are worked
// out by hand from what each function is meant to do.
#include "game/loopharness.h"

#include "base/recordedsounds.h"

#include "media.h"
#include "objects/ini.h"
#include "objects/listext.h"
#include "objects/stringparser.h"
#include "objects/tuvo/tuvo_commands.h"
#include "objects/tuvo/tuvo_worker.h"
#include "run.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

// Tests write straight into the frame's loop states and the random seed, so this fixture saves
// both and puts them back. A test that changes other shared state has to restore it itself.
class EditorCalls : public LoopFrame
{
protected:
    LogCapture log;
    LoopState saved_loops[LOOP_COUNT];
    // Taken when the fixture is constructed, before SetUp and the test body, so it holds the seed
    // from before the test assigned its own.
    uint32_t saved_seed = cross_seed;

    void SetUp() override
    {
        LoopFrame::SetUp();
        // Frame positions differ from stored ones on layer 1.
        frame.layers[1].x = 30;
        frame.layers[1].y = -20;
        std::copy(std::begin(frame.fast_loops), std::end(frame.fast_loops), saved_loops);
        // The editor and play groups are on. Tests about a group being off call set_groups again
        // after this.
        set_groups(true, true, false);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the loop states and seed go back while the base
        // fixture is still set up.
        std::copy(std::begin(saved_loops), std::end(saved_loops), frame.fast_loops);
        cross_seed = saved_seed;
        LoopFrame::TearDown();
    }
    void run(const std::string &code) { scripts.run(code); }
    std::string returns(const std::string &call) { return scripts.describe(call); }
    // A handle as the script's source text.
    static std::string h(FrameObject *obj)
    {
        // Seventeen significant digits bring a double back exactly, so the number the script
        // parses equals the handle bit for bit. The longest such text, with sign, point and
        // exponent, is 24 characters and fits the buffer.
        char text[40];
        snprintf(text, sizeof text, "%.17g", handle(obj));
        return text;
    }
};

// ---- the hotbar ----------------------------------------------------------------

class Hotbar : public EditorCalls
{
protected:
    // C, D and E start at 5, 6 and 7, values the hotbar calls in these tests do not write, so a
    // comparison shows exactly which of them a call touched.
    FrameObject *slot(double number, const char *holds, int layer = 1)
    {
        FrameObject *s = make(create_editorhotbarbutton_351, 100, 50, layer);
        val(s, B) = number;
        set_string(s, A, holds);
        val(s, C) = 5.0;
        val(s, D) = 6.0;
        val(s, E) = 7.0;
        return s;
    }
    // The picture is tied to its buttons only by the slot number in B. It starts with the name
    // "sprite" so that both a cleared and a replaced name can be seen.
    FrameObject *thumbnail(double number, bool shown = true)
    {
        FrameObject *t = make(create_editorthumbnailhotbar_353);
        val(t, B) = number;
        set_string(t, A, "sprite");
        t->set_visible(shown);
        return t;
    }
    // Joins the name and C, D, E into one text, so one comparison covers all four: an untouched
    // "wall" slot reads "wall/5/6/7".
    static std::string contents(FrameObject *s)
    {
        return str(s, A) + "/" + fast_dtoa(val(s, C)) + "/" + fast_dtoa(val(s, D)) + "/" +
               fast_dtoa(val(s, E));
    }
    // A cleared name leaves just the leading blank, so an emptied picture reads " hidden".
    static std::string picture(FrameObject *t)
    {
        return str(t, A) + ((t->flags & VISIBLE) ? " shown" : " hidden");
    }
};

// Two buttons share slot 1, so the call has to reach each button with the number and not stop at
// the first. Slot 2 has its own button and picture to show that neighbours are left alone.
TEST_F(Hotbar, EmptyingASlotClearsItsButtonsAndHidesItsPictures)
{
    FrameObject *a = slot(1.0, "wall");
    FrameObject *b = slot(1.0, "rock");
    FrameObject *other = slot(2.0, "water");
    FrameObject *ta = thumbnail(1.0);
    FrameObject *tother = thumbnail(2.0);
    run("KS_hotbar_empty(7)");
    EXPECT_EQ(contents(a), "wall/5/6/7") << "no button of slot 7";
    // Emptying clears the name, sets D and E to -1 and keeps C at 5, which is why the expected
    // text is "/5/-1/-1".
    run("KS_hotbar_empty(1)");
    EXPECT_EQ(contents(a), "/5/-1/-1") << "value C stays";
    EXPECT_EQ(contents(b), "/5/-1/-1");
    EXPECT_EQ(picture(ta), " hidden");
    EXPECT_EQ(contents(other), "water/5/6/7");
    EXPECT_EQ(picture(tother), "sprite shown");
    // A slot with a button but no picture still empties its button.
    FrameObject *bare = slot(3.0, "key");
    run("KS_hotbar_empty(3)");
    EXPECT_EQ(contents(bare), "/5/-1/-1");
    EXPECT_EQ(scripts.dialog_count(), 0);
}

// Both buttons and all three pictures of slot 4 start empty or hidden. The call has to fill every
// one, yet report to the scripts a single time.
TEST_F(Hotbar, FillingASlotNamesItsButtonsAndPicturesAndTellsTheScripts)
{
    FrameObject *older = slot(4.0, "");
    FrameObject *newer = slot(4.0, "");
    FrameObject *t1 = thumbnail(4.0, false);
    FrameObject *t2 = thumbnail(4.0, false);
    FrameObject *t3 = thumbnail(4.0, false);
    FrameObject *elsewhere = thumbnail(5.0, false);
    // The arguments are the slot, the name and the new value of C. D and E are set to 0 here, not
    // to -1 as when a slot is emptied.
    run("KS_addquickbar(4, 'tree', 2)");
    EXPECT_EQ(contents(newer), "tree/2/0/0");
    EXPECT_EQ(contents(older), "tree/2/0/0");
    for (FrameObject *t : {t1, t2, t3})
        EXPECT_EQ(picture(t), "tree shown");
    EXPECT_EQ(picture(elsewhere), "sprite hidden");
    // The newest button and picture come first; the slot as given.
    const std::string record = scripts.record();
    // The first 28 characters are the function name, the bracket, "tree" and the comma. The handle
    // that follows is compared as a number further down, not as text.
    ASSERT_EQ(record.substr(0, 28), "hotbar_updatethumbnail(tree,") << record;
    // Recorded calls are separated by ";", so a record without one holds a single call.
    ASSERT_EQ(record.find(';'), std::string::npos) << "called once";
    // The second argument is the picture made last, t3, out of the three that match.
    EXPECT_EQ(scripts.raw_arg(1, 2), handle(t3));
    EXPECT_EQ(scripts.raw_arg(1, 3), 4.0);
    EXPECT_EQ(scripts.dialog_count(), 0);
}

TEST_F(Hotbar, ASlotThatCannotBeFilledChangesNothingAndCallsNoScript)
{
    struct Case {
        const char *what;
        bool marked, with_picture;
        double slot;
    } cases[] = {
        {"its button carries the removal mark", true, true, 6.0},
        {"it has no picture", false, false, 6.0},
        {"no button has the number", false, true, 8.0},
    };
    // The call always asks for slot 6. In the third row button and picture both carry 8, so the
    // picture is there but nothing matches the number asked for.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FrameObject *s = slot(c.slot, "old");
        // Flag 15 is what the first row calls the removal mark. A button carrying it counts as
        // absent even though its number matches.
        set_flag(s, 15, c.marked);
        FrameObject *t = c.with_picture ? thumbnail(c.slot, false) : nullptr;
        // Empties the record so that what is read after the call can only come from this row.
        scripts.reset();
        run("KS_addquickbar(6, 'new', 1)");
        EXPECT_EQ(contents(s), "old/5/6/7");
        if (t != nullptr) {
            EXPECT_EQ(picture(t), "sprite hidden");
        }
        EXPECT_EQ(scripts.record(), "");
        // The rows share slot 6, so a button or picture left alive here would let the next row
        // find something it says is missing.
        s->destroy();
        if (t != nullptr)
            t->destroy();
    }
    // One marked and one unmarked button: only the unmarked is filled.
    FrameObject *marked = slot(6.0, "old");
    set_flag(marked, 15, true);
    FrameObject *free_button = slot(6.0, "old");
    thumbnail(6.0, false);
    // The mark is judged button by button: a marked one in the slot does not stop the unmarked one
    // from being filled.
    run("KS_addquickbar(6, 'new', 1)");
    EXPECT_EQ(contents(marked), "old/5/6/7");
    EXPECT_EQ(contents(free_button), "new/1/0/0");
}

TEST_F(Hotbar, RemovingANameEmptiesOnlySlotsThatHaveAPicture)
{
    FrameObject *pictured = slot(1.0, "wall");
    FrameObject *bare = slot(2.0, "wall");
    FrameObject *t = thumbnail(1.0);
    // Both slots hold "wall" but only slot 1 has a picture. A slot without one keeps its name
    // here, unlike with KS_hotbar_empty, which empties a bare button too.
    run("KS_removequickbar('wall')");
    // Removing by name also sets C to 0, whereas KS_hotbar_empty leaves it as it was.
    EXPECT_EQ(contents(pictured), "/0/-1/-1");
    EXPECT_EQ(picture(t), " hidden");
    EXPECT_EQ(contents(bare), "wall/5/6/7");
}

TEST_F(Hotbar, LockingASlotSetsItsStateAddsFlairsAndPlaysOneLockSound)
{
    // Stands in for the four lock sounds, in this order, so sources[3] below is editor_lock4 and
    // its load count tells whether that sound was chosen.
    RecordedSounds sounds(
        {"editor_lock1", "editor_lock2", "editor_lock3", "editor_lock4"});
    const std::vector<RecordedSource *> &sources = sounds.sources;
    // The fraction is there to show the truncation: the channel checked below has to get 37, not
    // 37.9 or 38.
    value(data(TYPE_DATAGENERAL3_225), F) = 37.9;

    FrameObject *on_layer0 = slot(2.0, "wall", 0);
    FrameObject *on_layer1 = slot(2.0, "wall", 1);
    // Moved away from the other button's place, so that a flair's position tells which button it
    // was made for.
    on_layer1->set_position(-15, 44);
    FrameObject *other = slot(3.0, "rock");
    // Seed 10000 steps to 10000 * 214013 + 2531011 = 2142661011, whose bits
    // 29 and 30 are both set: the fourth sound.
    cross_seed = 10000;
    run("KS_hotbar_lock(2, 1)");
    EXPECT_EQ(val(on_layer0, C), 1.0);
    EXPECT_EQ(val(on_layer1, C), 1.0);
    // Slot 3 was not named in the call, so its C is still the 5 it was made with.
    EXPECT_EQ(val(other, C), 5.0);
    ObjectList &flairs = frame.instances[TYPE_EDITORFLAIR_364];
    ASSERT_EQ(flairs.size(), 2u);
    // The newest button is met first, so its flair is the first made.
    FrameObject *first = flairs.items[1].obj;
    // List items are numbered from 1, so the second flair made is items[2]. It belongs to the
    // older button, on_layer0, which stands at (100, 50).
    FrameObject *second = flairs.items[2].obj;
    EXPECT_EQ(first->layer, &frame.layers[2]) << "the first flair goes to layer 2";
    // Made at its button's place on layer 1 and moved with its frame place.
    EXPECT_EQ(frame_x(first), frame_x(on_layer1));
    EXPECT_EQ(frame_y(first), frame_y(on_layer1));
    EXPECT_EQ(second->layer, &frame.layers[0]) << "the other stays on its button's layer";
    EXPECT_EQ(second->x, 100);
    EXPECT_EQ(second->y, 50);
    // Two buttons were locked but the seed moved one step. A draw per button would have stepped it
    // twice and could have picked another sound.
    EXPECT_EQ(cross_seed, 2142661011u) << "one step for one sound";
    EXPECT_EQ(sources[0]->loads + sources[1]->loads + sources[2]->loads, 0);
    EXPECT_EQ(sources[3]->loads, 1);
    EXPECT_EQ(media.channels[2].sample_id, unsigned(Media::get_sound_id("editor_lock4")))
        << "the first free channel";
    EXPECT_EQ(media.channels[2].volume, 37.0) << "the sound volume, truncated";
    EXPECT_EQ(media.channels[2].pan, 0.0);

    // No button of the slot: no flair, no sound, the seed stays.
    run("KS_hotbar_lock(9, 1)");
    // The counts are compared with those of the first call: still two flairs, the same seed and a
    // single load.
    EXPECT_EQ(flairs.size(), 2u);
    EXPECT_EQ(cross_seed, 2142661011u);
    EXPECT_EQ(sources[3]->loads, 1);
    EXPECT_EQ(scripts.dialog_count(), 0);
}

// ---- the current-object list -------------------------------------------------

TEST_F(EditorCalls, AListBackgroundPieceIsMadeWhereTheScriptSaysAndItsHandleReturned)
{
    // The handle is stored in a script global so that a later, separate script can still return it
    // for comparison.
    run("piece = KS_currobjlist_back(200, 90, 1.8)");
    ObjectList &pieces = frame.instances[TYPE_EDITOROBJLISTBUTTONBACK_346];
    ASSERT_EQ(pieces.size(), 1u);
    auto *piece = static_cast<Active *>(pieces.items[1].obj);
    EXPECT_EQ(piece->layer, &frame.layers[1]);
    // Frame position (200, 90) on a layer offset by (30, -20).
    EXPECT_EQ(frame_x(piece), 200);
    EXPECT_EQ(frame_y(piece), 90);
    // The frame position is the object's own position plus the layer's offset: 200 - 30 = 170
    // here, and y works out as 90 + 20 = 110.
    EXPECT_EQ(piece->x, 170);
    // F and G remember the frame position the script gave, not the position on the layer.
    EXPECT_EQ(val(piece, F), 200.0);
    EXPECT_EQ(val(piece, G), 90.0);
    EXPECT_EQ(piece->forced_animation, 1) << "1.8 truncated";
    scripts.run("return piece");
    EXPECT_EQ(LuaObject::get_float_return(1), handle(piece)) << "the handle names the piece";
}

TEST_F(EditorCalls, DeletingTheListBackgroundDestroysEveryPiece)
{
    run("KS_currobjlist_back(1, 2, 0) KS_currobjlist_back(3, 4, 0)");
    // An entry button is a different type from the background pieces, and must outlive their
    // deletion.
    FrameObject *entry = make(create_editorobjlistbutton_320);
    run("KS_currobjlist_backdel()");
    ObjectList &pieces = frame.instances[TYPE_EDITOROBJLISTBUTTONBACK_346];
    // Destroying only marks the objects. They stay in the list until it is cleaned, so the size is
    // still 2 and the flag is what gets checked.
    ASSERT_EQ(pieces.size(), 2u);
    // Items run from 1 up to and including size(), so the usual zero-based bounds would read the
    // wrong slot and miss the last piece.
    for (size_t i = 1; i <= pieces.size(); i++)
        EXPECT_TRUE(pieces.items[i].obj->flags & DESTROYING);
    EXPECT_FALSE(entry->flags & DESTROYING);
}

TEST_F(EditorCalls, TheListCornerMovesToAFramePosition)
{
    FrameObject *corner = data(TYPE_GAMEOBJLISTTOPLEFT_322);
    // The fraction is dropped, so 64.9 lands on 64.
    run("KS_setobjlisttopleft(64.9, -8)");
    EXPECT_EQ(frame_x(corner), 64);
    EXPECT_EQ(frame_y(corner), -8);
}

class ObjectList_ : public EditorCalls
{
protected:
    // The text is a comma-separated record whose second field is the name. The selector test gives
    // G and H different values per entry, to tell which entry was picked.
    FrameObject *entry(const char *text, double g = 0.0, double h = 0.0)
    {
        FrameObject *b = make(create_editorobjlistbutton_320);
        set_string(b, A, text);
        val(b, G) = g;
        val(b, H) = h;
        return b;
    }
    // This and pending() hand back references into the frame's strings, so a test can set the open
    // menu or the wanted name and later read what the call left there.
    std::string &menu() { return string_to_write(data(TYPE_DATAEDITOR_194), C); }
    std::string &pending() { return string_to_write(data(TYPE_DATAEDITOR4_352), C); }
    FrameObject *target() { return data(TYPE_DATAEDITOR3_323); }
};

// A matching entry is rebuilt as first field, new name, third field. That is why a fourth field
// disappears and why "9,wall", having no third field, gains a comma: "9,brick,".
TEST_F(ObjectList_, RenamingByNameRewritesTheEntriesWhoseSecondFieldIsTheOldName)
{
    struct Case {
        const char *before, *after;
    } cases[] = {
        {"3,wall,x", "3,brick,x"},
        {"3,wall,x,more", "3,brick,x"}, // later fields are dropped
        {"9,wall", "9,brick,"},
        {"3,Wall,x", "3,Wall,x"}, // letter case differs
        {"3,walls,x", "3,walls,x"},
        {"wall,3,x", "wall,3,x"},
    };
    std::vector<FrameObject *> entries;
    for (const Case &c : cases)
        entries.push_back(entry(c.before));
    // One call runs over all the entries together, so each row also shows that the others' texts
    // did not disturb it.
    run("KS_updateobjlistname_byname('wall', 'brick')");
    for (size_t i = 0; i < entries.size(); i++)
        EXPECT_EQ(str(entries[i], A), cases[i].after) << cases[i].before;
}

// Both living entries have the same text, so only the handle can tell them apart. The other
// handles in the table name no entry and must change nothing.
TEST_F(ObjectList_, RenamingByHandleRewritesThatEntryOnly)
{
    FrameObject *named = entry("1,rock,y");
    FrameObject *other = entry("1,rock,y");
    FrameObject *gone = entry("2,gone,z");
    // The text of the handle has to be made while the object still exists. After the cleaning
    // below it is a well-formed number that names nothing.
    const std::string gone_handle = h(gone);
    gone->destroy();
    frame.clean_instances();
    struct Case {
        std::string arg;
        const char *after;
    } cases[] = {
        {h(named), "1,stone,y"}, {"-1", "1,stone,y"},  {"0", "1,stone,y"},
        {gone_handle, "1,stone,y"}, {"12345", "1,stone,y"},
    };
    // The rows run in order on the same entry. The first renames it, and "1,stone,y" then has to
    // survive the rows that follow.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arg);
        run("KS_updateobjlistname_hack(" + c.arg + ", 'stone')");
        EXPECT_EQ(str(named, A), c.after);
        EXPECT_EQ(str(other, A), "1,rock,y");
    }
    EXPECT_EQ(scripts.dialog_count(), 0);
}

TEST_F(ObjectList_, TheSelectorFindsTheWantedEntryOnlyWhileTheListMenuIsOpen)
{
    entry("a,wall", 1.0, 2.0);
    FrameObject *wanted = entry("b,text_rock", 3.0, 4.0);
    entry("c,tree", 5.0, 6.0);
    // A value no entry has in G, so a U of -9 afterwards means that the selector was not moved.
    val(target(), U) = -9.0;
    menu() = "objlist";
    pending() = "rock";
    run("KS_positioncurrobjselector()");
    EXPECT_EQ(val(target(), U), -9.0) << "another menu";
    EXPECT_EQ(pending(), "rock");
    menu() = "currobjlist";
    // The wanted name is "rock" while the entry's second field is "text_rock", which still counts
    // as a match. The target takes that entry's G, H, handle and text.
    run("KS_positioncurrobjselector()");
    EXPECT_EQ(val(target(), U), 3.0);
    EXPECT_EQ(val(target(), V), 4.0);
    EXPECT_EQ(val(target(), W), handle(wanted));
    EXPECT_EQ(str(target(), G), "b,text_rock");
    // Finding the entry clears the wanted name, while a call that finds nothing leaves it set.
    EXPECT_EQ(pending(), "");
}

TEST_F(ObjectList_, WithTheNameStillWantedTheSecondWalkLoadsTheParserOnceMore)
{
    entry("a,wall");
    entry("c,tree");
    StringParser *parser = comma_parser(&frame);
    // A marker text: as long as element 1 reads "untouched", no walk has loaded the parser.
    parser->set("untouched");
    menu() = "currobjlist";
    pending() = "gold";
    run("KS_positioncurrobjselector()");
    // No entry is called "gold", so the name stays wanted. The parser was last given "a,wall,
    // gold", whose third element keeps the blank after the comma.
    EXPECT_EQ(pending(), "gold");
    // Both walks end on the oldest entry: "a,wall" + ", " + the name.
    EXPECT_EQ(parser->get_element(1), "a");
    EXPECT_EQ(parser->get_element(3), " gold");
    // With no name wanted the first walk still loads it, with the empty name.
    pending() = "";
    parser->set("untouched");
    run("KS_positioncurrobjselector()");
    EXPECT_EQ(parser->get_element(1), "a");
    EXPECT_EQ(parser->get_element(3), " ");
    // Another menu: neither walk runs.
    menu() = "objlist";
    pending() = "gold";
    parser->set("untouched");
    run("KS_positioncurrobjselector()");
    EXPECT_EQ(parser->get_element(1), "untouched");
}

// ---- the online level list and the line list --------------------------------

class LevelList : public EditorCalls
{
protected:
    // Filled by hand and marked as succeeded, so the tests have a finished list without any
    // request being made.
    ListCommand list;
    CommandBase *saved_cmd = cond_cmd;
    bool saved_trigger = cond_trigger;

    void SetUp() override
    {
        EditorCalls::SetUp();
        list.levels = {{"ABCDE-001", "First", "ann", "easy", "a start", "thumbs/1.png"},
                       {"FGHIJ-002", "Second", "bo", "hard", "harder", "thumbs/2.png"}};
        list.state.store(TUVO_SUCCEEDED);
    }
    void TearDown() override
    {
        cond_cmd = saved_cmd;
        cond_trigger = saved_trigger;
        EditorCalls::TearDown();
    }
    // The global condition now points at a member of this fixture. TearDown has to put the old
    // pointer back before the fixture goes away, or it would dangle.
    void report_list()
    {
        cond_cmd = &list;
        cond_trigger = true;
    }
};

TEST_F(LevelList, TheEntriesOfTheReportedListComeBackAsSixTexts)
{
    report_list();
    // The description is the number of values, a colon, then each value as its type and text,
    // parted by blanks. Six empty texts therefore show two blanks between the words and one at the
    // end.
    const std::string none = "6:string  string  string  string  string  string ";
    struct Case {
        const char *index;
        std::string want;
    } cases[] = {
        {"0", "6:string ABCDE-001 string First string ann string easy string a start "
              "string thumbs/1.png"},
        {"1.9", "6:string FGHIJ-002 string Second string bo string hard string harder "
                "string thumbs/2.png"},
        {"2", none},
        {"-1", none},
        {"1e300", none},
    };
    // The index counts from 0 and loses its fraction, so 1.9 gives the second level. Anything
    // outside 0 to 1, even 1e300, gives six empty texts and not an error.
    for (const Case &c : cases)
        EXPECT_EQ(returns(std::string("KS_getlistlevel(") + c.index + ")"), c.want) << c.index;
    // The levels are still in the command here. It is the trigger that decides whether they can be
    // read.
    cond_trigger = false;
    EXPECT_EQ(returns("KS_getlistlevel(0)"), none) << "no list reported this tick";
}

TEST_F(LevelList, TheCountIsReturnedAndKeptInTheSoundHolder)
{
    FrameObject *general3 = data(TYPE_DATAGENERAL3_225);
    report_list();
    EXPECT_EQ(returns("KS_getlevelcount()"), "1:integer 2");
    // The count is also written to Z. Without a reported list it is overwritten with 0, so the
    // earlier 2 does not linger.
    EXPECT_EQ(val(general3, Z), 2.0);
    cond_trigger = false;
    EXPECT_EQ(returns("KS_getlevelcount()"), "1:integer 0");
    EXPECT_EQ(val(general3, Z), 0.0);
}

TEST_F(EditorCalls, TextsAreAppendedToTheSharedLineList)
{
    auto *lines = static_cast<ListObject *>(data(TYPE_LEVELLIST_32));
    // Cleared first so that the three lines counted below are "first" and the two added by the
    // script.
    lines->clear();
    lines->add_line("first");
    // The number 3 is accepted where a text is expected and is stored as "3".
    run("KS_addtolist('second') KS_addtolist(3)");
    ASSERT_EQ(lines->lines.size(), 3u);
    EXPECT_EQ(lines->lines[1], "second");
    EXPECT_EQ(lines->lines[2], "3");
}

// ---- results and paths in the save file ------------------------------------

class SaveFile : public EditorCalls
{
protected:
    INI *save = nullptr;

    void SetUp() override
    {
        EditorCalls::SetUp();
        save = static_cast<INI *>(data(TYPE_INISAVE_72));
        save->load_file(scripts.scratch.file("save.txt"));
        FrameObject *general = data(TYPE_DATAGENERAL_1);
        // B is the group that results and visited cells are stored under, and C is the start of a
        // visited cell's item name. They differ so that mixing them up would show.
        set_string(general, B, "lake");
        set_string(general, C, "level3");
    }
};

TEST_F(SaveFile, ABestResultIsStoredOnlyWhenStrictlyGreater)
{
    FrameObject *level = make(create_level_85);
    set_string(level, D, "lv1");
    struct Case {
        const char *result;
        int stored;
    } cases[] = {{"2", 2}, {"2", 2}, {"1", 2}, {"3.7", 3}, {"3.2", 3}, {"-5", 3}};
    // The rows build on one another. The fraction goes before the comparison: 3.7 is stored as 3,
    // and 3.2 is then also 3, which is not greater.
    for (const Case &c : cases) {
        run("KS_savelevel(" + h(level) + ", " + c.result + ")");
        // The default of -1 appears in no row's expected value, so a missing item cannot pass for
        // a stored one.
        EXPECT_EQ(save->get_value_int("lake", "lv1", -1), c.stored) << c.result;
    }
    EXPECT_FALSE(save->has_item("level3", "lv1")) << "the group is the world";
}

TEST_F(SaveFile, AResultForNoLevelNoNameOrOutsidePlayIsIgnored)
{
    // Its D is never set, so there is no item name to store a result under.
    FrameObject *nameless = make(create_level_85);
    FrameObject *level = make(create_level_85);
    set_string(level, D, "lv2");
    run("KS_savelevel(" + h(nameless) + ", 3)");
    EXPECT_EQ(save->get_item_count("lake"), 0);
    // These are handles of no object. The call has to return quietly, with no dialog and no item.
    for (const char *no_object : {"0", "-1", "777"})
        run(std::string("KS_savelevel(") + no_object + ", 3)");
    EXPECT_EQ(save->get_item_count("lake"), 0);
    set_groups(true, false, false);
    run("KS_savelevel(" + h(level) + ", 3)");
    EXPECT_EQ(save->get_item_count("lake"), 0) << "play group off";
    EXPECT_EQ(scripts.dialog_count(), 0);
}

TEST_F(SaveFile, AVisitedCellKeepsItsFirstNumber)
{
    FrameObject *path = make(create_path_213);
    val(path, D) = 3.0;
    val(path, E) = 4.0;
    FrameObject *odd = make(create_path_213);
    val(odd, D) = 2.5;
    val(odd, E) = -1.0;
    // The item name is the level, D and E joined by commas. A stored 0 can be replaced later, but
    // any other number stays, as the 5 below shows against the 2.
    run("KS_savepath(" + h(path) + ", 0)");
    EXPECT_EQ(save->get_string("lake", "level3,3,4"), "0") << "0 may be stored";
    run("KS_savepath(" + h(path) + ", 2.9)");
    EXPECT_EQ(save->get_value_int("lake", "level3,3,4"), 2) << "a 0 is overwritten";
    run("KS_savepath(" + h(path) + ", 5)");
    EXPECT_EQ(save->get_value_int("lake", "level3,3,4"), 2) << "never overwritten";
    // Coordinates go into the name as they are: whole numbers without a decimal point, fractions
    // and signs kept, giving "level3,2.5,-1".
    run("KS_savepath(" + h(odd) + ", 1)");
    EXPECT_EQ(save->get_value_int("lake", "level3,2.5,-1"), 1);
    set_groups(true, false, false);
    FrameObject *late = make(create_path_213);
    run("KS_savepath(" + h(late) + ", 1)");
    EXPECT_FALSE(save->has_item("lake", "level3,0,0")) << "play group off";
}

TEST_F(SaveFile, AnArgumentErrorEndsTheCallBeforeAnythingIsStored)
{
    FrameObject *level = make(create_level_85);
    set_string(level, D, "lv1");
    // error_of hands the message back as text, so these two errors open no dialog.
    EXPECT_EQ(scripts.error_of("KS_savelevel", h(level)),
              "bad argument #2 to 'KS_savelevel' (number expected, got no value)");
    EXPECT_EQ(scripts.error_of("KS_savepath", "'here'"),
              "bad argument #1 to 'KS_savepath' (number expected, got string)");
    EXPECT_EQ(save->get_item_count("lake"), 0);
    // Unprotected, the script ends with the dialog.
    expect_dialog("bad argument #2 to 'KS_savelevel' (number expected, got table)");
    // Both calls are in one script. If the error in the first did not end the whole script,
    // "after" would turn up in the line list checked below.
    run("KS_savelevel(" + h(level) + ", {}) KS_addtolist('after')");
    EXPECT_EQ(scripts.dialog_count(), 1);
    EXPECT_NE(read_whole_file(scripts.dialogs)
                  .find("bad argument #2 to 'KS_savelevel' (number expected, got table)"),
              std::string::npos);
    auto *lines = static_cast<ListObject *>(data(TYPE_LEVELLIST_32));
    EXPECT_EQ(std::count(lines->lines.begin(), lines->lines.end(), "after"), 0);
}

// ---- level conversion --------------------------------------------------------

TEST_F(EditorCalls, LevelConversionStartsTheTransitionAndMarksTheWinAsItsValuesSay)
{
    // U, S and O are the values before the call. U at 1 blocks everything, S at 1 blocks only the
    // transition, and O decides about the mark: 3 sets it, 0 does not. The first row, with all
    // three at 0, starts the transition alone.
    struct Case {
        bool play;
        double u, s, o;
        double s_after, t_after;
        bool transition;
        bool mark;
    } cases[] = {
        {true, 0, 0, 0, 1, 6, true, false},
        {true, 0, 0, 3, 1, 6, true, true},
        {true, 0, 1, 3, 1, -4, false, true}, // a transition already asked for
        {true, 0, 1, 0, 1, -4, false, false},
        {true, 1, 0, 3, 0, -4, false, false}, // the win latch is set
        {false, 0, 0, 3, 0, -4, false, false},
    };
    FrameObject *general = data(TYPE_DATAGENERAL_1);
    FrameObject *editor = data(TYPE_DATAEDITOR_194);
    FrameObject *d3 = data(TYPE_DATA3D_366);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.play) + " U" + fast_dtoa(c.u) + " S" + fast_dtoa(c.s) +
                     " O" + fast_dtoa(c.o));
        set_groups(false, c.play, false);
        val(general, U) = c.u;
        val(general, S) = c.s;
        // T starts at -4, so it shows whether the call wrote its 6: that happens only in the rows
        // where the transition starts.
        val(general, T) = -4.0;
        val(editor, O) = c.o;
        val(d3, P) = 0.0;
        // An index of -7 cannot come from a loop that ran, so finding it afterwards proves that
        // the loop was never started.
        for (FastLoop l : {LOOP_TRANSITION, LOOP_MARK_LEVELWIN})
            frame.fast_loops[l] = LoopState{false, -7};
        run("KS_levelconversion()");
        EXPECT_EQ(val(general, S), c.s_after);
        EXPECT_EQ(val(general, T), c.t_after);
        // A loop started once has its flag up and has counted one pass.
        EXPECT_EQ(frame.fast_loops[LOOP_TRANSITION].running, c.transition);
        EXPECT_EQ(frame.fast_loops[LOOP_TRANSITION].index, c.transition ? 1 : -7);
        EXPECT_EQ(val(d3, P), c.mark ? 1.0 : 0.0);
        EXPECT_EQ(frame.fast_loops[LOOP_MARK_LEVELWIN].index, c.mark ? 1 : -7);
    }
}

// ---- a level's data in the pickers and numbers -----------------------------

TEST_F(EditorCalls, ALevelsPaletteCellsAndNumbersReachThePickersAndDisplays)
{
    FrameObject *level = make(create_level_85);
    set_string(level, J, "3,4");
    set_string(level, I, "5.5");
    val(level, M) = 12.0;
    val(level, N) = 9.0;
    val(level, L) = 2.0;
    FrameObject *shown = make(create_editornumber_338);
    val(shown, A) = 0.0;
    FrameObject *other = make(create_editornumber_338);
    val(other, A) = 1.0;
    val(other, B) = -3.0;
    FrameObject *picker = data(TYPE_EDITORPALETTEPICKER_208);
    FrameObject *picker2 = data(TYPE_EDITORPALETTEPICKER2_268);
    run("KS_leveldata(" + h(level) + ")");
    EXPECT_EQ(val(picker, D), 3.0);
    EXPECT_EQ(val(picker, E), 4.0);
    EXPECT_EQ(val(picker2, D), 5.5);
    EXPECT_EQ(val(picker2, E), 0.0) << "a missing element reads 0";
    // M, N and L of the level arrive as B, C and E of the number display whose A is 0. The display
    // with A at 1 keeps its -3.
    EXPECT_EQ(val(shown, B), 12.0);
    EXPECT_EQ(val(shown, C), 9.0);
    EXPECT_EQ(val(shown, E), 2.0);
    EXPECT_EQ(val(other, B), -3.0);

    // Without a display whose A is 0 nothing changes, pickers included.
    val(shown, A) = 2.0;
    set_string(level, J, "7,7");
    run("KS_leveldata(" + h(level) + ")");
    EXPECT_EQ(val(picker, D), 3.0);
    val(shown, A) = 0.0;
    // The display is back in place, so what stops these two calls is the handle, which names no
    // level.
    run("KS_leveldata(0) KS_leveldata(-1)");
    EXPECT_EQ(val(picker, D), 3.0);
}

// ---- text input and default sprites ----------------------------------------

TEST_F(EditorCalls, TextInputSwitchesTheEditorGroupWhateverTheFlags)
{
    // 1 and true switch the group on. 0, false, nil and a text switch it off. The number 2 does
    // neither and leaves the group as it was, which is why it is tried from both states.
    struct Case {
        bool before;
        const char *arg;
        bool after;
    } cases[] = {
        {false, "true", true}, {true, "true", true},   {true, "false", false},
        {false, "false", false}, {true, "2", true},    {false, "2", false},
        {true, "0", false},     {false, "1", true},    {true, "'x'", false},
        {true, "nil", false},
    };
    for (const Case &c : cases) {
        set_groups(c.before, false, false);
        run(std::string("KS_enabletextinput(") + c.arg + ")");
        EXPECT_EQ(bool(frame.group_editor), c.after) << c.before << " " << c.arg;
    }
    EXPECT_EQ(scripts.dialog_count(), 0);
}

TEST_F(EditorCalls, DefaultSpritesRunTheirLoopOncePerDirectionForALiveObject)
{
    // The object only has to be alive for the loop to run, so a level object serves as well as
    // any.
    FrameObject *unit = make(create_level_85);
    FrameObject *gone = make(create_level_85);
    const std::string gone_handle = h(gone);
    gone->destroy();
    frame.clean_instances();
    LoopState &loop = frame.fast_loops[LOOP_RESTOREDEFAULTS];
    for (const std::string &none : {std::string("0"), std::string("-1"), gone_handle}) {
        // Reset for each handle, so a loop started by one of them cannot hide behind the next.
        loop = LoopState{false, -7};
        run("KS_restoredefaults(" + none + ", 'x.png', false)");
        EXPECT_FALSE(loop.running) << none;
        EXPECT_EQ(loop.index, -7);
    }
    // The world folder exists by name only: every direction is looked
    // for (a world name that could leave the worlds folder stops the loop
    // on its first pass).
    sheet::set_string(sheet::last(&frame, TYPE_DATAGENERAL_1), sheet::B, "mine");
    run("KS_restoredefaults(" + h(unit) + ", 'x.png', false)");
    EXPECT_TRUE(loop.running);
    EXPECT_EQ(loop.index, 32) << "passes 0 to 31";
}

TEST_F(EditorCalls, ArgumentsOfTheWrongKindRaiseTheCallFramesErrors)
{
    struct Case {
        const char *function, *args, *error;
    } cases[] = {
        {"KS_hotbar_empty", "'one'",
         "bad argument #1 to 'KS_hotbar_empty' (number expected, got string)"},
        {"KS_addtolist", "", "bad argument #1 to 'KS_addtolist' (string expected, got no value)"},
        {"KS_currobjlist_back", "1, 2",
         "bad argument #3 to 'KS_currobjlist_back' (number expected, got no value)"},
        {"KS_enabletextinput", "{}", "no error"},
        {"KS_getlistlevel", "true",
         "bad argument #1 to 'KS_getlistlevel' (number expected, got boolean)"},
    };
    // error_of gives "no error" when the call goes through. That is expected for the table handed
    // to KS_enabletextinput, which raises nothing over its argument's type.
    for (const Case &c : cases)
        EXPECT_EQ(scripts.error_of(c.function, c.args), c.error) << c.function;
    EXPECT_EQ(scripts.dialog_count(), 0);
}

} // namespace
