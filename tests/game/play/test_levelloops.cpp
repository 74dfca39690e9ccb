// The for-each bodies over a level's objects, signs and specials, gate
// badges, a map's levels, flowers, effects and tutorial pointers: each loop
// is started as its starting event will start it (its selection narrowed,
// then the one runner), on the frame as its set-up leaves it.
#include "base/scenetest.h"

#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "game/scriptfixture.h"
#include "game/spine/access.h"
#include "image.h"
#include "objects/active.h"
#include "objects/ini.h"
#include "objects/luaext.h"
#include "objects/stringparser.h"
#include "objects/tuvo/tuvo_text.h"
#include "selection.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

using Keep = std::function<bool(FrameObject *)>;

// The default filter of the run helpers: the selection stays as select_all made it.
bool every(FrameObject *)
{
    return true;
}

// What the sign loop's starting event keeps.
bool with_text(FrameObject *o)
{
    return !string(o, G).empty();
}

// The helpers play the part of the starting event: they select, narrow and then hand the body to
// for_each, which puts the current object in the given slot of the frame. The tests change the
// shared frame, so what the fixture does not save (layer offsets, frame time) a test has to put
// back itself.
class Loops : public SceneTest
{
protected:
    ScriptFixture scripts;
    LogCapture log;
    SavedGroups saved_groups;
    int saved_timer_base = 0;
    LoopState saved_petals{};

    void SetUp() override
    {
        SceneTest::SetUp();
        // Both values are saved before on_frame_1_init and the test can change them, so TearDown
        // restores the state from before the test.
        saved_timer_base = frame.timer_base;
        saved_petals = frame.fast_loops[LOOP_FLOWER_PETALLAYERS];
        frame.on_frame_1_init();
        // What the start events give the parsers.
        parser(TYPE_STRINGPARSERCOMMA_33)->add_delimiter(",");
        parser(TYPE_STRINGPARSEREQUALS_350)->add_delimiter("=");
        // The usual state is play on and editor off. Tests of editor loops switch group_editor on
        // themselves.
        frame.group_play = 1;
        frame.group_editor = 0;
        draw_commands.clear();
    }
    void TearDown() override
    {
        draw_commands.clear();
        frame.timer_base = saved_timer_base;
        frame.fast_loops[LOOP_FLOWER_PETALLAYERS] = saved_petals;
        SceneTest::TearDown();
    }

    // The cast is unchecked: pass a string parser type that has an instance, or the pointer is
    // unusable.
    StringParser *parser(int type)
    {
        return static_cast<StringParser *>(frame.instances[type].back);
    }
    // Meant for types that already have an instance, such as the data holders; the callers use the
    // result without a null test.
    FrameObject *data(int type) { return frame.instances[type].back; }
    // The object joins the frame at once, so creation order is list order. The cast is unchecked,
    // so create must return an Active.
    Active *make(FrameObject *(*create)(int, int), int x, int y, int layer = 0)
    {
        return static_cast<Active *>(frame.add_object(create(x, y), layer));
    }

    // The starting event: every instance that passes keep, then the body.
    void run(int type, FrameObject *&slot, void (Frames::*body)(),
             const Keep &keep = every)
    {
        // The selection is rebuilt before it is narrowed, so nothing left over from an earlier run
        // decides which objects are walked.
        select_all(frame.instances[type]);
        narrow(frame.instances[type], keep);
        frame.for_each(frame.instances[type], slot, body);
    }
    // This form is for bodies that also need the position in the walk and the number of objects.
    // It takes no filter, so the whole list is walked.
    void run(int type, FrameObject *&slot, int32_t &index, int32_t &count,
             void (Frames::*body)())
    {
        select_all(frame.instances[type]);
        frame.for_each(frame.instances[type], slot, index, count, body);
    }
    void run_q(int list, FrameObject *&slot, void (Frames::*body)(),
               const Keep &keep = every)
    {
        // A qualifier spans several type lists, ended by a null pointer. Every list is selected
        // and narrowed before the walk starts, because for_each then goes over them together.
        QualifierList &q = frame.qualifiers[list];
        for (ObjectList **l = q.lists; *l != nullptr; l++) {
            select_all(**l);
            narrow(**l, keep);
        }
        frame.for_each(q, slot, body);
    }

    // A handle as the recording script prints it.
    static std::string h(FrameObject *o)
    {
        // Lua's own tostring formats the number, so the expected text matches the recorded one
        // character for character.
        return LuaObject::get_str_func("tostring", handle(o));
    }
    // The calls come back as one text joined by semicolons, so a single comparison checks the
    // functions, their arguments and their order.
    static std::string calls() { return ScriptFixture::record(); }
    // Forgets the calls and the results set so far.
    static void forget_calls() { ScriptFixture::reset(); }
};

// ---- level objects --------------------------------------------------------

TEST_F(Loops, ChangedTilesAreHandedToTheScriptListByListNewestFirst)
{
    Active *a = make(create_object000_3, 0, 0);
    Active *b = make(create_object000_3, 0, 0);
    Active *skipped = make(create_object000_3, 0, 0);
    Active *level = make(create_level_85, 0, 0);
    // The value 2 is the starting event's condition, which the filter below repeats; the object
    // with 1 is left out by the selection, not by the body.
    for (Active *o : {a, b, level})
        value(o, A) = 2.0;
    value(skipped, A) = 1.0;
    frame.group_play = 0; // no group flag is tested
    run_q(0, frame.foreach_instance_changetiles, &Frames::foreach_changetiles_32768_2_0,
          [](FrameObject *o) { return value(o, A) == 2.0; });
    // Within one type the newer b comes before a. The level comes last although it was made last,
    // because its type has a later list.
    EXPECT_EQ(calls(), "dochanges(" + h(b) + ");dochanges(" + h(a) + ");dochanges(" +
                           h(level) + ")");
}

