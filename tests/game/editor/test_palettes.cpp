// The palette menu, the object settings menu and the sprite menu's return
// in the game's frame (editorframe.h). Palette and sprite pictures are
// small PNGs written by each test, one colour per picture, so a selector's
// or a marker's picture is told by the colour it reads back.
#include "game/editorpictures.h"

#include "support/levelfiles.h"

#include <filesystem>

using namespace sheet;
using namespace editorframe;

namespace
{

// A palette whose cell (x, y) has red x * 10 and green y * 10.
void write_cells(const std::string &path)
{
    // The folder is made first, so a path into a folder that does not exist yet can be written as
    // well.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(levelfiles::write_palette(path, 8, 8, [](int x, int y) {
        // Alpha is the top byte, green the second and red the lowest. Cell (2, 1) is 0xFF000A14:
        // red 20, green 10. The largest value is 7 * 10 = 70, so no channel runs into the next.
        return 0xFF000000u | uint32_t(y * 10) << 8 | uint32_t(x * 10);
    }));
}

// Same byte order as above: red in the lowest byte, green in the second. Alpha is set here but not
// in what get_color returns, so the checks mask these with 0xFFFFFF.
constexpr uint32_t GAME_RED = 0xFF0000F0u, WORLD_GREEN = 0xFF00F000u;

// Base of the fixtures below. It sets up one palette for each root, with different names and
// colours, so a colour read back tells both which file was loaded and from which folder.
class EditorPalettes : public CountedEditorFrame
{
protected:
    void SetUp() override
    {
        CountedEditorFrame::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before the frame is used.
        if (HasFatalFailure())
            return;
        // Root 1 the game's Data folder, 0 the world's, as the sample has it.
        scripts.run(R"(
            function getpath(root)
                if root == 0 then return 'Data\\Worlds\\w\\' end
                return 'Data\\'
            end)");
        // The pictures and getpath are in place before load(), so the frame finds them from its
        // first tick.
        write_picture(scripts.scratch.file("Data/Palettes/a.png"), GAME_RED);
        write_picture(scripts.scratch.file("Data/Worlds/w/Palettes/b.png"), WORLD_GREEN);
        load();
        ticks(2);
    }
    Active *selector(int x = 600, int y = 100)
    {
        return static_cast<Active *>(
            frame.add_object(create_editorcolourselector_334(x, y), 1));
    }
    // One pixel is enough, because each picture written by write_picture has a single colour.
    static uint32_t shows(Active *a) { return a->get_color(3, 3); }
};

TEST_F(EditorPalettes, TheKeyboardChoiceIsPreviewedTheSameTickAndTheMouseWins)
{
    Active *s = selector();
    menu("paletteload");
    // H of ed() is a lock that counts down. The palette and the picker act on input only while it
    // is 0, so the tests clear it before each choice.
    set_value(ed(), H, 0.0);
    // A choice is written "name,root": b.png from root 0, the world's folder.
    set_string(data(TYPE_DATAEDITOR2_241), C, "b.png,0");
    ScriptFixture::reset();
    tick();
    EXPECT_EQ(string(s, A), "b.png");
    EXPECT_TRUE(shown(s));
    EXPECT_EQ(shows(s), WORLD_GREEN & 0xFFFFFFu) << "the world's picture, this tick";

    // A button under the mouse is shown instead, the keyboard's choice
    // staying where it is.
    FrameObject *button = frame.add_object(create_editoreditorbutton_206(300, 300), 1);
    // The button differs from the keyboard's choice in both name and root, so the two pictures
    // cannot be mistaken for each other.
    set_string(button, A, "a.png,1");
    ASSERT_TRUE(warp(300, 300));
    tick();
    EXPECT_EQ(string(s, A), "a.png");
    EXPECT_EQ(shows(s), GAME_RED & 0xFFFFFFu);

    // "return" under the mouse previews nothing: the keyboard's choice is
    // back.
    set_string(button, A, "return");
    tick();
    EXPECT_EQ(string(s, A), "b.png");

    // A scroll button has no root: the preview is hidden.
    set_string(button, A, "scroll_left");
    tick();
    EXPECT_FALSE(shown(s));
}

