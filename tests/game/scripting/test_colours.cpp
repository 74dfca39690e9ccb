// Level colours, effects, background images, the overlay and the room
// offset from the scripts' side, over the harness's 8 x 8 palette of known
// pixels. The palette files themselves are loaded under Xvfb in
// test_sheet_colours_gl.
#include "game/loopharness.h"

#include "objects/active.h"
#include "shaderparams.h"

#include <string>

using namespace sheet;

namespace
{

// Fixture for tests that run KS_ functions as Lua snippets and then read the results straight from
// the frame's objects. Its palette follows a simple rule, so each expected colour can be worked
// out by hand: pixel (x, y) is red 16x + 1, green 16y + 2, blue 200 + x + y, which makes cell (2,
// 5) equal 33, 82, 207. SetUp turns on the second group, and tests switch to the third to show
// which functions then do nothing and which still work. Object values, the log and the recorded
// script calls last through a whole test, so the order of the calls matters.
class Colours : public LoopFrame
{
protected:
    LogCapture log;
    void SetUp() override
    {
        LoopFrame::SetUp();
        set_groups(false, true, false);
    }
    // Runs one snippet and fails the test, quoting the dialog text, if a dialog has been shown.
    // For calls with no other visible result, such as those with handle 0 or -1, this is the whole
    // check.
    void call(const std::string &code)
    {
        scripts.run(code);
        EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
    }
    FrameObject *sprite() { return data(TYPE_DATASPRITE_252); }
};

TEST_F(Colours, LevelBackgroundChannelsComeFromThePalette)
{
    // The dim variant gives a quarter of each channel and keeps the fraction: 33, 82, 207 become
    // 8.25, 20.5, 51.75. Coordinates given as strings work like numbers. Column 8 is one past the
    // last, and its row follows one that left 1, 50, 203, so the zeros prove that black is written
    // and not merely left over.
    const struct {
        const char *call;
        double r, g, b;
    } cases[] = {
        {"KS_backcolour(2, 5)", 33, 82, 207},
        {"KS_backcolour(0.9, 3.9)", 1, 50, 203}, // truncated to (0, 3)
        {"KS_backcolour(8, 0)", 0, 0, 0},        // outside
        {"KS_backcolour_dim(2, 5)", 8.25, 20.5, 51.75},
        {"KS_backcolour_dim('7', '7')", 28.25, 28.5, 53.5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.call);
        call(c.call);
        EXPECT_EQ(value(sprite(), J), c.r);
        EXPECT_EQ(value(sprite(), K), c.g);
        EXPECT_EQ(value(sprite(), L), c.b);
    }
    // With the groups switched, both calls must leave the values alone, so red still holds the
    // 28.25 of the last table row instead of 33 or 8.25.
    set_groups(false, false, true);
    call("KS_backcolour(2, 5); KS_backcolour_dim(2, 5)");
    EXPECT_EQ(value(sprite(), J), 28.25) << "play only";
}

TEST_F(Colours, ObjectsAreTintedFromTheirCellOrADarkenedCell)
{
    FrameObject *level = make(create_level_85);
    // The odd alpha of 70 shows that tinting replaces red, green and blue but keeps the object's
    // own transparency.
    level->blend_color = BaseColor(9, 9, 9, 70);
    set_string(level, J, "2,5");
    call("KS_updatelevelcolour(" + ScriptFixture::lua_number(handle(level)) + ")");
    EXPECT_COLOUR(level, 33, 82, 207, 70);
    set_string(level, J, "");
    call("KS_updatelevelcolour(" + ScriptFixture::lua_number(handle(level)) + ")");
    EXPECT_COLOUR(level, 1, 2, 200, 70); // no remembered colour: cell (0, 0)
    FrameObject *other = make(create_level_85);
    set_string(other, J, "7,7");
    set_string(level, J, "0,3");
    // Unlike the background functions, the level tint also has to work with these groups. The
    // plural call takes no handle and reaches both objects, each with its own remembered cell.
    set_groups(false, false, true);
    call("KS_updatelevelcolours()");
    EXPECT_COLOUR(level, 1, 50, 203, 70);
    EXPECT_COLOUR(other, 113, 114, 214, 255);

    // The third argument is subtracted from each channel, the result stops at 0 and its fraction
    // is cut: 33.5 turns 33, 82, 207 into 0, 48, 173. A negative depth brightens without an upper
    // stop, so blue becomes 207 + 60 = 267, stored as 267 - 256 = 11.
    const struct {
        const char *args;
        int r, g, b;
    } depth[] = {
        {"2, 5, 0", 33, 82, 207},   {"2, 5, 30", 3, 52, 177},
        {"2, 5, 33.5", 0, 48, 173}, {"2, 5, 300", 0, 0, 0}, // darker than every channel
        {"2, 5, -60", 93, 142, 11}, // past 255 the low eight bits stay
    };
    for (const auto &d : depth) {
        SCOPED_TRACE(d.args);
        call("KS_setdepthcolour(" + ScriptFixture::lua_number(handle(level)) + ", " +
             d.args + ")");
        EXPECT_COLOUR(level, d.r, d.g, d.b, 70);
    }
    // Handles that belong to no object must pass quietly, without a dialog.
    call("KS_setdepthcolour(0, 1, 1, 0); KS_updatelevelcolour(-1)");
}

TEST_F(Colours, NamedEffectsAndEffectParameters)
{
    FrameObject *o = make(create_level_85);
    // Effect names match whatever their case, and both "none" and the empty name give effect 0.
    // These two come last so that they must clear the 1 left by "glow".
    const struct {
        const char *name;
        int effect;
    } cases[] = {{"add", 32}, {"Add", 32}, {"subtract", 20}, {"monochrome", 1},
                 {"glow", 1}, {"none", 0}, {"", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        call("KS_setshader(" + ScriptFixture::lua_number(handle(o)) + ", '" + c.name +
             "')");
        EXPECT_EQ(o->effect, c.effect);
    }
    FrameObject *bare = make(create_level_85);
    // A new object has no parameter block; the first KS_setshadervar creates it. The null check
    // before the call makes the later non-null check meaningful.
    ASSERT_EQ(bare->shader_parameters, nullptr);
    call("KS_setshadervar(" + ScriptFixture::lua_number(handle(bare)) +
         ", 'Strength', 0.25)");
    ASSERT_NE(bare->shader_parameters, nullptr);
    // Set as 'Strength' and found under the hash of 'strength', so the case of a parameter name
    // must not matter to scripts.
    EXPECT_EQ(bare->shader_parameters->get(hash_shader_parameter("strength")), 0.25);
    set_groups(false, false, true);
    call("KS_setshadervar(" + ScriptFixture::lua_number(handle(bare)) +
         ", 'strength', 3)");
    EXPECT_EQ(bare->shader_parameters->get(hash_shader_parameter("strength")), 0.25)
        << "play only";
}

TEST_F(Colours, PaletteNamesAndData)
{
    Active *colours = static_cast<Active *>(data(TYPE_DATACOLOURS_74));
    set_value(colours, A, 7);
    // The name is the file name without its last four characters, whatever they are: "day.png"
    // gives "day", while "abcd" and ".png" leave nothing. Text too short to cut gives an empty
    // name.
    const struct {
        const char *file;
        const char *name;
    } cases[] = {{"day.png", "day"}, {"ab.png", "ab"}, {"abcd", ""},
                 {".png", ""},       {"x.png", "x"},   {"", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        set_string(colours, A, c.file);
        // Counts the returned values separately, because the assignment to a single local in the
        // next snippet would silently drop extra ones.
        EXPECT_EQ(ScriptFixture::keep("KS_getpalettename", {}).size(), 1u);
        scripts.run("local n = KS_getpalettename(); local f, a = KS_getpalettedata(); "
                    "return n, f, a");
        EXPECT_EQ(LuaObject::get_str_return(1), c.name);
        EXPECT_EQ(LuaObject::get_str_return(2), c.file);
        EXPECT_EQ(LuaObject::get_int_return(3), 7);
    }
}

TEST_F(Colours, ANameThatLeavesTheDataFolderLoadsNoPalette)
{
    Active *colours = static_cast<Active *>(data(TYPE_DATACOLOURS_74));
    call("KS_loadpalette('Data/', '../../etc/passwd')");
    EXPECT_EQ(colours->image, palette) << "the old palette stays";
    EXPECT_NE(log.text().find("KS_loadpalette: refused the name"), std::string::npos)
        << log.text();
    // Here the file name is plain and the folder is what leads outside. The image pointer is the
    // check, since the log still holds the message from the first call.
    call("KS_loadpalette('/etc/', 'x.png')");
    EXPECT_EQ(colours->image, palette);
    FrameObject *picker = make(create_level_85);
    call("KS_loadcolourselector(" + ScriptFixture::lua_number(handle(picker)) +
         ", '../outside.png')");
    EXPECT_NE(log.text().find("KS_loadcolourselector: refused the name"),
              std::string::npos);
}

TEST_F(Colours, BackgroundImagesMoveTogetherAndAListOfAnotherWorldReplacesThem)
{
    FrameObject *a = make(create_backgroundimage_242);
    FrameObject *b = make(create_backgroundimage_242);
    set_value(a, D, 1);
    set_value(a, E, 2);
    set_value(b, D, 10);
    set_value(b, E, 20);
    // The two arguments differ widely so that a use of the second would show: E goes from 2 to 5
    // and from 20 to 23, moved by the first argument just like D.
    call("KS_movebackimage(3, 100)");
    EXPECT_EQ(value(a, D), 4.0);
    EXPECT_EQ(value(a, E), 5.0);
    EXPECT_EQ(value(b, D), 13.0);
    EXPECT_EQ(value(b, E), 23.0);
    call("KS_backimagepos(5, 9)");
    for (FrameObject *o : {a, b}) {
        EXPECT_EQ(value(o, D), 5.0);
        EXPECT_EQ(value(o, E), 5.0) << "argument 1 for both";
    }

    FrameObject *general = data(TYPE_DATAGENERAL_1);
    set_string(general, B, "tuvo");
    set_string(general, I, "tuvo");
    // Puts the loop back to stopped, so that a running state afterwards can only come from the
    // call under test.
    frame.fast_loops[LOOP_LOADCUSTOMIMAGES] = LoopState{false, 0};
    // The empty field between the commas is not counted, which gives an index of 2 rather than 3,
    // yet the list is kept exactly as it was written.
    call("KS_loadbackimage('sky,,hills')");
    EXPECT_FALSE(a->flags & DESTROYING) << "the same world keeps its images";
    EXPECT_EQ(string(data(TYPE_DATAENDING_253), A), "sky,,hills");
    EXPECT_TRUE(frame.fast_loops[LOOP_LOADCUSTOMIMAGES].running);
    EXPECT_EQ(frame.fast_loops[LOOP_LOADCUSTOMIMAGES].index, 2) << "two names";

    set_string(general, B, "other");
    frame.fast_loops[LOOP_LOADCUSTOMIMAGES] = LoopState{false, 0};
    call("KS_loadbackimage('')");
    // The images are only flagged at this point, so both pointers can still be read.
    EXPECT_TRUE(a->flags & DESTROYING);
    EXPECT_TRUE(b->flags & DESTROYING);
    EXPECT_FALSE(frame.fast_loops[LOOP_LOADCUSTOMIMAGES].running)
        << "no pass for no names";

    // One bad name refuses the whole list: the acceptable "sky" before it starts no loading pass
    // either.
    call("KS_loadbackimage('sky,../../up')");
    EXPECT_FALSE(frame.fast_loops[LOOP_LOADCUSTOMIMAGES].running);
    EXPECT_EQ(string(data(TYPE_DATAENDING_253), A), "") << "a refused list is not kept";
    EXPECT_NE(log.text().find("KS_loadbackimage: refused"), std::string::npos);
}

TEST_F(Colours, TheRoomOffsetMovesTheGridOriginAndTellsTheScripts)
{
    FrameObject *room = data(TYPE_DATAGENERAL2_153);
    FrameObject *vars = data(TYPE_DATAVARS_55);
    FrameObject *topleft = data(TYPE_GAMETOPLEFT_239);
    FrameObject *unit = make(create_object000_3);
    // The old offset is (10, 20), so moving to (15.5, -4) must leave the differences 15.5 - 10 =
    // 5.5 and -4 - 20 = -24 in the variables object.
    set_value(room, P, 10);
    set_value(room, Q, 20);
    set_value(unit, V, 7);
    frame.fast_loops[LOOP_ADJUSTGRID] = LoopState{false, 0};
    call("KS_setroomoffset(15.5, -4)");
    EXPECT_EQ(value(vars, A), 5.5);
    EXPECT_EQ(value(vars, B), -24.0);
    EXPECT_EQ(value(room, P), 15.5);
    EXPECT_EQ(value(room, Q), -4.0);
    // Object positions are whole numbers, so the corner sits at 15 while the room value keeps
    // 15.5.
    EXPECT_EQ(frame_x(topleft), 15);
    EXPECT_EQ(frame_y(topleft), -4);
    EXPECT_EQ(value(unit, V), 0.0);
    EXPECT_EQ(ScriptFixture::record(), "updatescreen(15.5,-4)");
    EXPECT_TRUE(frame.fast_loops[LOOP_ADJUSTGRID].running);
    EXPECT_EQ(frame.fast_loops[LOOP_ADJUSTGRID].index, 1);

    ScriptFixture::reset();
    // V is set to a non-zero value again so that its clearing by the second function can be seen.
    set_value(unit, V, 7);
    frame.fast_loops[LOOP_ADJUSTGRID] = LoopState{false, 0};
    // A scroll by nothing is not skipped: the differences become 0, the scripts are told the
    // unchanged offset, the grid pass is requested and V is cleared.
    call("KS_scrollroom(0, 0)");
    EXPECT_EQ(value(vars, A), 0.0);
    EXPECT_EQ(value(vars, B), 0.0);
    EXPECT_EQ(ScriptFixture::record(), "updatescreen(15.5,-4)") << "called all the same";
    EXPECT_EQ(frame.fast_loops[LOOP_ADJUSTGRID].index, 1);
    EXPECT_EQ(value(unit, V), 0.0);
    ScriptFixture::reset();
    // Scrolling adds to the current offset, where KS_setroomoffset replaces it: 15.5 - 20.5 = -5
    // and -4 + 4 = 0.
    call("KS_scrollroom(-20.5, 4)");
    EXPECT_EQ(value(room, P), -5.0);
    EXPECT_EQ(value(room, Q), 0.0);
    EXPECT_EQ(frame_x(topleft), -5);
    EXPECT_EQ(ScriptFixture::record(), "updatescreen(-5,0)");

    set_groups(false, false, true);
    ScriptFixture::reset();
    call("KS_setroomoffset(1, 1); KS_scrollroom(1, 1)");
    EXPECT_EQ(value(room, P), -5.0) << "play only";
    EXPECT_EQ(ScriptFixture::record(), "");
}

TEST_F(Colours, SecretArtAndTheDimOverlay)
{
    Active *art = static_cast<Active *>(make(create_secretart_287));
    // 35 modulo 32 is direction 3.
    call("KS_setart(35, 'hello')");
    EXPECT_EQ(art->get_direction(), 3) << "taken modulo 32";
    EXPECT_EQ(string(art, A), "hello");

    FrameObject *overlay = data(TYPE_PAUSEMENUBACKGROUND_125);
    ASSERT_NE(overlay, nullptr);
    // Moved away from the origin first, so that the zeros below show the call putting it back.
    overlay->set_global_position(30, 40);
    call("KS_menubackground(true)");
    EXPECT_TRUE(overlay->flags & VISIBLE);
    EXPECT_EQ(frame_x(overlay), 0);
    EXPECT_EQ(frame_y(overlay), 0);
    EXPECT_EQ(overlay->blend_color.a, 197);
    // A marker value: it survives the call with 2, which must change nothing, and is replaced by
    // 197 on false, even though the overlay is then hidden.
    overlay->blend_color.a = 10;
    call("KS_menubackground(2)");
    EXPECT_EQ(overlay->blend_color.a, 10) << "neither true nor false";
    call("KS_menubackground(false)");
    EXPECT_FALSE(overlay->flags & VISIBLE);
    EXPECT_EQ(overlay->blend_color.a, 197);

    FrameObject *general5 = data(TYPE_DATAGENERAL5_348);
    call("KS_tutorialbackground(true, 4)");
    EXPECT_TRUE(overlay->flags & VISIBLE);
    EXPECT_EQ(overlay->blend_color.a, 135);
    // A holds 255 minus the overlay's alpha: 255 - 135 = 120 when shown, and 255 - 197 = 58 when
    // hidden. The second argument goes to O in both cases.
    EXPECT_EQ(value(overlay, A), 120.0);
    EXPECT_EQ(value(general5, O), 4.0);
    EXPECT_EQ(overlay->layer->instances.front(), overlay) << "in front of its layer";
    call("KS_tutorialbackground(false, 6)");
    EXPECT_FALSE(overlay->flags & VISIBLE);
    EXPECT_EQ(overlay->blend_color.a, 197);
    EXPECT_EQ(value(overlay, A), 58.0);
    EXPECT_EQ(value(general5, O), 6.0);
    // The fade call writes its argument to A directly.
    call("KS_tutorialbackgroundfade(33)");
    EXPECT_EQ(value(overlay, A), 33.0);
}

TEST_F(Colours, ACellOutsideIntIsNoCell)
{
    // (2, 5) is known; 2^32 + 2 would pick column 2 if cut to 32 bits.
    const double cells[][2] = {{4294967298.0, 5}, {2, 4294967301.0}, {-4294967294.0, 5}};
    for (const auto &cell : cells) {
        // Each round starts from the known cell, so the zeros afterwards prove that black was
        // written over 33, 82, 207. The third pair, -2^32 + 2, checks the same wrap to column 2
        // from below.
        ScriptFixture::set_numbers_for("getuicolour", "background", {2, 5});
        call("KS_setbackcolour()");
        ASSERT_EQ(frame.background_color.r, 33);
        ScriptFixture::set_numbers_for("getuicolour", "background", {cell[0], cell[1]});
        call("KS_setbackcolour()");
        EXPECT_EQ(frame.background_color.r, 0) << cell[0] << "," << cell[1];
        EXPECT_EQ(frame.background_color.g, 0) << cell[0] << "," << cell[1];
        EXPECT_EQ(frame.background_color.b, 0) << cell[0] << "," << cell[1];
    }
}

TEST_F(Colours, BackgroundAndInterfaceColoursComeFromTheScriptsRoles)
{
    // Each role gets a different cell, so an object coloured from the wrong role shows a wrong
    // colour.
    ScriptFixture::set_numbers_for("getuicolour", "background", {2, 5});
    ScriptFixture::set_numbers_for("getuicolour", "edge", {7, 7});
    ScriptFixture::set_numbers_for("getuicolour", "menu_background", {0, 3});
    ScriptFixture::set_numbers_for("getuicolour", "backparticles", {3, 1});
    FrameObject *edge = make(create_edge_75);
    FrameObject *cover = make(create_gamebordercover_240);
    FrameObject *frame_piece = make(create_editorlevelsizeframe_330);
    FrameObject *effect = make(create_backgroundeffect_179);
    FrameObject *grid = make(create_gridvertical_258);
    FrameObject *editor_back = make(create_editorbackground_196);
    FrameObject *box = make(create_continuebox_369);
    FrameObject *particle = make(create_levelparticle_224);
    set_string(particle, J, "1,1");
    FrameObject *title = make(create_titleletter1_107);
    set_flag(title, 1, true);
    set_groups(false, false, true);

    call("KS_setbackcolour()");
    EXPECT_EQ(frame.background_color.r, 33);
    EXPECT_EQ(frame.background_color.g, 82);
    EXPECT_EQ(frame.background_color.b, 207);
    EXPECT_EQ(frame.background_color.a, 255);
    EXPECT_COLOUR(edge, 113, 114, 214, 255);
    EXPECT_COLOUR(frame_piece, 113, 114, 214, 255);
    EXPECT_COLOUR(cover, 1, 50, 203, 255);
    // The alpha is compared with itself, so only the three colour channels are tested here; the
    // grid line below does the same.
    EXPECT_COLOUR(data(TYPE_PAUSEMENUBACKGROUND_125), 1, 50, 203,
                  data(TYPE_PAUSEMENUBACKGROUND_125)->blend_color.a);
    // The particle colour is also stored as one number with red in the lowest byte: 49 + 18 * 256
    // + 204 * 65536 = 13374001.
    EXPECT_EQ(value(data(TYPE_DATAGENERAL2_153), O), double(49 + 18 * 256 + 204 * 65536));
    EXPECT_COLOUR(effect, 49, 18, 204, 255);
    // The grid, the editor background and the box take fixed cells, noted beside each line, and
    // not a role set above.
    EXPECT_COLOUR(grid, 17, 34, 203, grid->blend_color.a); // (1, 2)
    EXPECT_COLOUR(editor_back, 1, 66, 204, 255);           // (0, 4)
    EXPECT_COLOUR(box, 49, 34, 205, 255);                  // (3, 2)
    EXPECT_COLOUR(particle, 17, 18, 202, 255);             // its remembered cell
    EXPECT_FALSE(flag(title, 1));
    const std::string calls = ScriptFixture::record();
    // Position 0 pins both the order and the start of the record. The edge role is asked for
    // twice, once before and once after the menu background.
    EXPECT_EQ(calls.find("getuicolour(background);getuicolour(edge);"
                         "getuicolour(menu_background);getuicolour(edge);"
                         "getuicolour(backparticles)"),
              0u)
        << calls;
    EXPECT_EQ(calls.find("updateunitcolour"), std::string::npos)
        << "not the editor's test";

    FrameObject *unit = make(create_object000_3);
    set_value(unit, A, 2);
    FrameObject *plain = make(create_object000_3);
    set_value(plain, A, 1);
    // With O at 1 the same call also reports units to the scripts. Of the two made here, the one
    // whose A is 2 is reported and the one whose A is 1 is not.
    set_value(data(TYPE_DATAEDITOR_194), O, 1);
    ScriptFixture::reset();
    call("KS_setbackcolour()");
    const std::string again = ScriptFixture::record();
    EXPECT_NE(
        again.find("updateunitcolour(" + ScriptFixture::shown(handle(unit)) + ",true)"),
        std::string::npos)
        << again;
    // The handle ends at its comma: one handle's digits can begin another's.
    EXPECT_EQ(again.find("updateunitcolour(" + ScriptFixture::shown(handle(plain)) + ","),
              std::string::npos);
}

} // namespace
