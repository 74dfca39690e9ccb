/*
 * Keeps a list of pictures for a surface object, records drawing commands against them and plays
 * the commands back in draw. One index selects the picture being edited and another the one
 * displayed. Blits and quads stay queued from frame to frame until clear empties them. When quads
 * are queued, draw shows only those; otherwise target_blit selects composition in an off-screen
 * target, direct_blit selects drawing each blit straight to the screen, and with neither flag the
 * displayed picture itself is drawn, tiled if it wraps. The off-screen targets are shared by all
 * surfaces and matched by size.
 */
#include "surface.h"

#include "capture.h"
#include "fbo.h"
#include "glslshader.h"
#include "image.h"
#include "imagecache.h"
#include "layer.h"
#include "objects/active.h"
#include "platform.h"
#include "quillog.h"
#include "shaderparams.h"

#include <algorithm>

namespace
{
// Entries below fbos_used have been initialised and keep their size until release_surface_targets;
// the rest are untouched.
constexpr int TARGET_POOL_SIZE = 20;
Framebuffer fbos[TARGET_POOL_SIZE];
int fbos_used = 0;

// Zero would make the scale infinite; such a blit is drawn at size 0.
double blit_scale(int dest, int src)
{
    return src == 0 ? 0.0 : double(dest) / double(src);
}

// Has to follow a change of size or box offset, so that the collision bounds match the new values.
// The cast relies on collision holding an InstanceCollision.
void update_box(FrameObject *obj)
{
    if (obj->collision != nullptr)
        static_cast<InstanceCollision *>(obj->collision)->update_aabb();
}

void draw_quad(const SurfaceQuad &quad)
{
    // Two triangles, 0-1-2 and 2-3-0, share the diagonal, so the four points must run around the
    // outline in order. Six vertices of two coordinates make the twelve floats copied below.
    static const int order[6] = {0, 1, 2, 2, 3, 0};
    const BaseColor color = BaseColor::from_int(quad.color);
    for (int i = 0; i < 6; i++) {
        const SurfacePoint &p = quad.points[order[i]];
        Render::positions[i * 2] = Render::map_x(float(p.x));
        Render::positions[i * 2 + 1] = Render::map_y(float(p.y));
        Render::colors[i] = color;
    }
    for (int i = 0; i < 12; i++)
        Render::texcoord1[i] = Render::render_texcoords[i];
    Render::draw_tex_impl_pre(Render::white_tex);
}
} // namespace

// ---- images --------------------------------------------------------------------------

void SurfaceImage::reset(int w, int h)
{
    // The picture is only pointed to, so dropping it here frees nothing.
    image = nullptr;
    width = canvas_width = w;
    height = canvas_height = h;
    scroll_x = scroll_y = 0;
    wrap = flip_x = false;
}

// Replacing the picture also resets the size, canvas, scroll, wrap and flip of the entry; null
// leaves an entry of size 0.
void SurfaceImage::set_image(Image *img)
{
    if (img == nullptr) {
        reset(0, 0);
        return;
    }
    reset(img->width, img->height);
    // Set after reset, which clears the pointer.
    image = img;
}

// ---- object
// ----------------------------------------------------------------------------

ObjectPool<512, alignof(std::max_align_t)> SurfaceObject::pool;
static_assert(sizeof(SurfaceObject) <= 512, "SurfaceObject fits its pool slot");

SurfaceObject::SurfaceObject(int x, int y, int type_id) : FrameObject(x, y, type_id)
{
    // box and collision name the same shape. The typed pointer gives access to the hotspot
    // offsets, and the destructor deletes the shape once, through box.
    box = new OffsetInstanceBox(this);
    collision = box;
}

SurfaceObject::~SurfaceObject()
{
    // The shape leaves the layer grid as it goes.
    delete box;
    box = nullptr;
    collision = nullptr;
}

void SurfaceObject::dealloc()
{
    this->~SurfaceObject();
    pool.release(this);
}

// The pointer leads into the images vector, so it must not be kept across add_image, which can
// move the entries. An index of -1 means no picture.
SurfaceImage *SurfaceObject::get_display()
{
    if (display_index < 0 || display_index >= int(images.size()))
        return nullptr;
    return &images[display_index];
}