TEST_F(EditorPalettes, ThePreviewFollowsTheFolderGetpathNamesAndLogsARefusalOnce)
{
    constexpr uint32_t OTHER_BLUE = 0xFFF00000u;
    // The same file name as in world w but another colour, so only the folder can explain a change
    // of picture.
    write_picture(scripts.scratch.file("Data/Worlds/v/Palettes/b.png"), OTHER_BLUE);
    Active *s = selector();
    menu("paletteload");
    set_value(ed(), H, 0.0);
    set_string(data(TYPE_DATAEDITOR2_241), C, "b.png,0");
    ticks(2);
    EXPECT_EQ(shows(s), WORLD_GREEN & 0xFFFFFFu);

    // Another world open: the same choice is that world's picture.
    scripts.run(R"(function getpath(root) return 'Data\\Worlds\\v\\' end)");
    // The choice's text has not changed, only what getpath answers. A preview that reloaded only
    // on a new text would still show the green picture.
    tick();
    EXPECT_EQ(shows(s), OTHER_BLUE & 0xFFFFFFu);

    // A folder out of the game folder loads nothing; asked for on every
    // tick, it is logged once.
    log.clear();
    scripts.run(R"(function getpath(root) return '..\\' end)");
    ticks(4);
    // A refused folder leaves the last picture that was loaded.
    EXPECT_EQ(shows(s), OTHER_BLUE & 0xFFFFFFu);
    const std::string text = log.text();
    size_t refusals = 0;
    // Counts each occurrence by searching again from one past the last hit. Four ticks ask for the
    // folder, and one line is expected.
    for (size_t at = text.find("palettepreview: refused"); at != std::string::npos;
         at = text.find("palettepreview: refused", at + 1))
        refusals++;
    EXPECT_EQ(refusals, 1u) << text;

    // Back in the world: its picture again.
    scripts.run(R"(function getpath(root) return 'Data\\Worlds\\w\\' end)");
    tick();
    EXPECT_EQ(shows(s), WORLD_GREEN & 0xFFFFFFu);
}

TEST_F(EditorPalettes, APaletteButtonChangesThePaletteAndRedrawsTheHotbar)
{
    FrameObject *thumbs[3], *slots[3];
    for (int i = 0; i < 3; i++) {
        // Slot and thumbnail i share a position and the index i in B. The names slot0 to slot2 are
        // what tells the recorded calls apart below.
        slots[i] = frame.add_object(create_editorhotbarbutton_351(100 + 30 * i, 400), 1);
        thumbs[i] = frame.add_object(create_editorthumbnailhotbar_353(100 + 30 * i, 400), 1);
        set_value(slots[i], B, i);
        set_value(thumbs[i], B, i);
        set_string(slots[i], A, "slot" + std::to_string(i));
        // Only the middle thumbnail has an empty text, which stands for a hotbar slot with no
        // object.
        set_string(thumbs[i], A, i == 1 ? "" : "thumb");
    }
    Active *colours = static_cast<Active *>(data(TYPE_DATACOLOURS_74));
    struct Row {
        const char *choice;
        double lock;
        uint32_t colour;
        const char *name;
        double root;
        bool recoloured;
    } rows[] = {
        {"b.png,0", 0, WORLD_GREEN, "b.png", 0, true},
        {"a.png,1", 0, GAME_RED, "a.png", 1, true},
        {"b.png,0", 3, GAME_RED, "a.png", 1, false},
        {"scroll_right", 0, GAME_RED, "a.png", 1, false},
    };
    // The rows run in order on the same palette object, so the last two expect a.png and root 1
    // because the second row left them there: one is held back by the lock, the other is a scroll
    // button.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.choice);
        // Set for each row, because a palette change that goes through leaves 5 in the lock and
        // would block the next one.
        set_value(ed(), H, r.lock);
        // Shown again before each row, so that finding them hidden afterwards proves this row's
        // loop did it.
        for (FrameObject *t : thumbs)
            t->set_visible(true);
        ScriptFixture::reset();
        // The loop takes its choice from the comma parser, so the parser is filled before the loop
        // is started.
        static_cast<StringParser *>(last(&frame, TYPE_STRINGPARSERCOMMA_33))->set(r.choice);
        frame.start_loop(LOOP_CHANGEPALETTE, 1);
        EXPECT_EQ(colours->get_color(1, 1), r.colour & 0xFFFFFFu);
        EXPECT_EQ(string(colours, A), r.name);
        EXPECT_EQ(value(colours, A), r.root);
        EXPECT_EQ(calls_of({"updatecolours"}), r.recoloured ? "updatecolours(true)" : "");
        if (r.recoloured) {
            EXPECT_EQ(value(ed(), H), 5.0);
        }
        // Slot 1's thumbnail holds no object: hidden, but not redrawn.
        const std::string calls = calls_of({"hotbar_updatethumbnail"});
        // The three checks on the text fix the order too: it begins with slot 0, slot 2 follows
        // directly after slot 0's index, and it ends with index 2. The locked and scroll rows
        // redraw the hotbar as well.
        EXPECT_EQ(calls.rfind("hotbar_updatethumbnail(slot0,", 0), 0u) << calls;
        EXPECT_NE(calls.find(",0);hotbar_updatethumbnail(slot2,"), std::string::npos) << calls;
        EXPECT_EQ(calls.substr(calls.size() - 3), ",2)") << calls;
        EXPECT_EQ(calls.find("slot1"), std::string::npos);
        for (FrameObject *t : thumbs)
            EXPECT_FALSE(shown(t));
    }
}