TEST_F(Loops, PositionCorrectionStagesTheWobbleOfTheFrameTime)
{
    Active *unit = make(create_object000_3, 0, 0);
    FrameObject *general2 = data(TYPE_DATAGENERAL2_153);
    value(general2, D) = 3.0;
    value(general2, M) = 7.0;
    // The 3 and the 7 are the D and M set above; the wobble follows as the last argument.
    const std::string head = "poscorrect(" + h(unit) + ",3,7,";
    // The wobble is 4 times the cosine of 100 times the frame time in degrees: 1.8 gives 180
    // degrees and so -4. At 0.9 and 2.7, that is 90 and 270 degrees, the result has to be exactly
    // 0.
    struct Case {
        double time;
        const char *wobble;
    } cases[] = {{0.0, "4.0"}, {0.9, "0.0"}, {2.7, "0.0"}, {1.8, "-4.0"}};
    // V is the condition of the selection, while K, flag 15 and the play group are tested by the
    // body.
    value(unit, V) = 8.0;
    auto eight = [](FrameObject *o) { return value(o, V) == 8.0; };
    value(unit, K) = 1.0;
    for (const Case &c : cases) {
        forget_calls();
        frame.frame_time = c.time;
        run_q(0, frame.foreach_instance_poscorrect, &Frames::foreach_poscorrect_32768_2_0,
              eight);
        EXPECT_EQ(calls(), head + c.wobble + ")") << c.time;
    }
    // t = 450 goes through the cosine: not exactly 0.
    frame.frame_time = 4.5;
    forget_calls();
    run_q(0, frame.foreach_instance_poscorrect, &Frames::foreach_poscorrect_32768_2_0,
          eight);
    // The floating-point cosine of 450 degrees leaves a tiny rest, which prints as something other
    // than 0.0.
    EXPECT_NE(calls(), head + "0.0)");

    // The record is not cleared between the next four runs, so the single call expected at the end
    // must come from one of them. The frame time is still 4.5, which shows that K 0 passes a plain
    // 0 and not the cosine's rest.
    forget_calls();
    value(unit, K) = 0.0;
    run_q(0, frame.foreach_instance_poscorrect, &Frames::foreach_poscorrect_32768_2_0,
          eight);
    value(unit, K) = 2.0;
    run_q(0, frame.foreach_instance_poscorrect, &Frames::foreach_poscorrect_32768_2_0,
          eight);
    value(unit, K) = 1.0;
    set_flag(unit, 15, true);
    run_q(0, frame.foreach_instance_poscorrect, &Frames::foreach_poscorrect_32768_2_0,
          eight);
    set_flag(unit, 15, false);
    frame.group_play = 0;
    run_q(0, frame.foreach_instance_poscorrect, &Frames::foreach_poscorrect_32768_2_0,
          eight);
    EXPECT_EQ(calls(), head + "0.0)")
        << "K 0 only; K 2, flag 15 and the play group off skip";
    // The frame outlives the test and TearDown does not reset its time.
    frame.frame_time = 0.0;
}

TEST_F(Loops, VisionWallsSkipValueAFourAndHardCodedUnitsAreDestroyedYetStillWalked)
{
    Active *wall = make(create_object000_3, 0, 0);
    Active *four = make(create_object000_3, 0, 0);
    // A 4 matters to the vision body alone; the removal below takes this object as well.
    value(four, A) = 4.0;
    run_q(0, frame.foreach_instance_setupvision_walls,
          &Frames::foreach_setupvision_walls_32768_2_0,
          [](FrameObject *o) { return o->type_id == TYPE_OBJECT000_3; });
    EXPECT_EQ(calls(), "setupvision_wall(" + h(wall) + ")");

    // Both are walked although the first visited is destroyed.
    run_q(0, frame.foreach_instance_remove_hardcoded,
          &Frames::foreach_remove_hardcoded_32768_2_0,
          [](FrameObject *o) { return o->type_id == TYPE_OBJECT000_3; });
    EXPECT_TRUE(wall->flags & DESTROYING);
    EXPECT_TRUE(four->flags & DESTROYING);
    // After the walk the slot still holds the last object visited, which tells the order without
    // any recorded call.
    EXPECT_EQ(frame.foreach_instance_remove_hardcoded, wall)
        << "the oldest is walked last";
}

TEST_F(Loops, ClearingEdgesSparesTheKeptObjectAndNeedsOne)
{
    // This loop belongs to the editor, whose group the fixture leaves off.
    frame.group_editor = 1;
    Active *a = make(create_object000_3, 0, 0);
    Active *kept = make(create_object000_3, 0, 0);
    Active *marked = make(create_object000_3, 0, 0);
    value(a, D) = 4.0;
    value(a, E) = 5.0;
    set_flag(marked, 15, true);
    FrameObject *editor = data(TYPE_DATAEDITOR_194);
    // Both -1 and 0 in N mean that no object is kept. The body then removes nothing at all, rather
    // than removing everything.
    for (double none : {-1.0, 0.0}) {
        value(editor, N) = none;
        run_q(0, frame.foreach_instance_clearedgeunits,
              &Frames::foreach_clearedgeunits_32768_2_0);
    }
    EXPECT_EQ(calls(), "");
    value(editor, N) = handle(kept);
    run_q(0, frame.foreach_instance_clearedgeunits,
          &Frames::foreach_clearedgeunits_32768_2_0,
          [](FrameObject *o) { return o->type_id == TYPE_OBJECT000_3; });
    // Only a gets a call, with its D and E as arguments: kept is spared by its handle in N and
    // marked by its flag 15. The undo reset follows the removal.
    EXPECT_EQ(calls(), "removetile(" + h(a) + ",4,5,nil,true);resetundo_editor()");
}

TEST_F(Loops, ADecorationFollowsItsUnitWithTheOffsetOfItsDirection)
{
    // With this offset the unit made at 10, 20 has the frame position 110, 70, so mixing layer and
    // frame positions would show in the results.
    frame.layers[0].x = 100; // frame positions include the layer offset
    frame.layers[0].y = 50;
    Active *unit = make(create_object000_3, 10, 20);
    value(unit, F) = 2.0;
    value(unit, O) = 6.0;
    value(unit, K) = 1.0;
    set_string(unit, H, "decor");
    Active *decor = make(create_leveldecor_328, 0, 0);
    value(decor, A) = handle(unit);
    value(decor, B) = 1.0;
    value(decor, I) = 3.0;
    value(decor, J) = -4.5;
    run(TYPE_LEVELDECOR_328, frame.foreach_instance_decor,
        &Frames::foreach_decor_328_2_0);
    EXPECT_EQ(frame_x(decor), 113);
    EXPECT_EQ(frame_y(decor), 65) << "70 - 4.5 truncated";
    EXPECT_EQ(decor->get_direction(), 16);
    // N is copied from the unit's O and M from its K. C is 1 because the unit was found; the next
    // test expects 0 without one.
    EXPECT_EQ(value(decor, N), 6.0);
    EXPECT_EQ(value(decor, M), 1.0);
    EXPECT_EQ(value(decor, C), 1.0);
    EXPECT_FALSE(decor->flags & DESTROYING) << "B is 1";
    EXPECT_EQ(string(unit, H), "decor");

    // Direction 5 has no offset; B 0 clears the unit's H and goes.
    value(unit, F) = 5.0;
    // With B at 0 the decoration ends, and clearing H on the unit goes with it. While B was 1 the
    // text stayed.
    value(decor, B) = 0.0;
    run(TYPE_LEVELDECOR_328, frame.foreach_instance_decor,
        &Frames::foreach_decor_328_2_0);
    EXPECT_EQ(frame_x(decor), 110);
    EXPECT_EQ(frame_y(decor), 70);
    EXPECT_EQ(string(unit, H), "");
    EXPECT_TRUE(decor->flags & DESTROYING);
    // TearDown does not restore the layer offset, so later tests would otherwise start with moved
    // positions.
    frame.layers[0].x = frame.layers[0].y = 0;
}

