// The for-each bodies that colour objects from the palette: from a cell
// text, from a colour name the script turns into a cell, and the title
// objects coloured once.
#include "game/loopharness.h"

#include "objects/luaext.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

// Adds nothing to the loop frame but a suite name. The tests select objects in a list, then call
// for_each with the frame's current-instance pointer and the loop body to run on each selected
// object.
class PaletteLoops : public LoopFrame
{
};

// A cell text and the colour expected from it. The test palette is 8 by 8, and cell (x, y) has red
// 16x + 1, green 16y + 2 and blue 200 + x + y, so "2,5" gives 33, 82, 207. A missing number counts
// as 0 and a third one is ignored, so "4,1,6" is cell (4, 1).
struct CellCase {
    const char *text;
    BaseColor colour;
};

// Worked out from the palette's pixels by hand.
const CellCase cell_cases[] = {
    {"2,5", BaseColor(33, 82, 207)},
    {"7,7", BaseColor(113, 114, 214)},
    {"", BaseColor(1, 2, 200)},      // cell (0, 0)
    {"3", BaseColor(49, 2, 203)},    // (3, 0)
    {"4,1,6", BaseColor(65, 18, 205)},
    {" 1,2", BaseColor(17, 34, 203)}, // leading blanks are read over
    {"8,1", BaseColor(0, 0, 0)},     // outside: black
    {"1,-1", BaseColor(0, 0, 0)},
    {"1e10,0", BaseColor(0, 0, 0)},  // beyond any int
};

TEST_F(PaletteLoops, ButtonsLevelsAndParticlesTakeTheCellOfTheirColourText)
{
    // One row per loop: how to make its object, which string holds the colour text, and the body
    // to run. The slot is a reference because for_each has to set the frame's own pointer, through
    // which the body finds its object.
    struct Loop {
        const char *name;
        FrameObject *(*create)(int, int);
        Letter text;
        FrameObject *&slot;
        void (Frames::*body)();
    } loops[] = {
        {"enablebuttoncolour", create_editoreditorbutton_206, D,
         frame.foreach_instance_enablebuttoncolour, &Frames::foreach_enablebuttoncolour_32825_2_0},
        {"updatelevelcolours", create_level_85, J, frame.foreach_instance_updatelevelcolours,
         &Frames::foreach_updatelevelcolours_85_2_0},
        {"levelparticlecolour", create_levelparticle_224, J,
         frame.foreach_instance_levelparticlecolour,
         &Frames::foreach_levelparticlecolour_224_2_0},
    };
    for (const Loop &loop : loops) {
        SCOPED_TRACE(loop.name);
        std::vector<FrameObject *> made;
        for (const CellCase &c : cell_cases) {
            FrameObject *o = make(loop.create);
            set_string(o, loop.text, c.text);
            // A start colour that no case expects, so an object the loop skipped can't pass. The
            // alpha of 77 must come through unchanged, even where the cell is outside and the
            // colour turns black.
            o->blend_color = BaseColor(250, 250, 250, 77);
            made.push_back(o);
        }
        if (loop.create == create_editoreditorbutton_206) {
            // This loop runs over a qualifier list, which can hold objects of several types, so
            // the selection is narrowed to the ones made here. The other two loops use the list of
            // a single type and take all of it.
            select_where(frame.qualifiers[8], [&](FrameObject *o) {
                return std::find(made.begin(), made.end(), o) != made.end();
            });
            frame.for_each(frame.qualifiers[8], loop.slot, loop.body);
        } else {
            ObjectList &list = frame.instances[made[0]->type_id];
            select_all(list);
            frame.for_each(list, loop.slot, loop.body);
        }
        for (size_t i = 0; i < made.size(); i++) {
            SCOPED_TRACE(cell_cases[i].text);
            const BaseColor &c = cell_cases[i].colour;
            EXPECT_COLOUR(made[i], c.r, c.g, c.b, 77);
        }
    }
    EXPECT_EQ(ScriptFixture::record(), "") << "no colour name here";
}