TEST_F(EditorPalettes, HostilePaletteNamesReadNothingAndKeepTheOldPicture)
{
    Active *colours = static_cast<Active *>(data(TYPE_DATACOLOURS_74));
    const uint32_t before = colours->get_color(0, 0);
    const std::string before_name = string(colours, A);
    write_picture(scripts.scratch.file("x.png"), GAME_RED);
    // The file exists and its name is allowed, so only the decoding can fail.
    scripts.scratch.write("Data/Palettes/broken.png", "not a picture");
    for (const char *choice : {"..\\x.png,1", "../x.png,1", "Palettes/a.png,1"}) {
        SCOPED_TRACE(choice);
        // With the lock at 0, an unchanged palette must come from the name being refused.
        set_value(ed(), H, 0.0);
        ScriptFixture::reset();
        static_cast<StringParser *>(last(&frame, TYPE_STRINGPARSERCOMMA_33))->set(choice);
        frame.start_loop(LOOP_CHANGEPALETTE, 1);
        EXPECT_EQ(colours->get_color(0, 0), before);
        EXPECT_EQ(string(colours, A), before_name);
        EXPECT_EQ(calls_of({"updatecolours"}), "");
    }
    EXPECT_TRUE(log.contains("is no bare file name"));
    // A picture that does not read keeps the old one, but the name is taken.
    set_value(ed(), H, 0.0);
    static_cast<StringParser *>(last(&frame, TYPE_STRINGPARSERCOMMA_33))->set("broken.png,1");
    frame.start_loop(LOOP_CHANGEPALETTE, 1);
    EXPECT_EQ(colours->get_color(0, 0), before);
    // Here the name changes although the picture does not. A refused name, as in the loop above,
    // changes neither.
    EXPECT_EQ(string(colours, A), "broken.png");
}

// ---- object settings -------------------------------------------------------

class ObjectSettings : public EditorPalettes
{
protected:
    FrameObject *obj = nullptr;
    void SetUp() override
    {
        EditorPalettes::SetUp();
        if (HasFatalFailure())
            return;
        // The edited object, which ed() finds by the handle in M. The script below still calls the
        // recorder before it answers (2, 1) or (4, 3), so calls of getobjectcolour can be counted.
        obj = frame.add_object(create_object002_5(200, 200), 1);
        set_value(ed(), M, handle(obj));
        // The edited object's colour and active colour.
        scripts.run(R"(
            local record = getobjectcolour
            function getobjectcolour(h, which)
                record(h, which)
                if which == 'colour' then return 2, 1 end
                return 4, 3
            end)");
    }
};

