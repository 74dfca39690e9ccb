// The image bank under Xvfb with Mesa: pack, preload at start-up, draw and
// read the presented picture back. Tolerance 1 per channel.
#include "gametest.h"

#include "assetfile.h"
#include "generated/frame1_1.h"
#include "image.h"
#include "packer.h"
#include "platform_display.h"
#include "render.h"
#include "run.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

// 4 x 4 sprite: colour by cell, the bottom-right pixel transparent.
uint32_t sprite_pixel(int x, int y)
{
    // Fully transparent, so the background must show through here, and bit 15 of the alpha mask
    // must be clear.
    if (x == 3 && y == 3)
        return 0;
    // Neighbouring columns differ by 60 in red and neighbouring rows by 70 in green, so a pixel
    // taken from the wrong cell cannot pass within the tolerance of 1.
    return rgba(40 + 60 * x, 30 + 70 * y, 90, 255);
}

packer::ImageItem sprite()
{
    packer::ImageItem s;
    s.width = 4;
    s.height = 4;
    s.hotspot_x = 1;
    s.hotspot_y = 1;
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) {
            uint32_t c = sprite_pixel(x, y);
            // Splits the colour from its low byte upwards, which gives the red, green, blue, alpha
            // order of the item's bytes.
            for (int i = 0; i < 4; i++)
                s.rgba.push_back(uint8_t(c >> (8 * i)));
        }
    return s;
}

class ImageBank : public ::testing::Test
{
protected:
    // The asset file has to be complete before GameManager::init, which preloads the bank from it.
    // The manifest supplies the other assets and three images are added: the sprite at 5, a plain
    // 30 x 20 colour at 6, and the sprite again at 104, an id whose pixels stay readable. Slot 7
    // is left empty on purpose.
    void SetUp() override
    {
        packer::AssetSet set;
        std::string error;
        ASSERT_TRUE(packer::read_manifest(std::string(WUVOLO_SOURCE_DIR) +
                                              "/tools/sample/shaders.manifest",
                                          set, error))
            << error;
        set.images[5] = sprite();
        packer::ImageItem one;
        one.width = 30;
        one.height = 20;
        for (int i = 0; i < 600; i++)
            one.rgba.insert(one.rgba.end(), {10, 200, 60, 255});
        set.images[6] = one;
        set.images[104] = sprite();
        std::string data;
        ASSERT_TRUE(packer::build_asset_file(set, GAME_ASSET_COUNTS, data, error))
            << error;
        folder.scratch.write("Assets.dat", data);
        reset_assets();

        GameManager::init();
        static_frames.data = &rec;
        platform_before_swap = present_hook;
        static_frames.set_background_color(BaseColor(200, 100, 50, 255));
    }
    void TearDown() override
    {
        // After a draw, on_present still holds a lambda that refers to locals of a draw_and_read
        // call that has returned. Both hooks are cleared before the exit sequence so that nothing
        // can call it again.
        on_present = nullptr;
        platform_before_swap = nullptr;
        GameManager::exit_sequence();
    }
    // Draws fn over the frame background and reads the given view pixels
    // (y from the top) from the presented picture.
    std::vector<uint32_t> draw_and_read(std::function<void()> fn,
                                        const std::vector<std::pair<int, int>> &at)
    {
        std::vector<uint32_t> got;
        // Only stored here. It runs from the hook inside platform_swap_buffers, so got is filled
        // by the time that call returns, in the order of at.
        on_present = [&] {
            for (auto p : at)
                got.push_back(read_pixel_top(p.first, p.second, 480));
        };
        platform_begin_draw();
        Render::scaler = 1.0f;
        // Drawn before fn, so wherever fn leaves a pixel uncovered the test reads the background
        // colour.
        static_frames.draw(2);
        fn();
        platform_swap_buffers();
        return got;
    }
    GameFolder folder;
    RecordingFrameData rec;
};

