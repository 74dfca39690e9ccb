// The script-callable functions that spell text in letter objects, build
// the credits roll and move or retire its lines, and clear or hide letters,
// icons and custom texts by name or owner, called from the scripts.
#include "game/loopharness.h"

#include <cmath>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

// The tests judge a call mostly by what it leaves on the frame objects: their lettered values and
// strings, flags, layer and position. Values and strings are separate stores, so value A and
// string A of one object are unrelated.
class LetterCalls : public LoopFrame
{
protected:
    static std::string call(const std::string &name, const std::vector<ScriptArg> &args)
    {
        return ScriptFixture::call(name, args);
    }
    // Writes the handle as call() writes a numeric result, so a returned handle can be compared as
    // text.
    static std::string h(FrameObject *obj) { return ScriptFixture::float_text(handle(obj)); }
    int count(int type) { return int(frame.instances[type].size()); }
    // Makes an object with its name in the given string and its owner's handle in value A. The
    // string depends on the type: letters and icons are named by A, custom texts and credit lines
    // by B. An owner of 0 means none.
    FrameObject *named(FrameObject *(*create)(int, int), Letter letter, const char *name,
                       double owner = 0.0)
    {
        FrameObject *o = make(create);
        set_string(o, letter, name);
        set_value(o, A, owner);
        return o;
    }
    // A cleared object is recognised by this flag. The tests read it before any clean_instances
    // call, while their pointers can still be used.
    static bool going(FrameObject *o) { return (o->flags & DESTROYING) != 0; }
    static bool visible(FrameObject *o) { return (o->flags & VISIBLE) != 0; }
};

TEST_F(LetterCalls, ALetterIsPlacedOnTheFrameOrRelativeToItsOwner)
{
    // Letters are made on the scrolled layer 2 and then moved: the frame
    // position is what counts.
    frame.layers[2].x = 30;
    frame.layers[2].y = -10;
    // The object's own position is 70, 60; the layer's scroll of 30, -10 brings it to 100, 50 on
    // the frame. The owned letters are measured from there: an offset of 10, 20 must end at 110,
    // 70.
    FrameObject *owner = make(create_editoreditorbutton_206, 70, 60, 2); // frame (100, 50)
    set_value(data(TYPE_DATAGENERAL5_348), J, 0.5);
    // Both 0 and -1 as owner mean a plain frame position, yet each is stored as given. Layers
    // count from 1 for the script and from 0 in the frame, so 3 becomes index 2. Positions lose
    // their fraction toward zero: 10.5 gives 10 and -20.5 gives -20.
    struct Case {
        ScriptArg owner;
        double owner_value, x, y, layer;
        ScriptArg marked;
        int frame_x, frame_y, layer_index;
        double h;
    } cases[] = {
        {0, 0, 10, 20, 1, true, 10, 20, 0, 1},
        {-1, -1, 10.5, -20.5, 3, false, 10, -20, 2, 0},
        {owner, handle(owner), 10, 20, 2, true, 110, 70, 1, 1},
        // Only true marks a letter: 2 reads as 2, not as true.
        {owner, handle(owner), -5, 0, 1, 2, 95, 50, 0, 0},
        // A layer that does not exist leaves the letter on layer 2.
        {0, 0, 1, 2, 9, true, 1, 2, 2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.owner_value);
        const int before = count(TYPE_LETTER_49);
        const std::string got =
            call("KS_letter", {7.9, c.owner, "title", c.x, c.y, c.layer, c.marked});
        // Stops the test if no letter was made, since the newest letter would then be one from an
        // earlier row.
        ASSERT_EQ(count(TYPE_LETTER_49), before + 1);
        Active *letter = static_cast<Active *>(last(&frame, TYPE_LETTER_49));
        EXPECT_EQ(got, h(letter));
        EXPECT_EQ(value(letter, A), c.owner_value);
        // The picture number is kept whole in B, while the forced frame takes only its integer
        // part, 7.
        EXPECT_EQ(value(letter, B), 7.9);
        EXPECT_EQ(letter->forced_frame, 7);
        EXPECT_EQ(string(letter, A), "title");
        EXPECT_EQ(frame_x(letter), c.frame_x);
        EXPECT_EQ(frame_y(letter), c.frame_y);
        // D and E keep the offset as asked, fraction included; F and G hold the frame position
        // that came of it. For the first owned letter that is 10, 20 against 110, 70.
        EXPECT_EQ(value(letter, D), c.x);
        EXPECT_EQ(value(letter, E), c.y);
        EXPECT_EQ(value(letter, F), c.frame_x);
        EXPECT_EQ(value(letter, G), c.frame_y);
        EXPECT_EQ(value(letter, H), c.h);
        EXPECT_EQ(letter->layer, &frame.layers[c.layer_index]);
        EXPECT_FLOAT_EQ(letter->x_scale, 1.5f);
    }

    // An owner number that names nothing: no letter, no answer.
    FrameObject *dead = make(create_editoreditorbutton_206);
    // The handle has to be taken while the object still exists. Once it is destroyed and cleaned
    // out, the number names nothing.
    const double dead_handle = handle(dead);
    dead->destroy();
    frame.clean_instances();
    const int before = count(TYPE_LETTER_49);
    // 1 and 2 are close to the special owners 0 and -1 but are treated as handles, so they fail
    // like the dead one.
    for (double none : {dead_handle, 1.0, 2.0})
        EXPECT_EQ(call("KS_letter", {1, none, "x", 0, 0, 1, true}), "") << none;
    EXPECT_EQ(count(TYPE_LETTER_49), before);
}