TEST_F(ObjectSettings, TheStylesTurnTheObjectEvery26Ticks)
{
    const struct {
        double style;
        // The direction after each turn. Style 4 goes round 0 to 3, style 1 goes up by one, and
        // styles 0, 2 and 3 go by 8 and wrap at 32: 8, 16, 24, 0. Style -1 drops to 0 at the first
        // turn and stays.
        int dirs[5];
    } rows[] = {
        {4, {1, 2, 3, 0, 1}},     {1, {1, 2, 3, 4, 5}},     {0, {8, 16, 24, 0, 8}},
        {2, {8, 16, 24, 0, 8}},   {3, {8, 16, 24, 0, 8}},   {-1, {0, 0, 0, 0, 0}},
    };
    menu("objectedit");
    for (const auto &r : rows) {
        SCOPED_TRACE(r.style);
        set_value(obj, C, r.style);
        // Style -1 starts at 5, since from 0 its move to 0 could not be seen.
        obj->set_direction(r.style == -1 ? 5 : 0, true);
        // The tick counter starts again at 0, so every row has its first turn on tick 26.
        set_value(data(TYPE_DATAVARS_55), C, 0.0);
        ticks(25);
        EXPECT_EQ(obj->get_direction(), r.style == -1 ? 5 : 0) << "not before tick 26";
        for (int step : r.dirs) {
            // The 26th tick turns the object. The 25 ticks after it bring the count to one short
            // of the next turn, so each pass checks a single step.
            tick();
            EXPECT_EQ(obj->get_direction(), step);
            ticks(25);
        }
    }
    EXPECT_TRUE(shown(obj));
}

TEST_F(ObjectSettings, ATextObjectAlternatesItsTwoColours)
{
    // Cells (2, 1) and (4, 3) of a palette of told-apart cells.
    write_cells(scripts.scratch.file("Data/Palettes/cells.png"));
    // The palette is changed through the real loop, which needs the lock at 0 to accept it.
    set_value(ed(), H, 0.0);
    static_cast<StringParser *>(last(&frame, TYPE_STRINGPARSERCOMMA_33))->set("cells.png,1");
    frame.start_loop(LOOP_CHANGEPALETTE, 1);
    set_string(obj, B, "text");
    set_value(obj, C, -1.0);
    set_value(data(TYPE_DATAEDITOR3_323), N, 0.0);
    set_value(data(TYPE_DATAVARS_55), C, 0.0);
    menu("objectedit");
    // Blue is left out: write_cells gives every cell a blue of 0.
    auto rgb = [](const FrameObject *o) {
        return uint32_t(o->blend_color.r) | uint32_t(o->blend_color.g) << 8;
    };
    // Cell (2, 1) is red 20 and green 10, cell (4, 3) red 40 and green 30. The shift binds tighter
    // than the OR.
    const uint32_t colour = 20 | 10 << 8, active = 40 | 30 << 8;
    for (uint32_t expected : {colour, active, colour}) {
        ticks(26);
        EXPECT_EQ(rgb(obj), expected);
    }
}