TEST_F(Loops, ADecorationWithoutItsUnitStillTakesItsOffset)
{
    Active *decor = make(create_leveldecor_328, 10, 10);
    value(decor, A) = 12345.0; // refers to no live object
    // With no unit to ask, the decoration's own F picks the offset. D and E serve direction 0 and
    // are added to its own place: 10 + 2 = 12 and 10 + 3 = 13.
    value(decor, F) = 0.0;
    value(decor, D) = 2.0;
    value(decor, E) = 3.0;
    run(TYPE_LEVELDECOR_328, frame.foreach_instance_decor,
        &Frames::foreach_decor_328_2_0);
    EXPECT_EQ(decor->x, 12);
    EXPECT_EQ(decor->y, 13);
    EXPECT_EQ(value(decor, C), 0.0);
    EXPECT_FALSE(decor->flags & DESTROYING);
}

TEST_F(Loops, ABlockedMarkerIsShownExactlyWhileItsUnitIs)
{
    Active *unit = make(create_object000_3, 0, 0);
    Active *marker = make(create_ingameblocked_237, 0, 0);
    Active *orphan = make(create_ingameblocked_237, 0, 0);
    value(marker, B) = handle(unit);
    value(orphan, B) = -1.0;
    // Both start hidden. The marker has to become visible through its unit, while the orphan has
    // to stay as it is.
    marker->set_visible(false);
    orphan->set_visible(false);
    // The marker reacts when the body runs and not when the unit changes, so every change below is
    // followed by a tick.
    auto tick = [&] {
        run(TYPE_INGAMEBLOCKED_237, frame.foreach_instance_blockeffect,
            &Frames::foreach_blockeffect_237_2_0);
    };
    unit->set_visible(false);
    tick();
    EXPECT_FALSE(shown(marker));
    unit->set_visible(true);
    tick();
    EXPECT_TRUE(shown(marker));
    EXPECT_FALSE(shown(orphan)) << "no live unit: keeps its visibility";
    unit->flags &= ~LAYER_VISIBLE; // a hidden layer hides it too
    tick();
    EXPECT_FALSE(shown(marker));
}

// ---- signs and specials ---------------------------------------------------

TEST_F(Loops, SignsAreRequestedByTheirDistanceModeAndPlace)
{
    FrameObject *sprite = data(TYPE_DATASPRITE_252);
    // Q 1 is the mode in which O, the place and flag 21 decide about the request.
    value(sprite, Q) = 1.0;
    Active *sign = make(create_object000_3, 100, 100);
    sign->set_visible(true);
    set_string(sign, G, "text");
    value(sign, D) = 2.0;
    value(sign, E) = 3.0;
    // O 20.5 is requested even from x -5, but exactly 20 needs a place inside the frame, and x 854
    // is already outside. O 12 needs flag 21. O 10 is accepted at x 100 and refused at x 0.
    struct Case {
        double o;
        int x;
        bool flag21;
        bool requested;
    } cases[] = {
        {20.0, 100, false, true}, {20.0, -5, false, false},  {20.0, 854, false, false},
        {20.5, -5, false, true},  {12.0, 100, false, false}, {12.0, 100, true, true},
        {10.0, 100, false, true}, {10.0, 0, false, false},
    };
    value(sign, D) = 2.0;
    for (const Case &c : cases) {
        forget_calls();
        value(sign, O) = c.o;
        sign->set_x(c.x);
        set_flag(sign, 21, c.flag21);
        run_q(1, frame.foreach_instance_signpost, &Frames::foreach_signpost_32769_2_0,
              with_text);
        // Not requested: asked once more, with true.
        EXPECT_EQ(calls(),
                  c.requested ? "displaysigntext(2,3)" : "displaysigntext(2,3,true)")
            << c.o << " at " << c.x;
        // F of this object keeps the outcome of the last sign walked, 1 for requested and 0 for
        // not.
        EXPECT_EQ(value(data(TYPE_DATAVARS_55), F), c.requested ? 1.0 : 0.0);
    }
    EXPECT_TRUE(draw_commands.empty()) << "the script said nothing";
}

TEST_F(Loops, ASignsTextIsDrawnInItsPartsWhenTheScriptSaysSo)
{
    FrameObject *sprite = data(TYPE_DATASPRITE_252);
    value(sprite, Q) = 0.0;
    value(sprite, I) = 10.0;
    Active *sign = make(create_object000_3, 200, 100);
    sign->set_visible(true);
    // The text is split at the equals sign into two parts. Three lines are drawn all the same, the
    // third one empty.
    set_string(sign, G, "first=second");
    // The script's answer decides whether anything is drawn; the test before this one gave none
    // and got no commands.
    ScriptFixture::set_result("displaysigntext", true, 0);
    run_q(1, frame.foreach_instance_signpost, &Frames::foreach_signpost_32769_2_0,
          with_text);
    ASSERT_EQ(draw_commands.size(), 3u);
    const char *texts[] = {"first", "second", ""};
    // The small lines stand 7 apart, from 24 above the sign's y of 100 to 10 above it.
    const int ys[] = {76, 83, 90};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(draw_commands[i].text, texts[i]);
        EXPECT_EQ(draw_commands[i].size, 14);
        EXPECT_EQ(draw_commands[i].x, 200);
        EXPECT_EQ(draw_commands[i].y, ys[i]);
        EXPECT_TRUE(draw_commands[i].centred);
        EXPECT_EQ(draw_commands[i].a, 255);
    }

    // Mode 1 draws big in the middle of the frame.
    draw_commands.clear();
    value(sprite, Q) = 1.0;
    // An O above 20 is requested wherever the sign is. The text then ignores the sign's place: 427
    // is half of the frame width of 854.
    value(sign, O) = 25.0;
    run_q(1, frame.foreach_instance_signpost, &Frames::foreach_signpost_32769_2_0,
          with_text);
    ASSERT_EQ(draw_commands.size(), 3u);
    const int big_ys[] = {112, 144, 176};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(draw_commands[i].size, 35);
        EXPECT_EQ(draw_commands[i].x, 427);
        EXPECT_EQ(draw_commands[i].y, big_ys[i]);
    }

    // A number other than 0 and 1 is not true.
    draw_commands.clear();
    LuaObject::push_str("displaysigntext");
    LuaObject::push_int(2);
    LuaObject::call_func("script_set_result");
    run_q(1, frame.foreach_instance_signpost, &Frames::foreach_signpost_32769_2_0,
          with_text);
    // The body has to compare the answer with 1. A test for anything but zero would draw here.
    EXPECT_TRUE(draw_commands.empty());
}

