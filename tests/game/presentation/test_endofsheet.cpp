// The end of the event sheet after the draw order, run as the event pass runs
// it (the overlay order, then the block's events in number order): the
// upkeep and its depth moves, the depth-bucket mode's presentation, the
// editor widgets' upkeep and the debug list's save.
#include "game/sheettest.h"

#include "game/spine/access.h"
#include "objects/ini.h"
#include "objects/listext.h"
#include "run.h"
#include "support/testsupport.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace sheet;

namespace
{

// Each ordered comparison with NaN is false, and so is NaN == NaN. Cases using it show which way
// round an event's condition is written, and expected NaN results need std::isnan.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Calls sheet events by number through the sheet_events table, so a test sets up objects and
// holder values, runs tail() or a narrower range, and reads the outcome from positions,
// visibility, scale or draw order. Most conditions live in letter values of holder objects, which
// of() and menu() expose as references to be assigned. Events run in number order, and several
// tests depend on it, because a later depth move overrides an earlier one.
class EndOfSheet : public SheetTest
{
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        // The key set is static and outlives the fixture, so it is emptied on both sides of each
        // test.
        GameManager::keyboard.clear();
    }
    void TearDown() override
    {
        GameManager::keyboard.clear();
        // Tests that set the frame time must not pass it on to the next one.
        frame.frame_time = 0.0;
        SheetTest::TearDown();
    }
    void run(int first, int last)
    {
        for (int e = first; e <= last; e++)
            if (e != 3620) // the pass runs it at its head
                (frame.*sheet_events[e - FIRST_SHEET_EVENT])();
    }
    // The overlay order and the whole end-of-sheet block.
    void tail() { run(3595, 3631); }
    // Lists the given objects from front to back in one layer and leaves out everything else
    // there. An object on a different layer is simply absent from the result, so comparing with
    // the full list also checks the layer.
    std::vector<FrameObject *> order_of(const std::vector<FrameObject *> &list, int layer = 1)
    {
        std::vector<FrameObject *> out;
        LayerInstances &ring = frame.layers[layer].instances;
        for (FrameObject *o = ring.front(); o != ring.end(); o = o->prev)
            if (std::find(list.begin(), list.end(), o) != list.end())
                out.push_back(o);
        return out;
    }
    // Returns a reference into the holder object, so tests both read through it and assign to it.
    double &of(int type, Letter l) { return val(holder(type), l); }
    std::string &menu() { return string_to_write(holder(TYPE_DATAEDITOR_194), C); }
    bool is_shown(FrameObject *o) { return shown(o); }
};

// ---- upkeep -------------------------------------------------------------------

TEST_F(EndOfSheet, BackgroundEffectsWrapTheirEPastTheRoomHeight)
{
    of(TYPE_DATAGENERAL_1, M) = 10;
    of(TYPE_DATAGENERAL_1, J) = 24;
    struct Case {
        double e, after;
    } cases[] = {{264, 264}, {265, -23}, {300, 12}, {NaN, NaN}, {-500, -500}};
    // With M 10 and J 24 the cases fit a limit of (10 + 1) * 24 = 264 and a drop of (10 + 2) * 24
    // = 288: 264 stays, 265 becomes -23, 300 becomes 12. Nothing wraps from below, so -500 stays.
    std::vector<FrameObject *> effects;
    for (const Case &c : cases) {
        effects.push_back(make(create_backgroundeffect_179, 0, 0));
        val(effects.back(), E) = c.e;
    }
    run(3599, 3599);
    for (size_t i = 0; i < effects.size(); i++) {
        if (std::isnan(cases[i].after))
            EXPECT_TRUE(std::isnan(val(effects[i], E)));
        else
            EXPECT_EQ(val(effects[i], E), cases[i].after) << cases[i].e;
    }
}

