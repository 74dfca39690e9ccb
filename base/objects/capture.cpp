/*
 * Turns the drawn screen into a thumbnail and a PNG. capture_frame and capture_window only raise a
 * flag; the frame draw later calls on_capture through frame_services, and that copies the target,
 * draws the chosen rectangle into a small framebuffer, hands its texture to the shared image and
 * reads the pixels back for the file. The file name, origin and size must be set before that draw
 * and hold for later captures, while the object filter is dropped after one.
 */
#include "capture.h"

#include "fbo.h"
#include "fileops.h"
#include "frameservices.h"
#include "imagecache.h"
#include "platform.h"
#include "quillog.h"
#include "render.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

std::string CaptureObject::filename;
bool CaptureObject::capture = false;
Image CaptureObject::image;

namespace
{
constexpr int THUMB_WIDTH = 216;
constexpr int THUMB_HEIGHT = 112;

int capture_x = 0, capture_y = 0;
bool (*capture_shows)(const FrameObject *) = nullptr;
int capture_width = 854, capture_height = 480;
Framebuffer capture_target;

// Destroyed before the image (reverse order of definition): the texture
// belongs to the capture target, so the image must not delete it at exit.
struct ImageGuard {
    ~ImageGuard() { CaptureObject::image.texture = 0; }
} image_guard;

void append_png(void *context, void *data, int size)
{
    static_cast<std::string *>(context)->append(static_cast<const char *>(data),
                                                size_t(size));
}
} // namespace

void CaptureObject::release_target()
{
    capture_target.destroy();
    // The image only borrows the texture, so it must not go on naming a deleted one.
    image.texture = 0;
}

void CaptureObject::set_filename(const std::string &name)
{
    filename = convert_path(name);
}

void CaptureObject::show_only(bool (*shows)(const FrameObject *obj))
{
    capture_shows = shows;
}

void CaptureObject::capture_frame()
{
    quillog_line("Capture frame");
    capture = true;
}

void CaptureObject::capture_window()
{
    quillog_line("Capture window");
    capture = true;
}

void CaptureObject::set_origin(int x, int y)
{
    capture_x = x;
    capture_y = y;
}

void CaptureObject::set_size(int w, int h)
{
    capture_width = w;
    capture_height = h;
}

void CaptureObject::on_capture()
{
    if (!capture)
        return;
    const double start = platform_get_time();
    quillog_line("On capture: ", filename);
    capture = false;
    capture_shows = nullptr;

    int w = current_fbo ? current_fbo->width : Render::viewport.width;
    int h = current_fbo ? current_fbo->height : Render::viewport.height;
    // Copied before the view and target change, since the screen itself is the source of the draw
    // below.
    const uint32_t back = Render::copy_rect(0, 0, w, h);

    // Fractions of the whole target in game-space pixels, whatever its size.
    const float left = float(capture_x) / 854.0f;
    // With the default origin and size these fractions run from 0 to 1; an origin x of 427 gives
    // left = 0.5.
    const float top = float(capture_y) / 480.0f;
    const float right = float(capture_x + capture_width) / 854.0f;
    const float bottom = float(capture_y + capture_height) / 480.0f;

    if (capture_target.texture == 0)
        capture_target.init(THUMB_WIDTH, THUMB_HEIGHT);

    // View, offset and scaler are shared with other drawing, so they are saved here and put back
    // after the thumbnail is drawn.
    const Render::Viewport view = Render::viewport;
    const Render::Offset offset = Render::offset;
    Render::set_offset(0, 0);
    Render::set_view(0, 0, THUMB_WIDTH, THUMB_HEIGHT);
    capture_target.bind();
    const float scaler = Render::scaler;
    Render::scaler = 1.0f;

    // The rectangle's shape kept: scaled to the thumbnail's nearer side and
    // centred, opaque black beside it (transparent where a thumbnail is
    // shown).
    Render::clear_color(0.0f, 0.0f, 0.0f, 1.0f);
    // The smaller ratio fits both sides, and max keeps a zero size from dividing by zero. For 854
    // x 480 the ratios are about 0.253 and 0.233, so the picture is about 199 x 112, starting at
    // dx = 8, dy = 0.
    const double scale = std::min(double(THUMB_WIDTH) / std::max(capture_width, 1),
                                  double(THUMB_HEIGHT) / std::max(capture_height, 1));
    const float dw = float(capture_width * scale), dh = float(capture_height * scale);
    const float dx = std::floor((float(THUMB_WIDTH) - dw) * 0.5f);
    const float dy = std::floor((float(THUMB_HEIGHT) - dh) * 0.5f);
    Render::set_rect(dx, dy, dx + dw, dy + dh, BaseColor());
    const float tc[12] = {left,  top,    right, top,    right, bottom,
                          right, bottom, left,  bottom, left,  top};
    for (int i = 0; i < 12; i++)
        Render::texcoord1[i] = tc[i];
    Render::draw_tex_impl_pre(back);

    Render::scaler = scaler;
    capture_target.unbind();

    image.texture = capture_target.texture;
    image.width = THUMB_WIDTH;
    image.height = THUMB_HEIGHT;
    image.flags |= Image::SHARED;

    Render::set_view(view.x, view.y, view.width, view.height);
    Render::set_offset(offset.x, offset.y);

    unsigned char *pixels = nullptr;
    int pw = 0, ph = 0;
    Render::get_pixels(capture_target.texture, &pixels, &pw, &ph);
    write_pixels_to_png(filename.c_str(), pw, ph, reinterpret_cast<const char *>(pixels));
    // Released only after the PNG has been written from them.
    Render::destroy_pixels(capture_target.texture, pixels);

    quillog_line("Capture time: ", platform_get_time() - start);
    unload_image_cache(convert_path(filename));
}

// A capture asked for is taken after the frame has drawn the screen.
static bool (*pending_capture_shows())(const FrameObject *)
{
    // Null both without a request and when the whole screen is wanted; a filter alone asks for
    // nothing.
    return CaptureObject::capture ? capture_shows : nullptr;
}

// The constant exists only to run the lambda during static initialisation, which hooks captures
// into the frame draw.
static const bool captures_follow_frame_draws = [] {
    frame_services.after_draw = &CaptureObject::on_capture;
    frame_services.capture_shows = &pending_capture_shows;
    return true;
}();

void write_pixels_to_png(const char *path, int w, int h, const char *rgba)
{
    const std::string target = path != nullptr ? path : "";
    if (target.empty()) {
        quillog_line("Could not open file for PNG write: ", target);
        return;
    }
    // Encoded before anything is written, so a failure leaves the old file.
    std::string data;
    // Rows are w * 4 bytes apart with no padding, 864 for a width of 216.
    if (stbi_write_png_to_func(append_png, &data, w, h, 4, rgba, w * 4) == 0 ||
        data.empty()) {
        quillog_line("Could not encode PNG: ", target);
        return;
    }
    if (!File::replace_file(target, data))
        quillog_line("Could not open file for PNG write: ", target);
}
