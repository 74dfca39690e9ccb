// The script-callable functions of thumbnails, called from the scripts, with
// picture files that are not there (the pictures themselves are drawn under
// Xvfb in test_sheet_thumbnails_gl): where a thumbnail is made and what it
// holds, the paths it asks for, names the path guard refuses, tints,
// raising, and hiding and removing by group or owner.
#include "game/loopharness.h"

#include "support/testsupport.h"

#include <string>
#include <vector>

using namespace sheet;

namespace
{

// The four thumbnail types in the order the functions treat them.
FrameObject *(*const thumbnail_types[])(int, int) = {
    create_editorthumbnailactive_321, create_editorthumbnaillevel_339,
    create_editorthumbnailsprite_340, create_editorthumbnailhotbar_353};

// Calls the script functions by name and then inspects the frame's objects. As no picture file
// exists, the log is the witness of which path was asked for, or that it was refused.
class ThumbnailCalls : public LoopFrame
{
protected:
    LogCapture log;

    static std::string call(const std::string &name, const std::vector<ScriptArg> &args)
    {
        return ScriptFixture::call(name, args);
    }
    int count(int type) { return int(frame.instances[type].size()); }
    // Destroying only sets this flag at first. The object stays readable until clean_instances(),
    // so the tests can still look at their pointers after a clearing call.
    static bool going(FrameObject *o) { return (o->flags & DESTROYING) != 0; }
    static bool visible(FrameObject *o) { return (o->flags & VISIBLE) != 0; }
    // One thumbnail of each type in group, newest last.
    std::vector<FrameObject *> one_of_each(const char *group)
    {
        // The order is that of thumbnail_types, so index i stands for the same type in the tests'
        // tables; index 3 is the hotbar thumbnail. The group is kept in string B.
        std::vector<FrameObject *> out;
        for (auto create : thumbnail_types) {
            FrameObject *t = make(create);
            set_string(t, B, group);
            out.push_back(t);
        }
        return out;
    }
};

TEST_F(ThumbnailCalls, AThumbnailHoldsWhatTheScriptGaveItAndItsPaletteTint)
{
    // e is the expected value E. The rows fit the distance of owner from 1, capped at 1: owner 3
    // gives 2, held to 1, and 1.5 gives 0.5. The cell is truncated, so 2.9, 5 reads column 2, row
    // 5. The tints fit red 16 * column + 1, green 16 * row + 2 and blue 200 + column + row, here
    // 33, 82, 207.
    struct Case {
        double owner, e;
        double column, row;
        BaseColor tint;
    } cases[] = {
        {1, 0, 2.9, 5, BaseColor(33, 82, 207)},
        {3, 1, -2, 3, BaseColor(1, 50, 203)}, // a negative cell counts as 0
        {0, 1, 0, -0.5, BaseColor(1, 2, 200)},
        {1.5, 0.5, 9, 0, BaseColor(0, 0, 0)}, // outside the palette: black
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.owner);
        const int before = count(TYPE_EDITORTHUMBNAILACTIVE_321);
        // The log is not cleared between the cases, so a name of its own is what ties the logged
        // path to this call.
        const std::string name = "case" + std::to_string(n++);
        EXPECT_EQ(call("KS_thumbnail", {"Worlds\\tuvo\\", name, 4.6, 300.7, -20, c.owner,
                                        c.column, c.row, 1.5, 2, "levels", "second"}),
                  "");
        ASSERT_EQ(count(TYPE_EDITORTHUMBNAILACTIVE_321), before + 1);
        Active *t = static_cast<Active *>(last(&frame, TYPE_EDITORTHUMBNAILACTIVE_321));
        EXPECT_EQ(t->layer, &frame.layers[1]);
        EXPECT_EQ(frame_x(t), 300);
        EXPECT_EQ(frame_y(t), -20);
        EXPECT_EQ(value(t, A), c.owner);
        EXPECT_EQ(value(t, B), 1.5);
        EXPECT_EQ(value(t, C), 2.0);
        // The picture number is kept whole in D, while the frame shown below is truncated to 4.
        // The x position is truncated as well, 300.7 to 300.
        EXPECT_EQ(value(t, D), 4.6);
        EXPECT_EQ(value(t, E), c.e);
        EXPECT_EQ(string(t, A), name);
        EXPECT_EQ(string(t, B), "levels");
        EXPECT_EQ(string(t, C), "second");
        EXPECT_EQ(t->forced_frame, 4);
        EXPECT_TRUE(same_colour(t->blend_color, c.tint))
            << int(t->blend_color.r) << "," << int(t->blend_color.g) << ","
            << int(t->blend_color.b);
        EXPECT_TRUE(log.contains("Could not load image ./Data/Worlds/tuvo/" + name + ".png"))
            << log.text();
    }
}