TEST_F(EndOfSheet, FrontFlaggedEffectsEndInFrontAlthoughTheOverlaySentTheOthersBack)
{
    FrameObject *glow_on = make(create_effectglow_95, 0, 0);
    // Flag 16 is what separates glow_on from glow_off; the two are otherwise made alike.
    set_flag(glow_on, 16, true);
    FrameObject *confetti_on = make(create_effectconfetti_367, 0, 0);
    set_flag(confetti_on, 16, true);
    FrameObject *glow_off = make(create_effectglow_95, 0, 0);
    FrameObject *level = make(create_level_85, 0, 0);
    tail();
    // Front to back. The level stands between the two glows, so it shows that the flagged one
    // passed it and the plain one did not.
    std::vector<FrameObject *> want = {confetti_on, glow_on, level, glow_off};
    EXPECT_EQ(order_of(want), want);
}

TEST_F(EndOfSheet, PathsHideInPlayAndComeForwardInTheEditorSelectorsGoBackUnderThePause)
{
    FrameObject *path = make(create_path_213, 0, 0);
    FrameObject *selector = make(create_editorselector_209, 0, 0);
    FrameObject *other = make(create_debugsymbol_157, 0, 0);
    FrameObject *pause = holder(TYPE_PAUSEMENUBACKGROUND_125);
    pause->set_visible(true);
    of(TYPE_DATAGENERAL_1, C) = 5;
    of(TYPE_DATAGENERAL3_225, S) = 0;
    tail();
    // The path was made first and would lie behind the others, so only a move by the events can
    // put it in front.
    std::vector<FrameObject *> want = {path, other, selector};
    EXPECT_EQ(order_of(want), want);
    EXPECT_TRUE(is_shown(path));
    of(TYPE_DATAGENERAL_1, C) = 0;
    tail();
    EXPECT_FALSE(is_shown(path));
}

TEST_F(EndOfSheet, VictoryTextsHideUnderACustomFont)
{
    FrameObject *text = make(create_victorytext_231, 0, 0);
    FrameObject *back = make(create_victorytextback_232, 0, 0);
    // Only a W of exactly 1 hides the texts; 2 leaves them shown, so the condition is not merely
    // "not zero".
    for (double w : {0.0, 2.0}) {
        of(TYPE_DATAGENERAL4_259, W) = w;
        tail();
        EXPECT_TRUE(is_shown(text)) << w;
        EXPECT_TRUE(is_shown(back)) << w;
    }
    of(TYPE_DATAGENERAL4_259, W) = 1;
    tail();
    EXPECT_FALSE(is_shown(text));
    EXPECT_FALSE(is_shown(back));
}

TEST_F(EndOfSheet, TheInfinitySymbolSendsItselfTheIntroTextsAndTheCoversBack)
{
    FrameObject *intro = make(create_levelintrotext_256, 0, 0);
    FrameObject *cover = make(create_gamebordercover_240, 0, 0);
    FrameObject *cover2 = make(create_gamebordercover2_255, 0, 0);
    FrameObject *other = make(create_debugsymbol_157, 0, 0);
    // The order before any event runs is kept, to show that without the symbol the block leaves
    // these four alone.
    std::vector<FrameObject *> before = order_of({intro, cover, cover2, other});
    tail();
    EXPECT_EQ(order_of({intro, cover, cover2, other}), before) << "no symbol, no move";
    FrameObject *infinity = make(create_specialinfinity_290, 0, 0);
    tail();
    // Each of the four is sent to the very back in turn, so the last one sent, cover2, ends up
    // backmost.
    std::vector<FrameObject *> want = {other, infinity, intro, cover, cover2};
    EXPECT_EQ(order_of(want), want);
}

TEST_F(EndOfSheet, TheMFlavourBringsTheCursorForwardAndResetsArtLetters)
{
    FrameObject *cursor = holder(TYPE_INTROSELECTOR_193);
    // Made on the cursor's own layer, because depth is only comparable between objects of the same
    // layer.
    Active *art = make<Active>(create_letter_49, 0, 0, cursor->layer->index);
    set_string(art, A, "arttext");
    art->set_scale(3.0f, 0);
    FrameObject *other = make(create_debugsymbol_157, 0, 0, cursor->layer->index);
    of(TYPE_DATAGENERAL3_225, S) = 0;
    tail();
    EXPECT_EQ(order_of({cursor, other}, cursor->layer->index)[0], other) << "release flavour";
    EXPECT_FLOAT_EQ(art->x_scale, 3.0f);
    // From here on the only difference from the first run is this string, so both changes below
    // are due to it.
    set_string(holder(TYPE_DATAGENERAL_1), F, "m");
    tail();
    EXPECT_EQ(order_of({cursor, other, art}, cursor->layer->index)[0], cursor);
    EXPECT_FLOAT_EQ(art->x_scale, 1.0f);
}

