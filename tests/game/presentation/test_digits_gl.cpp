// The HUD's digit counters on the picture: each digit picture is a square
// of its own colour, the counter events run as in a tick, the frame is
// drawn through the real renderer under Xvfb and read back (tolerance 1 per
// channel) where each of the three digits stands.
#include "base/gametest.h"

#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "game/scriptfixture.h"
#include "game/spine/access.h"
#include "image.h"
#include "imagecache.h"
#include "objects/active.h"
#include "platform.h"
#include "platform_display.h"
#include "run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace sheet;

namespace
{

// Digit d is drawn as an 8 x 8 square of red 20d + 30, green 200, blue 40.
uint32_t digit_colour(int d)
{
    return rgba(20 * d + 30, 200, 40);
}

// The frame's own background colour.
const BaseColor BACKGROUND(8, 8, 8, 255);

class DigitsOnScreen : public ::testing::Test
{
protected:
    ScriptFixture scripts;
    RecordingFrameData rec;
    Frames &frame = static_frames;
    bool started = false;
    std::vector<std::unique_ptr<Image>> pictures;
    std::vector<Image *> saved;

    void SetUp() override
    {
        write_test_assets(scripts.scratch.path());
        ASSERT_TRUE(start_three_layer_frame(&rec, BACKGROUND));
        started = true;
        LuaObject::stop_gc();
        platform_before_swap = present_hook;
        frame.on_frame_1_init();
        for (ObjectList &list : frame.instances)
            for (size_t i = 1; i < list.items.size(); i++)
                list.items[i].obj->flags &= ~VISIBLE;
        // The first digit made fills the type's pictures from the bank;
        // ours replace them after that.
        frame.add_object(create_hudcounter_285(0, 0), 1)->destroy();
        frame.clean_instances();
        Direction *digits = anim_hudcounter_285.items[0]->dirs[0];
        ASSERT_GE(digits->frame_count, 10);
        for (int d = 0; d < 10; d++) {
            auto image = std::make_unique<Image>();
            image->width = image->height = 8;
            image->flags = Image::USED | Image::KEEP;
            image->pixels = static_cast<unsigned char *>(std::malloc(8 * 8 * 4));
            const uint32_t c = digit_colour(d);
            for (int i = 0; i < 64; i++)
                std::memcpy(image->pixels + i * 4, &c, 4);
            saved.push_back(digits->frames[d]);
            digits->frames[d] = image.get();
            pictures.push_back(std::move(image));
        }
    }
    void TearDown() override
    {
        on_present = nullptr;
        platform_before_swap = nullptr;
        if (!started)
            return;
        frame.reset();
        Direction *digits = anim_hudcounter_285.items[0]->dirs[0];
        for (size_t d = 0; d < saved.size(); d++)
            digits->frames[d] = saved[d];
        reset_image_cache();
        LuaObject::start_gc();
        GameManager::exit_sequence();
    }
};

TEST_F(DigitsOnScreen, NumbersShowWithoutLeadingZerosAndAThousandShowsItsLastThreeDigits)
{
    FrameObject *counter = frame.add_object(create_hudclearcount_275(400, 200), 1);
    counter->flags &= ~VISIBLE;
    value(counter, E) = 1;
    frame.event_func_2796();
    FrameObject *digit[3] = {};
    each(&frame, TYPE_HUDCOUNTER_285, [&](FrameObject *d) {
        if (refers_to(value(d, A), counter))
            digit[int(value(d, C))] = d;
    });
    ASSERT_NE(digit[2], nullptr);
    struct Row {
        double number;
        int shown[3]; // ones, tens, hundreds; -1 hidden
    };
    const Row rows[] = {
        {7, {7, -1, -1}}, {70, {0, 7, -1}}, {700, {0, 0, 7}}, {1234, {4, 3, 2}}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.number);
        value(counter, A) = row.number;
        frame.event_func_2798();
        std::vector<std::pair<int, int>> at;
        for (FrameObject *d : digit)
            at.push_back({frame_x(d) + 4, frame_y(d) + 4});
        const std::vector<uint32_t> got = draw_frame_and_read(3, nullptr, at);
        for (int place = 0; place < 3; place++) {
            const uint32_t want =
                row.shown[place] < 0 ? rgba(8, 8, 8) : digit_colour(row.shown[place]);
            EXPECT_TRUE(near_color(got[place], want))
                << "place " << place << ": " << color_text(got[place]) << " not "
                << color_text(want);
        }
    }
}