TEST_F(Loops, ASpecialObjectsDefinitionGoesToTheScriptOnce)
{
    Active *level = make(create_specialobject_265, 0, 0);
    // The four texts cover a comma list, an equals list, a comma list of another kind and a word
    // with no list.
    set_string(level, F, "level,abc");
    Active *sign = make(create_specialobject_265, 0, 0);
    set_string(sign, F, "sign=a=b");
    Active *flower = make(create_specialobject_265, 0, 0);
    set_string(flower, F, "flower,1,2");
    Active *art = make(create_specialobject_265, 0, 0);
    set_string(art, F, "art");
    run(TYPE_SPECIALOBJECT_265, frame.foreach_instance_handlespecials,
        &Frames::foreach_handlespecials_265_2_0);
    // The newest object goes first. The record puts a comma after each element, so the level's
    // list shows empty elements after abc, while the flower's ends after its own two and the art's
    // has none.
    EXPECT_EQ(calls(), "handlespecial(" + h(art) + ",art,{});" + "handlespecial(" +
                           h(flower) + ",flower,{1,2,});" + "handlespecial(" + h(sign) +
                           ",sign,{a,b,});" + "handlespecial(" + h(level) +
                           ",level,{abc,,,,,,,})");
    // For a level the second element is also kept in D, and B holds the leading word.
    EXPECT_EQ(string(level, D), "abc");
    EXPECT_EQ(string(level, B), "level");
    EXPECT_EQ(string(sign, B), "sign") << "not the whole text, its comma element";
    for (Active *o : {level, sign, flower, art}) {
        EXPECT_TRUE(o->flags & DESTROYING);
        EXPECT_TRUE(flag(o, 15));
    }
    forget_calls();
    // Nothing has cleaned the instances since the first run, so an empty record shows that handled
    // objects are passed over and not merely gone.
    run(TYPE_SPECIALOBJECT_265, frame.foreach_instance_handlespecials,
        &Frames::foreach_handlespecials_265_2_0);
    EXPECT_EQ(calls(), "") << "handled once";
}

TEST_F(Loops, ACompletedLevelSpecialCountsWhileTheEditorsRIsOne)
{
    INI *save = static_cast<INI *>(data(TYPE_INISAVE_72));
    // The save lives in the test's scratch folder, and B of the general data names the section
    // that the loop reads.
    save->load_file(scripts.scratch.file("save.txt"));
    set_string(data(TYPE_DATAGENERAL_1), B, "world");
    save->set_value_int("world", "lv3", 3);
    save->set_value_int("world", "lv2", 2);
    FrameObject *general4 = data(TYPE_DATAGENERAL4_259);
    FrameObject *editor = data(TYPE_DATAEDITOR_194);
    value(general4, H) = 0.0;
    // A level counts when its saved number is 3 and R is 1: lv3 adds 1, lv2 with its 2 adds
    // nothing, and with R 0 even lv3 adds nothing.
    struct Case {
        const char *def;
        double r;
        double count;
    } cases[] = {
        {"level,lv3", 1.0, 1.0}, {"level,lv2", 1.0, 0.0}, {"level,lv3", 0.0, 0.0}};
    for (const Case &c : cases) {
        value(general4, H) = 0.0;
        value(editor, R) = c.r;
        Active *special = make(create_specialobject_265, 0, 0);
        set_string(special, F, c.def);
        // The specials of earlier cases are not cleaned up, so the filter limits the walk to the
        // new one.
        run(TYPE_SPECIALOBJECT_265, frame.foreach_instance_handlespecials,
            &Frames::foreach_handlespecials_265_2_0,
            [&](FrameObject *o) { return o == special; });
        EXPECT_EQ(value(general4, H), c.count) << c.def << " R " << c.r;
    }
    frame.group_play = 0;
    Active *idle = make(create_specialobject_265, 0, 0);
    set_string(idle, F, "art");
    run(TYPE_SPECIALOBJECT_265, frame.foreach_instance_handlespecials,
        &Frames::foreach_handlespecials_265_2_0,
        [&](FrameObject *o) { return o == idle; });
    EXPECT_FALSE(idle->flags & DESTROYING) << "the play group is off";
}

// What the script-callable group around the look-up does: a result table.
int find_special(lua_State *)
{
    // The same state goes to pre_func_call and post_func_call, which enclose everything the
    // function reads or returns; the result of the second is what Lua gets.
    LuaObject::SaveState state;
    LuaObject::pre_func_call(&state);
    Frames &f = static_frames;
    std::string name = LuaObject::get_str(1);
    QualifierList &q = f.qualifiers[9];
    for (ObjectList **l = q.lists; *l != nullptr; l++) {
        select_all(**l);
        narrow(**l, [&](FrameObject *o) { return string(o, B) == name; });
    }
    // The table is opened before the walk and closed after it, because the body adds one handle
    // for each object visited.
    LuaObject::push_return_table_start();
    f.for_each(q, f.foreach_instance_findspecial, &Frames::foreach_findspecial_32776_2_0);
    LuaObject::push_return_table_end();
    return LuaObject::post_func_call(&state);
}