SurfaceImage *SurfaceObject::get_edit()
{
    if (edit_index < 0 || edit_index >= int(images.size()))
        return nullptr;
    return &images[edit_index];
}

void SurfaceObject::update()
{
    // A failure raised by load therefore stays visible until the next update.
    load_failed = false;
}

void SurfaceObject::load(const std::string &path)
{
    SurfaceImage *edit = get_edit();
    if (edit == nullptr)
        return;
    // The old picture goes first, so a failed load leaves an empty entry of size 0 rather than the
    // previous picture.
    edit->set_image(nullptr);
    const std::string converted = convert_path(path);
    Image *picture = nullptr;
    // A path equal to the current capture's file name is served from the captured image in memory,
    // without going to the image cache.
    if (!CaptureObject::filename.empty() && CaptureObject::filename == converted) {
        picture = &CaptureObject::image;
    } else {
        // Asked before the fetch, so that a file the fetch has just read is not read a second time
        // below.
        const bool cached = has_image_cache(converted);
        // Save-game thumbnails may have been rewritten since they were cached.
        const bool save_game = converted.find("savegames") != std::string::npos;
        picture = get_image_cache(converted, 0, 0, 0, 0, BaseColor(255, 0, 255, 255));
        if (keep_pixels && picture != nullptr)
            picture->flags |= Image::KEEP;
        if (save_game && cached && picture != nullptr) {
            // The reload keeps the same image object, so other holders of the pointer see the new
            // contents too. The cast relies on the cache handing out a FileImage.
            picture->unload();
            static_cast<FileImage *>(picture)->load_file();
        }
    }
    if (picture == nullptr) {
        load_failed = true;
    } else {
        edit->set_image(picture);
        if (!(picture->flags & Image::LINEAR_FILTER))
            picture->set_filter_internal(true);
    }
    // The index does not change; the call is made to work out the object's size from the new
    // picture.
    set_edit_image(edit_index, false);
    direct_blit = false;
}

void SurfaceObject::size_from_edit()
{
    // The object's size follows the displayed picture, so edits to another one leave it alone. The
    // test for -1 also keeps two unset indexes, which are equal, from reaching images[-1].
    if (display_index == -1 || display_index != edit_index)
        return;
    const SurfaceImage &edit = images[edit_index];
    const Image *picture = edit.image;
    if (picture != nullptr && picture->width > 0 && picture->height > 0) {
        // The stretch of the picture is applied to the canvas: a picture 100 wide, shown at width
        // 50 with its canvas cut to 40, gives 50 * 40 / 100 = 20, which is then scaled. The
        // product is taken in double so it cannot overflow an int.
        const int w = int(double(edit.width) * edit.canvas_width / picture->width);
        const int h = int(double(edit.height) * edit.canvas_height / picture->height);
        width = int(float(w) * scale);
        height = int(float(h) * scale);
    } else {
        width = int(float(edit.width) * scale);
        height = int(float(edit.height) * scale);
    }
}

void SurfaceObject::set_edit_image(int index, bool also_display)
{
    const bool valid = index >= 0 && index < int(images.size());
    // An index outside the list becomes -1, so later edits find no picture and do nothing.
    edit_index = valid ? index : -1;
    if (!display_follows_edit && also_display)
        display_index = edit_index;
    size_from_edit();
}

void SurfaceObject::set_display_image(int index)
{
    // In this mode draw copies edit_index over display_index, so a value set here would not last.
    if (display_follows_edit)
        return;
    display_index = index >= 0 && index < int(images.size()) ? index : -1;
}

void SurfaceObject::add_image(int w, int h)
{
    SurfaceImage img;
    img.reset(w, h);
    // With no picture yet, size_from_edit uses the plain width and height and ignores the canvas.
    img.canvas_width = img.canvas_height = 0;
    images.push_back(img);
}

void SurfaceObject::resize(int w, int h)
{
    SurfaceImage *edit = get_edit();
    if (edit == nullptr)
        return;
    edit->width = w;
    edit->height = h;
    // Only the entry changes when it is not the one on display; the object's own size and bounds
    // stay.
    if (display_index != edit_index)
        return;
    width = int(float(w) * scale);
    height = int(float(h) * scale);
    update_box(this);
}