TEST_F(ThumbnailCalls, PicturePathsAreJoinedAsGivenAndRefusedOutsideTheDataFolder)
{
    struct Case {
        const char *folder, *name;
        const char *logged;
    } cases[] = {
        // Nothing goes between folder and name.
        {"Worlds", "run", "Could not load image ./Data/Worldsrun.png"},
        {"Worlds/tuvo/", "slash", "Could not load image ./Data/Worlds/tuvo/slash.png"},
        {"..\\", "up", "KS_thumbnail: refused the name \"..\\up.png\""},
        {"Worlds\\..\\..\\", "out", "KS_thumbnail: refused the name"},
        {"/tmp/", "abs", "KS_thumbnail: refused the name \"/tmp/abs.png\""},
        {"C:", "drive", "KS_thumbnail: refused the name \"C:drive.png\""},
    };
    for (const Case &c : cases) {
        // Several rows expect the same refusal text, so a message left from the row before could
        // pass for this one's.
        log.clear();
        const int before = count(TYPE_EDITORTHUMBNAILACTIVE_321);
        call("KS_thumbnail", {c.folder, c.name, 0, 0, 0, 0, 0, 0, 0, 0, "g", "s"});
        EXPECT_TRUE(log.contains(c.logged)) << c.folder << ": " << log.text();
        // Refused or missing, the thumbnail is made all the same.
        EXPECT_EQ(count(TYPE_EDITORTHUMBNAILACTIVE_321), before + 1) << c.folder;
        EXPECT_EQ(string(last(&frame, TYPE_EDITORTHUMBNAILACTIVE_321), A), c.name);
    }

    Active *t = static_cast<Active *>(make(create_editorthumbnailsprite_340));
    // The arguments are the object, its direction, the frame and the path. Direction and frame are
    // set even when the path is refused, hence 3 and 5 in the last two rows, and the frame is
    // truncated, 7.8 to 7.
    struct Load {
        std::vector<ScriptArg> args;
        const char *logged;
        int direction, shown;
    } loads[] = {
        {{t, 1, 0, "Data/Sprites/missing1.png"},
         "Could not load image ./Data/Sprites/missing1.png", 1, 0},
        {{t, 0, 7.8, "Data\\Sprites\\missing2.png"},
         "Could not load image ./Data/Sprites/missing2.png", 0, 7},
        {{t, 0, 3, "../x.png"}, "KS_thumbnail_loadimage: refused the name \"../x.png\"", 0, 3},
        {{t, 0, 5, "/etc/x.png"}, "KS_thumbnail_loadimage: refused the name", 0, 5},
    };
    for (const Load &l : loads) {
        log.clear();
        call("KS_thumbnail_loadimage", l.args);
        EXPECT_TRUE(log.contains(l.logged)) << l.logged << ": " << log.text();
        EXPECT_EQ(t->get_direction(), l.direction) << l.logged;
        EXPECT_EQ(t->forced_frame, l.shown) << l.logged;
    }
    // No object: nothing is asked for.
    for (double none : {0.0, -1.0, 77.0}) {
        log.clear();
        call("KS_thumbnail_loadimage", {none, 1, 1, "Data/none.png"});
        EXPECT_EQ(log.text(), "") << none;
    }
    // The calls without an object asked for direction 1, so 0 shows that they did not fall back on
    // this thumbnail.
    EXPECT_EQ(t->get_direction(), 0);

    FrameObject *named = make(create_editorthumbnailactive_321);
    // KS_thumbnail_updatesprite finds its thumbnails by string C. D is where KS_thumbnail keeps
    // the picture number, filled by hand because this thumbnail was not made by that function.
    set_string(named, C, "hero");
    set_value(named, D, 3.0);
    log.clear();
    call("KS_thumbnail_updatesprite", {"hero", "Data/Sprites/missing3.png"});
    EXPECT_TRUE(log.contains("Could not load image ./Data/Sprites/missing3.png")) << log.text();
    log.clear();
    // The path starts inside Data but climbs out of it, so a check of its beginning alone would
    // let it through.
    call("KS_thumbnail_updatesprite", {"hero", "Data/../../x.png"});
    EXPECT_TRUE(log.contains("KS_thumbnail_updatesprite: refused the name")) << log.text();
    log.clear();
    call("KS_thumbnail_updatesprite", {"nobody", "Data/Sprites/missing4.png"});
    EXPECT_FALSE(log.contains("missing4")) << "no thumbnail of that name: nothing loaded";
    EXPECT_EQ(scripts.dialog_count(), 0);
}

