// Level thumbnails under Xvfb: a 216 x 112 picture where the editor saves a
// level's thumbnail, next to its level file, shown by KS_thumbnail at its
// size and with its pixels; a picture that fails to load keeps the slot's
// picture (and the file) as they were; a slot shows the picture loaded into
// it last. Read-back tolerance: 2 per channel. With the same started frame,
// KS_gettextwidth measures the Unicode text, which needs the GL context for
// its glyphs.
#include "base/gametest.h"

#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "game/scriptfixture.h"
#include "game/spine/access.h"
#include "image.h"
#include "imagecache.h"
#include "objects/active.h"
#include "objects/luaext.h"
#include "objects/tuvo/tuvo_text.h"
#include "platform_display.h"
#include "run.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

constexpr int W = 216, H = 112;
constexpr int SLOT = 12;

// Left half one colour, right half another, one marked pixel; no pure
// black, which the thumbnails take as transparent.
std::string level_picture(uint32_t left, uint32_t right)
{
    std::vector<uint32_t> px(W * H);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            px[y * W + x] = x < W / 2 ? left : right;
    std::string data;
    stbi_write_func *append = [](void *out, void *bytes, int size) {
        static_cast<std::string *>(out)->append(static_cast<char *>(bytes), size_t(size));
    };
    stbi_write_png_to_func(append, &data, W, H, 4, px.data(), W * 4);
    return data;
}

class LevelThumbnails : public ::testing::Test
{
protected:
    ScriptFixture scripts;
    LogCapture log;
    RecordingFrameData rec;
    Frames &frame = static_frames;
    Image palette;
    Image *saved_palette = nullptr;
    Image *saved_slot = nullptr;
    bool started = false;

    void SetUp() override
    {
        write_test_assets(scripts.scratch.path());
        ASSERT_TRUE(start_three_layer_frame(&rec, BaseColor(0, 0, 0, 255)));
        started = true;
        // The scripts are called from here, outside a frame update: hold the
        // collector thread off as the update does.
        LuaObject::stop_gc();
        platform_before_swap = present_hook;
        // The frame's own objects: the palette holder, and the functions
        // registered on the process's first initialisation.
        frame.on_frame_1_init();
        frame.background_color = BaseColor(0, 0, 0, 255);
        // A 1 x 1 white palette, so the thumbnails are drawn untinted.
        palette.width = palette.height = 1;
        palette.pixels = static_cast<unsigned char *>(malloc(4));
        palette.pixels[0] = palette.pixels[1] = palette.pixels[2] = palette.pixels[3] = 255;
        Active *colours = static_cast<Active *>(last(&frame, TYPE_DATACOLOURS_74));
        saved_palette = colours->image;
        colours->image = &palette;
        // The type's tables are filled on its first instance; keep the slot's
        // image to put back.
        frame.add_object(create_editorthumbnailactive_321(0, 0), 1)->destroy();
        frame.clean_instances();
        saved_slot = slot_image();
        // Only the thumbnails draw.
        for (int i = 0; i < 3; i++)
            for (FrameObject *o = frame.layers[i].instances.back();
                 o != frame.layers[i].instances.end(); o = o->next)
                o->set_visible(false);
    }
    void TearDown() override
    {
        on_present = nullptr;
        platform_before_swap = nullptr;
        if (!started)
            return;
        static_cast<Active *>(last(&frame, TYPE_DATACOLOURS_74))->image = saved_palette;
        frame.reset();
        slot_image() = saved_slot;
        reset_image_cache();
        LuaObject::start_gc();
        GameManager::exit_sequence();
    }
    static Image *&slot_image()
    {
        return anim_editorthumbnailactive_321.items[0]->dirs[0]->frames[SLOT];
    }
    // A thumbnail of the picture name in the world "tuvo", centred at (x, y).
    Active *thumbnail(const std::string &name, int x, int y)
    {
        ScriptFixture::call("KS_thumbnail", {"Worlds\\tuvo\\", name, SLOT, x, y, 0, 0, 0, 0,
                                             0, "levels", name});
        return static_cast<Active *>(last(&frame, TYPE_EDITORTHUMBNAILACTIVE_321));
    }
    std::vector<uint32_t> read(const std::vector<std::pair<int, int>> &at)
    {
        return draw_frame_and_read(3, nullptr, at);
    }
};

const uint32_t red = rgba(200, 30, 40), blue = rgba(20, 40, 220), green = rgba(30, 190, 60);
const uint32_t background = rgba(0, 0, 0);