// ---- depth-bucket mode's presentation --------------------------------------------

class DepthMode : public EndOfSheet
{
protected:
    void SetUp() override
    {
        EndOfSheet::SetUp();
        // Q at exactly 1 switches the mode on, R names the U value of the chosen objects, and C
        // scales the bob of sublayer one.
        of(TYPE_DATASPRITE_252, Q) = 1;
        of(TYPE_DATASPRITE_252, R) = 3;
        of(TYPE_DATASPRITE_252, C) = 1;
    }
    // Starts at (100, 200) with its default scale, so an untouched object is easy to recognise.
    // The default K of 2 keeps it out of sublayer one, and so out of the bob.
    Active *object(double u, double o, double c = 4, double k = 2)
    {
        Active *a = make<Active>(create_object000_3, 100, 200);
        val(a, U) = u;
        val(a, O) = o;
        val(a, C) = c;
        val(a, K) = k;
        return a;
    }
};

TEST_F(DepthMode, ChosenObjectsStandEnlargedLowAndThreeQuartersOpaque)
{
    Active *chosen = object(3, -5);
    // Hidden beforehand, so that being shown afterwards is the event's doing.
    chosen->set_visible(false);
    // This one has the chosen U, but its O of 21 is out of range; the next has a fitting O but the
    // wrong U. Both conditions are needed.
    Active *far = object(3, 21);
    Active *other = object(4, 5);
    run(3621, 3621);
    EXPECT_TRUE(is_shown(chosen));
    EXPECT_EQ(frame_x(chosen), 427);
    EXPECT_EQ(frame_y(chosen), 520);
    EXPECT_FLOAT_EQ(chosen->x_scale, 16.0f);
    // Three quarters of 255 is 191.25, cut to 191.
    EXPECT_EQ(chosen->blend_color.a, 191);
    for (Active *a : {far, other}) {
        EXPECT_EQ(frame_y(a), 200);
        EXPECT_FLOAT_EQ(a->x_scale, 1.0f);
    }
}

TEST_F(DepthMode, RZeroOrAnyQButOneLeavesEveryObjectAlone)
{
    struct Case {
        double q, r, u, c;
    } cases[] = {{1, 0, 0, 0}, {0, 3, 3, 1}, {2, 3, 3, 1}, {0.5, 3, 3, 3}, {NaN, 3, 3, 0}};
    for (const Case &c : cases) {
        of(TYPE_DATASPRITE_252, Q) = c.q;
        of(TYPE_DATASPRITE_252, R) = c.r;
        // In every band of O and in sublayer 1, so each event would act.
        Active *a = object(c.u, 18, c.c, 1);
        // Direction 7 is one that none of these events sets, so a change is sure to show.
        a->set_direction(7, true);
        FrameObject *cover = make(create_gamebordercover_240, 0, 0);
        cover->set_visible(false);
        run(3621, 3631);
        EXPECT_FLOAT_EQ(a->x_scale, 1.0f) << c.q << " " << c.r;
        EXPECT_EQ(a->get_direction(), 7) << c.q << " " << c.r;
        // In the row with Q at 1 the mode is on, where sublayer one bobs and the covers show, so y
        // and the cover are checked only for the other rows.
        if (c.q != 1) {
            EXPECT_EQ(frame_y(a), 200) << c.q;
            EXPECT_FALSE(is_shown(cover)) << c.q;
        }
        // The qualified name calls the base version directly, whatever an override would do. The
        // object goes before the next row, so no row sees leftovers.
        a->FrameObject::destroy();
        cover->FrameObject::destroy();
        frame.clean_instances();
    }
}