void SurfaceObject::resize_canvas(int x1, int y1, int x2, int y2)
{
    SurfaceImage *edit = get_edit();
    if (edit == nullptr)
        return;
    // A region without width or height drops the picture altogether.
    if (x1 == x2 || y1 == y2) {
        edit->set_image(nullptr);
        return;
    }
    // The canvas can only shrink: at a width of 100, an x2 of 60 gives 60 and an x2 of 150 leaves
    // 100.
    edit->canvas_width = std::min(edit->canvas_width, x2);
    edit->canvas_height = std::min(edit->canvas_height, y2);
}

void SurfaceObject::set_src_size(int w, int h)
{
    src_width = w;
    src_height = h;
}

void SurfaceObject::set_dest_size(int w, int h)
{
    dest_width = w;
    dest_height = h;
}

void SurfaceObject::set_dest_pos(int px, int py)
{
    dest_x = px;
    dest_y = py;
}

void SurfaceObject::set_effect(int value)
{
    blit_effect = value;
}

void SurfaceObject::set_filter(bool value)
{
    filter = value;
}

void SurfaceObject::set_stretch_mode(int mode)
{
    stretch_mode = mode;
}

void SurfaceObject::set_scale(float s, int)
{
    // After a scale of 0 the size is 0 and stays so.
    if (scale != 0.0f) {
        // The current size already includes the old scale, so only the ratio is applied: going
        // from 2 to 3 turns a width of 100 into 150. The division is why a scale of 0 is kept out.
        const float factor = s / scale;
        width = int(float(width) * factor);
        height = int(float(height) * factor);
    }
    scale = s;
    update_box(this);
}

void SurfaceObject::set_hotspot(int px, int py)
{
    SurfaceImage *edit = get_edit();
    if (edit == nullptr)
        return;
    if (box != nullptr) {
        // The hotspot is a percentage of the edited picture's size. At 50 percent of a width of
        // 200 the offset is -100, which puts the left edge 100 pixels left of the object's
        // position.
        box->off_x = int(double(edit->width) * px / -100.0);
        box->off_y = int(double(edit->height) * py / -100.0);
    }
    update_box(this);
}

void SurfaceObject::reverse_x()
{
    SurfaceImage *edit = get_edit();
    if (edit != nullptr)
        edit->flip_x = !edit->flip_x;
}

void SurfaceObject::clear_alpha(int alpha)
{
    // Named with its base class because this class's own set_alpha only logs. The cast keeps the
    // low 8 bits, so the useful range is 0 to 255.
    FrameObject::set_alpha(uint8_t(alpha));
}

void SurfaceObject::clear(const BaseColor &color)
{
    // Without a clear the lists grow with every blit or shape. Emptying quads also lets draw get
    // past them to the pictures again.
    blits.clear();
    quads.clear();
    clear_color = color;
}

void SurfaceObject::clear(int rgb)
{
    BaseColor color = BaseColor::from_int(uint32_t(rgb));
    // The packed colour's alpha is replaced, so this form fills with an opaque colour.
    color.a = 255;
    clear(color);
}

void SurfaceObject::scroll(int dx, int dy, bool wrap)
{
    SurfaceImage *edit = get_edit();
    if (edit == nullptr)
        return;
    edit->wrap = wrap;
    // A loaded picture scrolls as a whole through its entry, while direct blits each carry a
    // scroll of their own.
    if (!direct_blit) {
        const Image *picture = edit->image;
        if (picture == nullptr || picture->width <= 0 || picture->height <= 0)
            return;
        // The remainder keeps the sign of the sum: with a width of 100, 90 + 20 gives 10 and -90 -
        // 20 gives -10. The sum is made in 64 bits because overflow in int would be undefined.
        edit->scroll_x = int((long long)edit->scroll_x + dx) % picture->width;
        edit->scroll_y = int((long long)edit->scroll_y + dy) % picture->height;
        return;
    }
    const int w = edit->width, h = edit->height;
    for (SurfaceBlit &b : blits) {
        b.scroll_x += dx;
        b.scroll_y += dy;
        // A blit that has left one side comes back at the other. With w = 100, x = 90 and a scroll
        // of 15 it stands at 105, so the scroll becomes -85 and it stands at 5. One width is added
        // or removed per call.
        if (b.x + b.scroll_x >= w)
            b.scroll_x -= w;
        else if (b.x + b.scroll_x + b.image->width <= 0)
            b.scroll_x += w;
        if (b.y + b.scroll_y >= h)
            b.scroll_y -= h;
        else if (b.y + b.scroll_y + b.image->height <= 0)
            b.scroll_y += h;
    }
}

