// The drawing surface's state without drawing: which images are shown and
// edited and how the object's size follows them, the polygon points, scroll
// arithmetic, what the blits queue, loads (failures, the capture's name,
// save-game thumbnails read again) and the operations that only log.
#include "base/scenetest.h"

#include "imagecache.h"
#include "objects/active.h"
#include "objects/capture.h"
#include "objects/surface.h"
#include "shaderparams.h"
#include "support/testsupport.h"

#include <stb_image_write.h>

#include <climits>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Checks what a drawing surface records instead of what reaches the screen: sizes, indexes,
// polygon points, queued blits and quads, flags and log text. make() builds a surface with empty
// images, edits and shows image 0 and by default adds it to the frame. Pictures are either pic,
// which has a size but is never uploaded, or PNG files written to a scratch directory that the
// fixture makes current, so relative names land there. A test then calls the surface and reads its
// public state, and the log is captured for the calls that report something.
class SurfaceTest : public SceneTest
{
protected:
    // Has to stay above cd: members are built in the order they are declared, and cd takes its
    // path from this one. They are destroyed in reverse, so the directory is left before scratch
    // goes.
    ScratchDir scratch;
    ChangeDir cd{scratch.path()};
    LogCapture log;
    Image pic; // 8 x 4, never uploaded

    void SetUp() override
    {
        SceneTest::SetUp();
        pic.width = 8;
        pic.height = 4;
        pic.flags = Image::SHARED;
    }
    // A surface with `count` empty images of w x h, image 0 edited and shown.
    SurfaceObject *make(int count = 1, int w = 20, int h = 10, bool add = true)
    {
        // The position 50, 60 comes back in the expected boxes and relative points below.
        SurfaceObject *s = new (SurfaceObject::pool.alloc()) SurfaceObject(50, 60, 198);
        for (int i = 0; i < count; i++) {
            s->images.emplace_back();
            s->images.back().reset(w, h);
        }
        // With a count of 0 this index is out of range, which gives a surface without an edit
        // image.
        s->set_edit_image(0, true);
        if (add)
            frame.add_object(s, 0);
        return s;
    }
    // The ASSERT returns from this helper only, so the calling test goes on after a failed write.
    void write_png(const std::string &path, int w, int h, uint32_t color)
    {
        // The PNG writer reads four bytes per pixel in the order red, green, blue, alpha. On a
        // little-endian machine 0xFF00FF00 is therefore opaque green.
        std::vector<uint32_t> px(size_t(w) * h, color);
        ASSERT_TRUE(stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4));
    }
};