TEST_F(ObjectSettings, ThePickerStartsOnTheColourAndStepsWithinThePalette)
{
    FrameObject *sel = selector(300, 100);
    set_string(sel, B, "object_colour");
    // Eight columns and eight rows. Numbers and strings are kept apart, so B holds the row count
    // here and "object_colour" above.
    set_value(sel, A, 8.0);
    set_value(sel, B, 8.0);
    FrameObject *p = frame.add_object(create_editorpalettepicker_208(0, 0), 1);
    set_value(data(TYPE_DATASPRITE_252), I, 10.0);
    menu("object_colour");
    set_value(ed(), U, 0.0);
    set_value(ed(), H, 0.0);
    RecordedSounds heard({"click_1", "click_2", "click_3", "click_4", "click_5"});
    tick();
    // Column 2 and row 1, as the fixture's getobjectcolour answers for 'colour'.
    EXPECT_EQ(value(p, D), 2.0);
    EXPECT_EQ(value(p, E), 1.0);
    // With cells of 10 pixels the middle of column 2 is 2 * 10 + 5 = 25 from the left edge, and
    // that of row 1 is 1 * 10 + 5 = 15 from the top.
    EXPECT_EQ(frame_x(p), sel->get_box_index(0) + 25);
    EXPECT_EQ(frame_y(p), sel->get_box_index(1) + 15);
    EXPECT_TRUE(shown(p));
    ScriptFixture::reset();
    ticks(3);
    EXPECT_EQ(calls_of({"getobjectcolour"}), "") << "once while the menu stays";

    // Up from row 1: row 0, then it stays on row 0 but still clicks and
    // locks for 10 ticks. The direction input is held on every tick.
    auto held = [&](double dx, double dy, int n) {
        for (int i = 0; i < n; i++) {
            // Written again before every tick, so the input counts as held for exactly n ticks. It
            // is cleared after the loop so that later plain ticks do not step the picker.
            set_value(data(TYPE_DATACONTROLS_202), B, dx);
            set_value(data(TYPE_DATACONTROLS_202), C, dy);
            tick();
        }
        set_value(data(TYPE_DATACONTROLS_202), B, 0.0);
        set_value(data(TYPE_DATACONTROLS_202), C, 0.0);
    };
    heard.reset();
    held(0, -1, 1);
    EXPECT_EQ(value(p, E), 0.0);
    EXPECT_EQ(value(ed(), H), 10.0);
    EXPECT_EQ(variant_played(heard, "click_", 5) > 0, true) << "the first step";
    // The step set the lock to 10, and nine more ticks do not use it up, so no click may sound
    // although the key is still held.
    held(0, -1, 9);
    EXPECT_EQ(variant_played(heard, "click_", 5), 0) << "within the lock";
    // The lock runs out within these two ticks. A step on the first of them leaves 9 by the end
    // and one on the second leaves 10, hence the check for at least 9.
    held(0, -1, 2);
    EXPECT_EQ(value(p, E), 0.0);
    EXPECT_GT(variant_played(heard, "click_", 5), 0) << "row 0 stepped up clicks too";
    EXPECT_GE(value(ed(), H), 9.0);
    // Twelve ticks outlast a lock of 10, so the next step is not held back.
    ticks(12);

    // A picker at -1 goes to 0 whichever way it steps.
    set_value(p, D, -1.0);
    tick();
    EXPECT_FALSE(shown(p)) << "nothing picked";
    held(-1, 0, 1);
    EXPECT_EQ(value(p, D), 0.0);
    ticks(12);
    // Right stops at the selector's last column, 7.
    set_value(p, D, 7.0);
    held(1, 0, 1);
    EXPECT_EQ(value(p, D), 7.0);
    // A step against the edge takes the lock just as a real one does.
    EXPECT_EQ(value(ed(), H), 10.0);
}

// ---- sprites -------------------------------------------------------------------

class Sprites : public EditorPalettes
{
protected:
    FrameObject *icon = nullptr;
    void SetUp() override
    {
        EditorPalettes::SetUp();
        if (HasFatalFailure())
            return;
        // Both roots hold a tree.png, so the name alone does not tell which one was loaded.
        write_picture(scripts.scratch.file("Data/Sprites/tree.png"), GAME_RED);
        write_picture(scripts.scratch.file("Data/Worlds/w/Sprites/tree.png"), WORLD_GREEN);
        icon = frame.add_object(create_editorlevelnum_152(100, 100), 1);
        set_flag(icon, 1, true);
        set_value(icon, C, -1.0);
        // The slot of the icon that a chosen sprite goes into; slot4() and the expected savechange
        // text both use this 4.
        set_value(ed(), T, 4.0);
    }
    // The picture of slot 4: frame 4 of direction 31 in the icon's first animation.
    Image *slot4() { return static_cast<Active *>(icon)->animations->items[0]->dirs[31]->frames[4]; }
    // Stands in for the sprite menu: it leaves the sprite's name and root where the return loop
    // reads them, then runs that loop once. What happens next depends on the menu that is open.
    void choose(const std::string &sprite, double root)
    {
        set_string(data(TYPE_DATAVARS_55), A, sprite);
        set_value(data(TYPE_DATAVARS_55), K, root);
        frame.start_loop(LOOP_SPRITERETURN, 1);
    }
};