void SurfaceObject::blit(Active *obj)
{
    SurfaceImage *edit = get_edit();
    if (edit == nullptr)
        return;
    // Raised before the object is checked, so draw composes off-screen even when this blit adds
    // nothing.
    target_blit = true;
    if (obj == nullptr || obj->image == nullptr)
        return;
    Image *img = obj->image;
    // A size of -1 stands for the image's own size, separately for each axis and for source and
    // destination.
    const int w = dest_width == -1 ? img->width : dest_width;
    const int h = dest_height == -1 ? img->height : dest_height;
    const int sw = src_width == -1 ? img->width : src_width;
    const int sh = src_height == -1 ? img->height : src_height;
    // A blit wholly outside the edited picture is dropped, which keeps the queue short; one that
    // overlaps an edge is kept.
    if (dest_x >= edit->width || dest_y >= edit->height || dest_x + w <= 0 ||
        dest_y + h <= 0)
        return;
    int effect_value = blit_effect;
    // These are the values draw_target can handle: 0 without blending, 11 through a shader and 1
    // as a plain draw. Others are logged and drawn as 1.
    if (effect_value != 0 && effect_value != 1 && effect_value != 11) {
        quillog_line("Unsupported blit effect: ", effect_value);
        effect_value = 1;
    }
    // The sizes are reduced to a scale here: a destination of 64 from a source of 32 gives 2. The
    // image is held by pointer and must outlive the queued blit.
    blits.push_back(SurfaceBlit{dest_x, dest_y, 0, 0, blit_scale(w, sw),
                                blit_scale(h, sh), img, effect_value});
}

void SurfaceObject::blit_image(int index)
{
    if (index < 0 || index >= int(images.size()))
        return;
    // Switches draw to direct blits even if the entry has no picture. An earlier blit of an active
    // object still takes precedence, since draw tests target_blit first.
    direct_blit = true;
    Image *img = images[index].image;
    // The queue must hold no null image, because scroll and the drawing code use it unchecked.
    if (img == nullptr)
        return;
    const int w = dest_width == -1 ? img->width : dest_width;
    const int h = dest_height == -1 ? img->height : dest_height;
    const int sw = src_width == -1 ? img->width : src_width;
    const int sh = src_height == -1 ? img->height : src_height;
    blits.push_back(SurfaceBlit{dest_x, dest_y, 0, 0, blit_scale(w, sw),
                                blit_scale(h, sh), img, blit_effect});
}

// Copies the whole entry over the edited one, with its size, canvas, scroll, wrap and flip. Both
// entries then point to the same picture; no pixels are copied.
void SurfaceObject::blit(SurfaceObject *other, int index)
{
    SurfaceImage *edit = get_edit();
    if (edit == nullptr || other == nullptr || index < 0 ||
        index >= int(other->images.size()))
        return;
    *edit = other->images[index];
}

void SurfaceObject::insert_point(int index, int px, int py)
{
    // An index of -1 appends, while an explicit one overwrites that point and leaves the count
    // alone. After four appends the next is refused until draw_polygon sets the count back to 0.
    const int at = index == -1 ? point_count : index;
    // The polygon holds four points; anything else would write past them.
    if (at < 0 || at > 3) {
        quillog_line("Surface point index out of range: ", index);
        return;
    }
    if (relative_points) {
        // Turns a position into one relative to the object by taking off the object's place and
        // its layer's offset: 130 with x = 100 and a layer at 10 becomes 20.
        px -= x + (layer != nullptr ? layer->x : 0);
        py -= y + (layer != nullptr ? layer->y : 0);
    }
    points[at] = SurfacePoint{px, py};
    if (index == -1)
        point_count++;
}

