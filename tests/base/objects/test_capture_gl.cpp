// The screen capture under Xvfb with Mesa: the PNG written at the end of the
// frame draw (size, format, the pixels of a known scene, rows from the top),
// the crop rectangle, surfaces that show the thumbnail by name, the image
// cache dropping the file, and the failures that still make the thumbnail.
// Thumbnail pixels are sampled away from colour edges, so they are exact.
#include "base/gametest.h"
#include "base/scenetest.h"

#include "imagecache.h"
#include "objects/capture.h"
#include "objects/surface.h"
#include "platform_display.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const uint32_t BG = rgba(200, 100, 50);
const uint32_t RED = rgba(255, 0, 0);
const uint32_t BLUE = rgba(0, 0, 255);
const uint32_t YELLOW = rgba(255, 255, 0);
const uint32_t BLACK = rgba(0, 0, 0);

struct Png {
    int width = 0, height = 0, channels = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

Png read_png(const std::string &path)
{
    Png png;
    unsigned char *data =
        stbi_load(path.c_str(), &png.width, &png.height, &png.channels, 4);
    if (data == nullptr)
        return png;
    png.pixels.resize(size_t(png.width) * png.height);
    memcpy(png.pixels.data(), data, png.pixels.size() * 4);
    stbi_image_free(data);
    return png;
}

size_t count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + 1))
        n++;
    return n;
}

class Capture : public ::testing::Test
{
protected:
    GameFolder folder;
    RecordingFrameData rec;
    Frames &frame = static_frames;

    void SetUp() override
    {
        ASSERT_TRUE(start_three_layer_frame(&rec, BaseColor(200, 100, 50, 255)));
        platform_before_swap = present_hook;
    }
    void TearDown() override
    {
        on_present = nullptr;
        platform_before_swap = nullptr;
        frame.reset();
        CaptureObject::set_filename("");
        CaptureObject::capture = false;
        CaptureObject::set_origin(0, 0);
        CaptureObject::set_size(854, 480);
        GameManager::exit_sequence();
    }
    void reset_layers() { reset_three_layer_frame(BaseColor(200, 100, 50, 255)); }
    BoxObject *box(int x1, int y1, int x2, int y2, uint32_t color, int layer = 0)
    {
        BoxObject *b = BoxObject::create(x1, y1, x2 - x1, y2 - y1, 10);
        b->blend_color = BaseColor::from_int(color);
        frame.add_object(b, layer);
        return b;
    }
    // Red and blue halves inside a border of 60 by 40 pixels, a yellow
    // patch at the top left.
    void scene()
    {
        box(60, 40, 427, 440, RED);
        box(427, 40, 794, 440, BLUE);
        box(60, 40, 200, 140, YELLOW, 1);
    }
    // One frame draw with the given mode; reads view pixels (y from the top).
    std::vector<uint32_t> draw(int mode, const std::vector<std::pair<int, int>> &at = {})
    {
        return draw_frame_and_read(mode, nullptr, at);
    }
    // The thumbnail of one rectangle of the frame, written and read back.
    Png capture_rectangle(int x, int y, int w, int h, const std::string &name)
    {
        CaptureObject::set_origin(x, y);
        CaptureObject::set_size(w, h);
        CaptureObject::set_filename(name);
        CaptureObject::capture_frame();
        draw(2);
        return read_png(name);
    }
};

TEST_F(Capture, WritesAnRgbaThumbnailOfTheFrame)
{
    scene();
    CaptureObject::set_filename("thumb.png");
    CaptureObject::capture_frame();
    CaptureObject::capture_frame();
    draw(2);
    draw(2);
    const std::string log = folder.log.text();
    EXPECT_EQ(count(log, "Capture frame\n"), 2u);
    EXPECT_EQ(count(log, "On capture: thumb.png\n"), 1u) << "two requests, one capture";
    EXPECT_EQ(count(log, "Capture time: "), 1u);

    const std::string bytes = read_whole_file("thumb.png");
    ASSERT_GE(bytes.size(), 26u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    auto be32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) << 24 |
               uint32_t(uint8_t(bytes[at + 1])) << 16 |
               uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
    };
    EXPECT_EQ(be32(16), 216u);
    EXPECT_EQ(be32(20), 112u);
    EXPECT_EQ(bytes[24], 8) << "8 bits per channel";
    EXPECT_EQ(bytes[25], 6) << "RGBA";
    EXPECT_NE(access(".thumb.png.part", F_OK), 0) << "no temporary left";

    Png png = read_png("thumb.png");
    ASSERT_EQ(png.width, 216);
    ASSERT_EQ(png.height, 112);
    EXPECT_EQ(png.channels, 4);
    bool opaque = true;
    for (uint32_t p : png.pixels)
        opaque = opaque && (p >> 24) == 255;
    EXPECT_TRUE(opaque);
    // The whole 854 x 480 frame at its shape: 112 high, 199.3 wide from
    // column 8 (4.29 frame pixels per thumbnail pixel), black beside it.
    struct Case {
        int x, y;
        uint32_t want;
    };
    const Case cases[] = {
        {4, 2, BLACK}, {12, 2, BG},     {30, 20, YELLOW},
        {60, 60, RED}, {160, 60, BLUE}, {30, 100, RED},
        {30, 108, BG}, {197, 60, BG},   {210, 60, BLACK},
    };
    for (const Case &c : cases)
        EXPECT_EQ(png.at(c.x, c.y), c.want)
            << c.x << ", " << c.y << ": " << color_text(png.at(c.x, c.y));

    EXPECT_EQ(CaptureObject::image.width, 216);
    EXPECT_EQ(CaptureObject::image.height, 112);
    EXPECT_NE(CaptureObject::image.texture, 0u);
    EXPECT_TRUE(CaptureObject::image.flags & Image::SHARED);
}