TEST_F(ImageBank, PreloadDecodesUploadsAndLogs)
{
    const std::string log = folder.log.text();
    EXPECT_NE(log.find("Image read took "), std::string::npos);
    // The whole bank is a few kilobytes at most, which comes out as 0 in whole megabytes.
    EXPECT_NE(log.find("Full decompressed image bank: 0MB\n"), std::string::npos);
    EXPECT_NE(log.find("Image preload took "), std::string::npos);
    EXPECT_EQ(log.find("Unused image used!"), std::string::npos) << "not from the buffer";

    Image *s = get_internal_image_direct(5);
    EXPECT_EQ(s->flags, Image::USED | Image::SHARED | Image::STATIC);
    EXPECT_NE(s->texture, 0u);
    EXPECT_EQ(s->pixels, nullptr) << "freed after the upload";
    ASSERT_NE(s->alpha_mask, nullptr);
    // Fifteen set bits, one for each pixel from 0 to 14. The transparent corner is pixel 3 * 4 + 3
    // = 15, which also explains why this image lacks the SOLID flag that the single colour has.
    EXPECT_EQ(s->alpha_mask[0], 0x7FFFu) << "the mask follows the alpha channel";

    Image *keep = get_internal_image_direct(104);
    EXPECT_NE(keep->pixels, nullptr) << "a readable id keeps its pixels";
    EXPECT_TRUE(keep->flags & Image::KEEP);

    Image *one = get_internal_image_direct(6);
    EXPECT_EQ(one->flags, Image::USED | Image::SHARED | Image::STATIC |
                              Image::SINGLE_COLOR | Image::SOLID);
    EXPECT_EQ(one->width, 30);
    EXPECT_EQ(one->height, 20);
    unsigned char *px;
    int w, h;
    // The image reports 30 x 20 but its texture is one pixel, so code that works from the
    // texture's size must not take it for the image's.
    Render::get_pixels(one->texture, &px, &w, &h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
    Render::destroy_pixels(one->texture, px);

    Image *empty = get_internal_image_direct(7);
    EXPECT_EQ(empty->flags,
              Image::USED | Image::SHARED | Image::STATIC | Image::EMPTY_SLOT);
    EXPECT_EQ(empty->texture, 0u);
}

TEST_F(ImageBank, SpriteDrawsAtItsHotspot)
{
    Image *s = get_internal_image_direct(5);
    const uint32_t bg = rgba(200, 100, 50);
    // Unscaled: the picture's top-left at (100, 50).
    std::vector<std::pair<int, int>> at;
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
            at.push_back({100 + x, 50 + y});
    // One pixel diagonally outside the sprite. It must show the background, which catches a
    // picture drawn too far up and left.
    at.push_back({99, 49});
    auto got =
        draw_and_read([&] { s->draw(101, 51, BaseColor(), 0.0f, 1.0f, 1.0f); }, at);
    ASSERT_EQ(got.size(), 17u);
    for (int i = 0; i < 16; i++) {
        uint32_t want = i == 15 ? bg : sprite_pixel(i % 4, i / 4);
        EXPECT_TRUE(near_color(got[i], want)) << i << " " << color_text(got[i]);
    }
    EXPECT_TRUE(near_color(got[16], bg));

    // Mirrored: column x shows the picture's column 3 - x.
    got = draw_and_read([&] { s->draw_flip_x(101, 51, BaseColor(), 0.0f, 1.0f, 1.0f); },
                        {{100, 50}, {103, 51}});
    EXPECT_TRUE(near_color(got[0], sprite_pixel(3, 0))) << color_text(got[0]);
    EXPECT_TRUE(near_color(got[1], sprite_pixel(0, 1))) << color_text(got[1]);

    // Twice the size: corners floor(-2 + 0.5) = -2 and floor(6 + 0.5) = 6.
    got = draw_and_read([&] { s->draw(101, 51, BaseColor(), 0.0f, 2.0f, 2.0f); },
                        {{99, 49}, {100, 50}, {106, 50}, {98, 49}, {107, 50}});
    // The hotspot is one pixel in, so doubling puts the left edge at 101 - 2 = 99 and the right
    // edge at 101 + 6 = 107, which is no longer covered. Column 0 fills x = 99 and 100, column 3
    // fills 105 and 106, and 98 and 107 show the background.
    EXPECT_TRUE(near_color(got[0], sprite_pixel(0, 0))) << color_text(got[0]);
    EXPECT_TRUE(near_color(got[1], sprite_pixel(0, 0))) << color_text(got[1]);
    EXPECT_TRUE(near_color(got[2], sprite_pixel(3, 0))) << color_text(got[2]);
    EXPECT_TRUE(near_color(got[3], bg)) << color_text(got[3]);
    EXPECT_TRUE(near_color(got[4], bg)) << color_text(got[4]);

    // A quarter turn is counter-clockwise on screen: picture (X, Y) relative
    // to the hotspot lands at (x + Y, y - X).
    got = draw_and_read([&] { s->draw(101, 51, BaseColor(), 90.0f, 1.0f, 1.0f); },
                        {{100, 51}, {100, 48}, {102, 51}});
    // The formula maps edges, so a pixel lands as an area. Picture pixel (3, 0) spans X from 2 to
    // 3 and Y from -1 to 0 around the hotspot, which gives x from 100 to 101 and y from 48 to 49,
    // the screen pixel (100, 48).
    EXPECT_TRUE(near_color(got[0], sprite_pixel(0, 0))) << color_text(got[0]);
    EXPECT_TRUE(near_color(got[1], sprite_pixel(3, 0))) << color_text(got[1]);
    EXPECT_TRUE(near_color(got[2], sprite_pixel(0, 2))) << color_text(got[2]);

    // A scale of 0 draws nothing; a sub-rectangle ignores the hotspot.
    got = draw_and_read(
        [&] {
            s->draw(101, 51, BaseColor(), 0.0f, 0.0f, 1.0f);
            s->draw(300, 200, 1, 2, 2, 1, BaseColor());
        },
        {{100, 50}, {300, 200}, {301, 200}, {302, 200}, {300, 201}});
    // Zero in one direction is enough to draw nothing. The second call takes a 2 x 1 piece
    // starting at (1, 2) and puts its corner exactly at (300, 200), so the pixels to its right and
    // below stay background.
    EXPECT_TRUE(near_color(got[0], bg));
    EXPECT_TRUE(near_color(got[1], sprite_pixel(1, 2))) << color_text(got[1]);
    EXPECT_TRUE(near_color(got[2], sprite_pixel(2, 2))) << color_text(got[2]);
    EXPECT_TRUE(near_color(got[3], bg));
    EXPECT_TRUE(near_color(got[4], bg));
}

TEST_F(ImageBank, SingleColourStretchesOnePixel)
{
    Image *one = get_internal_image_direct(6);
    auto got = draw_and_read([&] { one->draw(10, 10, BaseColor(), 0.0f, 1.0f, 1.0f); },
                             {{10, 10}, {39, 29}, {40, 30}});
    // Drawn at (10, 10), the 30 x 20 image covers x from 10 to 39 and y from 10 to 29. The first
    // two points are its opposite corners and (40, 30) is just past the second.
    EXPECT_TRUE(near_color(got[0], rgba(10, 200, 60)));
    EXPECT_TRUE(near_color(got[1], rgba(10, 200, 60)));
    EXPECT_TRUE(near_color(got[2], rgba(200, 100, 50)));
}

TEST_F(ImageBank, LaterLoadsReadTheFile)
{
    Image *s = get_internal_image_direct(5);
    // Start-up left this image without pixels once its texture was made. After the unload, load
    // has to fetch the record again, and non-null pixels show that it did.
    s->unload();
    folder.log.clear();
    s->load();
    ASSERT_NE(s->pixels, nullptr);
    EXPECT_EQ(s->width, 4);
    Image *empty = get_internal_image_direct(7);
    empty->load();
    // The exact match also shows that reloading the sprite logged nothing; the one line comes from
    // the empty slot, which stayed silent during the preload.
    EXPECT_EQ(folder.log.text(), "Unused image used!\n");
}

} // namespace