void SurfaceObject::draw_polygon(int px, int py, BaseColor color, int, BaseColor, bool)
{
    // Points appended after this start the next polygon. All four points are used below, whatever
    // the count was.
    point_count = 0;
    polygon_color = color;
    polygon_color.a = 255;
    SurfaceQuad quad;
    for (int i = 0; i < 4; i++) {
        points[i].x += px;
        points[i].y += py;
        quad.points[i] = points[i];
    }
    quad.color = polygon_color.get_int();
    quads.push_back(quad);
}

void SurfaceObject::draw_rect(int px, int py, int w, int h, BaseColor color, int,
                              BaseColor, bool)
{
    // The corners run clockwise from the top left, the outline order draw_quad needs. Unlike a
    // polygon, the rectangle keeps the alpha of its colour.
    quads.push_back(SurfaceQuad{{{px, py}, {px + w, py}, {px + w, py + h}, {px, py + h}},
                                color.get_int()});
}

void SurfaceObject::draw_line(int x1, int y1, int x2, int y2, BaseColor color,
                              int line_width)
{
    lines.push_back(SurfaceLine{x1, y1, x2, y2, color.get_int(), line_width});
}

int SurfaceObject::get_display_width()
{
    SurfaceImage *display = get_display();
    return display != nullptr ? display->width : 0;
}

int SurfaceObject::get_edit_width()
{
    SurfaceImage *edit = get_edit();
    return edit != nullptr ? edit->width : 0;
}

int SurfaceObject::get_edit_height()
{
    SurfaceImage *edit = get_edit();
    return edit != nullptr ? edit->height : 0;
}

int SurfaceObject::get_image_width(int)
{
    return get_edit_width();
}

int SurfaceObject::get_image_height(int)
{
    return get_edit_height();
}

void SurfaceObject::apply_matrix(double, double, double, double, double, double, double,
                                 double, double, double, double, double)
{
    set_shader(10);
    // The name is hashed once, on the first call, and the result reused.
    static const uint32_t radius = hash_shader_parameter("radius", 6);
    shader_parameters->set(radius, 2.25);
}

void SurfaceObject::create_alpha(int) {}
void SurfaceObject::set_transparent_color(BaseColor, bool) {}
void SurfaceObject::set_image_param_target(const std::string &, int) {}

// ---- stubs
// ------------------------------------------------------------------------------

void SurfaceObject::set_alpha_mode(int mode)
{
    quillog_line("SurfaceObject::set_alpha_mode not implemented: ", mode);
}

void SurfaceObject::set_transparent(int value)
{
    quillog_line("SurfaceObject::set_transparent not implemented: ", value);
}

void SurfaceObject::remove_alpha()
{
    quillog_line("Surface: Remove surface alpha");
}

void SurfaceObject::set_alpha(int value)
{
    // Shared by all surfaces, so the message appears once per run even if events call this on
    // every tick.
    static bool logged = false;
    if (logged)
        return;
    logged = true;
    quillog_line("Surface: Set alpha not implemented: ", value);
}

void SurfaceObject::convert_hwa()
{
    quillog_line("Surface: Convert HWA");
}

void SurfaceObject::blit_background()
{
    quillog_line("Blit Surface background");
}

void SurfaceObject::blit_alpha(int image)
{
    quillog_line("Blit onto image alpha channel: ", image);
}

void SurfaceObject::blit_from_alpha(int image)
{
    quillog_line("Blit from image alpha channel: ", image);
}

void SurfaceObject::set_cache(bool value)
{
    quillog_line("Set cache: ", value);
}

void SurfaceObject::apply_color_matrix(double, double, double, double, double, double,
                                       double, double, double)
{
    quillog_line("Apply color matrix not implemented");
}

void SurfaceObject::set_compose_alpha(bool value)
{
    quillog_line("Set compose alpha not implemented: ", value);
}

void SurfaceObject::set_pixel(int px, int py, BaseColor color)
{
    quillog_line("Set pixel not implemented: ", px, " ", py, " ", color.get_int());
}