TEST_F(ThumbnailCalls, TintsGoBySecondNameAcrossTheFourTypes)
{
    // Both lists share the group "g" and differ only in string C. As "hero" is the beginning of
    // "heroes", the untouched second list proves that whole names are compared.
    std::vector<FrameObject *> tinted = one_of_each("g");
    std::vector<FrameObject *> others = one_of_each("g");
    for (FrameObject *t : tinted)
        set_string(t, C, "hero");
    for (FrameObject *t : others)
        set_string(t, C, "heroes");
    for (auto *list : {&tinted, &others})
        for (FrameObject *t : *list)
            t->blend_color = BaseColor(9, 9, 9, 77);
    // 2.7, 5.2 is truncated to column 2, row 5. The tint replaces red, green and blue but keeps
    // the alpha of 77 set above.
    call("KS_thumbnail_updatecolour", {"hero", 2.7, 5.2});
    for (FrameObject *t : tinted)
        EXPECT_COLOUR(t, 33, 82, 207, 77);
    for (FrameObject *t : others)
        EXPECT_COLOUR(t, 9, 9, 9, 77);
    // No clamping here: a negative column is outside the palette.
    call("KS_thumbnail_updatecolour", {"hero", -1, 0});
    for (FrameObject *t : tinted)
        EXPECT_COLOUR(t, 0, 0, 0, 77);
}

TEST_F(ThumbnailCalls, RaisingPutsTheOldestThumbnailFrontmost)
{
    FrameObject *first = make(create_editorthumbnailactive_321);
    FrameObject *second = make(create_editorthumbnailactive_321);
    FrameObject *third = make(create_editorthumbnailactive_321);
    FrameObject *later = make(create_editorthumbnaillevel_339);
    call("KS_thumbnail_tofront_hack", {});
    // The front of the layer's list is the frontmost object, and a greater depth lies nearer the
    // front. From front to back the order becomes first, second, third, later, so the level
    // thumbnail ends up behind the three active ones.
    EXPECT_EQ(frame.layers[1].instances.front(), first);
    EXPECT_GT(first->depth, second->depth);
    EXPECT_GT(second->depth, third->depth);
    EXPECT_GT(third->depth, later->depth);
}

TEST_F(ThumbnailCalls, ThumbnailsGoByOwnerOrGroupAndTheTutorialTakesItsArrows)
{
    // The two lists have the same group and differ only in value A, the owner, so what goes can
    // only have been chosen by owner.
    std::vector<FrameObject *> owned = one_of_each("g");
    std::vector<FrameObject *> kept = one_of_each("g");
    for (FrameObject *t : owned)
        set_value(t, A, 5.0);
    for (FrameObject *t : kept)
        set_value(t, A, 6.0);
    call("KS_clearthumbnail_withowner", {5});
    for (FrameObject *t : owned)
        EXPECT_TRUE(going(t));
    for (FrameObject *t : kept)
        EXPECT_FALSE(going(t));

    // The arrays follow thumbnail_types. An empty group takes any group but spares the hotbar
    // thumbnail at index 3, while a group given by name takes that one too. The tutorial arrows go
    // only when "tutorial" is named, not with the empty group.
    struct Case {
        const char *group;
        bool tutorial[4], other[4], arrows;
    } cases[] = {
        {"", {true, true, true, false}, {true, true, true, false}, false},
        {"tutorial", {true, true, true, true}, {false, false, false, false}, true},
        {"other", {false, false, false, false}, {true, true, true, true}, false},
        {"none", {false, false, false, false}, {false, false, false, false}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.group);
        std::vector<FrameObject *> tutorial = one_of_each("tutorial");
        std::vector<FrameObject *> other = one_of_each("other");
        FrameObject *base = make(create_tutorialarrowbase_361);
        FrameObject *side = make(create_tutorialarrowside_362);
        call("KS_clearthumbnails", {c.group});
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(going(tutorial[i]), c.tutorial[i]) << i;
            EXPECT_EQ(going(other[i]), c.other[i]) << i;
        }
        EXPECT_EQ(going(base), c.arrows);
        EXPECT_EQ(going(side), c.arrows);
        // The next case starts without this one's objects.
        for (auto *list : {&tutorial, &other})
            for (FrameObject *t : *list)
                t->destroy();
        base->destroy();
        side->destroy();
        // The destroyed objects leave the frame here, so the pointers of this case must not be
        // used after it.
        frame.clean_instances();
    }
}

TEST_F(ThumbnailCalls, HidingAndShowingGoByGroupOrTakeEveryThumbnail)
{
    std::vector<FrameObject *> g = one_of_each("g");
    std::vector<FrameObject *> h = one_of_each("h");
    // The steps build on each other, and each row gives what is visible after all steps so far. An
    // empty group reaches all four types, the hotbar one included, unlike in KS_clearthumbnails.
    // With 5 a shown group stays shown, with -1 a hidden one stays hidden, and the unknown group
    // "x" changes nothing.
    struct Step {
        const char *group;
        double state;
        bool g_shown, h_shown;
    } steps[] = {
        {"", 0, false, false}, {"g", 1, true, false}, {"g", 5, true, false},
        {"", 1, true, true},   {"h", 0, true, false}, {"x", 0, true, false},
        {"h", -1, true, false},
    };
    for (const Step &s : steps) {
        call("KS_visible_thumbnail", {s.group, s.state});
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(visible(g[i]), s.g_shown) << s.group << s.state << " type " << i;
            EXPECT_EQ(visible(h[i]), s.h_shown) << s.group << s.state << " type " << i;
        }
    }
}

} // namespace