TEST_F(Loops, FindingSpecialsByNameReturnsTheirHandlesInWalkOrder)
{
    Active *old_sign = make(create_signpost_349, 0, 0);
    Active *new_sign = make(create_signpost_349, 0, 0);
    Active *decor = make(create_leveldecor_328, 0, 0);
    Active *other = make(create_signpost_349, 0, 0);
    // Three objects of two types share the name. The sign named y has to be dropped by the
    // selection.
    for (Active *o : {old_sign, new_sign, decor})
        set_string(o, B, "x");
    set_string(other, B, "y");
    LuaObject::add_function("test_findspecial", find_special);
    // The script joins the handles into one text in table order, so the order of the walk can be
    // compared directly.
    scripts.scratch.write("Data/find.lua", R"(
function test_find(name)
    local parts = {}
    for _, v in ipairs(test_findspecial(name)) do parts[#parts + 1] = tostring(v) end
    return table.concat(parts, ';')
end
)");
    forget_calls();
    LuaObject::push_str("Data/find.lua");
    LuaObject::call_func("dofile");
    // LevelDecor_328 comes before Signpost_349 in the list.
    EXPECT_EQ(LuaObject::get_str_func("test_find", std::string("x")),
              h(decor) + ";" + h(new_sign) + ";" + h(old_sign));
    EXPECT_EQ(LuaObject::get_str_func("test_find", std::string("none")), "");
    // The two globals are removed again so that they do not stay in the Lua state for later tests.
    scripts.scratch.write("Data/unfind.lua", "test_find = nil; test_findspecial = nil");
    LuaObject::push_str("Data/unfind.lua");
    LuaObject::call_func("dofile");
}

// ---- gate badges ----------------------------------------------------------

class Gates : public Loops
{
protected:
    // Each gate owns a badge of three separate objects, the indicator, the number and the icon.
    // They are tied to it just by its handle, stored in F, B and A respectively.
    std::vector<Active *> gates;
    void SetUp() override
    {
        Loops::SetUp();
        value(data(TYPE_HUDPRIZECOUNTSLASH_217), A) = 1.0; // s
        value(data(TYPE_HUDPRIZECOUNTSLASH_217), B) = 2.0;
        value(data(TYPE_DATAGENERAL_1), J) = 10.0;
        // The gates stand 50 apart and differ in D, so parts given to the wrong gate would show in
        // the positions.
        for (int i = 0; i < 3; i++) {
            Active *gate = make(create_path_213, 100 + 50 * i, 200);
            value(gate, D) = i;
            value(gate, E) = 1.0;
            value(gate, P) = 3.0;
            value(gate, N) = 2.0;
            gates.push_back(gate);
        }
    }
    // One answer serves all three gates and stays in force until it is replaced.
    void answer(bool r) { ScriptFixture::set_result("gateindicatorcheck", r, 0); }
    void tick()
    {
        run(TYPE_PATH_213, frame.foreach_instance_gateindicator,
            &Frames::foreach_gateindicator_213_2_0);
        // Destroyed parts leave their lists here, so the sizes checked after a tick count live
        // objects.
        frame.clean_instances();
    }
    // The one part of type whose owner value refers to gate.
    Active *part(int type, Letter owner, Active *gate)
    {
        // Null means that the gate has no such part. A second match fails the test but does not
        // stop it, and the one visited last is returned.
        Active *found = nullptr;
        int n = 0;
        each(
            &frame, type, [&](FrameObject *o) { return value(o, owner) == handle(gate); },
            [&](FrameObject *o) {
                found = static_cast<Active *>(o);
                n++;
            });
        EXPECT_LE(n, 1);
        return found;
    }
    Active *indicator(Active *g) { return part(TYPE_HUDGATEINDICATOR_271, F, g); }
    Active *number(Active *g) { return part(TYPE_HUDGATEREQUIREMENT_272, B, g); }
    Active *icon(Active *g) { return part(TYPE_HUDGATEREQTYPE_273, B, g); }
};

TEST_F(Gates, ABadgeIsMadeEasedShrunkAndRemoved)
{
    answer(true);
    tick();
    // The first tick just makes the parts. Easing starts with the next one, so the scale is still
    // the initial 0.001.
    for (Active *g : gates) {
        Active *ind = indicator(g);
        ASSERT_NE(ind, nullptr);
        ASSERT_NE(number(g), nullptr);
        ASSERT_NE(icon(g), nullptr);
        EXPECT_EQ(ind->layer, &frame.layers[1]);
        EXPECT_EQ(ind->x, g->x);
        EXPECT_FLOAT_EQ(ind->x_scale, 0.001f);
        EXPECT_EQ(value(number(g), A), 3.0);
        EXPECT_EQ(value(icon(g), A), 1.0);
    }
    EXPECT_EQ(frame.instances[TYPE_HUDGATEINDICATOR_271].size(), 3u);
    EXPECT_EQ(value(data(TYPE_DATAVARS_55), A), 1.0) << "the last gate made one";

    // Two ticks of easing 40 % toward s = 1.
    const float eased[] = {0.4006f, 0.64036f};
    // Each tick adds 40 % of what is missing: 0.001 + 0.999 x 0.4 = 0.4006, then 0.4006 + 0.5994 x
    // 0.4 = 0.64036.
    for (float want : eased) {
        tick();
        for (Active *g : gates) {
            Active *ind = indicator(g);
            EXPECT_NEAR(ind->x_scale, want, 1e-6);
            EXPECT_NEAR(ind->y_scale, want, 1e-6);
            EXPECT_EQ(value(ind, G), 0.0);
            // The number sits 16 to the left and the icon 12 to the right of the indicator, and
            // both take over its scale.
            EXPECT_EQ(number(g)->x, ind->x - 16);
            EXPECT_EQ(number(g)->y, ind->y);
            EXPECT_EQ(icon(g)->x, ind->x + 12);
            EXPECT_NEAR(number(g)->x_scale, want, 1e-6);
            EXPECT_NEAR(icon(g)->y_scale, want, 1e-6);
            EXPECT_EQ(icon(g)->get_direction(), 2);
            // (10 x -1.5 x 2 + gate y - indicator y) x 0.8
            EXPECT_DOUBLE_EQ(value(ind, C), (-30.0 + 200 - ind->y) * 0.8);
        }
        EXPECT_EQ(frame.instances[TYPE_HUDGATEINDICATOR_271].size(), 3u)
            << "no second badge";
        EXPECT_EQ(value(data(TYPE_DATAVARS_55), A), 0.0);
    }
    // Full size, then eight ticks of shrinking by 0.12.
    for (Active *g : gates) {
        // Starting from exactly 1 gives round numbers for the shrinking that follows.
        indicator(g)->set_x_scale(1.0f, 0);
        indicator(g)->set_y_scale(1.0f, 0);
    }
    answer(false);
    for (int k = 1; k <= 7; k++) {
        tick();
        for (Active *g : gates) {
            Active *ind = indicator(g);
            ASSERT_NE(ind, nullptr) << "tick " << k;
            // G counts the shrinking: it is 2 after the first tick without the answer and 8 after
            // the seventh.
            EXPECT_EQ(value(ind, G), k + 1.0);
            EXPECT_NEAR(ind->x_scale, 1.0 - 0.12 * k, 1e-5);
            EXPECT_NEAR(number(g)->x_scale, 1.0 - 0.12 * k, 1e-5);
            EXPECT_NEAR(icon(g)->y_scale, 1.0 - 0.12 * k, 1e-5);
        }
    }
    // The pointer is fetched first and the body run without tick, because the clean-up in tick
    // would take the object away before its last scale of 1 - 8 x 0.12 = 0.04 could be read.
    Active *last_ind = indicator(gates[0]);
    run(TYPE_PATH_213, frame.foreach_instance_gateindicator,
        &Frames::foreach_gateindicator_213_2_0);
    EXPECT_NEAR(last_ind->x_scale, 0.04, 1e-5) << "the eighth step";
    EXPECT_TRUE(last_ind->flags & DESTROYING);
    frame.clean_instances();
    EXPECT_TRUE(frame.instances[TYPE_HUDGATEINDICATOR_271].empty());
    EXPECT_TRUE(frame.instances[TYPE_HUDGATEREQUIREMENT_272].empty());
    EXPECT_TRUE(frame.instances[TYPE_HUDGATEREQTYPE_273].empty());
    // A refusal with no badge present must neither make one nor fail for want of one.
    tick();
    EXPECT_TRUE(frame.instances[TYPE_HUDGATEINDICATOR_271].empty())
        << "none: nothing happens";
}

TEST_F(Gates, ABadgeThatShowsAgainGrowsBack)
{
    answer(true);
    tick();
    tick();
    answer(false);
    tick();
    tick();
    Active *ind = indicator(gates[1]);
    // Two refusals bring G from 0 to 2 and then to 3, well before the badge is removed.
    EXPECT_EQ(value(ind, G), 3.0);
    const double before = ind->x_scale;
    answer(true);
    tick();
    EXPECT_EQ(value(ind, G), 0.0);
    // Growth goes on from the present size and does not start over. The scale went from 0.4006
    // down to 0.1606, so this tick brings it to 0.1606 + 0.8394 x 0.4 = 0.49636.
    EXPECT_NEAR(ind->x_scale, (1.0 - before) * 0.4 + before, 1e-6);
    EXPECT_EQ(frame.instances[TYPE_HUDGATEINDICATOR_271].size(), 3u);
}

TEST_F(Gates, AnIncompleteBadgeIsLeftAloneAndGetsACompleteOneBeside)
{
    answer(true);
    tick();
    Active *lone = indicator(gates[2]);
    // Without its icon the badge is no longer a full set of three, though the indicator and number
    // still refer to the gate.
    icon(gates[2])->destroy();
    frame.clean_instances();
    const float lone_scale = lone->x_scale;
    // Neither shrunk nor removed while the check says no.
    answer(false);
    // Ten ticks are more than the eight that a complete badge needs to vanish, so whatever remains
    // was passed over.
    for (int i = 0; i < 10; i++)
        tick();
    EXPECT_EQ(lone->x_scale, lone_scale);
    EXPECT_EQ(value(lone, G), 0.0);
    EXPECT_EQ(frame.instances[TYPE_HUDGATEINDICATOR_271].size(), 1u)
        << "the complete ones went";
    // Not eased, but a complete badge is made beside it; the other gates
    // get theirs anew.
    answer(true);
    tick();
    EXPECT_EQ(lone->x_scale, lone_scale);
    // Three new badges stand beside the old indicator and number, which makes four of each. The
    // old icon was destroyed, so there are three icons.
    EXPECT_EQ(frame.instances[TYPE_HUDGATEINDICATOR_271].size(), 4u);
    EXPECT_EQ(frame.instances[TYPE_HUDGATEREQUIREMENT_272].size(), 4u);
    EXPECT_EQ(frame.instances[TYPE_HUDGATEREQTYPE_273].size(), 3u);
}

TEST_F(Gates, AnAnswerThatIsNeitherTrueNorFalseChangesNothing)
{
    answer(true);
    tick();
    LuaObject::push_str("gateindicatorcheck");
    LuaObject::push_int(2);
    // The answer becomes the number 2, which matches neither case: the badge is not eased, not
    // shrunk and not made again.
    LuaObject::call_func("script_set_result");
    Active *ind = indicator(gates[0]);
    const float scale = ind->x_scale;
    tick();
    EXPECT_EQ(ind->x_scale, scale);
    EXPECT_EQ(value(ind, G), 0.0);
    EXPECT_EQ(frame.instances[TYPE_HUDGATEINDICATOR_271].size(), 3u);
    // No result at all reads as false: the badges start shrinking.
    LuaObject::push_str("gateindicatorcheck");
    LuaObject::call_func("script_set_result");
    tick();
    // G jumps from 0 to 2 as with a plain refusal, so a missing answer takes the shrinking branch.
    EXPECT_EQ(value(ind, G), 2.0);
}

// ---- the levels of a map --------------------------------------------------

TEST_F(Loops, ALevelGetsItsMarkerOnceAndTheMarkerFollowsIt)
{
    Active *level = make(create_level_85, 40, 60);
    value(level, M) = 4.0;
    value(level, N) = 3.0;
    value(level, L) = 2.0;
    set_string(level, I, "3,5");
    level->set_scale(1.5f, 0);
    Active *plain = make(create_level_85, 0, 0);
    set_string(plain, I, ""); // a level starts with "0,3"
    // The first loop sets flag 10 and this filter keeps unflagged levels, which is what limits a
    // level to one marker.
    auto unmarked = [](FrameObject *o) { return !flag(o, 10); };
    run(TYPE_LEVEL_85, frame.foreach_instance_levelnumbers,
        &Frames::foreach_levelnumbers_85_2_0, unmarked);
    ASSERT_EQ(frame.instances[TYPE_EDITORLEVELNUM_152].size(), 2u);
    Active *marker = nullptr;
    // The marker is found through A, which holds its level's handle; the second loop relies on the
    // same link.
    each(
        &frame, TYPE_EDITORLEVELNUM_152,
        [&](FrameObject *o) { return value(o, A) == handle(level); },
        [&](FrameObject *o) { marker = static_cast<Active *>(o); });
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->x, 40);
    EXPECT_EQ(marker->y, 60);
    EXPECT_EQ(value(marker, B), 4.0);
    EXPECT_EQ(value(marker, C), 3.0);
    EXPECT_EQ(value(marker, F), 3.0);
    EXPECT_EQ(value(marker, G), 5.0);
    EXPECT_FLOAT_EQ(marker->x_scale, 1.5f);
    EXPECT_TRUE(flag(level, 10));
    Active *plain_marker = nullptr;
    each(
        &frame, TYPE_EDITORLEVELNUM_152,
        [&](FrameObject *o) { return value(o, A) == handle(plain); },
        [&](FrameObject *o) { plain_marker = static_cast<Active *>(o); });
    ASSERT_NE(plain_marker, nullptr);
    EXPECT_EQ(value(plain_marker, F), 0.0) << "an empty colour text";
    EXPECT_EQ(value(plain_marker, G), 0.0);
    run(TYPE_LEVEL_85, frame.foreach_instance_levelnumbers,
        &Frames::foreach_levelnumbers_85_2_0, unmarked);
    EXPECT_EQ(frame.instances[TYPE_EDITORLEVELNUM_152].size(), 2u) << "once";

    // The level moves and changes: its marker follows.
    frame.layers[0].x = 7;
    level->set_x(200);
    value(level, M) = 6.0;
    value(level, L) = 3.0;
    // A value that the loop has to overwrite, so the 0 expected below cannot simply be left from
    // creation.
    value(marker, D) = 9.0;
    run(TYPE_LEVEL_85, frame.foreach_instance_levelnumbers2,
        &Frames::foreach_levelnumbers2_85_2_0,
        [](FrameObject *o) { return flag(o, 10); });
    EXPECT_EQ(frame_x(marker), 200);
    EXPECT_EQ(value(marker, B), 6.0);
    EXPECT_EQ(value(marker, E), 3.0);
    EXPECT_EQ(value(marker, D), 0.0);
    // The level's L, now 3, ends up both in the marker's E and as its direction.
    EXPECT_EQ(marker->get_direction(), 3);
    frame.layers[0].x = 0;
}