TEST_F(SurfaceTest, ObjectSizeFollowsTheDisplayedEditImage)
{
    SurfaceObject *s = make(2);
    EXPECT_EQ(s->width, 20);
    EXPECT_EQ(s->height, 10);

    s->images[0].set_image(&pic);
    // The picture was put into the image directly, so image 0 is selected again to bring the
    // object's size up to date. False as the second argument leaves the choice of shown image
    // alone.
    s->set_edit_image(0, false);
    EXPECT_EQ(s->width, 8) << "the picture's size";
    s->resize(16, 8);
    EXPECT_EQ(s->width, 16);
    EXPECT_EQ(s->height, 8);
    EXPECT_EQ(s->collision->aabb[2], 50 + 16) << "the box follows a resize";
    EXPECT_EQ(s->collision->aabb[3], 60 + 8);

    s->set_scale(2.0f);
    EXPECT_EQ(s->width, 32);
    EXPECT_EQ(s->height, 16);
    // The canvas cuts the picture: 16 x 4 / 8 wide, 8 x 2 / 4 high, times 2.
    s->resize_canvas(1, 1, 4, 2);
    // The image is 16 x 8 for a picture of 8 x 4, a stretch of 2 both ways. A canvas of 4 x 2
    // gives 8 x 4, and the scale of 2 makes 16 x 8.
    s->set_edit_image(0, false);
    EXPECT_EQ(s->width, 16);
    EXPECT_EQ(s->height, 8);
    s->resize_canvas(1, 1, 6, 3);
    EXPECT_EQ(s->images[0].canvas_width, 4) << "a canvas only shrinks";
    EXPECT_EQ(s->images[0].canvas_height, 2);

    // Editing another image leaves the object's size alone.
    s->set_edit_image(1, false);
    EXPECT_EQ(s->display_index, 0);
    // resize() acts on the edit image, now image 1, while the object keeps the size of image 0,
    // which is still shown.
    s->resize(5, 7);
    EXPECT_EQ(s->images[1].width, 5);
    EXPECT_EQ(s->width, 16);
    EXPECT_EQ(s->get_edit_width(), 5);
    EXPECT_EQ(s->get_image_width(0), 5) << "answers for the edit image";
    EXPECT_EQ(s->get_display_width(), 16);

    // There are two images, so 7 is out of range. The edit index becomes -1, and true carries that
    // over to the display index.
    s->set_edit_image(7, true);
    EXPECT_EQ(s->edit_index, -1);
    EXPECT_EQ(s->display_index, -1);
    EXPECT_EQ(s->get_edit_width(), 0);
    EXPECT_EQ(s->get_display_width(), 0);
    s->resize(99, 99);
    s->reverse_x();
    s->set_hotspot(50, 50);
    EXPECT_EQ(s->images[1].width, 5) << "nothing without an edit image";

    s->display_follows_edit = true;
    s->set_display_image(1);
    EXPECT_EQ(s->display_index, -1) << "ignored while the display follows";
    // The flag also holds back the display request made through the second argument, so the
    // display index stays at -1.
    s->set_edit_image(1, true);
    EXPECT_EQ(s->display_index, -1);
    s->display_follows_edit = false;
    s->set_display_image(1);
    EXPECT_EQ(s->display_index, 1);
    // 2 equals the number of images, the first index past the end, and clears the display instead
    // of keeping image 1.
    s->set_display_image(2);
    EXPECT_EQ(s->display_index, -1);
}