TEST_F(PaletteLoops, InterfaceColoursComeFromNamesCellsAndTheToggleColour)
{
    ScriptFixture::set_numbers_for("getuicolour", "editorui", {4, 1});
    ScriptFixture::set_numbers_for("getuicolour", "warn", {6, 2});
    ScriptFixture::set_numbers_for("getuicolour", "3,", {1, 1});
    ScriptFixture::set_numbers_for("getuicolour", "toggle_on", {5, 6});
    ScriptFixture::set_numbers_for("getuicolour", "nowhere", {9, 9});
    // Puts the colour text in D and sets an alpha of 60, which the loop must keep.
    auto with = [&](FrameObject *(*create)(int, int), const char *text) {
        FrameObject *o = make(create);
        set_string(o, D, text);
        o->blend_color = BaseColor(250, 250, 250, 60);
        return o;
    };
    FrameObject *letter = with(create_editorletterbutton_198, "warn");
    FrameObject *toggle_on = with(create_editoreditorbutton_206, "2,5");
    // Q at 1 marks the button as switched on, which adds a second colouring with "toggle_on" after
    // the one from its own text.
    set_value(toggle_on, Q, 1.0);
    FrameObject *toggle_off = with(create_editoreditorbutton_206, "7,7");
    FrameObject *toggle_named = with(create_editoreditorbutton_206, "warn");
    set_value(toggle_named, Q, 1.0);
    FrameObject *slider = with(create_editorslider_226, "");
    FrameObject *icon_cell = with(create_controlicon_254, "3,");
    FrameObject *icon_far = with(create_controlicon_254, "nowhere");
    const std::vector<FrameObject *> mine = {letter,    toggle_on, toggle_off, toggle_named,
                                             slider,    icon_cell, icon_far};
    select_where(frame.qualifiers[7], [&](FrameObject *o) {
        return std::find(mine.begin(), mine.end(), o) != mine.end();
    });
    frame.for_each(frame.qualifiers[7], frame.foreach_instance_editoruicolours,
                   &Frames::foreach_editoruicolours_32840_2_0);

    EXPECT_COLOUR(letter, 97, 34, 208, 60);       // "warn": (6, 2)
    // The script is asked twice for this one, "warn" and then "toggle_on", and the later answer
    // wins: cell (5, 6) is 81, 98, 211.
    EXPECT_COLOUR(toggle_named, 81, 98, 211, 60); // on: "toggle_on" (5, 6)
    // Neither switched on nor given a name, so it takes its cell directly and leaves no call in
    // the record.
    EXPECT_COLOUR(toggle_off, 113, 114, 214, 60); // cell (7, 7)
    EXPECT_COLOUR(toggle_on, 81, 98, 211, 60);    // the cell, then "toggle_on"
    EXPECT_COLOUR(slider, 65, 18, 205, 60);       // empty: "editorui" (4, 1)
    EXPECT_COLOUR(icon_far, 0, 0, 0, 60);         // a cell outside the palette
    // "3," has a comma but just one number, so it is passed to the script as a name; read as a
    // cell it would have given (3, 0).
    EXPECT_COLOUR(icon_cell, 17, 18, 202, 60);    // one piece: a name, (1, 1)
    // List 7 by type id, each type newest first.
    EXPECT_EQ(ScriptFixture::record(),
              "getuicolour(warn);"
              "getuicolour(warn);getuicolour(toggle_on);"
              "getuicolour(toggle_on);"
              "getuicolour(editorui);"
              "getuicolour(nowhere);getuicolour(3,)");
}

TEST_F(PaletteLoops, ATitleObjectIsColouredOnceUntilItsFlagIsCleared)
{
    ScriptFixture::set_numbers("getuicolour", {3, 3});
    FrameObject *title = make(create_titleletter1_107);
    set_string(title, A, "title");
    set_string(title, B, "gold");
    // Its A is empty, so the selection passes it over, and the record must never show a call for
    // it.
    FrameObject *plain = make(create_titleletter2_108);
    set_string(plain, A, "");
    // Repeats the selection on each call, because the loop body sets flag 1 and an object coloured
    // earlier must drop out.
    auto transition = [&] {
        // The starting event's selection, among this test's objects.
        select_where(frame.qualifiers[4], [&](FrameObject *o) {
            return (o == title || o == plain) && !string(o, A).empty() && !flag(o, 1);
        });
        frame.for_each(frame.qualifiers[4], frame.foreach_instance_colourize,
                       &Frames::foreach_colourize_32806_2_0);
    };
    transition();
    EXPECT_COLOUR(title, 49, 50, 206, 255);
    EXPECT_TRUE(flag(title, 1));
    EXPECT_EQ(ScriptFixture::record(), "getuicolour(title,gold)");

    // The script now answers with another cell, so a second colouring would show both in the
    // colour and as an extra call.
    ScriptFixture::set_numbers("getuicolour", {0, 7});
    transition();
    EXPECT_COLOUR(title, 49, 50, 206, 255);
    EXPECT_EQ(ScriptFixture::record(), "getuicolour(title,gold)");

    // With the flag cleared the object is selected again and takes the new cell (0, 7), which is
    // 1, 114, 207, and the record grows by one call.
    set_flag(title, 1, false);
    transition();
    EXPECT_COLOUR(title, 1, 114, 207, 255);
    EXPECT_EQ(ScriptFixture::record(), "getuicolour(title,gold);getuicolour(title,gold)");
}

} // namespace