TEST_F(Loops, SavedLevelsReadBackNewestFirstWithTruncatedNumbers)
{
    frame.group_editor = 1;
    INI *file = static_cast<INI *>(data(TYPE_INILEVELS_159));
    const std::string path = scripts.scratch.file("map.ld");
    file->load_file(path);
    // Numbers are cut toward zero when saved: 7.9 becomes 7, -0.5 becomes 0, 2.5 becomes 2 and
    // -3.7 becomes -3.
    struct Lv {
        double d, m;
        const char *name;
    } levels[] = {{1.0, 7.9, "first"}, {2.5, -0.5, "second"}, {-3.7, 2.0, "third"}};
    for (const Lv &l : levels) {
        Active *o = make(create_level_85, 0, 0);
        value(o, D) = l.d;
        value(o, M) = l.m;
        value(o, E) = 4.0;
        set_string(o, E, l.name);
        set_string(o, D, std::string(l.name) + ".l");
        set_string(o, J, "1,2");
        set_string(o, I, "");
    }
    // The position in the walk forms the start of each key. The newest level is visited first, so
    // third gets 0 and first gets 2.
    run(TYPE_LEVEL_85, frame.foreach_instance_savelevels, frame.foreach_index_savelevels,
        frame.foreach_count_savelevels, &Frames::foreach_savelevels_85_2_0);
    EXPECT_EQ(frame.foreach_count_savelevels, 3);
    file->save_file(path, true);

    // A second INI object reads the written file, so the check covers what is on disk and not what
    // the first object holds in memory.
    INI *back = INI::create(0, 0, TYPE_INIMAP_86);
    frame.add_object(back, 1);
    back->load_string(read_whole_file(path), false);
    EXPECT_EQ(back->get_string("levels", "0name"), "third");
    EXPECT_EQ(back->get_string("levels", "2name"), "first");
    EXPECT_EQ(back->get_string("levels", "1file"), "second.l");
    EXPECT_EQ(back->get_string("levels", "0colour"), "1,2");
    // An empty text is still written as an item, so the key has to exist.
    EXPECT_TRUE(back->has_item("levels", "0clearcolour"));
    // The default of -9 equals none of the expected numbers, so a missing key cannot pass for a
    // saved 0.
    EXPECT_EQ(back->get_value_int("levels", "2number", -9), 7);
    EXPECT_EQ(back->get_value_int("levels", "1number", -9), 0);
    EXPECT_EQ(back->get_value_int("levels", "0X", -9), -3);
    EXPECT_EQ(back->get_value_int("levels", "1X", -9), 2);
    EXPECT_EQ(back->get_value_int("levels", "2Y", -9), 4);
    EXPECT_FALSE(back->has_item("levels", "3name"));
    // Three levels with eleven items each; an added or lost key changes the sum.
    EXPECT_EQ(back->get_item_count("levels"), 33);
}

