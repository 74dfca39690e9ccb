// The palette and colour functions on the picture: a 5 x 5 palette file of
// one colour per pixel is loaded by its name, the frame background and a
// tinted sprite take its colours, and the drawn frame is read back under
// Xvfb (tolerance 1 per channel).
#include "base/gametest.h"

#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "game/scriptfixture.h"
#include "game/spine/access.h"
#include "imagecache.h"
#include "objects/active.h"
#include "platform.h"
#include "platform_display.h"
#include "run.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <string>
#include <vector>

using namespace sheet;

namespace
{

// Palette pixel (x, y): red 40x + 10, green 40y + 20, blue 100 + 10x + 10y.
uint32_t cell(int x, int y)
{
    return rgba(40 * x + 10, 40 * y + 20, 100 + 10 * x + 10 * y);
}

class ColoursOnScreen : public ::testing::Test
{
protected:
    ScriptFixture scripts;
    RecordingFrameData rec;
    Frames &frame = static_frames;
    Image *palette_bank = nullptr;
    Image *level_bank = nullptr;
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
        frame.on_frame_1_init();
        // As the start events set it up.
        comma_parser(&frame)->add_delimiter(",");
        // Only this test's objects are drawn.
        for (ObjectList &list : frame.instances)
            for (size_t i = 1; i < list.items.size(); i++)
                list.items[i].obj->flags &= ~VISIBLE;
        palette_bank = anim_datacolours_74.items[0]->dirs[0]->frames[0];
        level_bank = anim_level_85.items[0]->dirs[0]->frames[0];

        std::vector<uint32_t> pixels;
        for (int y = 0; y < 5; y++)
            for (int x = 0; x < 5; x++)
                pixels.push_back(cell(x, y));
        scripts.scratch.write("Data/Palettes/.keep", "");
        ASSERT_TRUE(stbi_write_png("Data/Palettes/five.png", 5, 5, 4, pixels.data(), 20));
        std::vector<uint32_t> white(16 * 16, rgba(255, 255, 255));
        ASSERT_TRUE(stbi_write_png("Data/white.png", 16, 16, 4, white.data(), 64));
    }
    void TearDown() override
    {
        on_present = nullptr;
        platform_before_swap = nullptr;
        if (!started)
            return;
        frame.reset();
        anim_datacolours_74.items[0]->dirs[0]->frames[0] = palette_bank;
        anim_level_85.items[0]->dirs[0]->frames[0] = level_bank;
        reset_image_cache();
        LuaObject::start_gc();
        GameManager::exit_sequence();
    }
    void call(const std::string &code)
    {
        scripts.run(code);
        EXPECT_EQ(scripts.dialog_count(), 0) << read_whole_file(scripts.dialogs);
    }
    std::vector<uint32_t> draw(const std::vector<std::pair<int, int>> &at)
    {
        return draw_frame_and_read(3, nullptr, at);
    }
};

#define EXPECT_PIXEL(got, want)                                                          \
    EXPECT_TRUE(near_color(got, want)) << color_text(got) << " not " << color_text(want)

TEST_F(ColoursOnScreen, APaletteFileColoursTheBackgroundAndTintsASprite)
{
    call("KS_loadpalette('Data/Palettes/', 'five.png')");
    FrameObject *colours = last(&frame, TYPE_DATACOLOURS_74);
    EXPECT_EQ(string(colours, B), "Data/Palettes/");
    EXPECT_EQ(string(colours, A), "five.png");
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 5; x++)
            EXPECT_EQ(uint32_t(palette_colour(&frame, x, y)) | 0xFF000000u, cell(x, y))
                << x << "," << y;
    EXPECT_EQ(palette_colour(&frame, 5, 0), 0) << "outside the picture";
    scripts.run("return KS_getpalettename()");
    EXPECT_EQ(LuaObject::get_str_return(1), "five");

    // The background from the scripts' colour role.
    ScriptFixture::set_numbers_for("getuicolour", "background", {3, 1});
    call("KS_setbackcolour()");
    std::vector<uint32_t> got = draw({{5, 5}, {800, 400}});
    EXPECT_PIXEL(got[0], cell(3, 1));
    EXPECT_PIXEL(got[1], cell(3, 1));

    // A white sprite, tinted from a darkened cell, then from its own cell.
    FrameObject *level = frame.add_object(create_level_85(300, 200), 1);
    level->flags |= VISIBLE;
    call("KS_loadcolourselector(" + ScriptFixture::lua_number(handle(level)) +
         ", 'Data/white.png')");
    ASSERT_NE(static_cast<Active *>(level)->image, level_bank) << "the picker's picture";
    call("KS_setdepthcolour(" + ScriptFixture::lua_number(handle(level)) + ", 2, 3, 25)");
    got = draw({{302, 202}, {312, 212}, {5, 5}});
    EXPECT_PIXEL(got[0], rgba(90 - 25, 140 - 25, 150 - 25));
    EXPECT_PIXEL(got[1], rgba(90 - 25, 140 - 25, 150 - 25));
    EXPECT_PIXEL(got[2], cell(3, 1));
    set_string(level, J, "4,4");
    call("KS_updatelevelcolour(" + ScriptFixture::lua_number(handle(level)) + ")");
    got = draw({{305, 205}});
    EXPECT_PIXEL(got[0], cell(4, 4));

    // A second palette replaces the first; a name that leaves the data
    // folder keeps it.
    std::vector<uint32_t> grey(5 * 5, rgba(60, 60, 60));
    ASSERT_TRUE(stbi_write_png("Data/Palettes/grey.png", 5, 5, 4, grey.data(), 20));
    call("KS_loadpalette('Data/Palettes/', 'grey.png')");
    EXPECT_EQ(uint32_t(palette_colour(&frame, 4, 4)), 0x3C3C3Cu);
    call("KS_loadpalette('Data/Palettes/', '../../../five.png')");
    EXPECT_EQ(uint32_t(palette_colour(&frame, 4, 4)), 0x3C3C3Cu);
    call("KS_loadpalette('Data/Palettes/', 'missing.png')");
    EXPECT_EQ(uint32_t(palette_colour(&frame, 4, 4)), 0x3C3C3Cu) << "an unreadable file";
    call("KS_updatelevelcolour(" + ScriptFixture::lua_number(handle(level)) + ")");
    got = draw({{305, 205}});
    EXPECT_PIXEL(got[0], rgba(60, 60, 60));
}

} // namespace