TEST_F(DepthMode, DirectionsFollowTheBandsOfO)
{
    // For objects with another U and C at 1, an O above 10 up to 15 gives direction 5, and above
    // 15 but below 21 gives 0. Objects with the chosen U get 8 when C is 0, 2 or 3 and O is in
    // range. The value 7 means left alone.
    struct Case {
        double u, c, o;
        int direction;
    } cases[] = {
        {4, 1, 15, 5},   {4, 1, 15.5, 0}, {4, 1, 20.9, 0}, {4, 1, 21, 7},  {4, 1, 10, 7},
        {4, 1, 10.5, 5}, {4, 1, 14, 5},   {3, 0, 5, 8},    {3, 2, 20, 8},  {3, 3, 0, 8},
        {3, 4, 5, 7},    {4, 0, 5, 7},    {3, 3, 21, 7},
    };
    std::vector<Active *> made;
    for (const Case &c : cases) {
        made.push_back(object(c.u, c.o, c.c));
        made.back()->set_direction(7, true);
    }
    run(3621, 3631);
    for (size_t i = 0; i < made.size(); i++)
        EXPECT_EQ(made[i]->get_direction() == cases[i].direction, true)
            << "U " << cases[i].u << " C " << cases[i].c << " O " << cases[i].o << ": "
            << made[i]->get_direction();
}

TEST_F(DepthMode, SublayerOneBobsByTheCosineOfTheFrameTime)
{
    // The offset fits 8 * C * cos(100 degrees * time): +8 at 0 s, 0 at 0.9 s, -8 at 1.8 s and 0
    // again at 4.5 s. The sum is cut to a whole pixel, so 100 - 0.5 gives 99 and 100 + 0.5 gives
    // 100.
    struct Case {
        double time, scale;
        int y0, after;
    } cases[] = {
        {0.0, 1, 100, 108},  {0.9, 1, 100, 100},   {1.8, 1, 100, 92},
        {4.5, 1, 100, 100},  {0.0, -0.0625, 100, 99}, {0.0, 0.0625, 100, 100},
        {0.0, 2, 1, 17},
    };
    for (const Case &c : cases) {
        frame.frame_time = c.time;
        of(TYPE_DATASPRITE_252, C) = c.scale;
        Active *a = object(9, 5, 9, 1);
        a->set_y(c.y0);
        run(3627, 3627);
        EXPECT_EQ(frame_y(a), c.after) << c.time << " s, C " << c.scale;
        a->FrameObject::destroy();
        frame.clean_instances();
    }
    frame.frame_time = 0.0;
    // Objects that must not bob: y at 0 or less, O at 21 or below 0, and K other than 1. The time
    // is 0 and C is still 2 from the last row above, so a wrong bob would show as 16 px.
    struct Still {
        int y;
        double o, k;
    } still[] = {{0, 5, 1}, {-4, 5, 1}, {100, 21, 1}, {100, -0.5, 1}, {100, 5, 0}};
    for (const Still &s : still) {
        Active *a = object(9, s.o, 9, s.k);
        a->set_y(s.y);
        run(3627, 3627);
        EXPECT_EQ(frame_y(a), s.y) << s.y << " " << s.o << " " << s.k;
        a->FrameObject::destroy();
        frame.clean_instances();
    }
}

TEST_F(DepthMode, CoversShowAndTheGridGoesBackVerticalLinesBackmost)
{
    FrameObject *cover = make(create_gamebordercover_240, 0, 0);
    FrameObject *cover2 = make(create_gamebordercover2_255, 0, 0);
    cover->set_visible(false);
    cover2->set_visible(false);
    FrameObject *vertical = make(create_gridvertical_258, 0, 0);
    FrameObject *horizontal = make(create_gridhorizontal_228, 0, 0);
    FrameObject *other = make(create_debugsymbol_157, 0, 0);
    // Brought to the front first, so that ending backmost can only come from the events.
    vertical->move_front();
    tail();
    EXPECT_TRUE(is_shown(cover));
    EXPECT_TRUE(is_shown(cover2));
    // Vertical lines lie behind horizontal ones, which fits their being sent back last.
    std::vector<FrameObject *> want = {other, horizontal, vertical};
    EXPECT_EQ(order_of(want), want);
}

