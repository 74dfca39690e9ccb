// The drawing surface: a scene object with a list of images, one shown (the
// display image) and one that commands change (the edit image). It can show
// an image scrolled, tiled or mirrored, queue image blits (drawn directly or
// through a pooled off-screen target) and filled quadrilaterals.
#ifndef QUILLRUN_SURFACE_H
#define QUILLRUN_SURFACE_H

#include "collision.h"
#include "frameobject.h"
#include "objectpool.h"
#include "render.h"

#include <cstdint>
#include <string>
#include <vector>

class Active;
class Image;

struct SurfaceImage {
    Image *image = nullptr; // not owned; none = an empty image
    int width = 0, height = 0;
    // The visible part; a canvas resize only ever shrinks it.
    int canvas_width = 0, canvas_height = 0;
    int scroll_x = 0, scroll_y = 0;
    bool wrap = false;
    bool flip_x = false;

    // No picture, size and canvas w x h, no scroll, wrap or flip.
    void reset(int w, int h);
    // Sizes from the picture; none empties the image with every size 0.
    void set_image(Image *img);
};

struct SurfaceBlit {
    int x, y;
    int scroll_x, scroll_y;
    double scale_x, scale_y;
    Image *image; // not owned
    int effect;   // 0 opaque, 1 blended, 11 subtractive
};

struct SurfacePoint {
    int x, y;
};

struct SurfaceQuad {
    SurfacePoint points[4];
    uint32_t color; // red in the low byte
};

struct SurfaceLine {
    int x1, y1, x2, y2;
    uint32_t color;
    int width;
};

class SurfaceObject : public FrameObject
{
public:
    bool display_follows_edit = false;
    // insert_point takes frame coordinates and stores them relative to the
    // object.
    bool relative_points = false;
    bool target_blit = false;
    bool direct_blit = false;
    BaseColor clear_color = BaseColor::from_int(0xFFFFFFFFu);
    std::vector<SurfaceBlit> blits;
    int dest_width = -1, dest_height = -1; // -1 takes the image's
    int dest_x = 0, dest_y = 0;
    int src_width = -1, src_height = -1; // divisors of the blit scale
    bool filter = false;
    int stretch_mode = 0;
    int blit_effect = 0;
    // Between the display image's size and the object's.
    float scale = 1.0f;
    std::vector<SurfaceImage> images;
    int display_index = -1;
    int edit_index = -1;
    // Set by a failed load until the next tick.
    bool load_failed = false;
    int point_count = 0;
    SurfacePoint points[4] = {};
    BaseColor polygon_color;
    std::vector<SurfaceQuad> quads;
    std::vector<SurfaceLine> lines;
    // Images loaded by this surface keep their pixels.
    bool keep_pixels = false;
    // The shape, owned; none for the placeholder, whose box has no offset.
    OffsetInstanceBox *box = nullptr;

    static ObjectPool<512, alignof(std::max_align_t)> pool;

    SurfaceObject(int x, int y, int type_id);
    ~SurfaceObject() override;
    void dealloc() override;
    void draw() override;

    // The images by index; none when out of range.
    SurfaceImage *get_display();
    SurfaceImage *get_edit();

    void update();
    void load(const std::string &path);
    void resize(int w, int h);
    void set_edit_image(int index, bool also_display);
    void set_display_image(int index);
    void add_image(int w, int h);
    void resize_canvas(int x1, int y1, int x2, int y2);
    void set_src_size(int w, int h);
    void set_dest_size(int w, int h);
    void set_dest_pos(int x, int y);
    void set_effect(int effect);
    void set_filter(bool value);
    void set_stretch_mode(int mode);
    void set_scale(float s, int quality = 0);
    // x and y are percentages of the edit image's size.
    void set_hotspot(int x, int y);
    void reverse_x();
    void clear_alpha(int alpha);
    void clear(const BaseColor &color);
    void clear(int rgb);
    void scroll(int dx, int dy, bool wrap);
    void blit(Active *obj);
    void blit_image(int index);
    void blit(SurfaceObject *other, int index);
    // Index -1 appends; only indices 0 to 3 are stored.
    void insert_point(int index, int x, int y);
    // The outline arguments are accepted and not used.
    void draw_polygon(int x, int y, BaseColor color, int outline_size = 0,
                      BaseColor outline = BaseColor(), bool fill = true);
    void draw_rect(int x, int y, int w, int h, BaseColor color, int outline_size = 0,
                   BaseColor outline = BaseColor(), bool fill = true);
    // Queued, never drawn.
    void draw_line(int x1, int y1, int x2, int y2, BaseColor color, int width);
    int get_display_width();
    int get_edit_width();
    int get_edit_height();
    // Both answer for the edit image whatever the index.
    int get_image_width(int index);
    int get_image_height(int index);
    // An additive blur of radius 2.25 whatever the matrix.
    void apply_matrix(double, double, double, double, double, double, double, double,
                      double, double, double, double);
    void create_alpha(int);
    void set_transparent_color(BaseColor, bool = false);
    void set_image_param_target(const std::string &, int = 0);

    // Stubs that only log.
    void set_alpha_mode(int mode);
    void set_transparent(int value);
    void remove_alpha();
    void set_alpha(int value);
    void convert_hwa();
    void blit_background();
    void blit_alpha(int image);
    void blit_from_alpha(int image);
    void set_cache(bool value);
    void apply_color_matrix(double, double, double, double, double, double, double,
                            double, double);
    void set_compose_alpha(bool value);
    void set_pixel(int x, int y, BaseColor color);
    void draw_gradient(int, int, int, int, BaseColor, BaseColor, bool, int);
    int get_rgb(int x, int y);
    void set_abs_coords(bool value);
    void use_source_region(int value);
    void save(const std::string &path);

private:
    // The object's size follows the display image when it is the edit image.
    void size_from_edit();
    void draw_target(SurfaceImage &display, int origin_x, int origin_y);
    void draw_direct(SurfaceImage &display, int origin_x, int origin_y);
    void draw_picture(SurfaceImage &display, int origin_x, int origin_y);
};

// The placeholder instance (type id 0): no images, a plain instance box on
// the default layer, size 0, with alterables.
class DefaultSurface : public SurfaceObject
{
public:
    InstanceBox plain_box;
    DefaultSurface();
    ~DefaultSurface() override;
    void setup_default_instance();
};

extern DefaultSurface default_surface;

// Fills (x1, y1) to (x2, y2): type 0 in c1, type 1 from c1 at the top to c2
// at the bottom, type 2 from c1 at the left to c2 at the right; alpha, clamped
// to 0..255, replaces both colours' alpha. Other types draw nothing.
void draw_gradient(int x1, int y1, int x2, int y2, int type, BaseColor c1, BaseColor c2,
                   int alpha);

// Off-screen targets of the blit mode in use (at most 20); for tests.
int surface_targets_in_use();
// Releases them all; before the GL context goes.
void release_surface_targets();

#endif