void SurfaceObject::draw_gradient(int, int, int, int, BaseColor, BaseColor, bool, int)
{
    _quillog::log("Draw gradient not implemented\n");
}

int SurfaceObject::get_rgb(int, int)
{
    _quillog::log("Surface get rgb not implemented\n");
    return 0;
}

void SurfaceObject::set_abs_coords(bool value)
{
    quillog_line("Surface::set_abs_coords: ", value);
}

void SurfaceObject::use_source_region(int value)
{
    quillog_line("SurfaceObject::use_source_region: ", value);
}

void SurfaceObject::save(const std::string &path)
{
    quillog_line("Surface save not implemented: ", path);
}

// ---- drawing
// ---------------------------------------------------------------------------

void SurfaceObject::draw()
{
    // Queued shapes replace the pictures and blits completely, and go on doing so each frame until
    // clear.
    if (!quads.empty()) {
        begin_draw();
        for (const SurfaceQuad &quad : quads)
            draw_quad(quad);
        end_draw();
        return;
    }
    lines.clear();
    if (display_follows_edit)
        display_index = edit_index;
    SurfaceImage *display = get_display();
    if (display == nullptr)
        return;
    // The drawing starts at the same hotspot offset that the collision box uses, so picture and
    // bounds stay together.
    const int origin_x = x + (box != nullptr ? box->off_x : 0);
    const int origin_y = y + (box != nullptr ? box->off_y : 0);
    if (target_blit)
        draw_target(*display, origin_x, origin_y);
    else if (direct_blit)
        draw_direct(*display, origin_x, origin_y);
    else
        draw_picture(*display, origin_x, origin_y);
}

// Composes the blits in an off-screen target of the displayed picture's size, then draws that
// target over the object's rectangle.
void SurfaceObject::draw_target(SurfaceImage &display, int origin_x, int origin_y)
{
    const int w = display.width, h = display.height;
    Framebuffer *target = nullptr;
    // Surfaces of equal size can share a target because each call clears it, fills it and draws it
    // to the screen before returning.
    for (int i = 0; i < fbos_used && target == nullptr; i++) {
        if (fbos[i].width == w && fbos[i].height == h)
            target = &fbos[i];
    }
    if (target == nullptr) {
        // With all targets taken by other sizes the surface is not drawn. The check also keeps
        // fbos_used inside the array.
        if (fbos_used == TARGET_POOL_SIZE) {
            quillog_line("Surface: no free off-screen target for ", w, " x ", h);
            return;
        }
        target = &fbos[fbos_used++];
        target->init(w, h);
    }

    target->bind();
    // The view, offset and scaler belong to the whole renderer. They are saved here and put back
    // after the target is unbound, or the rest of the frame would be drawn with the target's
    // coordinates.
    const Render::Viewport view = Render::viewport;
    const Render::Offset offset = Render::offset;
    // The target is w x h pixels whatever the window's scale.
    const float scaler = Render::scaler;
    Render::scaler = 1.0f;
    Render::set_view(0, 0, w, h);
    Render::set_offset(0, 0);
    Render::clear_color(clear_color.r / 255.0f, clear_color.g / 255.0f,
                        clear_color.b / 255.0f, clear_color.a / 255.0f);
    for (const SurfaceBlit &b : blits) {
        Image *img = b.image;
        // The scaled hotspot is added to the blit's position: x = 10 with a hotspot of 4 and a
        // scale of 2 gives 18.
        const int px = int(b.x + img->hotspot_x * b.scale_x);
        const int py = int(b.y + img->hotspot_y * b.scale_y);
        const float sx = float(b.scale_x), sy = float(b.scale_y);
        if (b.effect == 0) {
            // With blending off the image's pixels replace those in the target, alpha included. It
            // is switched on again for the blits that follow.
            Render::set_blending(false);
            img->draw(px, py, BaseColor(), 0.0f, sx, sy);
            Render::set_blending(true);
        } else if (b.effect == 11) {
            render_data.effect = 109;
            shader_set_effect(109, this, img->width, img->height);
            img->draw(px, py, BaseColor(), 0.0f, sx, sy);
            // The effect is renderer state, so it is reset before the next blit draws.
            render_data.effect = 0;
        } else {
            img->draw(px, py, BaseColor(), 0.0f, sx, sy);
        }
    }
    target->unbind();
    Render::scaler = scaler;
    Render::set_view(view.x, view.y, view.width, view.height);
    Render::set_offset(offset.x, offset.y);

    begin_draw(w, h);
    // The target has the picture's size but is stretched to the object's width and height, which
    // is where the object's scale comes in.
    Render::draw_tex(float(origin_x), float(origin_y), float(origin_x + width),
                     float(origin_y + height), blend_color, target->texture);
    end_draw();
}