TEST_F(LetterCalls, ClearingByNameTakesTimedMessagesAlongAndByOwnerTakesEveryPart)
{
    FrameObject *letter = named(create_letter_49, A, "menu");
    FrameObject *icon = named(create_editorebuttonicon_345, A, "menu");
    FrameObject *text = named(create_hudcustomtext_319, B, "menu");
    // The custom text is named by string 2: string 1 does not count.
    FrameObject *text_by_1 = named(create_hudcustomtext_319, A, "menu");
    // Begins with the cleared name but is not equal to it, so it has to stay: names are compared
    // whole.
    FrameObject *other = named(create_letter_49, A, "menus");
    FrameObject *timed_letter = named(create_letter_49, A, "timedmessage");
    FrameObject *timed_text = named(create_hudcustomtext_319, B, "timedmessage");
    FrameObject *timed_icon = named(create_editorebuttonicon_345, A, "timedmessage");

    // No object has this name, yet the timed letter and the timed custom text go, because a clear
    // by name takes those two along whatever name it is given. The icon of the same name stays.
    call("KS_letterclear", {"nothing"});
    for (FrameObject *o : {letter, icon, text, text_by_1, other, timed_icon})
        EXPECT_FALSE(going(o));
    EXPECT_TRUE(going(timed_letter));
    EXPECT_TRUE(going(timed_text));
    call("KS_letterclear", {"menu"});
    EXPECT_TRUE(going(letter));
    EXPECT_TRUE(going(icon));
    EXPECT_TRUE(going(text));
    EXPECT_FALSE(going(text_by_1));
    EXPECT_FALSE(going(other));

    FrameObject *button = make(create_editoreditorbutton_206);
    const double owner = handle(button);
    // The three names differ, so only the shared owner in value A can bring the parts together.
    std::vector<FrameObject *> parts = {named(create_letter_49, A, "a", owner),
                                        named(create_editorebuttonicon_345, A, "b", owner),
                                        named(create_hudcustomtext_319, B, "c", owner)};
    // Has the same owner as the parts, so its type alone is what keeps it.
    FrameObject *edge = named(create_editorbuttonuledge_243, A, "d", owner);
    FrameObject *loose = named(create_letter_49, A, "e", 0.0);
    call("KS_buttonletterclear", {button});
    for (FrameObject *p : parts)
        EXPECT_TRUE(going(p));
    EXPECT_FALSE(going(edge)) << "edge pieces are not letters";
    EXPECT_FALSE(going(loose));
    EXPECT_FALSE(going(button));
    EXPECT_EQ(scripts.dialog_count(), 0);
}

// Letters and icons lose or regain the VISIBLE flag. A custom text is told through its value C
// instead, 1 for hidden and 0 for shown.
TEST_F(LetterCalls, HidingByNameHidesLettersAndIconsAndMarksCustomTexts)
{
    FrameObject *letter = named(create_letter_49, A, "hint");
    FrameObject *icon = named(create_editorebuttonicon_345, A, "hint");
    FrameObject *text = named(create_hudcustomtext_319, B, "hint");
    FrameObject *other = named(create_letter_49, A, "other");
    // Neither 0 nor 1, so the first step can only pass if the call really writes C.
    set_value(text, C, 5.0);
    // The steps run in order on the same objects: 0 and 2 hide, then 1 has to bring them back. Of
    // the other states, -1 and 0.5 show, so 2 does not count as "on".
    struct Step {
        double state;
        bool shown;
        double text_c;
    } steps[] = {{0, false, 1}, {2, false, 1}, {1, true, 0}, {-1, true, 0}, {0.5, true, 0}};
    for (const Step &s : steps) {
        call("KS_letterhide", {"hint", s.state});
        EXPECT_EQ(visible(letter), s.shown) << s.state;
        EXPECT_EQ(visible(icon), s.shown) << s.state;
        EXPECT_EQ(value(text, C), s.text_c) << s.state;
        EXPECT_TRUE(visible(other));
    }
}