TEST_F(Loops, CompleteAllMarksOnlyStartedLevels)
{
    INI *save = static_cast<INI *>(data(TYPE_INISAVE_72));
    save->load_file(scripts.scratch.file("save.txt"));
    set_string(data(TYPE_DATAGENERAL_1), B, "world");
    // Of these three, L 1 alone counts as started. Both 0 and -1 must stay as they are.
    const double states[] = {0.0, -1.0, 1.0};
    std::vector<Active *> levels;
    for (double l : states) {
        Active *o = make(create_level_85, 0, 0);
        value(o, L) = l;
        // The size is read before the push, so the names run lv0, lv1, lv2 and match the indexes
        // used below.
        set_string(o, D, "lv" + std::to_string(levels.size()));
        levels.push_back(o);
    }
    run(TYPE_LEVEL_85, frame.foreach_instance_completeall,
        &Frames::foreach_completeall_85_2_0);
    EXPECT_EQ(value(levels[0], L), 0.0);
    EXPECT_EQ(value(levels[1], L), -1.0);
    EXPECT_EQ(value(levels[2], L), 3.0);
    // A level that is not started gets no entry at all, not even one with 0; the started one has
    // its 3 in the object and in the save.
    EXPECT_FALSE(save->has_item("world", "lv0"));
    EXPECT_FALSE(save->has_item("world", "lv1"));
    EXPECT_EQ(save->get_value_int("world", "lv2", 0), 3);
}

TEST_F(Loops, TheMenuCursorGoesToTheLastMatchingLevelButton)
{
    FrameObject *cursor = data(TYPE_INTROSELECTOR_193);
    // The cursor's A is compared with the first number of a button's text, so "2,5" and "2,7"
    // match and "1,6" does not.
    value(cursor, A) = 2.0;
    value(data(TYPE_DATAGENERAL_1), J) = 10.0;
    struct Btn {
        int x, y;
        const char *text;
    } buttons[] = {{100, 40, "2,5"}, {200, 80, "1,6"}, {300, 120, "2,7"}};
    std::vector<Active *> made;
    for (const Btn &b : buttons) {
        Active *o = make(create_editoreditorbutton_206, b.x, b.y);
        set_string(o, A, b.text);
        set_string(o, B, "MultipleLevels");
        made.push_back(o);
    }
    run(TYPE_EDITOREDITORBUTTON_206, frame.foreach_instance_multiplelevels,
        &Frames::foreach_multiplelevels_206_2_0);
    // Newest first: the oldest matching button is visited last.
    EXPECT_EQ(value(data(TYPE_DATAVARS_55), A), 5.0);
    EXPECT_EQ(frame_x(cursor), made[0]->get_box_index(0) - 6);
    EXPECT_EQ(frame_y(cursor), 40);
}