// Draws the blits one by one on the screen in the order they were queued, with no target in
// between. The displayed picture supplies only the width at which they wrap.
void SurfaceObject::draw_direct(SurfaceImage &display, int origin_x, int origin_y)
{
    const int W = display.width;
    for (const SurfaceBlit &b : blits) {
        Image *pic = b.image;
        if (effect == 12 && !(pic->flags & Image::LINEAR_FILTER))
            pic->set_filter_internal(true);
        // Must come before the texture test: an image not yet uploaded may have no texture until
        // this call. A blit still without one is skipped.
        pic->upload_texture();
        if (pic->texture == 0)
            continue;
        begin_draw(pic->width, pic->height);
        const int rx = int(pic->hotspot_x * b.scale_x + origin_x) + b.x + b.scroll_x;
        const int ry = int(pic->hotspot_y * b.scale_y + origin_y) + b.y + b.scroll_y;
        const int rw = int(pic->width * b.scale_x);
        const int rh = int(pic->height * b.scale_y);
        Render::draw_tex(float(rx), float(ry), float(rx + rw), float(ry + rh),
                         blend_color, pic->texture);
        // The copies that wrap a blit crossing the left or right edge.
        for (int k = -1; k <= 1; k += 2) {
            const int px = b.x + b.scroll_x + k * W;
            // A copy is drawn only if it crosses an edge and is partly visible. With W = 100, a
            // picture 30 wide at 80 ends at 110; the copy at -20 shows its last 10 pixels on the
            // left, and the one at 180 is skipped.
            if ((px < 0 || px + pic->width > W) && px < W && px + pic->width > 0) {
                const int mx = rx + k * W;
                Render::draw_tex(float(mx), float(ry), float(mx + rw), float(ry + rh),
                                 blend_color, pic->texture);
            }
        }
        end_draw();
    }
}