TEST_F(Capture, ADrawWithMode3LeavesTheRequestPending)
{
    scene();
    CaptureObject::set_filename("thumb.png");
    CaptureObject::capture_window();
    draw(3);
    EXPECT_FALSE(folder.log.contains("On capture: "));
    EXPECT_NE(access("thumb.png", F_OK), 0);
    EXPECT_TRUE(CaptureObject::capture);
    draw(2);
    EXPECT_TRUE(folder.log.contains("Capture window\nOn capture: thumb.png\n"));
    EXPECT_EQ(read_png("thumb.png").width, 216);
}

TEST_F(Capture, TheRectangleCropsTheBorderBeforeScaling)
{
    scene();
    // As the game sets it: origin (1.5 t, t), size (854 - 3 t, 480 - 2 t).
    // 734 x 400: 112 high, 205.5 wide from column 5.
    const int t = 40;
    Png png = capture_rectangle(3 * t / 2, t, 854 - 3 * t, 480 - 2 * t, "crop.png");
    ASSERT_EQ(png.width, 216);
    ASSERT_EQ(png.height, 112);
    int border = 0;
    for (int x = 6; x < 210; x++)
        border += (png.at(x, 0) == BG) + (png.at(x, 111) == BG);
    for (int y = 0; y < 112; y++)
        border += (png.at(6, y) == BG) + (png.at(209, y) == BG);
    EXPECT_EQ(border, 0) << "no border pixel left";
    EXPECT_EQ(png.at(6, 0), YELLOW);
    EXPECT_EQ(png.at(6, 111), RED);
    EXPECT_EQ(png.at(209, 0), BLUE);
    EXPECT_EQ(png.at(209, 111), BLUE);
    EXPECT_EQ(png.at(2, 56), BLACK);
    EXPECT_EQ(png.at(213, 56), BLACK);
}

// A rectangle off the frame's middle, of the thumbnail's shape, is taken
// where it stands, counted from the top left: one at the top holds the
// yellow patch, one lower only the halves.
TEST_F(Capture, AnOffCentreRectangleIsTakenWhereItStands)
{
    scene();
    const struct {
        int x, y, w, h;
        uint32_t top_left, bottom_left, top_right;
    } cases[] = {
        {60, 40, 432, 224, YELLOW, RED, BLUE},
        {60, 216, 432, 224, RED, RED, BLUE},
        {60, 40, 135, 70, YELLOW, YELLOW, YELLOW},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.y);
        Png png = capture_rectangle(c.x, c.y, c.w, c.h, "band.png");
        ASSERT_EQ(png.width, 216);
        ASSERT_EQ(png.height, 112);
        EXPECT_EQ(png.at(1, 1), c.top_left) << color_text(png.at(1, 1));
        EXPECT_EQ(png.at(1, 110), c.bottom_left) << color_text(png.at(1, 110));
        EXPECT_EQ(png.at(214, 1), c.top_right) << color_text(png.at(214, 1));
    }
}

// A rectangle of another shape keeps it: a tall one across the halves is
// 112 high and 56 wide from column 80, black left and right of it.
TEST_F(Capture, ARectangleKeepsItsShapeBlackBesideIt)
{
    scene();
    Png png = capture_rectangle(327, 40, 200, 400, "tall.png");
    ASSERT_EQ(png.width, 216);
    const struct {
        int x, y;
        uint32_t want;
    } cases[] = {{40, 56, BLACK}, {78, 56, BLACK},  {85, 2, RED},     {85, 56, RED},
                 {130, 56, BLUE}, {130, 109, BLUE}, {137, 56, BLACK}, {175, 56, BLACK}};
    for (const auto &c : cases)
        EXPECT_EQ(png.at(c.x, c.y), c.want)
            << c.x << ", " << c.y << ": " << color_text(png.at(c.x, c.y));
}