// ---- flowers, effects and tutorial pointers -------------------------------

TEST_F(Loops, AFlowerRunsItsPetalLayersUpToFiveTimes)
{
    // H is limited to 5 and stored in O with its fraction, while the layers run for the whole
    // part: 3.7 stays 3.7 but gives three passes, and 9 gives five.
    struct Case {
        double h, o;
        int passes;
    } cases[] = {{3.7, 3.7, 3}, {9.0, 5.0, 5}, {0.0, 0.0, 0}};
    LoopState &petals = frame.fast_loops[LOOP_FLOWER_PETALLAYERS];
    for (const Case &c : cases) {
        Active *centre = make(create_flowercenter_267, 0, 0);
        centre->set_visible(false);
        // A 1 selects the centre and the body sets it to 2, so centres from earlier cases are not
        // built again.
        value(centre, A) = 1.0;
        value(centre, H) = c.h;
        // Set to a stopped state with index -1, so that the values checked below must come from
        // this run. Even with no passes the loop counts as started, with index 0.
        petals = LoopState{false, -1};
        run(TYPE_FLOWERCENTER_267, frame.foreach_instance_createflower,
            &Frames::foreach_createflower_267_2_0,
            [](FrameObject *o) { return value(o, A) == 1.0; });
        EXPECT_EQ(value(centre, A), 2.0);
        EXPECT_EQ(value(centre, O), c.o);
        EXPECT_TRUE(petals.running);
        EXPECT_EQ(petals.index, c.passes) << c.h;
        EXPECT_TRUE(shown(centre));
        EXPECT_FLOAT_EQ(centre->x_scale, 0.01f);
        EXPECT_EQ(value(data(TYPE_DATAVARS_55), A), handle(centre));
    }
}

TEST_F(Loops, AFlowerTakesItsColourFromThePalette)
{
    Active *colours = static_cast<Active *>(data(TYPE_DATACOLOURS_74));
    Image palette;
    std::vector<unsigned char> pixels(5 * 5 * 4, 0);
    // Four bytes for each pixel and five pixels for each row make this the cell in column 2, row
    // 4; the rest of the palette stays 0.
    unsigned char *p = &pixels[(4 * 5 + 2) * 4];
    p[0] = 10, p[1] = 20, p[2] = 30;
    palette.width = palette.height = 5;
    palette.pixels = pixels.data();
    Image *saved = colours->image;
    colours->image = &palette;
    Active *centre = make(create_flowercenter_267, 0, 0);
    run(TYPE_FLOWERCENTER_267, frame.foreach_instance_createflower,
        &Frames::foreach_createflower_267_2_0);
    // The object's own image is put back before the checks, because the palette is local to this
    // test.
    colours->image = saved;
    // The vector is destroyed before the palette, so the palette must not keep pointing at its
    // memory.
    palette.pixels = nullptr;
    EXPECT_EQ(centre->blend_color.r, 10);
    EXPECT_EQ(centre->blend_color.g, 20);
    EXPECT_EQ(centre->blend_color.b, 30);
}

TEST_F(Loops, EffectsHeadFromTheirPointTowardTheirTarget)
{
    // The angle runs from X, Y to D, E with y growing downward: a target straight above gives 90,
    // one down to the right gives -45. Straight to the left is -180 and not 180, and a target
    // equal to the point gives 0.
    struct Case {
        double x, y, d, e, g;
    } cases[] = {
        {5, 5, 5, 5, 0.0}, {5, 5, 5, 1, 90.0}, {5, 5, 1, 5, -180.0}, {0, 0, 3, 3, -45.0}};
    for (const Case &c : cases) {
        // The last case uses another effect type, which the same qualifier list has to reach.
        Active *fx = make(c.x == 0 ? create_effectwin_96 : create_effectglow_95, 0, 0);
        value(fx, X) = c.x;
        value(fx, Y) = c.y;
        value(fx, D) = c.d;
        value(fx, E) = c.e;
        value(fx, A) = 0.0;
        run_q(5, frame.foreach_instance_effects, &Frames::foreach_effects_32843_2_0,
              [&](FrameObject *o) { return o == fx; });
        EXPECT_DOUBLE_EQ(value(fx, G), c.g) << c.d << "," << c.e;
        // The comparison above takes -0 and +0 as equal, so the sign needs a check of its own.
        if (c.g == 0.0) {
            EXPECT_FALSE(std::signbit(value(fx, G))) << "-0 is stored as +0";
        }
    }
}

TEST_F(Loops, APointersSidePiecesTurnEachTheirWay)
{
    Active *pointer = make(create_tutorialarrowbase_361, 50, 60);
    pointer->set_angle(10.0f, 0);
    Active *other = make(create_tutorialarrowbase_361, 0, 0);
    // The first two pieces turn 45 to either side of the pointer. The third has a B that is
    // neither 0 nor 1, and the fourth differs from the first just in its owner.
    Active *sides[4];
    const double bs[4] = {0, 1, 2, 0};
    for (int i = 0; i < 4; i++) {
        sides[i] = make(create_tutorialarrowside_362, 1, 1);
        value(sides[i], A) = handle(i == 3 ? other : pointer);
        value(sides[i], B) = bs[i];
    }
    run(TYPE_TUTORIALARROWBASE_361, frame.foreach_instance_tuto_pointer,
        &Frames::foreach_tuto_pointer_361_2_0,
        [&](FrameObject *o) { return o == pointer; });
    // 10 + 45 = 55 for B 0, and 10 - 45 = -35, read back as 325, for B 1.
    EXPECT_FLOAT_EQ(sides[0]->get_angle(), 55.0f);
    EXPECT_FLOAT_EQ(sides[1]->get_angle(), 325.0f) << "10 - 45, as the setter keeps it";
    EXPECT_EQ(sides[0]->x, 50);
    EXPECT_EQ(sides[1]->y, 60);
    // Still at the 1 it was made with, so a piece that does not qualify is neither moved nor
    // turned.
    EXPECT_EQ(sides[2]->x, 1) << "B 2 is left alone";
    EXPECT_EQ(sides[3]->x, 1) << "another pointer's piece";
    EXPECT_FLOAT_EQ(sides[3]->get_angle(), 0.0f);
}

} // namespace