void SurfaceObject::draw_picture(SurfaceImage &display, int origin_x, int origin_y)
{
    Image *pic = display.image;
    // The sizes divide and step the loops below, so a size of 0 would mean a division by zero or a
    // loop without end.
    if (pic == nullptr || pic->width <= 0 || pic->height <= 0)
        return;
    if (!(pic->flags & Image::LINEAR_FILTER))
        pic->set_filter_internal(true);
    const int16_t hot_x = pic->hotspot_x, hot_y = pic->hotspot_y;
    // The hotspot is set to 0 so that the drawing starts at the given corner. The image may be
    // shared, so the old values are put back at the end; a return added in between would lose
    // them.
    pic->hotspot_x = pic->hotspot_y = 0;
    const int pw = pic->width, ph = pic->height;
    if ((display.scroll_x == 0 && display.scroll_y == 0) || !display.wrap) {
        // Without wrapping, one copy is stretched to the entry's size: a picture 50 wide shown at
        // 100 with a scale of 1 gets a factor of 2.
        const float sx = float(display.width) / float(pw) * scale;
        const float sy = float(display.height) / float(ph) * scale;
        draw_image(pic, origin_x + display.scroll_x, origin_y + display.scroll_y,
                   blend_color, 0.0f, sx, sy, display.flip_x);
    } else {
        static const uint32_t x1 = hash_shader_parameter("x1", 2);
        static const uint32_t x2 = hash_shader_parameter("x2", 2);
        static const uint32_t y1 = hash_shader_parameter("y1", 2);
        static const uint32_t y2 = hash_shader_parameter("y2", 2);
        const int dw = int(double(display.width) * display.canvas_width / pw);
        const int dh = int(double(display.height) * display.canvas_height / ph);
        const int right = origin_x + display.canvas_width;
        const int bottom = origin_y + display.canvas_height;
        int row = 0;
        // The tiles start one picture before the scrolled origin, so a positive scroll leaves no
        // gap. With a picture and canvas of 100, an origin of 0 and a scroll of 30, they stand at
        // -70 and 30.
        for (int ty = origin_y + display.scroll_y - ph; ty < bottom; ty += ph, row++) {
            for (int tx = origin_x + display.scroll_x - pw; tx < right; tx += pw) {
                if (effect == 79) {
                    if (shader_parameters == nullptr)
                        shader_parameters = ShaderParameters::create();
                    // The shader bounds are measured from the tile's own corner, as fractions of
                    // the entry's size. For a tile at -70 with the origin at 0 and both widths
                    // 200, a is 0.35 and b is 1.35. They change with each tile, so they are set
                    // before each draw.
                    const double a = double(origin_x - tx) / display.width;
                    const double b = double(dw + origin_x - tx) / display.width;
                    // Equal to origin_y - ty, the vertical counterpart of origin_x - tx.
                    const double e = double(ph - display.scroll_y - row * ph);
                    shader_parameters->set(x1, display.flip_x ? a : b);
                    shader_parameters->set(x2, display.flip_x ? b : a);
                    shader_parameters->set(y1, e / display.height);
                    shader_parameters->set(y2, (dh + e) / display.height);
                }
                draw_image(pic, tx, ty, blend_color, 0.0f, 1.0f, 1.0f, display.flip_x);
            }
        }
    }
    pic->hotspot_x = hot_x;
    pic->hotspot_y = hot_y;
    Render::disable_scissor();
}

// ---- placeholder
// -------------------------------------------------------------------------

DefaultSurface::DefaultSurface() : SurfaceObject(0, 0, 0), plain_box(this)
{
    // The box made by the base constructor is replaced by the plain_box member. With box null,
    // set_hotspot and draw skip the offsets, and the base destructor has nothing to delete.
    delete box;
    box = nullptr;
    setup_default_instance();
}

DefaultSurface::~DefaultSurface()
{
    // plain_box is destroyed before the base class parts, so the pointer to it is cleared first.
    collision = nullptr;
}

void DefaultSurface::setup_default_instance()
{
    collision = &plain_box;
    layer = &Layer::default_layer;
    width = height = 0;
    plain_box.aabb[0] = plain_box.aabb[1] = plain_box.aabb[2] = plain_box.aabb[3] = 0;
    create_alterables();
}

// This object lives outside the pool, so it must not be passed to dealloc, which would release it
// as a pool slot.
DefaultSurface default_surface;

// ---- free drawing
// ------------------------------------------------------------------------

void draw_gradient(int x1, int y1, int x2, int y2, int type, BaseColor c1, BaseColor c2,
                   int alpha)
{
    // Type 0 fills with c1 alone, 1 runs from c1 at the top to c2 at the bottom, and 2 runs from
    // left to right.
    if (type < 0 || type > 2)
        return;
    // Clamped before the cast, which would otherwise turn 256 into 0. Both ends get the same
    // alpha, so only the colour varies.
    const uint8_t a = uint8_t(std::max(0, std::min(alpha, 255)));
    c1.a = a;
    c2.a = a;
    Render::set_rect(float(x1), float(y1), float(x2), float(y2), c1);
    // Vertices: 0 top-left, 1 top-right, 2 and 3 bottom-right, 4 bottom-left,
    // 5 top-left.
    if (type == 1)
        Render::colors[2] = Render::colors[3] = Render::colors[4] = c2;
    else if (type == 2)
        Render::colors[1] = Render::colors[2] = Render::colors[3] = c2;
    Render::draw_tex_impl_pre(Render::white_tex);
}

int surface_targets_in_use()
{
    return fbos_used;
}

void release_surface_targets()
{
    for (int i = 0; i < fbos_used; i++)
        fbos[i].destroy();
    // With the count at 0 the next composed surface initialises its target afresh.
    fbos_used = 0;
}