#define EXPECT_PIXEL(got, want) \
    EXPECT_TRUE(near_color(got, want, 2)) << color_text(got) << " wanted " << color_text(want)

TEST_F(LevelThumbnails, ALevelThumbnailShowsTheSavedPictureAtItsSize)
{
    const std::string file = scripts.scratch.write("Data/Worlds/tuvo/7level.png",
                                                   level_picture(red, blue));
    const std::string bytes = read_whole_file(file);
    Active *t = thumbnail("7level", 427, 240);
    ASSERT_NE(t->image, nullptr);
    EXPECT_EQ(t->image, slot_image());
    EXPECT_EQ(t->image->width, W);
    EXPECT_EQ(t->image->height, H);
    // Centred: the picture covers x 319 to 534 and y 184 to 295.
    const std::vector<uint32_t> got = read({{320, 185}, {420, 290}, {430, 185}, {533, 294},
                                            {317, 240}, {536, 240}, {427, 182}, {427, 297}});
    EXPECT_PIXEL(got[0], red);
    EXPECT_PIXEL(got[1], red);
    EXPECT_PIXEL(got[2], blue);
    EXPECT_PIXEL(got[3], blue);
    for (int i = 4; i < 8; i++)
        EXPECT_PIXEL(got[i], background);
    EXPECT_EQ(read_whole_file(file), bytes) << "showing a thumbnail leaves its file alone";
}

TEST_F(LevelThumbnails, APictureThatFailsToLoadKeepsTheSlotsPicture)
{
    scripts.scratch.write("Data/Worlds/tuvo/7level.png", level_picture(red, blue));
    const std::string broken = scripts.scratch.write("Data/Worlds/tuvo/broken.png",
                                                     "\x89PNG\r\n\x1a\n not a picture");
    scripts.scratch.write("Data/Worlds/tuvo/8level.png", level_picture(green, green));
    Active *first = thumbnail("7level", 200, 100);
    Image *shown = slot_image();
    ASSERT_NE(shown, nullptr);

    for (const char *bad : {"broken", "missing", "..\\7level"}) {
        log.clear();
        Active *second = thumbnail(bad, 600, 300);
        EXPECT_EQ(slot_image(), shown) << bad;
        EXPECT_EQ(second->image, shown) << bad;
        EXPECT_NE(log.text(), "") << bad;
        const std::vector<uint32_t> got = read({{150, 100}, {250, 100}, {550, 300}, {650, 300}});
        EXPECT_PIXEL(got[0], red);
        EXPECT_PIXEL(got[1], blue);
        EXPECT_PIXEL(got[2], red);
        EXPECT_PIXEL(got[3], blue);
        second->destroy();
        frame.clean_instances();
    }
    EXPECT_EQ(read_whole_file(broken), "\x89PNG\r\n\x1a\n not a picture");

    // The slot is the type's: the last picture loaded into it shows on both.
    Active *second = thumbnail("8level", 600, 300);
    EXPECT_EQ(first->image, second->image);
    EXPECT_EQ(first->image->width, W);
    const std::vector<uint32_t> got = read({{150, 100}, {250, 100}, {650, 300}});
    for (uint32_t px : got)
        EXPECT_PIXEL(px, green);

    // Loading by handle into the same slot from a path of the data folder.
    ScriptFixture::call("KS_thumbnail_loadimage",
                        {first, 0, SLOT, "Data\\Worlds\\tuvo\\7level.png"});
    const std::vector<uint32_t> back = read({{150, 100}, {550, 300}});
    EXPECT_PIXEL(back[0], red);
    EXPECT_PIXEL(back[1], red);
    EXPECT_EQ(scripts.dialog_count(), 0);
}

class MenuText : public LevelThumbnails
{
protected:
    void TearDown() override
    {
        tuvo_reset_text();
        LevelThumbnails::TearDown();
    }
};

TEST_F(MenuText, TextIsMeasuredAtTheSizeTruncated)
{
    tuvo_set_font_path("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(tuvo_can_draw());
    const std::string text = "Level editor: 12 levels";
    const int at20 = tuvo_text_width(text, 20);
    ASSERT_GT(at20, 100);
    ASSERT_NE(at20, tuvo_text_width(text, 21));
    EXPECT_EQ(ScriptFixture::call("KS_gettextwidth", {text, 20.9}), std::to_string(at20));
    EXPECT_EQ(ScriptFixture::call("KS_gettextwidth", {"", 20}), "0");
}

} // namespace