// ---- editor widgets --------------------------------------------------------------

TEST_F(EndOfSheet, ThumbnailsOfTheSingleLevelListAreScaledOnlyInThatMenu)
{
    Active *thumb = make<Active>(create_editorthumbnailactive_321, 0, 0);
    // This name is a prefix of the one below, so the test also shows that the whole name is
    // compared.
    menu() = "playlevels";
    tail();
    EXPECT_FLOAT_EQ(thumb->x_scale, 1.0f);
    menu() = "playlevels_single";
    tail();
    // Compared exactly, as the scale is assigned and not computed.
    EXPECT_EQ(thumb->x_scale, 0.35f);
    EXPECT_EQ(thumb->y_scale, 0.5f);
}

TEST_F(EndOfSheet, EmptyHotbarThumbnailsHide)
{
    FrameObject *empty = make(create_editorthumbnailhotbar_353, 0, 0);
    FrameObject *blank = make(create_editorthumbnailhotbar_353, 0, 0);
    // A single space counts as text, so only a thumbnail with nothing at all in A hides.
    set_string(blank, A, " ");
    tail();
    EXPECT_FALSE(is_shown(empty));
    EXPECT_TRUE(is_shown(blank));
}

TEST_F(EndOfSheet, EditorObjectsWithATwoHideWhileThePlacerIsOff)
{
    struct Case {
        double v, d, e;
        const char *menu;
        bool hidden;
    } cases[] = {{1, -1, 3, "editor", true},  {1, 3, -1, "editor", true},
                 {1, 0, 0, "editor", false},  {0, -1, -1, "editor", false},
                 {1, -1, -1, "pause", false}, {1, NaN, 0, "editor", false}};
    for (const Case &c : cases) {
        FrameObject *two = make(create_object000_3, 0, 0);
        val(two, A) = 2;
        // A twin that differs only in its A must stay shown in every row, even where the first one
        // hides.
        FrameObject *one = make(create_object000_3, 0, 0);
        val(one, A) = 1;
        of(TYPE_DATAEDITOR4_352, V) = c.v;
        of(TYPE_EDITORTILEPLACER_195, D) = c.d;
        of(TYPE_EDITORTILEPLACER_195, E) = c.e;
        menu() = c.menu;
        tail();
        EXPECT_EQ(!is_shown(two), c.hidden) << c.v << " " << c.d << " " << c.e << " " << c.menu;
        EXPECT_TRUE(is_shown(one));
        two->FrameObject::destroy();
        one->FrameObject::destroy();
        frame.clean_instances();
    }
}

TEST_F(EndOfSheet, ThePalettesDirectionButtonsHideWithTheirPiecesAndIcon)
{
    menu() = "currobjlist";
    of(TYPE_DATACONTROLSEDITOR_343, C) = 1;
    FrameObject *up = make(create_editoreditorbutton_206, 0, 0);
    set_string(up, A, "dir_up");
    FrameObject *piece = make(create_editorbuttonuledge_243, 0, 0);
    FrameObject *piece2 = make(create_editorbuttonsedge_282, 0, 0);
    FrameObject *stray = make(create_editorbuttonuledge_243, 0, 0);
    // Pieces find their button through its handle in A. The stray holds -1, which belongs to no
    // button, so it must never hide along with one.
    val(piece, A) = val(piece2, A) = handle(up);
    val(stray, A) = -1;
    FrameObject *right = make(create_editoreditorbutton_206, 0, 0);
    set_string(right, A, "dir_right");
    FrameObject *right_piece = make(create_editorbuttonuedge_244, 0, 0);
    val(right_piece, A) = handle(right);
    tail();
    // Menu and switch are already right at this point; the missing icon alone keeps the button
    // shown.
    EXPECT_TRUE(is_shown(up)) << "no icon holds its handle";
    EXPECT_TRUE(is_shown(piece));
    FrameObject *icon = make(create_editorebuttonicon_345, 0, 0);
    val(icon, A) = handle(up);
    tail();
    EXPECT_FALSE(is_shown(up));
    // The event notes the hiding in M as well, and the last part of the test uses that to see
    // whether it ran again.
    EXPECT_EQ(val(up, M), 1.0);
    EXPECT_FALSE(is_shown(piece));
    EXPECT_FALSE(is_shown(piece2));
    EXPECT_FALSE(is_shown(icon));
    EXPECT_TRUE(is_shown(stray));
    EXPECT_TRUE(is_shown(right)) << "its button has no icon";
    EXPECT_TRUE(is_shown(right_piece));

    // An already hidden button stops the event before its pieces.
    piece->set_visible(true);
    // M is cleared and one piece shown again while the button stays hidden. If the event acted
    // once more, M would return to 1 and the piece would vanish.
    val(up, M) = 0;
    tail();
    EXPECT_TRUE(is_shown(piece));
    EXPECT_EQ(val(up, M), 0.0);
}