TEST_F(SurfaceTest, HotspotScaleAndCanvasEdges)
{
    SurfaceObject *s = make();
    // The hotspot is given in percent of the size: 50 of 20 wide and 100 of 10 high are both 10
    // pixels. The box moves back by that much, so its left edge is 50 - 10 = 40 and its right edge
    // 40 + 20 = 60.
    s->set_hotspot(50, 100);
    EXPECT_EQ(s->box->off_x, -10);
    EXPECT_EQ(s->box->off_y, -10);
    EXPECT_EQ(s->collision->aabb[0], 40);
    EXPECT_EQ(s->collision->aabb[1], 50);
    EXPECT_EQ(s->collision->aabb[2], 60);

    s->set_scale(0.5f);
    EXPECT_EQ(s->width, 10);
    s->set_scale(0.0f);
    // The width is already 0 from the scale before, and a new scale cannot bring it back, though
    // the scale itself is stored.
    s->set_scale(3.0f);
    EXPECT_EQ(s->width, 0) << "no division by a zero scale";
    EXPECT_EQ(s->scale, 3.0f);

    s->resize_canvas(5, 0, 5, 9);
    EXPECT_EQ(s->images[0].width, 0) << "an empty canvas empties the image";
    EXPECT_EQ(s->images[0].canvas_height, 0);

    s->apply_matrix(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
    EXPECT_EQ(s->effect, 10);
    ASSERT_NE(s->shader_parameters, nullptr);
    EXPECT_EQ(s->shader_parameters->get(hash_shader_parameter("radius")), 2.25);

    s->draw_rect(0, 0, 1, 1, BaseColor());
    // The lowest byte is red, so 0x00332211 gives red 0x11, green 0x22 and blue 0x33. The alpha
    // becomes 255 whatever the top byte says, and no quad is left in the queue.
    s->clear(0x00332211);
    EXPECT_TRUE(s->quads.empty());
    EXPECT_EQ(s->clear_color, BaseColor(0x11, 0x22, 0x33, 255));
    s->clear_alpha(7);
    EXPECT_EQ(s->blend_color.a, 7);
}

TEST_F(SurfaceTest, PointsOutsideThePolygonAreRefused)
{
    SurfaceObject *s = make();
    for (int i = 0; i < 4; i++)
        s->insert_point(-1, i, 10 * i);
    // Index -1 means append, and the polygon has room for four points.
    s->insert_point(-1, 99, 99);
    EXPECT_EQ(s->point_count, 4) << "a fifth appended point is refused";
    // 4 is the first index past the end, and -2 is refused because -1 is the only negative index
    // with a meaning.
    for (int bad : {-2, 4, 5, 1000, INT_MIN, INT_MAX})
        s->insert_point(bad, 77, 77);
    EXPECT_TRUE(log.contains("Surface point index out of range: 4\n"));
    EXPECT_TRUE(log.contains("Surface point index out of range: -2\n"));
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(s->points[i].x, i) << "point " << i << " kept";

    s->insert_point(2, 5, 6);
    EXPECT_EQ(s->points[2].x, 5);
    EXPECT_EQ(s->point_count, 4) << "an index given does not append";

    frame.layers[0].x = 3;
    frame.layers[0].y = 4;
    s->relative_points = true;
    s->insert_point(1, 100, 100);
    // Relative points are stored after taking off the object's position and the layer's offset:
    // 100 - 50 - 3 = 47 across and 100 - 60 - 4 = 36 down.
    EXPECT_EQ(s->points[1].x, 100 - 50 - 3);
    EXPECT_EQ(s->points[1].y, 100 - 60 - 4);

    // The offset is added to the stored points and the count goes back to 0, so the next appended
    // point starts a new polygon.
    s->draw_polygon(1000, 2000, BaseColor(1, 2, 3, 4));
    EXPECT_EQ(s->point_count, 0);
    ASSERT_EQ(s->quads.size(), 1u);
    EXPECT_EQ(s->quads[0].points[0].x, 1000);
    EXPECT_EQ(s->quads[0].points[1].y, 2000 + 36);
    EXPECT_EQ(s->points[2].x, 1005) << "moved in place";
    // A polygon is drawn opaque, its alpha of 4 replaced by 255, whereas the rectangle below keeps
    // its alpha of 9.
    EXPECT_EQ(s->quads[0].color, BaseColor(1, 2, 3, 255).get_int());

    s->draw_rect(1, 2, 10, 20, BaseColor(9, 9, 9, 9));
    const SurfaceQuad &r = s->quads[1];
    // Corners run around the rectangle: point 2 is opposite the start, at 1 + 10 and 2 + 20, and
    // point 3 is back at the left edge.
    EXPECT_EQ(r.points[2].x, 11);
    EXPECT_EQ(r.points[2].y, 22);
    EXPECT_EQ(r.points[3].x, 1);
    EXPECT_EQ(r.color, BaseColor(9, 9, 9, 9).get_int());
}

TEST_F(SurfaceTest, ScrollWrapsByThePictureSize)
{
    SurfaceObject *s = make();
    // Without a picture there is no size to wrap by, but the wrap flag is still taken over.
    s->scroll(5, 5, true);
    EXPECT_TRUE(s->images[0].wrap);
    EXPECT_EQ(s->images[0].scroll_x, 0) << "no picture, no scroll";

    s->images[0].set_image(&pic);
    struct Case {
        int start, delta, want_x, want_y;
    };
    // Picture 8 x 4; the remainder takes the sign of the dividend.
    const Case cases[] = {
        {0, 3, 3, 3}, {3, 7, 2, 2}, {0, -3, -3, -3}, {-3, -6, -1, -1}, {0, INT_MAX, 7, 3},
    };
    // From 3 by 7 gives 10, which leaves 2 for both 8 and 4. From -3 by -6 gives -9, which leaves
    // -1 for both. The INT_MAX row starts at 0 so that the sum itself does not overflow.
    for (const Case &c : cases) {
        s->images[0].scroll_x = s->images[0].scroll_y = c.start;
        s->scroll(c.delta, c.delta, false);
        EXPECT_EQ(s->images[0].scroll_x, c.want_x) << c.start << " + " << c.delta;
        EXPECT_EQ(s->images[0].scroll_y, c.want_y) << c.start << " + " << c.delta;
        EXPECT_FALSE(s->images[0].wrap);
    }

    // Pasted blits wrap by the edit image's size (20 x 10).
    s->images[0].reset(20, 10);
    s->images.emplace_back();
    s->images[1].set_image(&pic);
    s->set_dest_pos(16, 0);
    s->blit_image(1);
    // The blit moves from 16 to 22, past the width of 20, and comes back in at 2. Its rows run
    // from -3 to 0, so the last one still shows and y does not wrap.
    s->scroll(6, -3, true);
    ASSERT_EQ(s->blits.size(), 1u);
    EXPECT_EQ(s->blits[0].scroll_x, 6 - 20) << "past the right edge";
    EXPECT_EQ(s->blits[0].scroll_y, -3) << "still showing";
    // One more step puts the bottom edge at -4 + 4 = 0. Nothing is visible then, and the edit
    // image's height of 10 is added.
    s->scroll(0, -1, true);
    EXPECT_EQ(s->blits[0].scroll_y, -4 + 10) << "wholly above the top";
    EXPECT_EQ(s->blits[0].scroll_x, 6 - 20);
    EXPECT_EQ(s->images[0].scroll_x, 0) << "the image itself stays";
}

TEST_F(SurfaceTest, BlitQueuesTheActiveFrameInsideTheEditImage)
{
    SurfaceObject *s = make(); // edit image 20 x 10
    // Never added to the frame, so the test gives it back itself at the end.
    Active *a = new (Active::pool.alloc()) Active(0, 0, 30);
    a->image = &pic; // 8 x 4

    struct Case {
        int x, y;
        bool queued;
    };
    // A blit is queued if at least one pixel overlaps the edit image. For an 8 x 4 picture on 20 x
    // 10 that means x from -7 to 19 and y from -3 to 9.
    const Case cases[] = {
        {19, 0, true}, {20, 0, false}, {0, 9, true},  {0, 10, false},
        {-7, 0, true}, {-8, 0, false}, {0, -3, true}, {0, -4, false},
    };
    for (const Case &c : cases) {
        s->blits.clear();
        s->set_dest_pos(c.x, c.y);
        s->blit(a);
        EXPECT_EQ(s->blits.size(), c.queued ? 1u : 0u) << c.x << ", " << c.y;
    }
    EXPECT_TRUE(s->target_blit);

    s->set_dest_pos(0, 0);
    struct Scale {
        int dw, dh, sw, sh;
        double want_x, want_y;
    };
    // The scale is the destination size over the source size, and -1 stands for the picture's own
    // size. So 16 x 2 gives 16 / 8 = 2 and 2 / 4 = 0.5, and with a source of 4 x 2 a destination
    // of 16 x 8 gives 4 both ways.
    const Scale scales[] = {
        {-1, -1, -1, -1, 1.0, 1.0},
        {16, 2, -1, -1, 2.0, 0.5},
        {16, 8, 4, 2, 4.0, 4.0},
        {16, 8, 0, 0, 0.0, 0.0}, // no infinite scale
    };
    for (const Scale &c : scales) {
        s->blits.clear();
        s->set_dest_size(c.dw, c.dh);
        s->set_src_size(c.sw, c.sh);
        s->blit(a);
        ASSERT_EQ(s->blits.size(), 1u);
        EXPECT_EQ(s->blits[0].scale_x, c.want_x);
        EXPECT_EQ(s->blits[0].scale_y, c.want_y);
        EXPECT_EQ(s->blits[0].image, &pic);
    }

    // Back to the natural sizes, since these settings last from one blit to the next.
    s->set_dest_size(-1, -1);
    s->set_src_size(-1, -1);
    // 5 comes right after 11, so the expected 1 shows a fixed fallback and not the previous effect
    // kept.
    for (int e : {0, 1, 11, 5}) {
        s->blits.clear();
        s->set_effect(e);
        s->blit(a);
        ASSERT_EQ(s->blits.size(), 1u);
        EXPECT_EQ(s->blits[0].effect, e == 5 ? 1 : e);
    }
    EXPECT_TRUE(log.contains("Unsupported blit effect: 5\n"));
    EXPECT_FALSE(log.contains("Unsupported blit effect: 11"));

    SurfaceObject *none = make(0);
    none->blit(a);
    EXPECT_FALSE(none->target_blit) << "nothing without an edit image";
    // Lets go of the fixture's picture before the object is given back.
    a->image = nullptr;
    a->dealloc();
}

TEST_F(SurfaceTest, BlitImageAndCopyFromAnotherSurface)
{
    SurfaceObject *s = make(2);
    // The surface has two images, so 2 is just past the end.
    s->blit_image(2);
    s->blit_image(-1);
    EXPECT_FALSE(s->direct_blit) << "out of range does nothing";
    s->blit_image(1);
    EXPECT_TRUE(s->direct_blit);
    EXPECT_TRUE(s->blits.empty()) << "no picture, nothing queued";
    s->images[1].set_image(&pic);
    // Width and height are handled apart: 4 / 8 gives 0.5, while -1 keeps the height at scale 1.
    s->set_dest_size(4, -1);
    s->blit_image(1);
    ASSERT_EQ(s->blits.size(), 1u);
    EXPECT_EQ(s->blits[0].scale_x, 0.5);
    EXPECT_EQ(s->blits[0].scale_y, 1.0);

    SurfaceObject *other = make(1, 3, 3);
    other->images[0].set_image(&pic);
    other->images[0].scroll_x = 2;
    other->images[0].flip_x = true;
    s->blit(other, 1);
    s->blit(other, -1);
    s->blit(nullptr, 0);
    EXPECT_EQ(s->images[0].image, nullptr) << "out of range copies nothing";
    // The copy points to the same picture, with no pixels duplicated, and takes the scroll and
    // flip settings along.
    s->blit(other, 0);
    EXPECT_EQ(s->images[0].image, &pic);
    EXPECT_EQ(s->images[0].scroll_x, 2);
    EXPECT_TRUE(s->images[0].flip_x);
}

TEST_F(SurfaceTest, LoadFailsForATickAndTakesTheCaptureByName)
{
    SurfaceObject *s = make(1, 24, 24);
    s->blit_image(0);
    // A failed load also empties the edit image, and the object shrinks to 0 with it.
    s->load("missing.png");
    EXPECT_TRUE(s->load_failed);
    EXPECT_FALSE(s->direct_blit);
    EXPECT_EQ(s->images[0].image, nullptr);
    EXPECT_EQ(s->images[0].width, 0);
    EXPECT_EQ(s->width, 0);
    // The failure flag lasts until the next update(), so anything that wants it has to look before
    // then.
    s->update();
    EXPECT_FALSE(s->load_failed);

    write_png("pic.png", 5, 3, 0xFF00FF00u);
    // Set before the load, because the loaded image is expected to carry the KEEP flag.
    s->keep_pixels = true;
    s->load("pic.png");
    EXPECT_FALSE(s->load_failed);
    Image *img = s->images[0].image;
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(s->images[0].width, 5);
    EXPECT_EQ(s->images[0].canvas_height, 3);
    EXPECT_EQ(s->width, 5);
    EXPECT_TRUE(img->flags & Image::KEEP);
    EXPECT_TRUE(img->flags & Image::LINEAR_FILTER);

    // The capture's own name is taken from the GPU, never read.
    CaptureObject::image.width = 216;
    CaptureObject::image.height = 112;
    // The two spellings differ in their slashes, so the names must be brought to one form before
    // they are compared. No such file exists in the scratch directory, which leaves the capture as
    // the one way this load can succeed.
    CaptureObject::set_filename(".\\thumbs\\level.png");
    s->load("./thumbs/level.png");
    EXPECT_EQ(s->images[0].image, &CaptureObject::image);
    EXPECT_FALSE(s->load_failed);
    EXPECT_EQ(s->width, 216);
    EXPECT_EQ(s->height, 112);
    CaptureObject::set_filename("");
    s->load("");
    EXPECT_TRUE(s->load_failed) << "an empty name never matches the capture";
    // The capture's image is static and outlives this test, so its size is set back to 0.
    CaptureObject::image.width = CaptureObject::image.height = 0;
}

TEST_F(SurfaceTest, SaveGameThumbnailsAreReadAgain)
{
    mkdir("savegames", 0755);
    mkdir("levels", 0755);
    SurfaceObject *s = make(1, 24, 24);
    // The file is replaced by a larger one between two loads of the same name. Under savegames the
    // second load sees 3 x 3, elsewhere the 2 x 2 picture from the first load is still used.
    for (const char *path : {"savegames/t.png", "levels/t.png"}) {
        write_png(path, 2, 2, 0xFF0000FFu);
        s->load(path);
        ASSERT_NE(s->images[0].image, nullptr) << path;
        write_png(path, 3, 3, 0xFFFF0000u);
        s->load(path);
        ASSERT_NE(s->images[0].image, nullptr) << path;
        const bool again = std::string(path).find("savegames") != std::string::npos;
        EXPECT_EQ(s->images[0].width, again ? 3 : 2) << path;
        EXPECT_EQ(s->width, again ? 3 : 2) << path;
    }
}

TEST_F(SurfaceTest, UnimplementedOperationsOnlyLog)
{
    SurfaceObject *s = make();
    struct Case {
        std::function<void()> call;
        const char *message;
    };
    // Bools are logged as 1 or 0, and the colour 1, 0, 0, 0 as the number 1 because red is its
    // lowest byte.
    const Case cases[] = {
        {[&] { s->set_alpha_mode(3); },
         "SurfaceObject::set_alpha_mode not implemented: 3\n"},
        {[&] { s->set_transparent(1); },
         "SurfaceObject::set_transparent not implemented: 1\n"},
        {[&] { s->remove_alpha(); }, "Surface: Remove surface alpha\n"},
        {[&] { s->convert_hwa(); }, "Surface: Convert HWA\n"},
        {[&] { s->blit_background(); }, "Blit Surface background\n"},
        {[&] { s->blit_alpha(2); }, "Blit onto image alpha channel: 2\n"},
        {[&] { s->blit_from_alpha(4); }, "Blit from image alpha channel: 4\n"},
        {[&] { s->set_cache(true); }, "Set cache: 1\n"},
        {[&] { s->apply_color_matrix(1, 2, 3, 4, 5, 6, 7, 8, 9); },
         "Apply color matrix not implemented\n"},
        {[&] { s->set_compose_alpha(false); }, "Set compose alpha not implemented: 0\n"},
        {[&] { s->set_pixel(3, 4, BaseColor(1, 0, 0, 0)); },
         "Set pixel not implemented: 3 4 1\n"},
        {[&] { s->draw_gradient(0, 0, 1, 1, BaseColor(), BaseColor(), true, 0); },
         "Draw gradient not implemented\n"},
        {[&] { EXPECT_EQ(s->get_rgb(1, 1), 0); }, "Surface get rgb not implemented\n"},
        {[&] { s->set_abs_coords(true); }, "Surface::set_abs_coords: 1\n"},
        {[&] { s->use_source_region(9); }, "SurfaceObject::use_source_region: 9\n"},
        {[&] { s->save("out.png"); }, "Surface save not implemented: out.png\n"},
    };
    for (const Case &c : cases) {
        // The whole log is compared, so it has to be empty before each call, and an extra message
        // fails the row as well.
        log.clear();
        c.call();
        EXPECT_EQ(log.text(), c.message);
    }
    EXPECT_NE(access("out.png", F_OK), 0) << "save writes nothing";

    // Kept out of the table because the message appears once per process. This must be the first
    // set_alpha() call of the run, and the 6 then stays silent.
    log.clear();
    s->set_alpha(5);
    s->set_alpha(6);
    EXPECT_EQ(log.text(), "Surface: Set alpha not implemented: 5\n")
        << "once per process";
}

// Uses the global placeholder directly, without a scene or a frame.
TEST(DefaultSurface, IsAnEmptyPlaceholder)
{
    EXPECT_EQ(default_surface.type_id, 0);
    // The collision is its own plain box, as there is no separate box object, so code reading the
    // collision does not meet a null pointer.
    EXPECT_EQ(default_surface.collision, &default_surface.plain_box);
    EXPECT_EQ(default_surface.box, nullptr);
    EXPECT_EQ(default_surface.layer, &Layer::default_layer);
    EXPECT_NE(default_surface.alterables, nullptr);
    EXPECT_EQ(default_surface.width, 0);
    // Both calls have to cope with a surface that has no edit image, and must not create one.
    default_surface.load("anything.png");
    default_surface.set_hotspot(10, 10);
    EXPECT_EQ(default_surface.edit_index, -1);
}

} // namespace