TEST_F(Sprites, TheIconMenuLoadsTheSlotFromTheFolderOfItsRoot)
{
    menu("iconselect");
    // Placed only so that the end of the test can show that returning from the menu removes it.
    frame.add_object(create_editorthumbnailsprite_340(10, 10), 1);
    const char *const game = "./Data\\Sprites\\tree.png",
                      *const world = "./Data\\Worlds\\w\\Sprites\\tree.png";
    const struct {
        const char *sprite;
        double root;
        const char *picture;
    } rows[] = {
        {"tree", 1, game},
        {"tree.png", 0, world},
        {"tree.png", 1, game},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.sprite);
        ScriptFixture::reset();
        choose(r.sprite, r.root);
        EXPECT_TRUE(slot_holds(icon, 4, r.picture));
        // The saved name is "tree" for both "tree" and "tree.png": the ending is dropped before
        // the change is stored.
        const std::string change = std::string("savechange(Editor_levelnum,{4,tree,") +
                                   (r.root == 1 ? "1" : "0") + "})";
        // Each choice calls savechange twice with the same text.
        EXPECT_EQ(calls_of({"savechange"}), change + ";" + change);
    }
    frame.clean_instances();
    EXPECT_EQ(frame.instances[TYPE_EDITORTHUMBNAILSPRITE_340].size(), 0u);
}

TEST_F(Sprites, TheObjectMenuHandsTheBareNameAndTakesTheStyleBack)
{
    FrameObject *obj = frame.add_object(create_object002_5(200, 200), 1);
    set_string(obj, C, "wall");
    // Direction 9, style "wall" and the counter at 17 are all values the return has to replace or
    // reset, so none of the checks below passes on the starting state.
    obj->set_direction(9, true);
    set_value(ed(), M, handle(obj));
    FrameObject *number = frame.add_object(create_editornumber_338(10, 10), 1);
    set_string(number, A, "objectedit");
    number->set_visible(false);
    // The style the scripts find for the new sprite. The return must store this 3 in the object's
    // C.
    scripts.run("function setobjectanimtype_fromsprite() return 3 end");
    menu("objectedit");
    set_value(data(TYPE_DATAVARS_55), C, 17.0);
    std::string first;
    for (const char *sprite : {"tree", "tree.png"}) {
        SCOPED_TRACE(sprite);
        ScriptFixture::reset();
        choose(sprite, 1);
        const std::string calls = calls_of({"savechange", "dochanges", "dospritechanges",
                                            "HACK_updatethumbnailsprite"});
        EXPECT_NE(calls.find(",tree,"), std::string::npos) << calls;
        EXPECT_EQ(calls.find(".png"), std::string::npos) << calls;
        // The first spelling's calls are kept, and the second spelling must give exactly the same
        // ones.
        if (first.empty())
            first = calls;
        EXPECT_EQ(calls, first) << "the same text for both";
        EXPECT_EQ(value(obj, C), 3.0);
        EXPECT_EQ(obj->get_direction(), 0);
        EXPECT_EQ(value(data(TYPE_DATAVARS_55), C), 0.0);
        EXPECT_TRUE(shown(number));
        EXPECT_EQ(string(data(TYPE_DATAEDITOR4_352), I), "sprite");
    }
}

TEST_F(Sprites, ASpriteNameWithAFolderLoadsNothing)
{
    menu("iconselect");
    Image *before = slot4();
    // From Data/Sprites the name "../x" leads to this real picture, so an unchanged slot there
    // means the name was refused, not that the file was missing.
    write_picture(scripts.scratch.file("Data/x.png"), WORLD_GREEN);
    for (const char *sprite : {"../x", "..\\..\\x", "a/tree"}) {
        SCOPED_TRACE(sprite);
        choose(sprite, 1);
        // The pointers are compared, so even loading an equal picture into the slot would show.
        EXPECT_EQ(slot4(), before);
    }
    EXPECT_TRUE(log.contains("is no bare file name"));
}

} // namespace