TEST_F(EndOfSheet, LettersOtherThanTheTutorialsHideWhileWIsOne)
{
    FrameObject *tutorial = make(create_letter_49, 0, 0);
    set_string(tutorial, A, "tutorial");
    FrameObject *valued = make(create_letter_49, 0, 0);
    // A letter is spared either by the text "tutorial" or, as here, by a value in A; the third one
    // has neither.
    val(valued, A) = 1;
    FrameObject *plain = make(create_letter_49, 0, 0);
    tail();
    EXPECT_TRUE(is_shown(plain)) << "W is 0 from the start";
    of(TYPE_DATAEDITOR4_352, W) = 1;
    // While this is 1 it overrides W, so both values have to be right before a letter hides.
    of(TYPE_DATAGENERAL5_348, O) = 1;
    tail();
    EXPECT_TRUE(is_shown(plain)) << "the letter switch is on";
    of(TYPE_DATAGENERAL5_348, O) = 0;
    tail();
    EXPECT_TRUE(is_shown(tutorial));
    EXPECT_TRUE(is_shown(valued));
    EXPECT_FALSE(is_shown(plain));
    of(TYPE_DATAEDITOR4_352, W) = 0;
}

TEST_F(EndOfSheet, SliderKnobsFollowTheirSliderWhileZIsNotZero)
{
    FrameObject *slider = make(create_editorslider_226, 0, 50);
    val(slider, S) = 40;
    FrameObject *knob = make(create_editorsliderknob_227, 0, 7);
    val(knob, B) = handle(slider);
    of(TYPE_DATAEDITOR2_241, Z) = 0;
    tail();
    EXPECT_EQ(frame_y(knob), 7);
    // The knob lands on 40 + 2.9, cut to 42, and its S takes 50, the slider's own y.
    of(TYPE_DATAEDITOR2_241, Z) = 2.9;
    tail();
    EXPECT_EQ(frame_y(knob), 42);
    EXPECT_EQ(val(knob, S), 50.0);
    slider->set_visible(false);
    // If the hidden slider still counted, the knob would jump from 42 to 2.
    val(slider, S) = 0;
    tail();
    EXPECT_EQ(frame_y(knob), 42) << "a hidden slider moves nothing";
}

TEST_F(EndOfSheet, KnobsWithFlagOneShowDirectionTwoAndThePaletteCursorZero)
{
    Active *knob = make<Active>(create_editorsliderknob_227, 0, 0);
    Active *plain = make<Active>(create_editorsliderknob_227, 0, 0);
    set_flag(knob, 1, true);
    Active *cursor = static_cast<Active *>(holder(TYPE_INTROSELECTOR_193));
    cursor->set_direction(4, true);
    // Read back rather than taken as 4, so the comparison rests on the direction the cursor really
    // has.
    int before = cursor->get_direction();
    menu() = "currobjlist";
    tail();
    EXPECT_EQ(knob->get_direction(), 2);
    EXPECT_EQ(plain->get_direction(), 0);
    EXPECT_EQ(cursor->get_direction(), before) << "W is 0";
    // The menu was already right in the first run, so W alone releases the cursor's reset.
    of(TYPE_DATAEDITOR4_352, W) = 1;
    tail();
    EXPECT_EQ(cursor->get_direction(), 0);
    of(TYPE_DATAEDITOR4_352, W) = 0;
}