// A capture told which objects it shows is taken of a draw of those alone;
// the screen's own draw after it still shows everything, and the next
// capture shows everything again.
TEST_F(Capture, ACaptureOfSomeObjectsLeavesTheOthersOutOfItAlone)
{
    scene();
    BoxObject *patch = box(0, 0, 854, 480, rgba(255, 0, 255), 2);
    static const FrameObject *left_out = nullptr;
    left_out = patch;
    CaptureObject::show_only([](const FrameObject *o) { return o != left_out; });
    Png png = capture_rectangle(0, 0, 854, 480, "some.png");
    ASSERT_EQ(png.width, 216);
    EXPECT_EQ(png.at(30, 20), YELLOW) << color_text(png.at(30, 20));
    EXPECT_EQ(png.at(160, 60), BLUE) << color_text(png.at(160, 60));
    const auto shown = draw(3, {{400, 240}});
    EXPECT_TRUE(near_color(shown[0], rgba(255, 0, 255), 2)) << color_text(shown[0]);
    png = capture_rectangle(0, 0, 854, 480, "all.png");
    EXPECT_EQ(png.at(160, 60), rgba(255, 0, 255)) << color_text(png.at(160, 60));
}

TEST_F(Capture, ASurfaceLoadingTheNameShowsTheThumbnailAndLaterOnes)
{
    scene();
    CaptureObject::set_filename("thumb.png");
    CaptureObject::capture_frame();
    draw(2);
    ASSERT_EQ(unlink("thumb.png"), 0) << "the surface must not need the file";

    reset_layers();
    SurfaceObject *s = new (SurfaceObject::pool.alloc()) SurfaceObject(300, 200, 198);
    s->images.emplace_back();
    s->images[0].reset(24, 24);
    s->set_edit_image(0, true);
    s->load("thumb.png");
    EXPECT_FALSE(s->load_failed);
    EXPECT_EQ(s->images[0].image, &CaptureObject::image);
    EXPECT_EQ(s->width, 216);
    EXPECT_EQ(s->height, 112);
    frame.add_object(s, 2);
    // Thumbnail pixels (30, 20), (60, 60), (160, 60) and (2, 2) at (300, 200).
    auto got = draw(3, {{330, 220}, {360, 260}, {460, 260}, {302, 202}, {290, 260}});
    const uint32_t want[] = {YELLOW, RED, BLUE, BLACK, BG};
    for (size_t i = 0; i < got.size(); i++)
        EXPECT_TRUE(near_color(got[i], want[i], 2)) << i << ": " << color_text(got[i]);

    // A new capture while the surface is hidden; it then shows the new one.
    s->set_visible(false);
    box(0, 0, 854, 480, rgba(255, 0, 255), 1);
    CaptureObject::capture_frame();
    draw(2);
    s->set_visible(true);
    frame.layers[1].visible = false;
    got = draw(3, {{360, 260}, {460, 260}});
    for (uint32_t c : got)
        EXPECT_TRUE(near_color(c, rgba(255, 0, 255), 2)) << color_text(c);
}

TEST_F(Capture, TheImageCacheReadsTheNewFile)
{
    std::vector<uint32_t> old(16, rgba(0, 255, 0));
    ASSERT_TRUE(stbi_write_png("shot.png", 4, 4, 4, old.data(), 16));
    Image *before = get_image_cache("shot.png", 0, 0, 0, 0, BaseColor(0, 0, 0, 0));
    ASSERT_NE(before, nullptr);
    ASSERT_EQ(before->width, 4);

    scene();
    CaptureObject::set_filename("shot.png");
    CaptureObject::capture_frame();
    draw(2);
    EXPECT_TRUE(folder.log.contains("Found image in cache: shot.png\n"));
    Image *after = get_image_cache("shot.png", 0, 0, 0, 0, BaseColor(0, 0, 0, 0));
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->width, 216);
    ASSERT_NE(after->pixels, nullptr);
    uint32_t p;
    memcpy(&p, after->pixels + (60 * 216 + 60) * 4, 4);
    EXPECT_EQ(p, RED) << color_text(p);
}

TEST_F(Capture, AFailedWriteStillMakesTheThumbnailAndDropsTheCache)
{
    scene();
    for (const std::string name : {"", "missing/folder/t.png"}) {
        folder.log.clear();
        EXPECT_EQ(get_image_cache(name, 0, 0, 0, 0, BaseColor(0, 0, 0, 0)), nullptr);
        ASSERT_TRUE(has_image_cache(name));
        CaptureObject::image.width = 0;
        CaptureObject::set_filename(name);
        CaptureObject::capture_frame();
        draw(2);
        EXPECT_TRUE(
            folder.log.contains("Could not open file for PNG write: " + name + "\n"))
            << "'" << name << "': " << folder.log.text();
        EXPECT_TRUE(folder.log.contains("Capture time: "));
        EXPECT_EQ(CaptureObject::image.width, 216) << "'" << name << "'";
        EXPECT_NE(CaptureObject::image.texture, 0u);
        EXPECT_FALSE(has_image_cache(name)) << "'" << name << "'";
    }
    EXPECT_NE(access("missing", F_OK), 0) << "nothing created";

    // A name that is a folder keeps the folder as it was.
    ASSERT_EQ(mkdir("taken.png", 0755), 0);
    CaptureObject::set_filename("taken.png");
    CaptureObject::capture_frame();
    draw(2);
    EXPECT_TRUE(folder.log.contains("Could not open file for PNG write: taken.png\n"));
    EXPECT_NE(access(".taken.png.part", F_OK), 0);
}

} // namespace