// Kinds of 1 or less share one starting state, even 0 and -4; kinds 2, 3 and 4 each have their
// own. J keeps the kind exactly as it was passed.
TEST_F(LetterCalls, CreditsLettersStartAsTheirKindSays)
{
    set_value(data(TYPE_DATAGENERAL3_225), U, 1.0);
    // Each row uses only one of g and h, depending on the kind; the 0 in the other column is
    // filler and is not checked.
    struct Case {
        double kind, index;
        double a, f, g, h;
        int layer;
    } cases[] = {
        {1, 3, 1, 0.85, 0, 1, 1},
        {0, 3, 1, 0.85, 0, 1, 1},
        {-4, 3, 1, 0.85, 0, 1, 1},
        {2, 3, -1, 1, -17, 0, 2},
        {3, 1, -1, 1, -7, 0, 2},
        {4, 3, -1, 1, -11, 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        const int before = count(TYPE_LEVELINTROTEXT_256);
        // The layer argument comes to 3 for frame layer 1 and 4 for layer 2, two above the index,
        // whereas KS_letter's numbers are one above.
        const std::string got = call("KS_creditsletter",
                                     {12, 40.5, 60, 3 + (c.layer - 1), c.kind, c.index, "line1"});
        ASSERT_EQ(count(TYPE_LEVELINTROTEXT_256), before + 1);
        Active *l = static_cast<Active *>(last(&frame, TYPE_LEVELINTROTEXT_256));
        EXPECT_EQ(got, h(l));
        EXPECT_EQ(value(l, A), c.a);
        // The position asked for is only stored, here in D and E and for kinds above 1 also in M
        // and N. The letter itself stays where it was created.
        EXPECT_EQ(value(l, D), 40.5);
        EXPECT_EQ(value(l, E), 60.0);
        EXPECT_EQ(value(l, F), c.f);
        // Kind 1 or less sets H, the others G.
        if (c.kind <= 1) {
            EXPECT_EQ(value(l, H), c.h);
        } else {
            EXPECT_EQ(value(l, G), c.g);
        }
        EXPECT_EQ(value(l, J), c.kind);
        EXPECT_EQ(string(l, A), "line1");
        EXPECT_EQ(l->forced_frame, 12);
        EXPECT_EQ(l->layer, &frame.layers[c.layer]);
        EXPECT_FLOAT_EQ(l->x_scale, 0.01f);
        EXPECT_TRUE(l->active_flags & ANTIALIAS) << "value U picks the smooth scale";
        // The letter is not moved to its home.
        EXPECT_EQ(frame_x(l), 7);
        EXPECT_EQ(frame_y(l), -93);
        const double b = value(l, B), cc = value(l, C), i = value(l, I);
        // Some starting values have no single right answer, so they are checked for range and for
        // being whole hundredths. 0.17 gives 17 and passes; 0.175 gives 17.5, half a step off, and
        // fails. The small tolerances absorb floating-point error at the limit and in the
        // multiplication.
        auto hundredths = [](double v, double limit) {
            return std::fabs(v) <= limit + 1e-12 &&
                   std::fabs(v * 100.0 - std::round(v * 100.0)) < 1e-9;
        };
        if (c.kind <= 1) {
            EXPECT_EQ(cc, -7.0);
            EXPECT_TRUE(hundredths(i, 0.5)) << i;
        } else {
            // The B and C of kind 4 depend on the index and are checked by the angles further
            // down.
            if (c.kind == 4) {
                EXPECT_EQ(i, 260.0);
            }
            EXPECT_EQ(value(l, M), 40.5);
            EXPECT_EQ(value(l, N), 60.0);
        }
        if (c.kind == 2 || c.kind == 3) {
            // Kind 3 may drift four times as far as kind 2 on either axis.
            const double limit = c.kind == 2 ? 0.2 : 0.8;
            EXPECT_TRUE(hundredths(b, limit)) << b;
            EXPECT_TRUE(hundredths(cc, limit)) << cc;
        }
    }

    // Kind 4 goes round the circle by the index, 30 degrees a step; right
    // angles come out exactly.
    struct Angle {
        // B is 0.2 times the cosine and C minus 0.2 times the sine. Index 1 is 30 degrees: 0.2 *
        // 0.866 = 0.173, which is 0.1 * sqrt(3), and -0.2 * 0.5 = -0.1.
        double index, b, c;
        bool exact;
    } angles[] = {{0, 0.2, 0.0, true},  {3, 0.0, -0.2, true},
                  {6, -0.2, 0.0, true}, {9, 0.0, 0.2, true},
                  {1, 0.1 * std::sqrt(3.0), -0.1, false}};
    for (const Angle &a : angles) {
        call("KS_creditsletter", {0, 0, 0, 2, 4, a.index, "ring"});
        FrameObject *l = last(&frame, TYPE_LEVELINTROTEXT_256);
        // A plain cosine of 90 degrees in radians gives a tiny non-zero number, so the exact
        // comparison with 0 would catch it. Only the 30 degree row is allowed a rounding error.
        if (a.exact) {
            EXPECT_EQ(value(l, B), a.b) << a.index;
            EXPECT_EQ(value(l, C), a.c) << a.index;
        } else {
            EXPECT_NEAR(value(l, B), a.b, 1e-15) << a.index;
            EXPECT_NEAR(value(l, C), a.c, 1e-15) << a.index;
        }
    }

    // A kind above 1 that is not 2, 3 or 4 makes nothing.
    const int before = count(TYPE_LEVELINTROTEXT_256);
    // 1.5 and 2.5 show that the kind is neither truncated nor rounded to a neighbour that would
    // make a letter.
    for (double kind : {5.0, 2.5, 1.5})
        EXPECT_EQ(call("KS_creditsletter", {0, 0, 0, 2, kind, 0, "x"}), "") << kind;
    EXPECT_EQ(count(TYPE_LEVELINTROTEXT_256), before);
}

// Steps are added to O and P in units of 96: "1" takes 14 to 110, "-0.5" takes 20 to -28, and an
// empty text moves nothing. Each call also halves B and C of the named line, even when both steps
// are empty.
TEST_F(LetterCalls, CreditLinesMoveInStepsOf96AndRetireByName)
{
    struct Case {
        std::vector<ScriptArg> args;
        double o, p, b, c;
        // A direction of -1 keeps the current one, while 0 is a real direction and is set.
        int direction;
    } cases[] = {
        {{"roll", "1", "-0.5", 8}, 110, -28, 2, -3, 8},
        {{"roll", "", "", -1}, 14, 20, 2, -3, 4},
        {{"roll", "2", "0", 0}, 206, 20, 2, -3, 0},
        {{"other", "1", "1", 16}, 14, 20, 4, -6, 4},
    };
    for (const Case &c : cases) {
        // Every row needs a fresh line, because the halving of B and C would add up from call to
        // call. The last row names another line, so nothing on this one may change.
        FrameObject *line = named(create_endingcredits_286, B, "roll");
        set_value(line, O, 14.0);
        set_value(line, P, 20.0);
        set_value(line, B, 4.0);
        set_value(line, C, -6.0);
        // Starts at 4, so that keeping the direction can be told from setting it to 0.
        line->set_direction(4, true);
        call("KS_hack_movecredit", c.args);
        EXPECT_EQ(value(line, O), c.o);
        EXPECT_EQ(value(line, P), c.p);
        EXPECT_EQ(value(line, B), c.b);
        EXPECT_EQ(value(line, C), c.c);
        EXPECT_EQ(line->get_direction(), c.direction);
        // Removed before the next row, so that a single line answers to "roll" at a time.
        line->destroy();
        frame.clean_instances();
    }

    FrameObject *line = named(create_endingcredits_286, B, "roll");
    FrameObject *other = named(create_endingcredits_286, B, "rolls");
    set_value(other, A, 1.0);
    call("KS_hack_removecredit", {"roll"});
    // Retiring shows as value A becoming 4; named() had left it at 0. The line called "rolls"
    // keeps its 1.
    EXPECT_EQ(value(line, A), 4.0);
    EXPECT_EQ(value(other, A), 1.0);

    // Credits letters are named by string A, the credit lines above by string B. Clearing them
    // sets the destroying flag, and again only a whole name matches.
    FrameObject *letter = named(create_levelintrotext_256, A, "name");
    FrameObject *kept = named(create_levelintrotext_256, A, "names");
    call("KS_creditsletterclear", {"name"});
    EXPECT_TRUE(going(letter));
    EXPECT_FALSE(going(kept));
}

TEST_F(LetterCalls, TheCreditsStateChangesOnlyInThePlayGroup)
{
    FrameObject *ending = data(TYPE_DATAENDING_253);
    // Starts at a value other than the requested 3, so an ignored call and an obeyed one leave
    // different results.
    set_value(ending, K, 1.0);
    set_groups(false, false, true);
    EXPECT_EQ(call("KS_credits", {3}), "");
    EXPECT_EQ(value(ending, K), 1.0);
    // The same call with the play group on now goes through, which shows that the group was what
    // held it back.
    set_groups(false, true, false);
    call("KS_credits", {3});
    EXPECT_EQ(value(ending, K), 3.0);
}

} // namespace