// ---- debug list save ---------------------------------------------------------------

class DebugSave : public EndOfSheet
{
protected:
    // Must be declared before cd, which is built from its path; members are also destroyed in
    // reverse order, so cd goes first.
    ScratchDir scratch;
    ChangeDir cd{scratch.path()};
    const int LCTRL = 1073742048, LSHIFT = 1073742049, RCTRL = 1073742052,
              RSHIFT = 1073742053, KEY_S = 115;

    void SetUp() override
    {
        EndOfSheet::SetUp();
        // The setting at 1 and the editor group off are the plain conditions for saving; the
        // second test below changes them one at a time.
        static_cast<INI *>(holder(TYPE_INISETTINGS_122))->set_value_int("settings", "debug", 1);
        frame.group_editor = 0;
    }
    ListObject *list() { return static_cast<ListObject *>(holder(TYPE_DEBUGLIST_11)); }
    // Holds exactly the given keys for one run of event 3594, then releases them, so each call is
    // a separate chord. That event lies just outside the range of tail().
    void press(std::vector<int> keys)
    {
        GameManager::keyboard.clear();
        for (int k : keys)
            GameManager::keyboard.add(k);
        run(3594, 3594);
        GameManager::keyboard.clear();
    }
    std::string file()
    {
        std::ifstream in(scratch.path() + "/log_output.txt", std::ios::binary);
        if (!in)
            return "<none>";
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(DebugSave, LeftControlShiftSWritesTheListWithCrLf)
{
    press({LCTRL, LSHIFT, KEY_S});
    EXPECT_EQ(file(), "") << "an empty list gives an empty file";
    list()->add_line("first");
    list()->add_line("second");
    // The right-hand keys do not count, and without S nothing is saved. The list now has two
    // lines, so a wrong save would replace the empty file and show at once.
    press({RCTRL, RSHIFT, KEY_S});
    press({LCTRL, RSHIFT, KEY_S});
    press({LCTRL, LSHIFT});
    EXPECT_EQ(file(), "");
    press({LCTRL, LSHIFT, KEY_S});
    // Each line ends in CR LF, the last one too.
    EXPECT_EQ(file(), "first\r\nsecond\r\n");
}

TEST_F(DebugSave, TheEditorNeedsWAndTheSettingMustBeOne)
{
    list()->add_line("line");
    frame.group_editor = 1;
    press({LCTRL, LSHIFT, KEY_S});
    EXPECT_EQ(file(), "<none>");
    // W now meets the editor's condition, so the next failure is due to the setting alone: 2 is
    // not accepted in place of 1.
    of(TYPE_DATAEDITOR4_352, W) = 1;
    static_cast<INI *>(holder(TYPE_INISETTINGS_122))->set_value_int("settings", "debug", 2);
    press({LCTRL, LSHIFT, KEY_S});
    EXPECT_EQ(file(), "<none>");
    static_cast<INI *>(holder(TYPE_INISETTINGS_122))->set_value_int("settings", "debug", 1);
    press({LCTRL, LSHIFT, KEY_S});
    EXPECT_EQ(file(), "line\r\n");
    of(TYPE_DATAEDITOR4_352, W) = 0;
}

TEST_F(DebugSave, AFileThatCannotBeWrittenLogsOneLine)
{
    list()->add_line("line");
    // A directory of the file's name makes opening it for writing fail, even for a user whom file
    // permissions would not stop.
    ASSERT_EQ(mkdir((scratch.path() + "/log_output.txt").c_str(), 0700), 0);
    testing::internal::CaptureStdout();
    press({LCTRL, LSHIFT, KEY_S});
    // Ends the capture as well, so output from the check below reaches the terminal again.
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("The debug list could not be saved to ./log_output.txt"),
              std::string::npos)
        << out;
}

} // namespace