// The pictures of one animation's directions swapped for one plain white
// square, its point in the middle, while in scope, as the digits' are.
class PlainPictures
{
public:
    PlainPictures(Animations &anim, int directions)
    {
        white.width = white.height = 8;
        // Turned about its middle, the sprite's point stays on it.
        white.hotspot_x = white.hotspot_y = 4;
        white.flags = Image::USED | Image::KEEP;
        white.pixels = static_cast<unsigned char *>(std::malloc(8 * 8 * 4));
        std::memset(white.pixels, 0xff, 8 * 8 * 4);
        for (int d = 0; d < directions; d++) {
            Direction *dir = anim.items[0]->dirs[d];
            for (int f = 0; f < dir->frame_count; f++) {
                saved.push_back({&dir->frames[f], dir->frames[f]});
                dir->frames[f] = &white;
            }
        }
    }
    // Newest first: directions that share their frames were saved again
    // after the swap, so the first save of each is restored last.
    ~PlainPictures()
    {
        for (auto s = saved.rbegin(); s != saved.rend(); ++s)
            *s->first = s->second;
    }
    Image white;
    std::vector<std::pair<Image **, Image *>> saved;
};

// A finished game's celebration: a sprite every 30th tick, made a cell below
// the picture, rising through it in its palette row's colour and gone once it
// is a cell above the top.
TEST_F(DigitsOnScreen, AllDoneSpritesRiseThroughThePictureAndGoOnceAboveIt)
{
    frame.add_object(create_customsprite_222(0, 0), 1)->destroy();
    frame.clean_instances();
    PlainPictures plain(anim_customsprite_222, 17);
    // A palette of one colour, so every row tints alike.
    Image palette;
    palette.width = palette.height = 8;
    palette.flags = Image::USED | Image::KEEP;
    palette.pixels = static_cast<unsigned char *>(std::malloc(8 * 8 * 4));
    const uint32_t orange = rgba(200, 100, 50);
    for (int i = 0; i < 64; i++)
        std::memcpy(palette.pixels + i * 4, &orange, 4);
    Active *colours = last<Active>(&frame, TYPE_DATACOLOURS_74);
    Image *own_palette = colours->image;
    colours->image = &palette;
    value(last(&frame, TYPE_DATAGENERAL_1), C) = 4;
    value(last(&frame, TYPE_DATAGENERAL_1), J) = 24;
    value(last(&frame, TYPE_DATAGENERAL4_259), O) = 1;
    FrameObject *g3 = last(&frame, TYPE_DATAGENERAL3_225);
    for (double tick : {0.0, 1.0, 29.0}) {
        value(g3, I) = tick;
        frame.event_func_2799();
    }
    ASSERT_EQ(frame.instances[TYPE_CUSTOMSPRITE_222].size(), 1u) << "only on tick 0";
    FrameObject *sprite = frame.instances[TYPE_CUSTOMSPRITE_222].items[1].obj;
    EXPECT_EQ(frame_y(sprite), 480 + 24);
    EXPECT_GE(frame_x(sprite), 0);
    EXPECT_LE(frame_x(sprite), 854);
    // Drawn a little in from the edges, wherever along the bottom it came,
    // at the slowest start the celebration rolls (-5.5 to -2.0).
    sprite->set_x(427);
    EXPECT_LE(value(sprite, C), -2.0);
    EXPECT_GE(value(sprite, C), -5.5);
    value(sprite, C) = -2.0;
    const uint32_t tint =
        rgba(sprite->blend_color.r, sprite->blend_color.g, sprite->blend_color.b);
    colours->image = own_palette;
    EXPECT_EQ(tint, orange) << "the palette's colour";
    bool seen_mid = false;
    int ticks = 0;
    // The slowest start (0.4 px a tick, slowing by 0.05% a tick) covers the
    // 528 px from a cell below to a cell above in about 2,160 ticks.
    for (; ticks < 4000 && alive(sprite); ticks++) {
        const int y_before = frame_y(sprite);
        for (int e = 2951; e <= 2956; e++)
            (frame.*sheet_events[e - FIRST_SHEET_EVENT])();
        for (int e = 2801; e <= 2803; e++)
            (frame.*sheet_events[e - FIRST_SHEET_EVENT])();
        if (!alive(sprite)) {
            EXPECT_LE(frame_y(sprite), -24) << "gone only above the top";
            EXPECT_GT(y_before, -24);
            break;
        }
        if (!seen_mid && frame_y(sprite) < 240) {
            seen_mid = true;
            const std::vector<uint32_t> got =
                draw_frame_and_read(3, nullptr, {{frame_x(sprite), frame_y(sprite)}});
            EXPECT_TRUE(near_color(got[0], tint))
                << color_text(got[0]) << " not " << color_text(tint);
        }
    }
    EXPECT_TRUE(seen_mid);
    EXPECT_FALSE(alive(sprite)) << "after " << ticks << " ticks";
    frame.clean_instances();
}

} // namespace
