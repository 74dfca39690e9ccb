// The main world's map level removes its tutorial hints on every build
// after its first: tagged units, texts and letters, control icons and
// special objects, each at most once per unbroken run of ticks.
#include "game/loopharness.h"

#include "objects/ini.h"

#include <gtest/gtest.h>

#include <string>

using namespace sheet;

namespace
{

class MapHints : public LoopFrame
{
protected:
    FrameObject *move = nullptr, *enter = nullptr, *plain = nullptr, *text = nullptr,
                *other_text = nullptr, *letter = nullptr, *lower_letter = nullptr,
                *icon = nullptr, *special = nullptr;

    void SetUp() override
    {
        LoopFrame::SetUp();
        save()->load_file(scripts.scratch.file("slot.txt"));
        at("tuvo", "tuvo", "106level");
        set_groups(false, true, false);
        pause_menu(false);
        frame.update_count = 100;
        hints();
    }
    INI *save() { return static_cast<INI *>(data(TYPE_INISAVE_72)); }
    void at(const std::string &world, const std::string &main, const std::string &level)
    {
        FrameObject *general = data(TYPE_DATAGENERAL_1);
        set_string(general, B, world);
        set_string(general, I, main);
        set_string(general, C, level);
    }
    void pause_menu(bool open)
    {
        FrameObject *backdrop = data(TYPE_PAUSEMENUBACKGROUND_125);
        if (open)
            backdrop->flags |= VISIBLE | LAYER_VISIBLE;
        else
            backdrop->flags &= ~VISIBLE;
    }
    // The hints of the map, with one untagged unit, one text of another tag
    // and one letter whose tag differs in case, which always stay.
    void hints()
    {
        move = unit("control_move");
        enter = unit("control_enter");
        plain = unit("control");
        text = tagged(create_hudcustomtext_319, B, "InGame");
        other_text = tagged(create_hudcustomtext_319, B, "Menu");
        letter = tagged(create_letter_49, A, "InGame");
        lower_letter = tagged(create_letter_49, A, "ingame");
        icon = make(create_controlicon_254);
        special = make(create_specialobject_265);
    }
    FrameObject *unit(const char *tag)
    {
        FrameObject *o = make(create_object000_3);
        set_string(o, C, tag);
        return o;
    }
    FrameObject *tagged(FrameObject *(*create)(int, int), Letter letter, const char *tag)
    {
        FrameObject *o = make(create);
        set_string(o, letter, tag);
        return o;
    }
    static bool gone(const FrameObject *o)
    {
        return (o->flags & (DESTROYING | FADEOUT)) != 0;
    }
    // Which hints went, as "move enter text letter icon special" with "-"
    // for each that stayed.
    std::string removed()
    {
        EXPECT_FALSE(gone(plain));
        EXPECT_FALSE(gone(other_text));
        EXPECT_FALSE(gone(lower_letter));
        std::string out;
        const std::pair<FrameObject *, const char *> all[] = {
            {move, "move"},     {enter, "enter"}, {text, "text"},
            {letter, "letter"}, {icon, "icon"},   {special, "special"}};
        for (const auto &h : all)
            out += std::string(out.empty() ? "" : " ") + (gone(h.first) ? h.second : "-");
        return out;
    }
};

struct Row {
    const char *name;
    const char *world, *main, *level;
    const char *intro_group; // where the save says "106level" was started
    int intro;
    bool pause_open, play;
    const char *removed;
};

void PrintTo(const Row &row, std::ostream *out)
{
    *out << row.name;
}

const Row rows[] = {
    {"first_build_removes_nothing", "tuvo", "tuvo", "106level", "tuvo", 0, false, true,
     "- - - - - -"},
    {"later_builds_remove_every_hint", "tuvo", "tuvo", "106level", "tuvo", 1, false, true,
     "move enter text letter icon special"},
    {"any_count_of_starts_counts", "tuvo", "tuvo", "106level", "tuvo", 4, false, true,
     "move enter text letter icon special"},
    {"another_level_keeps_its_hints", "tuvo", "tuvo", "1level", "tuvo", 1, false, true,
     "- - - - - -"},
    {"another_world_keeps_its_hints", "mine", "tuvo", "106level", "mine", 1, false, true,
     "- - - - - -"},
    {"the_start_of_another_world_does_not_count", "tuvo", "tuvo", "106level", "mine", 1,
     false, true, "- - - - - -"},
    {"the_pause_menu_keeps_icons_and_specials", "tuvo", "tuvo", "106level", "tuvo", 1,
     true, true, "move enter text letter - -"},
    {"another_main_world_keeps_the_control_icons", "moss", "moss", "106level", "moss", 1,
     false, true, "move enter text letter - special"},
    {"nothing_while_the_play_flag_is_off", "tuvo", "tuvo", "106level", "tuvo", 1, false,
     false, "- - - - - -"},
};

class MapHintCases : public MapHints, public ::testing::WithParamInterface<Row>
{
};

TEST_P(MapHintCases, Removed)
{
    const Row &row = GetParam();
    at(row.world, row.main, row.level);
    save()->set_value_int(row.intro_group, "106level_intro", row.intro);
    pause_menu(row.pause_open);
    set_groups(false, row.play, false);
    frame.start_loop(LOOP_TUVO_MAP_HARDCODED, 1);
    EXPECT_EQ(removed(), row.removed);
}

INSTANTIATE_TEST_SUITE_P(Rows, MapHintCases, ::testing::ValuesIn(rows),
                         [](const ::testing::TestParamInfo<Row> &info) {
                             return std::string(info.param.name);
                         });

// The level built again (the hints made anew) and the loop run at a tick.
class MapHintTicks : public MapHints
{
protected:
    std::string run_at(int tick)
    {
        frame.clean_instances();
        hints();
        frame.update_count = tick;
        frame.start_loop(LOOP_TUVO_MAP_HARDCODED, 1);
        return removed();
    }
};

TEST_F(MapHintTicks, OncePerUnbrokenRunOfTicks)
{
    save()->set_value_int("tuvo", "106level_intro", 1);
    const std::string all = "move enter text letter icon special", none = "- - - - - -";
    EXPECT_EQ(run_at(200), all);
    EXPECT_EQ(run_at(200), none) << "twice in one tick";
    EXPECT_EQ(run_at(201), none) << "on the next tick";
    EXPECT_EQ(run_at(203), all) << "after a tick without a run";
}

TEST_F(MapHintTicks, AFailedConditionLeavesTheGuardAsItWas)
{
    save()->set_value_int("tuvo", "106level_intro", 1);
    // Only the icons are missing on tick 300: their guard is not touched,
    // so on the next tick they go while the others wait.
    frame.update_count = 300;
    for (FrameObject *o : {icon})
        o->destroy();
    frame.start_loop(LOOP_TUVO_MAP_HARDCODED, 1);
    EXPECT_EQ(run_at(301), "- - - - icon -");
}

} // namespace
