#include "layer.h"

#include "collision.h"
#include "frame.h"
#include "glslshader.h"
#include "objects/tuvo/tuvo.h"
#include "render.h"
#include "runstate.h"

#include <algorithm>
#include <cmath>

// The placeholder instances point here; it has no grid.
Layer Layer::default_layer{Layer::DefaultTag()};

Layer::Layer(DefaultTag) {}

Layer::Layer()
{
    set_rectangles();
    grid.init(RunState::frame ? RunState::frame->width : 0,
              RunState::frame ? RunState::frame->height : 0);
}

Layer::Layer(int index, double coeff_x, double coeff_y, bool visible, bool wrap_x,
             bool wrap_y)
{
    init(index, coeff_x, coeff_y, visible, wrap_x, wrap_y);
}

Layer::~Layer()
{
    // Pasted images are never made in this game.
    for (FrameObject *obj : background_objects)
        obj->dealloc();
    background_objects.clear();
}

void Layer::init(int index, double coeff_x, double coeff_y, bool visible, bool wrap_x,
                 bool wrap_y)
{
    this->index = index;
    this->coeff_x = coeff_x;
    this->coeff_y = coeff_y;
    this->visible = visible;
    this->wrap_x = wrap_x;
    this->wrap_y = wrap_y;
    scrolls = coeff_x != 1.0 || coeff_y != 1.0;
    x = y = scroll_x = scroll_y = 0;
    set_rectangles();
    if (RunState::frame != nullptr)
        grid.init();
    else
        grid.init(0, 0);
}

void Layer::set_rectangles()
{
    Frame *frame = RunState::frame;
    if (frame == nullptr) {
        std::fill(inactive_box, inactive_box + 4, 0);
        std::fill(kill_box, kill_box + 4, 0);
        return;
    }
    int vx = frame->off_x, vy = frame->off_y;
    int vw = frame->virtual_width, vh = frame->virtual_height;
    inactive_box[0] = vx < 64 ? -480 : vx - 64;
    inactive_box[2] = vx + 918 > vw ? vw + 480 : vx + 918;
    inactive_box[1] = vy < 16 ? -300 : vy - 16;
    inactive_box[3] = vy + 496 > vh ? vh + 300 : vy + 496;
    kill_box[0] = -480;
    kill_box[1] = -300;
    kill_box[2] = vw + 480;
    kill_box[3] = vh + 300;
    inactive_box[0] -= x;
    inactive_box[2] -= x;
    inactive_box[1] -= y;
    inactive_box[3] -= y;
    kill_box[0] -= x;
    kill_box[2] -= x;
    kill_box[1] -= y;
    kill_box[3] -= y;
}

void Layer::scroll(int new_x, int new_y, int dx, int dy)
{
    scroll_x = new_x;
    scroll_y = new_y;
    x = new_x + base_x;
    y = new_y + base_y;
    set_rectangles();
    if (dx == 0 && dy == 0)
        return;
    for (FrameObject *obj = instances.back(); obj != instances.end(); obj = obj->next) {
        if (obj->flags & SCROLL)
            continue;
        obj->shift(dx, dy);
    }
}

void Layer::link_before(FrameObject *obj, FrameObject *at)
{
    obj->next = at;
    obj->prev = at->prev;
    at->prev->next = obj;
    at->prev = obj;
}

void Layer::unlink(FrameObject *obj)
{
    obj->prev->next = obj->next;
    obj->next->prev = obj->prev;
    obj->prev = obj->next = nullptr;
}

uint64_t Layer::renumber_count = 0;

void Layer::renumber()
{
    renumber_count++;
    uint32_t key = FIRST_KEY;
    for (FrameObject *obj = instances.back(); obj != instances.end(); obj = obj->next) {
        obj->depth = key;
        key += KEY_STEP;
    }
}

void Layer::add_front(FrameObject *obj)
{
    if (instances.empty()) {
        obj->depth = FIRST_KEY;
        link_before(obj, instances.end());
        return;
    }
    uint32_t front = instances.front()->depth;
    if (front >= FRONT_LIMIT) {
        obj->depth = 0;
        link_before(obj, instances.end());
        renumber();
        return;
    }
    obj->depth = front + KEY_STEP;
    link_before(obj, instances.end());
}

void Layer::add_back(FrameObject *obj)
{
    if (instances.empty()) {
        obj->depth = FIRST_KEY;
        link_before(obj, instances.end());
        return;
    }
    uint32_t back = instances.back()->depth;
    FrameObject *first = instances.back();
    if (back < KEY_STEP) {
        obj->depth = 0;
        link_before(obj, first);
        renumber();
        return;
    }
    obj->depth = back - KEY_STEP;
    link_before(obj, first);
}

namespace
{
struct DrawCallback {
    std::vector<FrameObject *> *list;
    int x1, y1, x2, y2;
    bool on_callback(void *data)
    {
        FrameObject *obj = static_cast<FrameObject *>(data);
        if ((obj->flags & (VISIBLE | DESTROYING | LAYER_VISIBLE)) !=
            (VISIBLE | LAYER_VISIBLE))
            return true;
        int box[4];
        obj->get_box(box);
        if (box[2] > x1 && box[3] > y1 && box[0] < x2 && box[1] < y2)
            list->push_back(obj);
        return true;
    }
};

// Reused by every layer and tick, so drawing allocates nothing once warm.
std::vector<FrameObject *> draw_list;

bool draw_order(const FrameObject *a, const FrameObject *b)
{
    bool ab = (a->flags & BACKGROUND) != 0, bb = (b->flags & BACKGROUND) != 0;
    if (ab != bb)
        return ab;
    return a->depth < b->depth;
}
} // namespace

void Layer::draw(int off_x, int off_y)
{
    double vx = off_x * coeff_x - base_x;
    double vy = off_y * coeff_y - base_y;
    DrawCallback callback;
    callback.list = &draw_list;
    callback.x1 = int(vx);
    callback.y1 = int(vy);
    callback.x2 = callback.x1 + 854;
    callback.y2 = callback.y1 + 480;
    Render::set_offset(-int(std::floor(vx)), -int(std::floor(vy)));

    draw_list.clear();
    int box[4] = {callback.x1, callback.y1, callback.x2, callback.y2};
    grid.query(box, callback);
    std::sort(draw_list.begin(), draw_list.end(), draw_order);

    size_t i = 0;
    for (; i < draw_list.size() && (draw_list[i]->flags & BACKGROUND); i++)
        draw_list[i]->draw();
    // Pasted images would be drawn here; nothing in this game pastes.
    bool text_input = tuvo_has_textinput();
    for (; i < draw_list.size(); i++) {
        FrameObject *obj = draw_list[i];
        if (text_input && obj->type_id != 252) {
            if (TuvoObject *extension = dynamic_cast<TuvoObject *>(obj))
                extension->skip_draw();
            continue;
        }
        obj->draw();
    }

    if (overlay.r != 255 || overlay.g != 255 || overlay.b != 255) {
        // Multiplied into the picture under the layer.
        render_data.effect = 110;
        shader_set_effect(110, static_cast<FrameObject *>(nullptr), 0, 0);
        Render::set_offset(0, 0);
        Render::draw_tex(0.0f, 0.0f, 854.0f, 480.0f, overlay, Render::white_tex);
        render_data.effect = 0;
    }
}
